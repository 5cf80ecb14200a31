/*
 * Runs the overdue-payment query screen: a search reads the criteria from the controls, calls
 * findOverdue, and keeps the result in result_ together with its cut-off date in listedAsOf_.
 * showResult writes that result into the main grid and the summary labels. Clicking a row reloads
 * that contract's plan and collections as of listedAsOf_. Printing builds one reminder letter per
 * selected contract and sends all the pages as one print job. Clicks and printing both use the
 * date of the last listing, not the date now in the picker, so their overdue marks match the rows
 * shown.
 */
#include "screens/sales/overduequery.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/gridheaders.h"
#include "core/prompt.h"
#include "core/queryscreen.h"
#include "screens/sales/overdueletter.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>

#include <algorithm>

namespace qv {

namespace {

// Headers in grid column order; showResult writes each contract's fields at these same indexes 0
// to 11.
const char* const kHeads[] = {"合同编号", "楼盘编号", "购买人姓名", "手机", "电话", "销售员",
                              "逾期期数", "最早应付日期", "逾期天数", "逾期金额", "已收款", "合同总价"};
// Must equal the number of kHeads entries, because showResult indexes kHeads for every column
// below kCols.
constexpr int kCols = 12;

}  // namespace

OverdueQuery::OverdueQuery(QWidget* parent) : QWidget(parent)
{
    // The controls must exist before cmdfindClick, since the first search reads its criteria from
    // them.
    buildControls();
    // Opening lists the whole development as of today, as the other query screens list everything.
    cmdfindClick();
}

void OverdueQuery::buildControls()
{
    setObjectName("frmyuqifind");
    setupQueryWindow(this, "逾期款查询", 12600, 9240);

    Frame1 = place<QGroupBox>(this, "Frame1", 360, 120, 11880, 975, "查询条件");
    setScreenBackground(Frame1);

    Label1 = placeAt<QLabel>(Frame1, "Label1", 240, 420, "截止日期");
    DTPicker1 = place<QDateEdit>(Frame1, "DTPicker1", 1080, 390, 1575, 315);
    DTPicker1->setDisplayFormat("yyyy/M/d");
    DTPicker1->setCalendarPopup(true);
    // The default cut-off is prompt's today, the same date cmdfindClick compares before it renews
    // the main window's count.
    DTPicker1->setDate(prompt().today());
    Label4 = placeAt<QLabel>(Frame1, "Label4", 2880, 420, "楼号");
    txtlouhao = place<QLineEdit>(Frame1, "txtlouhao", 3360, 390, 735, 300);
    Label5 = placeAt<QLabel>(Frame1, "Label5", 4320, 420, "销售员");
    txtsaleman = place<QLineEdit>(Frame1, "txtsaleman", 5040, 390, 1335, 300);
    txtsaleman->setPlaceholderText("编号或姓名");
    Label6 = placeAt<QLabel>(Frame1, "Label6", 6600, 420, "至少逾期天数");
    txtdays = place<QSpinBox>(Frame1, "txtdays", 7920, 390, 975, 315);
    // A minimum of 0 puts no limit on overdue days, so every overdue contract up to the cut-off is
    // listed.
    txtdays->setRange(0, 99999);
    txtdays->setValue(0);

    cmdfind = place<QPushButton>(Frame1, "cmdfind", 9120, 360, 1095, 375, "查询");
    cmdfind->setDefault(true);
    cmdexit = place<QPushButton>(Frame1, "cmdexit", 10440, 360, 1095, 375, "退出");

    gridyuqi = place<FlexGrid>(this, "gridyuqi", 360, 1200, 11880, 3615);
    // Letters go to several buyers at once: Ctrl and Shift add rows to the selection.
    gridyuqi->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the header row exists until the first search fills the grid.
    layoutGrid(*gridyuqi, 1, kCols);

    Labelcount = place<QLabel>(this, "Labelcount", 360, 4920, 3600, 300);
    Labeltotal = place<QLabel>(this, "Labeltotal", 3120, 4920, 3600, 300);
    Labelinvalid = place<QLabel>(this, "Labelinvalid", 6840, 4920, 3600, 300);
    // Shown in red, and only while some plan rows could not be read (see showResult).
    Labelinvalid->setStyleSheet("color: #C00000;");
    cmdprint = place<QPushButton>(this, "cmdprint", 10200, 4875, 2040, 375, "打印催款通知书");

    Label2 = placeAt<QLabel>(this, "Label2", 360, 5400, "预定付款情况");
    gridyuding = place<FlexGrid>(this, "gridyuding", 360, 5640, 6480, 2895);
    Label3 = placeAt<QLabel>(this, "Label3", 7080, 5400, "实际付款情况");
    gridshiji = place<FlexGrid>(this, "gridshiji", 7080, 5640, 5160, 2895);
    layoutGrid(*gridyuding, 1, 4);
    layoutGrid(*gridshiji, 1, 2);

    connect(cmdfind, &QPushButton::clicked, this, &OverdueQuery::cmdfindClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdprint, &QPushButton::clicked, this, &OverdueQuery::cmdprintClick);
    connect(gridyuqi, &FlexGrid::Click, this, &OverdueQuery::gridyuqiClick);
    // Enter runs the query from any criterion.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* s = new QShortcut(key, this);
        // A window-wide context fires Enter from whichever criterion control has focus, not only
        // from the default button.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, &OverdueQuery::cmdfindClick);
    }
    setTabOrder(DTPicker1, txtlouhao);
    setTabOrder(txtlouhao, txtsaleman);
    setTabOrder(txtsaleman, txtdays);
    setTabOrder(txtdays, cmdfind);
}

