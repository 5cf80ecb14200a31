#pragma once
// 收费查询: the fee receipts, all of them or by receipt number, unit, payer or a range of payment dates.
#include <QDialog>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class FeeQuery : public QDialog {
    Q_OBJECT
public:
    explicit FeeQuery(QWidget* parent = nullptr);
    ~FeeQuery() override;

    QGroupBox* Frame1;
    QRadioButton* optionid;
    QLineEdit* txtshoufeinum;
    QRadioButton* optionloupan;
    QLineEdit* txtloupannum;
    QRadioButton* Optionjkr;
    QLineEdit* txtjkr;
    QRadioButton* optionjkt;
    QDateEdit* DTPicker1;
    QLabel* Label1;
    QDateEdit* DTPicker2;
    QPushButton* cmdfind;
    QPushButton* cmdexit;
    FlexGrid* MSHFlexGrid1;

private:
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
