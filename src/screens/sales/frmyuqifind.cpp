/*
 * Runs the overdue-payments query. The cutoff date, building, salesperson and minimum overdue days
 * are read into an OverdueCriteria. findOverdue turns them into a result that is kept in result_,
 * together with the date it was listed as of (listedAsOf_). showResult fills the top grid and the
 * three summary labels from result_. Clicking a row loads that contract's payment plan and
 * collections into the two lower grids, and the print button renders one overdue letter per
 * selected row. The detail view and the letters both use listedAsOf_ rather than the date control,
 * so they match the listing even if the date is changed after the query.
 */
#include "screens/sales/frmyuqifind.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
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

const char* const kHeads[] = {"合同编号", "楼盘编号", "购买人姓名", "手机", "电话", "销售员",
                              "逾期期数", "最早应付日期", "逾期天数", "逾期金额", "已收款", "合同总价"};
// Must equal the number of entries in kHeads (12); showResult writes one header per column.
constexpr int kCols = 12;

// Resets a grid's shape every time it is refilled: column count, one fixed column, row count, row
// height and a uniform 1300-twip width. Callers that want wider columns must set them after this
// call.
void layoutGrid(FlexGrid* g, int rows, int cols)
{
    g->setCols(cols);
    g->setFixedCols(1);
    g->setRows(rows);
    g->setRowHeightTwips(315);
    g->setAllColWidthsTwips(1300);
}

}  // namespace

frmyuqifind::frmyuqifind(QWidget* parent) : QWidget(parent)
{
    // The controls must exist before the first query reads them.
    buildControls();
    // Opening lists the whole development as of today, as the other query screens list everything.
    cmdfindClick();
}

void frmyuqifind::buildControls()
{
    setObjectName("frmyuqifind");
    setupQueryWindow(this, "逾期款查询", 12600, 9240);

    Frame1 = new QGroupBox("查询条件", this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(tw(360), tw(120), tw(11880), tw(975));
    setScreenBackground(Frame1);

    const auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, Frame1);
        l->setObjectName(name);
        l->move(tw(x), tw(y));
        l->adjustSize();
        return l;
    };
    const auto edit = [this](const char* name, int x, int y, int w) {
        auto* t = new QLineEdit(Frame1);
        t->setObjectName(name);
        t->setGeometry(tw(x), tw(y), tw(w), tw(300));
        return t;
    };
    Label1 = label("Label1", "截止日期", 240, 420);
    DTPicker1 = new QDateEdit(Frame1);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setDisplayFormat("yyyy/M/d");
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDate(prompt().today());
    DTPicker1->setGeometry(tw(1080), tw(390), tw(1575), tw(315));
    Label4 = label("Label4", "楼号", 2880, 420);
    txtlouhao = edit("txtlouhao", 3360, 390, 735);
    Label5 = label("Label5", "销售员", 4320, 420);
    txtsaleman = edit("txtsaleman", 5040, 390, 1335);
    txtsaleman->setPlaceholderText("编号或姓名");
    Label6 = label("Label6", "至少逾期天数", 6600, 420);
    txtdays = new QSpinBox(Frame1);
    txtdays->setObjectName("txtdays");
    // Zero is both the lowest value and the starting value.
    txtdays->setRange(0, 99999);
    txtdays->setValue(0);
    txtdays->setGeometry(tw(7920), tw(390), tw(975), tw(315));

    cmdfind = new QPushButton("查询", Frame1);
    cmdfind->setObjectName("cmdfind");
    cmdfind->setGeometry(tw(9120), tw(360), tw(1095), tw(375));
    cmdfind->setDefault(true);
    cmdexit = new QPushButton("退出", Frame1);
    cmdexit->setObjectName("cmdexit");
    cmdexit->setGeometry(tw(10440), tw(360), tw(1095), tw(375));

    gridyuqi = new FlexGrid(this);
    gridyuqi->setObjectName("gridyuqi");
    gridyuqi->setGeometry(tw(360), tw(1200), tw(11880), tw(3615));
    // Letters go to several buyers at once: Ctrl and Shift add rows to the selection.
    gridyuqi->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layoutGrid(gridyuqi, 1, kCols);

    const auto below = [this](const char* name, int x, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(tw(x), tw(y), tw(3600), tw(300));
        return l;
    };
    Labelcount = below("Labelcount", 360, 4920);
    Labeltotal = below("Labeltotal", 3120, 4920);
    Labelinvalid = below("Labelinvalid", 6840, 4920);
    // Red text, shown only when some plan rows could not be read.
    Labelinvalid->setStyleSheet("color: #C00000;");
    cmdprint = new QPushButton("打印催款通知书", this);
    cmdprint->setObjectName("cmdprint");
    cmdprint->setGeometry(tw(10200), tw(4875), tw(2040), tw(375));

    Label2 = new QLabel("预定付款情况", this);
    Label2->setObjectName("Label2");
    Label2->move(tw(360), tw(5400));
    Label2->adjustSize();
    gridyuding = new FlexGrid(this);
    gridyuding->setObjectName("gridyuding");
    gridyuding->setGeometry(tw(360), tw(5640), tw(6480), tw(2895));
    Label3 = new QLabel("实际付款情况", this);
    Label3->setObjectName("Label3");
    Label3->move(tw(7080), tw(5400));
    Label3->adjustSize();
    gridshiji = new FlexGrid(this);
    gridshiji->setObjectName("gridshiji");
    gridshiji->setGeometry(tw(7080), tw(5640), tw(5160), tw(2895));
    layoutGrid(gridyuding, 1, 4);
    layoutGrid(gridshiji, 1, 2);

    connect(cmdfind, &QPushButton::clicked, this, &frmyuqifind::cmdfindClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdprint, &QPushButton::clicked, this, &frmyuqifind::cmdprintClick);
    connect(gridyuqi, &FlexGrid::Click, this, &frmyuqifind::gridyuqiClick);
    // Enter runs the query from any criterion.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, &frmyuqifind::cmdfindClick);
    }
    setTabOrder(DTPicker1, txtlouhao);
    setTabOrder(txtlouhao, txtsaleman);
    setTabOrder(txtsaleman, txtdays);
    setTabOrder(txtdays, cmdfind);
}

