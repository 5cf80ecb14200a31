#pragma once
// 户型查询: the unit types with their shared area, all of them or by number, building-area range or layout.
#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class UnitTypeQuery : public QDialog {
    Q_OBJECT
public:
    explicit UnitTypeQuery(QWidget* parent = nullptr);
    ~UnitTypeQuery() override;

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QLineEdit* txthuxingnum;
    QRadioButton* Option2;
    QLineEdit* txtmianji1;
    QLabel* Label1;
    QLineEdit* txtmianji2;
    QLabel* Label2;
    QRadioButton* Option3;
    QComboBox* Combo1;
    QPushButton* cmdfind;
    QPushButton* cmdall;
    QPushButton* cmdexit;
    FlexGrid* gridhuxing;

private:
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
