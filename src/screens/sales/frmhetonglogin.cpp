/*
 * Contract registration screen: a form for one contract plus a grid for its payment plan. On load,
 * the combos are filled from the unit, customer, staff and contract tables. Picking a number in
 * combofind shows that contract through three joined queries and reloads the plan grid. cmdadd
 * works as a two-step button whose caption holds the state: the first press clears the form and
 * reserves the next number, and the second press signs it. Signing, amending and voiding each run
 * in one transaction that covers the sold and held checks, the contract row, its plan rows, the
 * board notice and one audit record. Plan cells are typed into a floating txtinput placed over the
 * current cell, and Enter moves it to the next cell.
 */
#include "screens/sales/frmhetonglogin.h"
#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/db/audit.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "model/values.h"
#include "services/holds.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QListView>
#include <QStringListModel>

#include <cfloat>
#include <cmath>
#include <optional>

namespace qv {

namespace {

const QString kErrTitle = QStringLiteral("出错啦！");
const QColor kValueBack(255, 224, 192);  // &H00C0E0FF&

// The conversions the database applies to what the screen hands over. A text that is not a value
// of the column's type fails the whole operation with a description the user can act on.
float singleOf(const QString& text, const QString& what)
{
    // Fails when the text does not parse or its size is beyond FLT_MAX, so the float conversion
    // below never overflows.
    const auto v = parseNumber(text);
    if (!v || std::fabs(*v) > double(FLT_MAX))
        throw DbError(what + "“" + text + "”不是有效的数字（类型不匹配）。");
    return float(*v);
}

QVariant currencyOf(const QString& text, const QString& what)
{
    const auto v = Currency::parse(text);
    if (!v) throw DbError(what + "“" + text + "”不是有效的金额（类型不匹配）。");
    return QVariant::fromValue(*v);
}

// Dates as users type them: the short form "2026/9/1", also with "-" or "." or as "2026年9月1日".
QDate dateOf(const QString& text, const QString& what)
{
    // Each separator is matched on its own, so "2026/9.1" is accepted as well. A match that names
    // no real day, such as 2026/2/30, gives an invalid QDate and fails like text that does not
    // match.
    static const QRegularExpression re(R"(^(\d{4})\s*[/\-.年]\s*(\d{1,2})\s*[/\-.月]\s*(\d{1,2})\s*日?$)");
    const auto m = re.match(text.trimmed());
    QDate d;
    if (m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) throw DbError(what + "“" + text + "”不是有效的日期（类型不匹配）。");
    return d;
}

// The number in Label22 as the integer key column takes it.
qint32 contractNumberOf(const QString& text)
{
    const auto v = parseNumber(text);
    // Fails when the text does not parse as a number or toInteger gives no qint32 for it.
    const auto id = v ? toInteger(*v) : std::nullopt;
    if (!id) throw DbError("合同编号“" + text + "”不是有效的整数（类型不匹配）。");
    return *id;
}

// The contracts that name a unit (all columns), for the sold check.
RecordsetPtr contractsOfUnit(clsCurrentDb& db, const QString& unit)
{
    // The unit is trimmed before it is bound, the same way unitSold compares it.
    return db.OpenRecordset("select 合同.* from 合同 where 合同.Pct_houseID = ?", 1, 3, unit.trimmed());
}

// The sold check of signing and amending, run inside their write transaction on the contracts that
// name the unit: whether one other than `own` (the one being amended; none when signing) does.
bool unitSold(Recordset& rs, const QString& unit, std::optional<qint32> own)
{
    // Each row is checked again: only a column-1 text equal to the trimmed unit counts, and the
    // contract whose column 0 equals own is passed over. An empty recordset means the unit is not
    // sold.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (rs.value(1).toString() != unit.trimmed()) continue;
        if (own && rs.value(0).toLongLong() == *own) continue;
        return true;
    }
    return false;
}

// A plan row's lines in a contract's audit record.
QStringList planLines(int row, const QStringList& changes)
{
    QStringList out;
    // Row 2 with change "X" gives "付款计划第2行 X".
    for (const QString& c : changes) out << QString("付款计划第%1行 ").arg(row) + c;
    return out;
}

// Long numbers show from their first character.
void showText(QComboBox* combo, const QString& text)
{
    combo->setEditText(text);
    if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
}

// Optional columns take no value when their box is left blank.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = -1, int h = -1)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Labels given a width take a fixed box; the others are sized to their text at creation.
    if (w > 0) l->setGeometry(tw(x), tw(y), tw(w), tw(h));
    else {
        l->move(tw(x), tw(y));
        l->adjustSize();
    }
    return l;
}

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
    // NoInsert keeps typed text out of the item list, so a value typed into an editable combo
    // never becomes a pick-list entry.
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
    d->setDate(prompt().today());
    d->setGeometry(tw(x), tw(y), tw(w), tw(h));
    return d;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(tw(x), tw(y), tw(1095), tw(375));
    // Every button gets the same 1095 × 375 size; only its position varies.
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