OverdueCriteria frmyuqifind::criteria() const
{
    OverdueCriteria c;
    c.asOf = DTPicker1->date();
    c.building = txtlouhao->text();
    c.salesperson = txtsaleman->text();
    c.minDays = txtdays->value();
    return c;
}

void frmyuqifind::cmdfindClick()
{
    try {
        // Clears the grid before the query runs.
        gridyuqi->Clear();
        const OverdueCriteria c = criteria();
        result_ = findOverdue(CurrentDb(), c);
        // The as-of date is recorded only after findOverdue succeeds; a failed query keeps the
        // previous date.
        listedAsOf_ = c.asOf;
        showResult();
        // The main window's count is of the whole development today: a listing of exactly that renews it.
        if (c.isWholeDevelopment() && c.asOf == prompt().today())
            overdueNotifier().announce(int(result_.contracts.size()));
    } catch (const std::exception& e) {
        // On failure the result is emptied and the grid is cut back to its header. The labels then
        // show zero contracts, and rows from an earlier listing cannot be clicked or printed.
        result_ = {};
        layoutGrid(gridyuqi, 1, kCols);
        showResult();
        msgBoxDefaultTitle(describe(e));
    }
}

void frmyuqifind::showResult()
{
    const auto& rows = result_.contracts;
    // The extra row is the header: for example, 3 contracts need 4 grid rows, and contract r goes
    // to grid row r + 1.
    layoutGrid(gridyuqi, int(rows.size()) + 1, kCols);
    // Eleven-digit mobile numbers and telephone numbers with an area code.
    gridyuqi->setColWidthTwips(3, 1560);
    gridyuqi->setColWidthTwips(4, 1560);
    {
        // The Batch lives only for the cell writes; its scope closes before the labels change.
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
            // totalPrice is already text, while the two amounts above it are formatted here.
            gridyuqi->setTextMatrix(g, 11, o.totalPrice);
        }
    }
    Labelcount->setText(QString("逾期合同：%1 份").arg(rows.size()));
    Labeltotal->setText(QString("逾期金额合计：%1 元").arg(result_.total.toString()));
    // The text is cleared and the label hidden whenever every plan row was readable.
    Labelinvalid->setText(result_.unreadableRows > 0
                              ? QString("%1 条付款计划日期或金额无效").arg(result_.unreadableRows)
                              : QString());
    Labelinvalid->setVisible(result_.unreadableRows > 0);
}

