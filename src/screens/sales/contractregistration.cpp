/*
 * Registers, shows, amends and voids sales contracts through the contract services, with a grid
 * for the payment plan. formLoad fills the lookup lists; choosing a number in combofind shows that
 * contract through displaymingxi. cmdadd acts by mode_: in Browsing it starts an entry under a new
 * number (newContract), in Entering it signs the draft (signContract); modify and void send the
 * shown fields to their services and report refusals through showRefusal. The plan grid is typed
 * into through txtinput, a line edit placed over the current cell: each change is written into
 * that cell, and Enter moves to the next cell, adding a row after the last.
 */
#include "screens/sales/contractregistration.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "model/values.h"
#include "services/contracts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QListView>
#include <QStringListModel>

namespace qv {

namespace {

// Title of the message box for the input refusals in showRefusal.
const QString kErrTitle = QStringLiteral("出错啦！");
const QColor kValueBack(255, 224, 192);  // &H00C0E0FF&

// Long numbers show from their first character.
void showText(QComboBox* combo, const QString& text)
{
    combo->setEditText(text);
    // Puts the cursor at the start so that a long value shows its first characters.
    if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
}

// With a positive width the label gets the given box; otherwise it sits at the position and is
// sized to its text, and h is ignored.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = -1, int h = -1)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (w > 0) l->setGeometry(tw(x), tw(y), tw(w), tw(h));
    else {
        l->move(tw(x), tw(y));
        l->adjustSize();
    }
    return l;
}

// An empty label with a filled background, used for values the screen computes or looks up.
QLabel* makeValueLabel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    QLabel* l = makeLabel(parent, name, QString(), x, y, w, h);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, kValueBack);
    l->setPalette(p);
    return l;
}

QLineEdit* makeText(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(tw(x), tw(y), tw(w), tw(h));
    return t;
}

QComboBox* makeCombo(QWidget* parent, const char* name, int x, int y, int w, int h, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // Typed text stays in the edit field and is never added to the item list.
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(tw(x), tw(y), tw(w), tw(h));
    return c;
}

QDateEdit* makeDate(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* d = new DateBox(parent);
    d->setObjectName(name);
    d->setDisplayFormat("yyyy/M/d");
    d->setCalendarPopup(true);
    // Starts on prompt()'s date for today.
    d->setDate(prompt().today());
    d->setGeometry(tw(x), tw(y), tw(w), tw(h));
    return d;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(tw(x), tw(y), tw(1095), tw(375));
    // Keeps the buttons from becoming auto-default buttons when they get focus.
    b->setAutoDefault(false);
    return b;
}

void setRed(QLabel* l)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
}

}  // namespace

ContractRegistration::ContractRegistration(QWidget* parent) : QWidget(parent)
{
    buildControls();
    formLoad();
}

