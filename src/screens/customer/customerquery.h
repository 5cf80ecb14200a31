#pragma once
// 客户资料查询: the customers, all of them or by identity-card number, name, mobile number or car plate.
#include <QDialog>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class CustomerQuery : public QDialog {
    Q_OBJECT
public:
    explicit CustomerQuery(QWidget* parent = nullptr);
    ~CustomerQuery() override;

    QGroupBox* Frame1;
    QRadioButton* OptionID;
    QLineEdit* txtID;
    QRadioButton* Optionname;
    QLineEdit* txtname;
    QRadioButton* Optioncell;
    QLineEdit* txtcell;
    QRadioButton* Optioncar;
    QLineEdit* txtcard;
    QPushButton* Command1;
    QPushButton* Command3;
    FlexGrid* gridkehu;

private:
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