QVector<OverdueContract> frmyuqifind::selectedContracts() const
{
    QVector<int> rows;
    for (const QModelIndex& i : gridyuqi->selectionModel()->selectedRows()) rows << i.row();
    // Sorting puts the letters in the list's top-to-bottom order, whatever order the rows were
    // picked in.
    std::sort(rows.begin(), rows.end());
    QVector<OverdueContract> out;
    for (int r : rows)
        if (r >= 0 && r < result_.contracts.size()) out << result_.contracts[r];
    return out;
}

void frmyuqifind::gridyuqiClick()
{
    try {
        const int r = gridyuqi->Row();
        // A header-only grid, a click on the header row or a row beyond the result all show 无相关纪录
        // and leave the lower grids as they were. With 3 contracts, clicking grid row 2 shows
        // result_.contracts[1].
        if (gridyuqi->Rows() == 1 || r < 1 || r > result_.contracts.size()) {
            msgBox("无相关纪录", vbExclamation, QString());
            return;
        }
        const OverdueContract& o = result_.contracts[r - 1];
        // The plan is read as of the listing date, so its overdue flags agree with the row that
        // was clicked.
        const QVector<OverduePlanLine> plan = planLines(CurrentDb(), o.contractId, listedAsOf_);
        const QVector<CollectionLine> paid = collectionLines(CurrentDb(), o.contractId);
        // The lower grids are reshaped only after both reads have succeeded; if either read
        // throws, the previous details stay on screen.
        layoutGrid(gridyuding, int(plan.size()) + 1, 4);
        {
            FlexGrid::Batch batch(*gridyuding);
            gridyuding->setRow(0);
            gridyuding->setTextMatrix(0, 0, "付款日期");
            gridyuding->setTextMatrix(0, 1, "付款金额");
            gridyuding->setTextMatrix(0, 2, "是否已付款");
            gridyuding->setTextMatrix(0, 3, "逾期");
            for (int k = 0; k < plan.size(); ++k) {
                const OverduePlanLine& l = plan[k];
                gridyuding->setTextMatrix(k + 1, 0, cellText(l.date, ValueType::Date));
                gridyuding->setTextMatrix(k + 1, 1, cellText(l.money, ValueType::Currency));
                gridyuding->setTextMatrix(k + 1, 2, l.paid);
                // The overdue check comes first. A row that is readable but not overdue is left
                // blank, and an unreadable row is marked 无效.
                gridyuding->setTextMatrix(k + 1, 3, l.overdue ? "逾期" : l.readable ? QString() : "无效");
            }
        }
        layoutGrid(gridshiji, int(paid.size()) + 1, 2);
        {
            FlexGrid::Batch batch(*gridshiji);
            gridshiji->setRow(0);
            gridshiji->setTextMatrix(0, 0, "付款日期");
            gridshiji->setTextMatrix(0, 1, "付款金额");
            for (int k = 0; k < paid.size(); ++k) {
                gridshiji->setTextMatrix(k + 1, 0, cellText(paid[k].date, ValueType::Date));
                gridshiji->setTextMatrix(k + 1, 1, cellText(paid[k].money, ValueType::Currency));
            }
        }
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmyuqifind::cmdprintClick()
{
    try {
        const QVector<OverdueContract> chosen = selectedContracts();
        // With no selection, the user is told to pick rows and nothing is printed.
        if (chosen.isEmpty()) {
            msgBox("请先在列表中选择要打印催款通知书的合同（按住 Ctrl 或 Shift 可选择多份）。", vbExclamation, QString());
            return;
        }
        // The office name is read once and shared by every letter.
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
            // The plan is read again for each contract. Only its overdue rows become letter lines.
            for (const OverduePlanLine& l : planLines(CurrentDb(), o.contractId, listedAsOf_)) {
                if (!l.overdue) continue;
                // An overdue row is a readable one: its amount was read as exact currency.
                letter.lines.push_back({l.date.toDate(), l.money.value<Currency>()});
            }
            // renderLetter throws if a letter's total overflows. Printing happens only after the
            // loop, so any failure prints no pages at all.
            pages.push_back(renderLetter(letter));
        }
        prompt().printPages(pages, "催款通知书");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

}  // namespace qv
