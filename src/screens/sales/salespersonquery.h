#pragma once
// 销售人员查询: the sales staff with their contract count and contract amount, all of them or by
// staff number or name.
#include <QDialog>
#include <QString>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;
class QueryScreen;

class SalespersonQuery : public QDialog {
    Q_OBJECT
public:
    explicit SalespersonQuery(QWidget* parent = nullptr);
    ~SalespersonQuery() override;

    // The staff rows (columns 0-9) followed by the figures: 10 contract count, 11 contract amount,
    // 12 contracts whose unit's type is missing, 13 contracts with a null price or area.
    // The amount is the sum of price per m² x building area over the contracts whose unit exists.
    static QString staffSql(const QString& where);

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QLineEdit* txtnum;
    QRadioButton* Option2;
    QLineEdit* txtname;
    QPushButton* cmdfind;
    QPushButton* cmdexit;
    FlexGrid* MSHFlexGrid1;

private:
    std::unique_ptr<QueryScreen> query_;
};

}  // namespace qv