// The building and salesperson texts are passed exactly as typed; how they match is left to
// findOverdue.
OverdueCriteria OverdueQuery::criteria() const
{
    OverdueCriteria c;
    c.asOf = DTPicker1->date();
    c.building = txtlouhao->text();
    c.salesperson = txtsaleman->text();
    c.minDays = txtdays->value();
    return c;
}

void OverdueQuery::cmdfindClick()
{
    try {
        gridyuqi->Clear();
        const OverdueCriteria c = criteria();
        result_ = findOverdue(CurrentDb(), c);
        // Remembered with the result so that later row clicks and printed letters use this
        // listing's date even after the picker changes.
        listedAsOf_ = c.asOf;
        showResult();
        // The main window's count is of the whole development today: a listing of exactly that renews it.
        if (c.isWholeDevelopment() && c.asOf == prompt().today())
            overdueNotifier().announce(int(result_.contracts.size()));
    } catch (const std::exception& e) {
        // On failure the result is emptied and the grid cut back to its header, so no old rows
        // remain paired with an empty result_; showResult then shows zero contracts and hides the
        // warning.
        result_ = {};
        layoutGrid(*gridyuqi, 1, kCols);
        showResult();
        msgBoxDefaultTitle(describe(e));
    }
}

void OverdueQuery::showResult()
{
    const auto& rows = result_.contracts;
    // One header row plus one row per contract: grid row g shows contracts[g - 1].
    layoutGrid(*gridyuqi, int(rows.size()) + 1, kCols);
    // Eleven-digit mobile numbers and telephone numbers with an area code.
    gridyuqi->setColWidthTwips(3, 1560);
    gridyuqi->setColWidthTwips(4, 1560);
    {
        FlexGrid::Batch batch(*gridyuqi);
        gridyuqi->setRow(0);
        for (int c = 0; c < kCols; ++c) gridyuqi->setTextMatrix(0, c, QString::fromUtf8(kHeads[c]));
        for (int r = 0; r < rows.size(); ++r) {
            const OverdueContract& o = rows[r];
            const int g = r + 1;
            gridyuqi->setTextMatrix(g, 0, QString::number(o.contractId));
            gridyuqi->setTextMatrix(g, 1, o.unit);
            gridyuqi->setTextMatrix(g, 2, o.buyerName);
            gridyuqi->setTextMatrix(g, 3, o.buyerMobile);
            gridyuqi->setTextMatrix(g, 4, o.buyerPhone);
            gridyuqi->setTextMatrix(g, 5, o.salesName);
            gridyuqi->setTextMatrix(g, 6, QString::number(o.overdueRows));
            gridyuqi->setTextMatrix(g, 7, dateText(o.earliestDue));
            gridyuqi->setTextMatrix(g, 8, QString::number(o.days));
            gridyuqi->setTextMatrix(g, 9, o.overdueAmount.toString());
            gridyuqi->setTextMatrix(g, 10, o.collected.toString());
            // The total price is already text and goes into the cell unformatted.
            gridyuqi->setTextMatrix(g, 11, o.totalPrice);
        }
    }
    Labelcount->setText(QString("逾期合同：%1 份").arg(rows.size()));
    Labeltotal->setText(QString("逾期金额合计：%1 元").arg(result_.total.toString()));
    Labelinvalid->setText(result_.unreadableRows > 0
                              ? QString("%1 条付款计划日期或金额无效").arg(result_.unreadableRows)
                              : QString());
    // With no unreadable rows the label is both emptied and hidden.
    Labelinvalid->setVisible(result_.unreadableRows > 0);
}

