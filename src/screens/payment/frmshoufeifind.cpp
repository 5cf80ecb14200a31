/*
 * Builds the fee-receipt query dialog under the name frmshoufeifind: a criteria frame, a result
 * grid and a QueryScreen fed with the unfiltered statement, eleven stored columns plus a computed
 * total, and one parameterised statement per radio option. Each widget is created and then
 * positioned and named by placeTwips; the two date boxes come from a local helper.
 */
#include "screens/payment/frmshoufeifind.h"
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
    // Null amounts are skipped; an amount that currencyOf cannot turn into Currency, or a sum
    // beyond Currency's range, throws DbError. For 20.00, null and 7.25 the total is 27.25.
    Currency sum;
    for (int i = 3; i <= 8; ++i) {
        if (row.isNull(i)) continue;
        const std::optional<Currency> amount = currencyOf(row.value(i));
        const std::optional<Currency> next = amount ? Currency::checkedAdd(sum, *amount) : std::nullopt;
        if (!next) throw DbError(QStringLiteral("溢出"));
        sum = *next;
    }
    return sum;
}

QDateEdit* datePicker(QWidget* parent)
{
    // Both date boxes open a calendar, show the year first with month and day unpadded, and start
    // on the day prompt() reports as today, so the date search first covers a single day.
    auto* d = new DateBox(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    d->setDate(prompt().today());
    return d;
}
}  // namespace

frmshoufeifind::frmshoufeifind(QWidget* parent) : QDialog(parent)
{
    setupQueryWindow(this, QStringLiteral("收费查询"), 7350, 7005);

    Frame1 = new QGroupBox(QStringLiteral("查询条件"), this);
    placeTwips(Frame1, "Frame1", 240, 240, 6975, 1575);
    optionid = new QRadioButton(QStringLiteral("收费单号"), Frame1);
    placeTwips(optionid, "optionid", 240, 240, 1095, 375);
    txtshoufeinum = new QLineEdit(Frame1);
    placeTwips(txtshoufeinum, "txtshoufeinum", 1320, 240, 1095, 300);
    optionloupan = new QRadioButton(QStringLiteral("楼盘编号"), Frame1);
    placeTwips(optionloupan, "optionloupan", 2520, 240, 1095, 375);
    txtloupannum = new QLineEdit(Frame1);
    placeTwips(txtloupannum, "txtloupannum", 3600, 240, 1095, 300);
    Optionjkr = new QRadioButton(QStringLiteral("交款人"), Frame1);
    placeTwips(Optionjkr, "Optionjkr", 4800, 240, 855, 375);
    txtjkr = new QLineEdit(Frame1);
    placeTwips(txtjkr, "txtjkr", 5640, 240, 1095, 300);
    optionjkt = new QRadioButton(QStringLiteral("交款时间"), Frame1);
    placeTwips(optionjkt, "optionjkt", 240, 780, 1095, 375);
    DTPicker1 = datePicker(Frame1);
    placeTwips(DTPicker1, "DTPicker1", 1320, 780, 1455, 330);
    Label1 = new QLabel(QStringLiteral("------"), Frame1);
    placeTwips(Label1, "Label1", 2880, 780, 615, 330);
    DTPicker2 = datePicker(Frame1);
    placeTwips(DTPicker2, "DTPicker2", 3600, 780, 1575, 330);
    cmdfind = new QPushButton(QStringLiteral("查找"), Frame1);
    placeTwips(cmdfind, "cmdfind", 3480, 1170, 1095, 330);
    cmdexit = new QPushButton(QStringLiteral("退出"), Frame1);
    placeTwips(cmdexit, "cmdexit", 4680, 1170, 1095, 330);
    MSHFlexGrid1 = new FlexGrid(this);
    placeTwips(MSHFlexGrid1, "MSHFlexGrid1", 240, 1920, 6975, 4500);
    cmdfind->setDefault(true);

    QuerySetup s;
    s.grid = MSHFlexGrid1;
    s.colWidthTwips = 1500;
    s.allSql = QStringLiteral("select * from 收费");
    const char* headers[] = {"收费编号", "楼盘编号", "交费时间", "有线电视", "电话调试", "煤气初装",
                             "公用设施", "其他费用", "押金", "收款人", "交款人"};
    // Header c names result column c, so the header order must follow the column order of select *
    // from 收费.
    for (int c = 0; c < 11; ++c) s.columns.push_back(QueryColumn::field(QString::fromUtf8(headers[c]), c));
    // Evaluating the total and dropping the result lets the first function raise the overflow
    // error; the second prints the sum.
    s.columns.push_back(QueryColumn::computed(
        QStringLiteral("合计"), [](const Row& r) { receiptTotal(r); },
        [](const Row& r) { return receiptTotal(r).toString(); }).as(ExportKind::Amount));
    // Entries are positional: option, statement, then the function that reads the inputs when the
    // search runs.
    s.criteria = {
        // Receipt numbers are 32-bit: "000042", "42" and " 42 " all find receipt 42.
        {optionid, "select * from 收费 where fee_ID = ?",
         [this] { return QVariantList{integerValue(txtshoufeinum->text())}; }},
        {optionloupan, "select * from 收费 where fee_houseID = ?", [this] { return QVariantList{typedText(txtloupannum)}; }},
        {Optionjkr, "select * from 收费 where fee_jkr = ?", [this] { return QVariantList{typedText(txtjkr)}; }},
        {optionjkt, "select * from 收费 where Fee_date between ? and ?",
         [this] { return QVariantList{DTPicker1->date(), DTPicker2->date()}; }},
    };
    query_ = std::make_unique<QueryScreen>(std::move(s));

    connect(cmdfind, &QPushButton::clicked, this, [this] { query_->find(); });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    // Called only after the setup is complete; the criteria functions capture this and read the
    // inputs created above.
    query_->open();
}

frmshoufeifind::~frmshoufeifind() = default;

}  // namespace qv