void ContractRegistration::buildControls()
{
    setObjectName("frmhetonglogin");
    setWindowTitle("售楼合同登记");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(tw(9180), tw(8220));
    setScreenBackground(this);

    Label31 = makeLabel(this, "Label31", "选择合同号查看合同：", 240, 120);
    combofind = makeCombo(this, "combofind", 2160, 120, 1695, 300, false);

    Frame1 = new QGroupBox("售楼合同登记", this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(tw(120), tw(480), tw(8895), tw(6615));
    Frame1->setAutoFillBackground(true);
    QWidget* f = Frame1;

    Label1 = makeLabel(f, "Label1", "合同编号：", 600, 480);
    Label22 = makeValueLabel(f, "Label22", 1560, 480, 975, 255);
    Label9 = makeLabel(f, "Label9", "合同状态：", 3720, 480);
    Label25 = makeLabel(f, "Label25", QString(), 4800, 480, 1095, 255);
    setRed(Label9);
    setRed(Label25);
    Label2 = makeLabel(f, "Label2", "认购日期：", 600, 840);
    DTPicker1 = makeDate(f, "DTPicker1", 1560, 840, 1695, 255);
    Label10 = makeLabel(f, "Label10", "合同签订日期：", 3360, 840);
    DTPicker2 = makeDate(f, "DTPicker2", 4800, 840, 1455, 255);
    Label3 = makeLabel(f, "Label3", "购买楼盘编号：", 240, 1200);
    combolounum = makeCombo(f, "combolounum", 1560, 1200, 1695, 300, true);
    Label11 = makeLabel(f, "Label11", "楼盘资料：", 3720, 1200);
    Label26 = makeValueLabel(f, "Label26", 4800, 1200, 3855, 255);
    Label4 = makeLabel(f, "Label4", "购买人身份证号：", 120, 1560);
    combobuyerid = makeCombo(f, "combobuyerid", 1560, 1560, 1695, 300, true);
    Label12 = makeLabel(f, "Label12", "购买人姓名：", 3600, 1560);
    Label27 = makeValueLabel(f, "Label27", 4800, 1560, 1335, 255);
    Label17 = makeLabel(f, "Label17", "车位编号：", 6360, 1560);
    txtcheweinum = makeText(f, "txtcheweinum", 7320, 1560, 1335, 270);
    Label5 = makeLabel(f, "Label5", "销售人员编号：", 240, 1920);
    combosaleid = makeCombo(f, "combosaleid", 1560, 1920, 1695, 300, true);
    Label13 = makeLabel(f, "Label13", "销售员姓名：", 3600, 1920);
    Label28 = makeValueLabel(f, "Label28", 4800, 1920, 1335, 255);
    Label18 = makeLabel(f, "Label18", "地下室编号：", 6240, 1920);
    txtbasenum = makeText(f, "txtbasenum", 7320, 1920, 1335, 270);
    Label6 = makeLabel(f, "Label6", "合同单价：", 600, 2280);
    txtprice = makeText(f, "txtprice", 1560, 2280, 1695, 270);
    // Display only: displaymingxi fills it, and draft never reads it.
    txtprice->setEnabled(false);
    Label14 = makeLabel(f, "Label14", "折扣率：", 3960, 2280);
    txtzhekou = makeText(f, "txtzhekou", 4800, 2280, 975, 270);
    Label29 = makeLabel(f, "Label29", "%", 5880, 2280);
    Label19 = makeLabel(f, "Label19", "现金折扣：", 6360, 2280);
    txtcashzhekou = makeText(f, "txtcashzhekou", 7320, 2280, 1335, 270);
    Label7 = makeLabel(f, "Label7", "楼盘价款：", 600, 2640);
    Label23 = makeValueLabel(f, "Label23", 1560, 2640, 1695, 255);
    Label15 = makeLabel(f, "Label15", "车位价款：", 3720, 2640);
    txtcheweip = makeText(f, "txtcheweip", 4800, 2640, 1335, 270);
    Label20 = makeLabel(f, "Label20", "地下室价款：", 6240, 2640);
    txtbasep = makeText(f, "txtbasep", 7320, 2640, 1335, 270);
    Label8 = makeLabel(f, "Label8", "合同总价：", 600, 3000);
    Label24 = makeValueLabel(f, "Label24", 1560, 3000, 1695, 255);
    Label16 = makeLabel(f, "Label16", "付款方式：", 3720, 3000);
    combofukuan = makeCombo(f, "combofukuan", 4800, 3000, 1335, 300, true);
    Label21 = makeLabel(f, "Label21", "贷款银行：", 6360, 3000);
    txtbank = makeText(f, "txtbank", 7320, 3000, 1335, 270);
    Label30 = makeLabel(f, "Label30", "输入预计付款的时间和金额：", 120, 3360);

    gridhetong = new FlexGrid(f);
    gridhetong->setObjectName("gridhetong");
    gridhetong->setGeometry(tw(120), tw(3600), tw(8535), tw(2775));
    // Entry layout on opening: date and amount columns with just the title row.
    gridhetong->setFixedCols(0);
    gridhetong->setCols(2);
    gridhetong->setRows(1);
    gridhetong->setAllColWidthsTwips(1300);

    txtinput = makeText(f, "txtinput", 4440, 4560, 2055, 375);
    txtinput->hide();
    // Hidden until nextposition shows it over a cell; the filter catches Enter in eventFilter.
    txtinput->installEventFilter(this);

    cmdadd = makeButton(this, "cmdadd", "新合同", 840, 7440);
    cmdmodify = makeButton(this, "cmdmodify", "修改合同", 2520, 7440);
    cmddel = makeButton(this, "cmddel", "合同作废", 4200, 7440);
    cmdexit = makeButton(this, "cmdexit", "退出", 5880, 7440);

    // activated comes only from a user choice, and also when the same item is chosen again, which
    // reloads that contract.
    connect(combofind, &QComboBox::activated, this, &ContractRegistration::combofindClick);
    connect(cmdadd, &QPushButton::clicked, this, &ContractRegistration::cmdaddClick);
    connect(cmdmodify, &QPushButton::clicked, this, &ContractRegistration::cmdmodifyClick);
    connect(cmddel, &QPushButton::clicked, this, &ContractRegistration::cmddelClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(gridhetong, &FlexGrid::Click, this, &ContractRegistration::gridhetongClick);
    connect(txtinput, &QLineEdit::textChanged, this, &ContractRegistration::txtinputChange);

    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void ContractRegistration::formLoad()
{
    try {
        auto& db = CurrentDb();
        const auto fill = [&db](QComboBox* combo, const QString& sql) {
            auto rs = db.OpenRecordset(sql);
            QStringList items;
            // Each list takes the first field of every row of its query.
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) items << rs->text(0);
            rs->Close();
            // A plain string list: the unit and customer lists of a large office hold 100,000 items,
            // and the combo's default item model spends an object per item.
            combo->setModel(new QStringListModel(items, combo));
            // Every entry is one line: the drop-down need not measure each of them before it opens.
            if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
        };
        fill(combolounum, "select * from 楼盘");
        fill(combobuyerid, "select * from 客户资料");
        fill(combosaleid, "select * from 售楼人员");
        combofukuan->addItems({"贷款", "一次付清", "分期付款"});
        fill(combofind, "select 合同.Pct_ID from 合同");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
    // Nothing is shown until the user picks or starts a contract.
    for (QComboBox* c : {combolounum, combobuyerid, combosaleid, combofukuan}) c->setEditText(QString());
    // No contract number is selected on opening.
    combofind->setCurrentIndex(-1);
}

void ContractRegistration::setMode(Mode mode)
{
    mode_ = mode;
    // The button's text follows the mode: it signs while entering and starts an entry otherwise.
    cmdadd->setText(mode == Mode::Entering ? "签订合同" : "新合同");
}

ContractDraft ContractRegistration::draft(bool signing) const
{
    ContractDraft d;
    d.number = Label22->text();
    d.unit = combolounum->currentText();
    d.buyer = combobuyerid->currentText();
    d.salesperson = combosaleid->currentText();
    d.discountRate = txtzhekou->text();
    d.parkNo = txtcheweinum->text();
    d.parkPrice = enteredAmount(txtcheweip->text());
    d.baseNo = txtbasenum->text();
    d.basePrice = txtbasep->text();
    d.payMode = combofukuan->currentText();
    d.bank = txtbank->text();
    d.presignDate = DTPicker1->date();
    d.signDate = DTPicker2->date();
    // Signing takes the rows above the current one (the cell editor walks down as rows are
    // entered); amending takes every row shown, with its paid column when the grid has one.
    const int rows = signing ? gridhetong->Row() : gridhetong->Rows();
    // Only the shown-contract layout from setgrid has the third, paid column; the entry layout has
    // two.
    const bool paid = !signing && gridhetong->Cols() >= 3;
    for (int i = 1; i < rows; ++i) {
        d.plan.push_back({enteredDate(gridhetong->TextMatrix(i, 0)), enteredAmount(gridhetong->TextMatrix(i, 1)),
                          paid ? std::optional<QString>(gridhetong->TextMatrix(i, 2)) : std::nullopt});
    }
    return d;
}

void ContractRegistration::showRefusal(const ContractResult& r)
{
    // The field is chosen first but focused only after the message box closes, so it ends up with
    // the focus.
    QWidget* focus = nullptr;
    switch (r.focus) {
    case ContractField::Unit: focus = combolounum; break;
    case ContractField::Buyer: focus = combobuyerid; break;
    case ContractField::Salesperson: focus = combosaleid; break;
    case ContractField::None: break;
    }
    switch (r.outcome) {
    // Success shows nothing and moves no focus.
    case ContractOutcome::Ok:
        return;
    case ContractOutcome::MissingUnit:
    case ContractOutcome::MissingBuyer:
    case ContractOutcome::MissingSalesperson:
    case ContractOutcome::UnitSold:
    case ContractOutcome::UnitHeld:
        // Input refusals show the screen's own error title; the other failures below use the
        // default title.
        msgBox(r.message, vbExclamation, kErrTitle);
        break;
    case ContractOutcome::ChangedMeanwhile:
    case ContractOutcome::Failed:
        msgBoxDefaultTitle(r.message);
        break;
    }
    if (focus) focus->setFocus();
}

void ContractRegistration::combofindClick(int index)
{
    SelectedContract = combofind->itemText(index);
    try {
        displaymingxi();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractRegistration::displaymingxi()
{
    // The record's flags tell which parts were read: each part that loaded is shown, and only then
    // is any failure thrown, so a partial read still shows what it could.
    const ContractRecord c = loadContract(CurrentDb(), SelectedContract);
    if (c.queried) {
        Label25->setText("已签订");
        Label22->setText(SelectedContract);
    }
    if (c.hasContract) {
        showText(combolounum, c.unit);
        showText(combobuyerid, c.buyer);
        showText(combosaleid, c.salesperson);
        txtprice->setText(c.price);
        txtzhekou->setText(c.discountRate);
        txtcashzhekou->setText(c.cashDiscount);
        txtcheweinum->setText(c.parkNo);
        txtcheweip->setText(c.parkPrice);
        txtbasenum->setText(c.baseNo);
        txtbasep->setText(c.basePrice);
        showText(combofukuan, c.payMode);
        txtbank->setText(c.bank);
        DTPicker1->setDate(c.presignDate);
        DTPicker2->setDate(c.signDate);
    }
    if (c.hasNames) {
        Label27->setText(c.buyerName);
        Label28->setText(c.salespersonName);
    }
    if (c.hasUnit) {
        // Builds the unit summary from its area, type and quoted price; the same price also fills
        // the unit price label.
        Label26->setText("面积：" + c.unitArea + "；户型：" + c.unitType + "；报价：" + c.unitPrice);
        Label23->setText(c.unitPrice);
        Label24->setText(c.total);
    }
    // Thrown after the parts above are shown, and before the plan grid is touched.
    if (!c.failure.isEmpty()) throw DbError(c.failure);

    // A missing plan is reported and the grid keeps its current rows; setgridhead still writes the
    // titles.
    if (!c.hasPlan) msgBoxDefaultTitle(c.planFailure);
    else setgrid(int(c.plan.size()));
    setgridhead();
    if (c.hasPlan) displaygrid(c.plan);
}

void ContractRegistration::setgrid(int planRows)
{
    gridhetong->setFixedCols(0);
    gridhetong->setCols(3);
    // One title row above the stored plan rows, e.g. 3 rows give 4.
    gridhetong->setRows(planRows + 1);
    gridhetong->setRowHeightTwips(315);
    gridhetong->setAllColWidthsTwips(1300);
}

void ContractRegistration::setgridhead()
{
    gridhetong->setRow(0);
    gridhetong->setTextMatrix(0, 0, "日期");
    gridhetong->setTextMatrix(0, 1, "金额");
    gridhetong->setTextMatrix(0, 2, "是否已付款");
}

void ContractRegistration::displaygrid(const QVector<ContractRecord::PlanRow>& plan)
{
    // Held only for the fill loop, ending at the closing brace.
    FlexGrid::Batch batch(*gridhetong);
    // k starts at row 1, below the title row.
    int k = 0;
    for (const auto& row : plan) {
        ++k;
        gridhetong->setTextMatrix(k, 0, row.date);
        gridhetong->setTextMatrix(k, 1, row.amount);
        gridhetong->setTextMatrix(k, 2, row.paid);
    }
}

void ContractRegistration::cmdaddClick()
{
    if (mode_ == Mode::Entering) signContract();
    else newContract();
}

void ContractRegistration::newContract()
{
    // Switched before the database is asked for a number, so the button reads 签订合同 even if that
    // fails.
    setMode(Mode::Entering);
    Label25->setText("未签订");
    try {
        // The number shown is provisional; signContract shows the one actually used.
        Label22->setText(nextContractNumber(CurrentDb()));
        // Modify and void stay off during the entry and are switched back on only after a
        // successful signing.
        cmdmodify->setEnabled(false);
        cmddel->setEnabled(false);

        for (QComboBox* c : {combofukuan, combolounum, combobuyerid, combosaleid}) c->setEditText(QString());
        for (QLineEdit* t : {txtprice, txtzhekou, txtcheweip, txtcheweinum, txtbasenum, txtcashzhekou, txtbasep, txtbank})
            t->clear();
        for (QLabel* l : {Label23, Label24, Label27, Label28, Label26}) l->clear();

        // Entry layout: four empty plan rows, date and amount. Cells of a plan shown before are
        // cleared so that they cannot be stored under the new number.
        gridhetong->setFixedCols(0);
        gridhetong->setCols(2);
        gridhetong->setRows(5);
        // Cleared after the resize so that no cell of a contract shown before can be signed under
        // the new number.
        gridhetong->Clear();
        gridhetong->setRowHeightTwips(315);
        gridhetong->setAllColWidthsTwips(1300);
        gridhetong->setTextMatrix(0, 0, "日期");
        gridhetong->setTextMatrix(0, 1, "金额");
        gridhetong->selectionModel()->clear();
        // The title cell is current, so the first click on the grid is moved to row 1 by
        // gridhetongClick.
        gridhetong->setRow(0);
        gridhetong->setCol(0);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void ContractRegistration::signContract()
{
    ContractResult r;
    try {
        // draft(true) takes only the plan rows above the editor's row.
        r = qv::signContract(CurrentDb(), draft(true), windowTitle());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    // A refusal keeps the entry mode and the fields, so the user can correct them and sign again.
    if (!r.ok()) {
        showRefusal(r);
        return;
    }

    Label22->setText(r.number);   // another than the one shown when that was taken meanwhile
    Label25->setText("已签订");
    // The new number is appended without changing which item of the list is selected.
    const int keep = combofind->currentIndex();
    combofind->addItem(Label22->text());
    combofind->setCurrentIndex(keep);
    // Shows the service's message when it gave one, else a plain success message.
    msgBox(r.message.isEmpty() ? QString("签订成功！") : r.message, vbExclamation, QString());
    txtinput->hide();
    setMode(Mode::Browsing);
    cmdmodify->setEnabled(true);
    cmddel->setEnabled(true);
}

void ContractRegistration::cmdmodifyClick()
{
    ContractResult r;
    try {
        r = amendContract(CurrentDb(), draft(false), windowTitle());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    // The grid's current cell follows the plan rows as they were rewritten.
    if (r.planRow > 0) {
        // Moved before the result is checked, so a refusal still leaves the current cell on the
        // row the service reached.
        gridhetong->setRow(r.planRow);
        gridhetong->setCol(r.planColumn);
    }
    if (!r.ok()) {
        showRefusal(r);
        return;
    }
    msgBox("修改成功！", vbExclamation, QString());
}

void ContractRegistration::cmddelClick()
{
    // Anything but Yes leaves the contract untouched.
    if (msgBox("确定要作废吗？", vbYesNo, QString()) != vbYes) return;
    ContractResult r;
    try {
        r = voidContract(CurrentDb(), Label22->text(), windowTitle());
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    if (!r.ok()) {
        showRefusal(r);
        return;
    }
    msgBox("删除成功！", vbExclamation, QString());
    // Only the plan grid is cleared; the other fields keep showing the voided contract.
    gridhetong->Clear();
    // The voided number leaves the pick list; at is negative when it was not listed, and nothing
    // is removed.
    const int at = combofind->findText(Label22->text(), Qt::MatchExactly);
    if (at >= 0) combofind->removeItem(at);
}

void ContractRegistration::gridhetongClick()
{
    // The title row holds no payment: a click on it (or below the rows while the title row is
    // current) starts the entry in the first row, instead of typing over a title.
    const int row = gridhetong->Row() == 0 && gridhetong->Rows() > 1 ? 1 : gridhetong->Row();
    nextposition(row, gridhetong->Col());
}

void ContractRegistration::nextposition(int row, int col)
{
    try {
        // Row and column are set before the editor's text, so the textChanged it fires writes back
        // into the new current cell, not the old one.
        gridhetong->setRow(row);
        gridhetong->setCol(col);
        // The grid row is passed to the model as row - 1, so grid row r is model row r - 1; the
        // title row is never scrolled to.
        if (row >= 1) gridhetong->scrollTo(gridhetong->gridModel().index(row - 1, col));
        const QRect cell = gridhetong->cellRect(row, col);
        // The editor and the grid share Frame1 as parent, so the cell rectangle is offset by the
        // grid's position in Frame1.
        txtinput->setGeometry(gridhetong->x() + cell.x(), gridhetong->y() + cell.y(), cell.width(), cell.height());
        txtinput->setText(gridhetong->TextMatrix(row, col));
        txtinput->show();
        txtinput->raise();
        txtinput->setFocus();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

// Every keystroke in the editor is stored in the current cell at once, so no separate commit step
// is needed.
void ContractRegistration::txtinputChange(const QString& text) { gridhetong->setText(text); }

void ContractRegistration::txtinputEnter()
{
    int r = gridhetong->Row();
    int c = gridhetong->Col();
    // Example with 2 columns and 5 rows: from row 4, column 1, the last row, the grid grows to 6
    // rows and the editor moves to row 5, column 0; from column 0 it just moves to column 1.
    if (c == gridhetong->Cols() - 1) {
        if (r == gridhetong->Rows() - 1) gridhetong->setRows(gridhetong->Rows() + 1);
        ++r;
        c = 0;
    } else {
        ++c;
    }
    nextposition(r, c);
}

bool ContractRegistration::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and Enter in the cell editor are taken; every other key and widget passes to
    // QWidget.
    if (watched == txtinput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtinputEnter();
            return true;   // swallowed: no character, no beep
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