QVector<OverdueContract> OverdueQuery::selectedContracts() const
{
    QVector<int> rows;
    for (const QModelIndex& i : gridyuqi->selectionModel()->selectedRows()) rows << i.row();
    // Sorting makes the output follow grid order whatever order the rows were picked in; rows
    // outside the listed range are dropped below.
    std::sort(rows.begin(), rows.end());
    QVector<OverdueContract> out;
    for (int r : rows)
        if (r >= 0 && r < result_.contracts.size()) out << result_.contracts[r];
    return out;
}

void OverdueQuery::gridyuqiClick()
{
    try {
        const int r = gridyuqi->Row();
        // One row means only the header is there; r < 1 is the header itself; r beyond the list
        // guards against a row the current result does not cover.
        if (gridyuqi->Rows() == 1 || r < 1 || r > result_.contracts.size()) {
            msgBox("无相关纪录", vbExclamation, QString());
            return;
        }
        const OverdueContract& o = result_.contracts[r - 1];
        // Read as of listedAsOf_ so the overdue marks agree with the row just clicked in the
        // listing.
        const QVector<OverduePlanLine> plan = planLines(CurrentDb(), o.contractId, listedAsOf_);
        const QVector<CollectionLine> paid = collectionLines(CurrentDb(), o.contractId);
        layoutGrid(*gridyuding, int(plan.size()) + 1, 4);
        {
            FlexGrid::Batch batch(*gridyuding);
            gridyuding->setRow(0);
            setHeaderRow(*gridyuding, planGridHeaders() + QStringList{"逾期"});
            for (int k = 0; k < plan.size(); ++k) {
                const OverduePlanLine& l = plan[k];
                gridyuding->setTextMatrix(k + 1, 0, cellText(l.date, ValueType::Date));
                gridyuding->setTextMatrix(k + 1, 1, cellText(l.money, ValueType::Currency));
                gridyuding->setTextMatrix(k + 1, 2, l.paid);
                // The last column reads 逾期 for an overdue row, stays blank for a readable row that
                // is not overdue, and reads 无效 for a row that could not be read.
                gridyuding->setTextMatrix(k + 1, 3, l.overdue ? "逾期" : l.readable ? QString() : "无效");
            }
        }
        layoutGrid(*gridshiji, int(paid.size()) + 1, 2);
        {
            FlexGrid::Batch batch(*gridshiji);
            gridshiji->setRow(0);
            setHeaderRow(*gridshiji, receivedGridHeaders());
            for (int k = 0; k < paid.size(); ++k) {
                gridshiji->setTextMatrix(k + 1, 0, cellText(paid[k].date, ValueType::Date));
                gridshiji->setTextMatrix(k + 1, 1, cellText(paid[k].money, ValueType::Currency));
            }
        }
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void OverdueQuery::cmdprintClick()
{
    try {
        const QVector<OverdueContract> chosen = selectedContracts();
        if (chosen.isEmpty()) {
            msgBox("请先在列表中选择要打印催款通知书的合同（按住 Ctrl 或 Shift 可选择多份）。", vbExclamation, QString());
            return;
        }
        // Read once and shared by every letter in this print run.
        const QString office = officeName();
        QVector<QImage> pages;
        for (const OverdueContract& o : chosen) {
            OverdueLetter letter;
            letter.office = office;
            letter.buyerName = o.buyerName;
            letter.buyerAddress = o.buyerAddress;
            letter.unit = o.unit;
            letter.contractId = o.contractId;
            letter.asOf = listedAsOf_;
            // The plan is read again for each contract, as of the listing's date; only its overdue
            // rows become lines of the letter.
            for (const OverduePlanLine& l : planLines(CurrentDb(), o.contractId, listedAsOf_)) {
                if (!l.overdue) continue;
                // An overdue row is a readable one: its amount was read as exact currency.
                letter.lines.push_back({l.date.toDate(), l.money.value<Currency>()});
            }
            // One page per contract, in grid order; any exception before printPages means no page
            // is printed.
            pages.push_back(renderLetter(letter));
        }
        prompt().printPages(pages, "催款通知书");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

}  // namespace qv
