/*
 * Builds the fee-receipt query dialog: a criteria frame with four radio options and their inputs,
 * a result grid, and a QueryScreen that runs the searches. The constructor fills a QuerySetup with
 * the grid, the unfiltered statement, the eleven stored columns plus a computed total, and one
 * parameterised statement per option, then hands it over. 查找 calls find() on it, and open() is
 * called once at the end.
 */
#include "screens/payment/feequery.h"
#include "controls/datebox.h"
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "core/queryscreen.h"
#include "model/values.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {
// The receipt's total is not stored: the six amounts (columns 3-8), added exactly.
Currency receiptTotal(const Row& row)
{
    // Starts at zero and adds each non-null amount with an overflow check, e.g. 30.00, null and
    // 12.50 in columns 3-5 give 42.50; an amount for which row.currency gives no value stops the
    // sum the same way an overflow does.
    Currency sum;
    for (int i = 3; i <= 8; ++i) {
        if (row.isNull(i)) continue;
        const std::optional<Currency> amount = row.currency(i);
        const std::optional<Currency> next = amount ? Currency::checkedAdd(sum, *amount) : std::nullopt;
        if (!next) throw DbError(QStringLiteral("溢出"));
        sum = *next;
    }
    return sum;
}
}  // namespace

FeeQuery::FeeQuery(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("收费查询"), 7350, 7005);

    Frame1 = place<QGroupBox>(this, "Frame1", 240, 240, 6975, 1575, QStringLiteral("查询条件"));
    optionid = place<QRadioButton>(Frame1, "optionid", 240, 240, 1095, 375, QStringLiteral("收费单号"));
    txtshoufeinum = place<QLineEdit>(Frame1, "txtshoufeinum", 1320, 240, 1095, 300);
    optionloupan = place<QRadioButton>(Frame1, "optionloupan", 2520, 240, 1095, 375, QStringLiteral("楼盘编号"));
    txtloupannum = place<QLineEdit>(Frame1, "txtloupannum", 3600, 240, 1095, 300);
    Optionjkr = place<QRadioButton>(Frame1, "Optionjkr", 4800, 240, 855, 375, QStringLiteral("交款人"));
    txtjkr = place<QLineEdit>(Frame1, "txtjkr", 5640, 240, 1095, 300);
    optionjkt = place<QRadioButton>(Frame1, "optionjkt", 240, 780, 1095, 375, QStringLiteral("交款时间"));
    DTPicker1 = placeDateBox(Frame1, "DTPicker1", 1320, 780, 1455, 330);
    Label1 = place<QLabel>(Frame1, "Label1", 2880, 780, 615, 330, QStringLiteral("------"));
    DTPicker2 = placeDateBox(Frame1, "DTPicker2", 3600, 780, 1575, 330);
    cmdfind = place<QPushButton>(Frame1, "cmdfind", 3480, 1170, 1095, 330, QStringLiteral("查找"));
    cmdexit = place<QPushButton>(Frame1, "cmdexit", 4680, 1170, 1095, 330, QStringLiteral("退出"));
    MSHFlexGrid1 = place<FlexGrid>(this, "MSHFlexGrid1", 240, 1920, 6975, 4500);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1500;
    s.allSql = QStringLiteral("select * from 收费");
    s.columns = QueryColumn::fields({"收费编号", "楼盘编号", "交费时间", "有线电视", "电话调试", "煤气初装",
                                      "公用设施", "其他费用", "押金", "收款人", "交款人"});
    // The first function computes the total and discards it, so its only effect is to throw
    // DbError when an amount overflows or cannot be read; the second renders the same sum as text.
    s.columns.push_back(QueryColumn::computed(
        QStringLiteral("合计"), [](const Row& r) { receiptTotal(r); },
        [](const Row& r) { return receiptTotal(r).toString(); }).as(ExportKind::Amount));
    // Each entry ties an option to its statement and to a function that builds the parameters when
    // the search runs, so the inputs are read at 查找 time, not here.
    s.criteria = {
        // Receipt numbers are 32-bit: "000042", "42" and " 42 " all find receipt 42.
        {.option = optionid, .sql = "select * from 收费 where fee_ID = ?",
         .params = [this] { return QVariantList{integerValue(txtshoufeinum->text())}; }},
        {.option = optionloupan, .sql = "select * from 收费 where fee_houseID = ?",
         .params = [this] { return QVariantList{typedText(txtloupannum)}; }},
        {.option = Optionjkr, .sql = "select * from 收费 where fee_jkr = ?",
         .params = [this] { return QVariantList{typedText(txtjkr)}; }},
        {.option = optionjkt, .sql = "select * from 收费 where Fee_date between ? and ?",
         .params = [this] { return QVariantList{DTPicker1->date(), DTPicker2->date()}; }},
    };
    // The setup is moved in and kept by query_, which lives as long as the dialog.
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    query_->open();
}

FeeQuery::~FeeQuery() = default;

}  // namespace qv
