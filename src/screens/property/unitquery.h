#pragma once
// 楼盘查询: the units joined with their unit types, with shared area and total asking price;
// all of them or by unit number, building, floor, price range or layout.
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

class UnitQuery : public QDialog {
    Q_OBJECT
public:
    explicit UnitQuery(QWidget* parent = nullptr);
    ~UnitQuery() override;

    QGroupBox* Frame1;
    QRadioButton* Optionnum;
    QLineEdit* txtnum;
    QRadioButton* Optionlouhao;
    QLineEdit* txtlouhao;
    QRadioButton* Optionlouceng;
    QLineEdit* txtlouceng;
    QRadioButton* Optionpri;
    QLineEdit* txtpri1;
    QLabel* Label1;
    QLineEdit* txtpri2;
    QLabel* Label2;
    QRadioButton* Optionhuxing;
    QComboBox* Combo1;
    QPushButton* cmdfind;
    QPushButton* cmdexit;
    FlexGrid* gridloupan;

private:
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