frmhetonglogin::frmhetonglogin(QWidget* parent) : QWidget(parent)
{
    buildControls();
    formLoad();
}

void frmhetonglogin::buildControls()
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
    // The unit price is shown only; displaymingxi fills it, and signing stores the unit's price
    // from the 楼盘 table in its place.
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
    gridhetong->setFixedCols(0);
    gridhetong->setCols(2);
    gridhetong->setRows(1);
    gridhetong->setAllColWidthsTwips(1300);

    txtinput = makeText(f, "txtinput", 4440, 4560, 2055, 375);
    // The cell editor stays hidden until a grid click places it, and the filter catches its Enter
    // key.
    txtinput->hide();
    txtinput->installEventFilter(this);

    cmdadd = makeButton(this, "cmdadd", "新合同", 840, 7440);
    cmdmodify = makeButton(this, "cmdmodify", "修改合同", 2520, 7440);
    cmddel = makeButton(this, "cmddel", "合同作废", 4200, 7440);
    cmdexit = makeButton(this, "cmdexit", "退出", 5880, 7440);

    // activated fires only on a user's choice, so setting the index from code, as signContract
    // does, shows no contract.
    connect(combofind, &QComboBox::activated, this, &frmhetonglogin::combofindClick);
    connect(cmdadd, &QPushButton::clicked, this, &frmhetonglogin::cmdaddClick);
    connect(cmdmodify, &QPushButton::clicked, this, &frmhetonglogin::cmdmodifyClick);
    connect(cmddel, &QPushButton::clicked, this, &frmhetonglogin::cmddelClick);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(gridhetong, &FlexGrid::Click, this, &frmhetonglogin::gridhetongClick);
    connect(txtinput, &QLineEdit::textChanged, this, &frmhetonglogin::txtinputChange);

    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void frmhetonglogin::formLoad()
{
    try {
        auto& db = CurrentDb();
        const auto fill = [&db](QComboBox* combo, const QString& sql) {
            auto rs = db.OpenRecordset(sql, 1, 3);
            QStringList items;
            // Column 0 of each table becomes the item text.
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
        // The payment method combo holds three fixed entries and is not read from a table.
        combofukuan->addItems({"贷款", "一次付清", "分期付款"});
        fill(combofind, "select 合同.Pct_ID from 合同");
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
    // Nothing is shown until the user picks or starts a contract.
    for (QComboBox* c : {combolounum, combobuyerid, combosaleid, combofukuan}) c->setEditText(QString());
    combofind->setCurrentIndex(-1);
}

QVariant frmhetonglogin::numberParam(const QString& text)
{
    const double v = leadingNumber(text);
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

QString frmhetonglogin::nextContractNumber() const
{
    // The next number is the value in column 0 of the recordset's last row plus one: a last row of
    // 41 gives "42". An empty table starts at "1".
    auto rs = CurrentDb().OpenRecordset("select * from 合同", 1, 3);
    if (rs->RecordCount() == 0) return "1";   // the very first contract
    rs->MoveLast();
    const auto next = toInteger(rs->value(0).toDouble() + 1);
    rs->Close();
    // Fails when the sum does not fit toInteger's range.
    if (!next) throw DbError("合同编号溢出。");
    return QString::number(*next);
}

void frmhetonglogin::combofindClick(int index)
{
    // The item text is the contract number that displaymingxi and the plan queries bind.
    SelectedContract = combofind->itemText(index);
    try {
        displaymingxi();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetonglogin::displaymingxi()
{
    auto& db = CurrentDb();
    const QVariant n = numberParam(SelectedContract);

    // Columns 1 to 14 are the contract fields in table order, and they fill the form widgets one
    // by one.
    auto rs = db.OpenRecordset("select 合同.*,楼盘.* from 合同,楼盘 where 合同.Pct_ID = ? and 合同.Pct_houseID = 楼盘.hos_id",
                               1, 3, n);
    Label25->setText("已签订");
    Label22->setText(SelectedContract);
    showText(combolounum, rs->text(1));
    showText(combobuyerid, rs->text(2));
    showText(combosaleid, rs->text(3));
    txtprice->setText(rs->text(4));
    txtzhekou->setText(rs->text(5));
    txtcashzhekou->setText(rs->text(6));
    txtcheweinum->setText(rs->text(7));
    txtcheweip->setText(rs->text(8));
    txtbasenum->setText(rs->text(9));
    txtbasep->setText(rs->text(10));
    showText(combofukuan, rs->text(11));
    txtbank->setText(rs->text(12));
    DTPicker1->setDate(rs->value(13).toDate());
    DTPicker2->setDate(rs->value(14).toDate());
    rs->Close();

    rs = db.OpenRecordset("select 客户资料.* ,合同.* ,售楼人员.* from 客户资料, 合同,售楼人员 where  合同.Pct_ID = ? and "
                          "合同.pct_buyerid = 客户资料.Hon_ID and 合同.Pct_salesID = 售楼人员.Sal_ID",
                          1, 3, n);
    // Label27 and Label28 take columns 1 and 30 of the customer, contract and staff join, so these
    // positions shift if any of the three tables gains or loses columns.
    Label27->setText(rs->text(1));
    Label28->setText(rs->text(30));
    rs->Close();

    rs = db.OpenRecordset("select 合同.*,楼盘.*,户型.* from 合同,楼盘,户型 where  合同.Pct_ID = ? and "
                          "合同.Pct_houseID = 楼盘.hos_id  and 楼盘.hos_hstid = 户型.Hst_ID",
                          1, 3, n);
    // Columns 18 and 20 of the contract, unit and type join give the quoted price and the area.
    const QString price = rs->text(18);
    const QString area = rs->text(20);
    Label26->setText("面积：" + area + "；户型：" + rs->text(22) + "；报价：" + price);
    Label23->setText(price);
    // A single area times a currency price is a double-precision product.
    Label24->setText(doubleText(double(float(rs->value(20).toDouble())) * rs->value(18).toDouble()));
    rs->Close();

    // setgrid and displaygrid each run their own query on 预计付款, so the grid is sized and filled
    // from separate reads.
    setgrid();
    setgridhead();
    displaygrid();
}

void frmhetonglogin::setgrid()
{
    try {
        auto rs = CurrentDb().OpenRecordset("select 预计付款.* from 预计付款 where 预计付款.Add_pactid = ?", 1, 3,
                                            numberParam(SelectedContract));
        gridhetong->setFixedCols(0);
        // The amend path needs these three columns; the entry layout from newContract has only
        // two.
        gridhetong->setCols(3);
        gridhetong->setRows(rs->RecordCount() + 1);
        gridhetong->setRowHeightTwips(315);
        gridhetong->setAllColWidthsTwips(1300);
        rs->Close();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetonglogin::setgridhead()
{
    gridhetong->setRow(0);
    gridhetong->setTextMatrix(0, 0, "日期");
    gridhetong->setTextMatrix(0, 1, "金额");
    gridhetong->setTextMatrix(0, 2, "是否已付款");
}

void frmhetonglogin::displaygrid()
{
    try {
        auto rs = CurrentDb().OpenRecordset("select 预计付款.* from 预计付款 where 预计付款.Add_pactid = ?", 1, 3,
                                            numberParam(SelectedContract));
        FlexGrid::Batch batch(*gridhetong);
        int k = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            ++k;
            // Plan fields 1 to 3 fill the date, the amount and the paid flag, starting below the
            // title row.
            gridhetong->setTextMatrix(k, 0, rs->text(1));
            gridhetong->setTextMatrix(k, 1, rs->text(2));
            gridhetong->setTextMatrix(k, 2, rs->text(3));
        }
        rs->Close();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetonglogin::cmdaddClick()
{
    // The button caption is the state, so the second press signs the contract the first press
    // started.
    if (cmdadd->text() == "签订合同") signContract();
    else newContract();
}

void frmhetonglogin::newContract()
{
    cmdadd->setText("签订合同");
    Label25->setText("未签订");
    try {
        // The number is reserved for display only; signing checks it again when the row is stored.
        Label22->setText(nextContractNumber());
        // Amend and void stay disabled until the new contract is signed.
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
        gridhetong->Clear();
        gridhetong->setRowHeightTwips(315);
        gridhetong->setAllColWidthsTwips(1300);
        gridhetong->setTextMatrix(0, 0, "日期");
        gridhetong->setTextMatrix(0, 1, "金额");
        gridhetong->selectionModel()->clear();
        gridhetong->setRow(0);
        // With the title row current, the first grid click starts entry at row 1, and savegrid,
        // which stores rows above the current row, would store none.
        gridhetong->setCol(0);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void frmhetonglogin::signContract()
{
    const struct { QComboBox* box; const char* message; } required[] = {
        {combolounum, "楼盘编号不能为空！"},
        {combobuyerid, "购买人身份证号不能为空！"},
        {combosaleid, "销售人员编号不能为空！"},
    };
    // The unit is checked first, then the buyer, then the salesperson; the first blank one gets
    // the message and the focus.
    for (const auto& r : required) {
        if (r.box->currentText().trimmed().isEmpty()) {
            msgBox(QString::fromUtf8(r.message), vbExclamation, kErrTitle);
            r.box->setFocus();
            return;
        }
    }

    enum class Outcome { Signed, Sold } outcome = Outcome::Signed;
    std::optional<qint32> inserting;   // set while the contract row itself is being stored
    try {
        auto& db = CurrentDb();
        // The sold check, the contract row and its plan rows land together or not at all; the
        // transaction's write lock makes the check and the insert one step for all workstations.
        Transaction t(db);
        const QString unit = combolounum->currentText();
        auto rs = contractsOfUnit(db, unit);
        // A sold unit only sets the outcome. The transaction is never committed, and the message
        // is shown after the try block.
        if (unitSold(*rs, unit, std::nullopt)) outcome = Outcome::Sold;
        if (outcome == Outcome::Signed) {
            // A held unit is reported through the UnitHeldError handler below, which puts the
            // focus back on the unit combo.
            refuseHeldUnit(db, unit);
            rs->setAudited(false);   // one record for the contract and its plan, below
            auto house = db.OpenRecordset("select 楼盘.*,户型.* from 楼盘,户型 where 楼盘.hos_id = ? and 楼盘.hos_hstid = 户型.Hst_ID",
                                          1, 3, unit);
            // The new row is added to the recordset used for the sold check. Column 4 takes the
            // price from column 2 of the unit's 楼盘 row, not the disabled txtprice.
            rs->AddNew();
            house->MoveFirst();
            rs->setValue(4, house->value(2));
            house->Close();

            const qint32 id = contractNumberOf(Label22->text());
            const QString rate = txtzhekou->text();
            rs->setValue(0, id);
            rs->setValue(1, unit);
            rs->setValue(2, combobuyerid->currentText());
            rs->setValue(3, combosaleid->currentText());
            // A blank rate leaves column 5 unset.
            if (!rate.trimmed().isEmpty()) rs->setValue(5, singleOf(rate, "折扣率"));
            // Column 6 is always set from the rate times 1000, so a rate of "5" stores 5000 and a
            // blank rate stores whatever leadingNumber gives for blank text. Currency::fromDouble
            // returns nothing when the product does not fit, and that becomes the overflow error.
            const auto cash = Currency::fromDouble(leadingNumber(rate) * 1000);
            if (!cash) throw DbError("折扣率“" + rate + "”溢出。");
            rs->setValue(6, QVariant::fromValue(*cash));
            rs->setValue(7, textOrNull(txtcheweinum->text()));
            if (!txtcheweip->text().trimmed().isEmpty()) rs->setValue(8, currencyOf(txtcheweip->text(), "车位价款"));
            rs->setValue(9, textOrNull(txtbasenum->text()));
            // Unlike the carport price, the basement price is stored as the typed text whenever it
            // is not empty.
            if (!txtbasep->text().isEmpty()) rs->setValue(10, txtbasep->text());
            rs->setValue(11, combofukuan->currentText());
            rs->setValue(12, textOrNull(txtbank->text()));
            rs->setValue(13, DTPicker1->date());
            rs->setValue(14, DTPicker2->date());
            // inserting is set only around the insert, so the handler below checks for a taken
            // number only when the contract row itself failed, not when a plan row or the audit
            // failed.
            inserting = id;
            rs->Update();
            inserting.reset();
            // The contract's changes are read before Close and then joined with the plan lines
            // into a single audit record.
            QStringList changes = rs->lastChanges();
            rs->Close();
            changes << savegrid();
            notifyBoardChange(db, unit);
            writeAudit(db, {kAuditSign, windowTitle(), "合同", QString::number(id), changes});
            t.commit();
        }
    } catch (const UnitHeldError& e) {
        msgBox(e.message(), vbExclamation, kErrTitle);
        combolounum->setFocus();
        return;
    } catch (const std::exception& e) {
        // Everything was rolled back. A number that another workstation (or a picked contract)
        // already holds is refused by the table's key: say so and offer the next free number.
        bool taken = false;
        if (inserting) {
            try {
                // The query runs after the rollback. If the number now exists, another contract
                // holds it, and the screen switches to the next free number instead of showing the
                // raw error.
                taken = CurrentDb().OpenRecordset("select 合同.Pct_ID from 合同 where 合同.Pct_ID = ?", 1, 3,
                                                  qlonglong(*inserting))->RecordCount() > 0;
                if (taken) {
                    const QString next = nextContractNumber();
                    msgBox(QString("合同编号 %1 已被其他合同使用，本合同没有保存。已改用新的合同编号 %2，请核对后再按“签订合同”。")
                               .arg(*inserting)
                               .arg(next),
                           vbExclamation, kErrTitle);
                    Label22->setText(next);
                }
            } catch (const std::exception&) {
                // Any failure while checking falls back to the generic error message.
                taken = false;
            }
        }
        if (!taken) msgBoxDefaultTitle(describe(e));
        return;
    }

    if (outcome == Outcome::Sold) {
        msgBox("此房已售出！", vbExclamation, kErrTitle);
        combolounum->setFocus();
        return;
    }

    Label25->setText("已签订");
    // Adding the new number must not change the picked item; restoring the index from code does
    // not emit activated.
    const int keep = combofind->currentIndex();
    combofind->addItem(Label22->text());
    combofind->setCurrentIndex(keep);
    msgBox("签订成功！", vbExclamation, QString());
    // The cell editor is hidden and the buttons return to the state for picking or starting a
    // contract.
    txtinput->hide();
    cmdadd->setText("新合同");
    cmdmodify->setEnabled(true);
    cmddel->setEnabled(true);
}

QStringList frmhetonglogin::savegrid()
{
    // Called inside the signing transaction: a cell that cannot be stored undoes the whole contract.
    const int R = gridhetong->Row();
    const qint32 id = contractNumberOf(Label22->text());
    auto rs = CurrentDb().OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", 1, 3, qlonglong(id));
    rs->setAudited(false);   // part of the contract's record
    QStringList changes;
    for (int i = 1; i <= R - 1; ++i) {
        rs->AddNew();
        rs->setValue(0, id);
        rs->setValue(1, dateOf(gridhetong->TextMatrix(i, 0), QString("第 %1 行的预计付款日期").arg(i)));
        rs->setValue(2, currencyOf(gridhetong->TextMatrix(i, 1), QString("第 %1 行的预计付款金额").arg(i)));
        // Every new plan row starts as unpaid.
        rs->setValue(3, "否");
        rs->Update();
        changes << planLines(i, rs->lastChanges());
    }
    rs->Close();
    return changes;
}

void frmhetonglogin::cmdmodifyClick()
{
    // The unit is not listed here; a blank unit reaches the sold check and the update as empty
    // text.
    const struct { QComboBox* box; const char* message; } required[] = {
        {combobuyerid, "购买人身份证号不能为空！"},
        {combosaleid, "销售人员编号不能为空！"},
    };
    for (const auto& r : required) {
        if (r.box->currentText().trimmed().isEmpty()) {
            msgBox(QString::fromUtf8(r.message), vbExclamation, kErrTitle);
            r.box->setFocus();
            return;
        }
    }

    bool sold = false;
    try {
        auto& db = CurrentDb();
        const QVariant n = numberParam(Label22->text());
        // The contract's columns and its plan rows are rewritten together or not at all. Moving the
        // contract onto a unit another contract names would sell that unit twice: the check shares
        // the transaction (and its write lock) with the change, as when signing.
        Transaction t(db);
        // own is the amended contract's number, so its own row does not count as a sale of the
        // unit; an unreadable number gives none, and then any contract on the unit counts.
        const std::optional<qint32> own = n.isValid() ? toInteger(n.toDouble()) : std::nullopt;
        if (unitSold(*contractsOfUnit(db, combolounum->currentText()), combolounum->currentText(), own)) {
            sold = true;
            // sold tells the handler to show the sold message in place of the error text.
            throw DbError("此房已售出！");
        }
        auto rs = db.OpenRecordset("select * from 合同 where 合同.Pct_ID = ?", 1, 3, n);
        // Gets both the new unit and the unit the contract named before, column 1 read before it
        // is overwritten below.
        refuseHeldUnit(db, combolounum->currentText(), rs->value(1).toString());
        // The old unit is notified here and the new one after the plan, so both units get a board
        // notice when the contract moves.
        notifyBoardChange(db, rs->value(1).toString());
        rs->setAudited(false);   // one record for the contract and its plan, below
        const QString rate = txtzhekou->text();
        rs->setValue(1, combolounum->currentText());
        rs->setValue(2, combobuyerid->currentText());
        rs->setValue(3, combosaleid->currentText());
        rs->setValue(5, rate.trimmed().isEmpty() ? QVariant() : QVariant(singleOf(rate, "折扣率")));
        const auto cash = Currency::fromDouble(leadingNumber(rate) * 1000);
        if (!cash) throw DbError("折扣率“" + rate + "”溢出。");
        rs->setValue(6, QVariant::fromValue(*cash));
        rs->setValue(7, textOrNull(txtcheweinum->text()));
        if (!txtcheweip->text().trimmed().isEmpty()) rs->setValue(8, currencyOf(txtcheweip->text(), "车位价款"));
        rs->setValue(9, textOrNull(txtbasenum->text()));
        rs->setValue(10, textOrNull(txtbasep->text()));
        rs->setValue(11, combofukuan->currentText());
        rs->setValue(12, textOrNull(txtbank->text()));
        rs->setValue(13, DTPicker1->date());
        rs->setValue(14, DTPicker2->date());
        rs->Update();
        QStringList changes = rs->lastChanges();
        // The audit key comes from the record when one was found, else from the number on the
        // screen.
        const QString key = rs->RecordCount() > 0 ? rs->auditKey() : Label22->text();
        rs->Close();

        auto plan = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", 1, 3, n);
        plan->setAudited(false);
        const int count = plan->RecordCount();
        plan->MoveFirst();
        // Only the plan rows already stored are rewritten, in stored order, from grid rows 1 to
        // count; extra grid rows are not saved.
        for (int i = 1; i <= count; ++i) {
            // The two-column entry layout from newContract, or a grid with fewer rows than the
            // stored plan, cannot supply the three values, so the whole change is rolled back with
            // this message.
            if (gridhetong->Cols() < 3 || i >= gridhetong->Rows())
                throw DbError("付款计划表格中没有第 " + QString::number(i) +
                              " 行的日期、金额和是否已付款（下标越界）。请从列表中重新选择该合同后再修改。");
            gridhetong->setRow(i);
            gridhetong->setCol(0);
            plan->setValue(0, n);
            plan->setValue(1, dateOf(gridhetong->TextMatrix(i, 0), QString("第 %1 行的预计付款日期").arg(i)));
            gridhetong->setCol(1);
            plan->setValue(2, currencyOf(gridhetong->TextMatrix(i, 1), QString("第 %1 行的预计付款金额").arg(i)));
            gridhetong->setCol(2);
            // The paid flag is stored as the typed cell text, unlike signing, which always stores
            // "否".
            plan->setValue(3, gridhetong->TextMatrix(i, 2));
            plan->Update();
            changes << planLines(i, plan->lastChanges());
            plan->MoveNext();
        }
        plan->Close();
        notifyBoardChange(db, combolounum->currentText());
        writeAudit(db, {kAuditAmend, windowTitle(), "合同", key, changes});
        t.commit();
    } catch (const UnitHeldError& e) {
        msgBox(e.message(), vbExclamation, kErrTitle);
        combolounum->setFocus();
        return;
    } catch (const std::exception& e) {
        if (sold) {
            msgBox("此房已售出！", vbExclamation, kErrTitle);
            combolounum->setFocus();
        } else {
            msgBoxDefaultTitle(describe(e));
        }
        return;
    }
    msgBox("修改成功！", vbExclamation, QString());
}

void frmhetonglogin::cmddelClick()
{
    if (msgBox("确定要作废吗？", vbYesNo, QString()) != vbYes) return;
    try {
        auto& db = CurrentDb();
        const QVariant n = numberParam(Label22->text());
        // The contract and its plan rows go together or not at all.
        Transaction t(db);
        auto rs = db.OpenRecordset("select * from 合同 where 合同.Pct_ID = ?", 1, 3, n);
        rs->setAudited(false);   // one record for the contract and its plan, below
        rs->MoveFirst();
        // The unit and the audit key are read before Delete, because the record is gone after it.
        notifyBoardChange(db, rs->value(1).toString());
        const QString key = rs->auditKey();
        rs->Delete();
        QStringList changes = rs->lastChanges();
        rs->Close();
        auto plan = db.OpenRecordset("select * from 预计付款 where 预计付款.Add_pactid = ?", 1, 3, n);
        plan->setAudited(false);
        const int count = plan->RecordCount();
        plan->MoveFirst();
        // Deletes count rows from the first one; each Delete leaves the next row current, and each
        // row's audit lines are numbered from 1.
        for (int i = 0; i < count; ++i) {
            plan->Delete();   // the following row becomes current
            changes << planLines(i + 1, plan->lastChanges());
        }
        plan->Close();
        writeAudit(db, {kAuditVoid, windowTitle(), "合同", key, changes});
        t.commit();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    msgBox("删除成功！", vbExclamation, QString());
    gridhetong->Clear();
    // Removes the voided number from the pick list by exact text; the form fields keep showing it.
    const int at = combofind->findText(Label22->text(), Qt::MatchExactly);
    if (at >= 0) combofind->removeItem(at);
}

void frmhetonglogin::gridhetongClick()
{
    // The title row holds no payment: a click on it (or below the rows while the title row is
    // current) starts the entry in the first row, instead of typing over a title.
    const int row = gridhetong->Row() == 0 && gridhetong->Rows() > 1 ? 1 : gridhetong->Row();
    nextposition(row, gridhetong->Col());
}

void frmhetonglogin::nextposition(int row, int col)
{
    try {
        // Row and column are set before the text below, because setting the text fires
        // txtinputChange, which writes into the current cell; in this order the cell gets back its
        // own text.
        gridhetong->setRow(row);
        gridhetong->setCol(col);
        // The model index is one row below the grid row, so the title row is never scrolled to.
        if (row >= 1) gridhetong->scrollTo(gridhetong->gridModel().index(row - 1, col));
        const QRect cell = gridhetong->cellRect(row, col);
        // The grid and txtinput share Frame1 as parent, so the cell's position offset by the
        // grid's position lands the editor over the cell.
        txtinput->setGeometry(gridhetong->x() + cell.x(), gridhetong->y() + cell.y(), cell.width(), cell.height());
        txtinput->setText(gridhetong->TextMatrix(row, col));
        txtinput->show();
        txtinput->raise();
        txtinput->setFocus();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

// Each keystroke goes straight into the current cell, so the grid always holds what savegrid and
// the amend loop read.
void frmhetonglogin::txtinputChange(const QString& text) { gridhetong->setText(text); }

void frmhetonglogin::txtinputEnter()
{
    int r = gridhetong->Row();
    int c = gridhetong->Col();
    // From the last column the editor wraps to column 0 of the next row, adding a row when on the
    // last one. In the 2-column, 5-row entry grid, Enter at row 4 column 1 makes 6 rows and moves
    // to row 5 column 0.
    if (c == gridhetong->Cols() - 1) {
        if (r == gridhetong->Rows() - 1) gridhetong->setRows(gridhetong->Rows() + 1);
        ++r;
        c = 0;
    } else {
        ++c;
    }
    nextposition(r, c);
}

bool frmhetonglogin::eventFilter(QObject* watched, QEvent* event)
{
    // Both Enter keys move to the next cell; every other key and event passes through.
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
