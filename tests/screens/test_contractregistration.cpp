// The contract screen driven as a user drives it: signing with a plan entered through the cell
// editor, the checks, sold units, contract numbers, amending and voiding, and the guarantee that
// each of these lands completely or not at all.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "screens/sales/contractregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

const QString kErr = QStringLiteral("出错啦！");
const QString kBuyer = QStringLiteral("110108197600001075");   // sample buyer 张伟 (third customer)
const QString kUnsold = QStringLiteral("01010102");             // unit type A2, asking price 4430.5

// Grid rows count the fixed header as row 0, so grid row r is model row r - 1. The cell is
// scrolled into view first so that its visual rectangle lies on screen, and the click lands at
// that rectangle's center.
void clickCell(FlexGrid* g, int row, int col)
{
    const QModelIndex idx = g->gridModel().index(row - 1, col);
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
}

// Types into the editor key by key (Chinese characters included), replacing what it holds.
void type(QLineEdit* editor, const QString& text, bool enter)
{
    // Everything is selected first so that the typed characters replace the editor's text instead
    // of being added to it. Each character goes out as a press and release with key code 0 and the
    // character as event text, so characters that have no Qt::Key value still reach the editor as
    // typed text.
    editor->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &release);
    }
    // Return is sent only when asked for, so a caller can leave the editor on the cell it just
    // filled.
    if (enter) QTest::keyClick(editor, Qt::Key_Return);
}

// Enters plan rows with the cell editor: date, Enter, amount, Enter ... starting in cell (1, 0).
// Without a final Enter the editor stays in the last row.
void enterPlan(ContractRegistration& f, const QList<QPair<QString, QString>>& rows, bool enterAfterLast = true)
{
    // Each row is typed as a date, then Return, then an amount, then Return. Return moves the
    // editor from the date column to the amount column, and from the amount to the next row's
    // date.
    clickCell(f.gridhetong, 1, 0);
    for (int i = 0; i < rows.size(); ++i) {
        type(f.txtinput, rows[i].first, true);
        // Return is left out only after the final amount, and only when enterAfterLast is false.
        // With three rows and false, i = 2 gives 3 < 3, so no Return is sent.
        type(f.txtinput, rows[i].second, enterAfterLast || i + 1 < rows.size());
    }
}

// Fills the fields that every signing here needs: the unit, the shared buyer, seller S003, the
// payment mode and both pickers. The pickers come back as contract columns 13 and 14. Rate, prices
// and the plan are left to the caller.
void fillContract(ContractRegistration& f, const QString& unit)
{
    f.combolounum->setEditText(unit);
    f.combobuyerid->setEditText(kBuyer);
    f.combosaleid->setEditText("S003");
    f.combofukuan->setEditText("分期付款");
    f.DTPicker1->setDate(QDate(2026, 10, 1));
    f.DTPicker2->setDate(QDate(2026, 10, 11));
}

// Opens the query with its positional parameters and returns how many records it found.
int count(const QString& sql, const QVariantList& params = {})
{
    return CurrentDb().OpenRecordset(sql, params)->RecordCount();
}

// Tests read this row by column position: 1 unit, 2 buyer, 3 seller, 4 unit price, 5 rate, 6 cash
// discount, 7 and 8 parking number and price, 9 and 10 base number and price, 11 payment mode, 12
// bank, 13 and 14 the picker dates.
RecordsetPtr contract(int id) { return CurrentDb().OpenRecordset("select * from 合同 where Pct_ID = ?", id); }
// Returns the contract's plan rows in stored order. Column 1 is the date text, column 2 the amount
// and column 3 the paid flag.
RecordsetPtr plan(int id)
{
    return CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", id);
}

// Picks a contract as a user would. setCurrentIndex alone does not emit activated, so the signal
// is emitted by hand. A failed QVERIFY2 returns only from this helper, and the calling test
// records the failure.
void pick(ContractRegistration& f, const QString& number)
{
    const int at = f.combofind->findText(number);
    QVERIFY2(at >= 0, qPrintable("contract " + number + " not in the list"));
    f.combofind->setCurrentIndex(at);
    emit f.combofind->activated(at);
}

// True when the focus widget is w itself or lies inside it, so focus held by a child of w, such as
// the inner editor of an editable combo box, also counts.
bool focused(QWidget* w)
{
    QWidget* fw = QApplication::focusWidget();
    return fw && (fw == w || w->isAncestorOf(fw));
}

}  // namespace

// Every slot builds its own TestDb, ScriptedPrompt and screen, so no state carries from one test
// to the next.
class TestContracts : public QObject {
    Q_OBJECT
private slots:
    void opening_fillsListsAndShowsNoContract();
    void newContract_takesLastNumberPlusOne_data();
    void newContract_takesLastNumberPlusOne();
    void signing_storesContractAndEnteredPlanRows_data();
    void signing_storesContractAndEnteredPlanRows();
    void signing_checksInOrder_data();
    void signing_checksInOrder();
    void signing_rateAndOptionalPrices_data();
    void signing_rateAndOptionalPrices();
    void signing_soldUnitRefusedUntilVoided();
    void signing_unknownUnitStoresNothing();
    void signing_failureStoresNothing_data();
    void signing_failureStoresNothing();
    void signing_numberTakenGivesTheNextFree_data();
    void signing_numberTakenGivesTheNextFree();
    void signing_twoWorkstationsRaceForOneUnit();
    void numberReusedAfterVoidingTheLast();
    void cellEditor_enterWalksAndAddsRows();
    void display_showsContractLabelsAndPlan();
    void amend_rewritesContractAndPlanInPlace();
    void amend_ontoAnotherContractsUnitRefused_data();
    void amend_ontoAnotherContractsUnitRefused();
    void amend_checks_data();
    void amend_checks();
    void amend_failureStoresNothing_data();
    void amend_failureStoresNothing();
    void void_confirmDeletesContractAndPlan();
    void void_isAtomic();
};

void TestContracts::opening_fillsListsAndShowsNoContract()
{
    // true loads the sample data: 48 units, 6 buyers, 3 sellers and contracts 1 to 4. false leaves
    // the tables empty.
    TestDb db(true);
    // The prompt script has no expectations here. QV_VERIFY_PROMPTS at the end checks what was
    // shown against that empty script.
    ScriptedPrompt p;
    ContractRegistration f;
    QCOMPARE(f.windowTitle(), QString("售楼合同登记"));
    QCOMPARE(f.combolounum->count(), 48);
    QCOMPARE(f.combolounum->itemText(0), QString("01010101"));   // sold units stay in the list
    QCOMPARE(f.combobuyerid->count(), 6);
    QCOMPARE(f.combosaleid->count(), 3);
    QCOMPARE(f.combosaleid->itemText(2), QString("S003"));
    QStringList modes, numbers;
    for (int i = 0; i < f.combofukuan->count(); ++i) modes << f.combofukuan->itemText(i);
    for (int i = 0; i < f.combofind->count(); ++i) numbers << f.combofind->itemText(i);
    QCOMPARE(modes, QStringList({"贷款", "一次付清", "分期付款"}));
    // The find list holds contract numbers in ascending order, and nothing in it is selected on
    // opening.
    QCOMPARE(numbers, QStringList({"1", "2", "3", "4"}));
    QCOMPARE(f.combofind->currentText(), QString());
    QCOMPARE(f.combolounum->currentText(), QString());
    QCOMPARE(f.Label22->text(), QString());
    QCOMPARE(f.Label25->text(), QString());
    QCOMPARE(f.cmdadd->text(), QString("新合同"));
    QVERIFY(f.cmdmodify->isEnabled() && f.cmddel->isEnabled() && f.cmdexit->isEnabled());
    // The cell editor stays hidden until a grid cell is clicked.
    QVERIFY(f.txtinput->isHidden());
    QV_VERIFY_PROMPTS(p);
}

void TestContracts::newContract_takesLastNumberPlusOne_data()
{
    // The columns are: whether to load the sample, ids of extra contracts inserted on top of it,
    // and the number the screen should offer.
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QList<int>>("extra");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no contract yet") << false << QList<int>{} << "1";
    QTest::newRow("sample 1..4") << true << QList<int>{} << "5";
    // The number is the highest id plus one, not the count of contracts and not the last row
    // inserted. Inserting 17 and then 9 gives 18.
    QTest::newRow("up to 17, stored out of order") << true << QList<int>{17, 9} << "18";
}

void TestContracts::newContract_takesLastNumberPlusOne()
{
    QFETCH(bool, sample);
    QFETCH(QList<int>, extra);
    QFETCH(QString, expected);
    TestDb db(sample);
    // Each extra contract fills all sixteen columns by position and gets its own unit "U<id>", so
    // no two contracts share a unit.
    for (int id : extra)
        CurrentDb().ExeSql("insert into 合同 values (?, ?, 'x', 'S001', 1000, null, 0, null, null, null, null, '贷款', null, "
                           "'2026-01-01', '2026-01-02', null)",
                           id, QString("U%1").arg(id));
    ScriptedPrompt p;
    ContractRegistration f;
    // These fields are filled in advance so the test can show that the first click on cmdadd
    // clears them.
    f.combolounum->setEditText("typed");
    f.txtcashzhekou->setText("9");
    f.Label27->setText("old");
    // The first click switches to entry mode and changes the caption. A second click on the same
    // button signs.
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QCOMPARE(f.Label22->text(), expected);
    QCOMPARE(f.Label25->text(), QString("未签订"));
    QCOMPARE(f.cmdadd->text(), QString("签订合同"));
    QVERIFY(!f.cmdmodify->isEnabled());
    QVERIFY(!f.cmddel->isEnabled());
    QCOMPARE(f.combolounum->currentText(), QString());
    QCOMPARE(f.txtcashzhekou->text(), QString());
    QCOMPARE(f.Label27->text(), QString());
    // The entry layout is a header plus four empty rows, two columns wide, with the current row on
    // the header.
    QCOMPARE(f.gridhetong->Rows(), 5);
    QCOMPARE(f.gridhetong->Cols(), 2);
    QCOMPARE(f.gridhetong->TextMatrix(0, 0), QString("日期"));
    QCOMPARE(f.gridhetong->TextMatrix(0, 1), QString("金额"));
    QCOMPARE(f.gridhetong->Row(), 0);
    QV_VERIFY_PROMPTS(p);
}

void TestContracts::signing_storesContractAndEnteredPlanRows_data()
{
    QTest::addColumn<bool>("enterAfterLast");
    QTest::addColumn<int>("stored");
    // With Return after the last amount, all three plan rows are stored. With the editor left in
    // row 3, only the first two are stored.
    QTest::newRow("Enter after the last amount") << true << 3;
    QTest::newRow("editor left in row 3") << false << 2;
}

void TestContracts::signing_storesContractAndEnteredPlanRows()
{
    QFETCH(bool, enterAfterLast);
    QFETCH(int, stored);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    // The window is shown and exposed before any grid click, so the cells have real screen
    // geometry.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    fillContract(f, kUnsold);
    f.txtzhekou->setText("2.5");
    f.txtcashzhekou->setText("777");   // shown only; the cash discount follows the rate
    f.txtcheweinum->setText("P-7");
    f.txtcheweip->setText("60000.5");
    f.txtbasenum->setText("B-2");
    f.txtbasep->setText("12000");
    f.txtbank->setText("中国银行");
    enterPlan(f, {{"2026/10/11", "100000"}, {"2026-12-1", "50000.25"}, {"2027/3/1", "30000"}}, enterAfterLast);
    // The expectation is set before the click that triggers it. A successful signing shows its
    // message with an empty title.
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);

    // After sample contracts 1 to 4, the new contract takes number 5.
    auto c = contract(5);
    QCOMPARE(c->RecordCount(), 1);
    QCOMPARE(c->text(1), kUnsold);
    QCOMPARE(c->text(2), kBuyer);
    QCOMPARE(c->text(3), QString("S003"));
    QCOMPARE(c->text(4), QString("4430.5"));   // the unit's asking price
    QCOMPARE(c->text(5), QString("2.5"));
    // The cash discount is derived from the rate, not taken from the 777 typed into the field:
    // rate 2.5 gives 2500.
    QCOMPARE(c->text(6), QString("2500"));
    QCOMPARE(c->text(7), QString("P-7"));
    QCOMPARE(c->text(8), QString("60000.5"));
    QCOMPARE(c->text(9), QString("B-2"));
    QCOMPARE(c->text(10), QString("12000"));
    QCOMPARE(c->text(11), QString("分期付款"));
    QCOMPARE(c->text(12), QString("中国银行"));
    QCOMPARE(c->value(13).toDate(), QDate(2026, 10, 1));
    QCOMPARE(c->value(14).toDate(), QDate(2026, 10, 11));
    QVERIFY(c->isNull(15));

    auto pl = plan(5);
    QCOMPARE(pl->RecordCount(), stored);
    // The second row was typed with dashes and is expected back with slashes, so stored dates are
    // normalized.
    const QStringList dates = {"2026/10/11", "2026/12/1", "2027/3/1"};
    const QStringList money = {"100000", "50000.25", "30000"};
    // Only the first `stored` rows are compared. Every row stored at signing carries the unpaid
    // flag.
    for (int i = 0; i < stored; ++i, pl->MoveNext()) {
        QCOMPARE(pl->text(1), dates[i]);
        QCOMPARE(pl->text(2), money[i]);
        QCOMPARE(pl->text(3), QString("否"));
    }

    QCOMPARE(f.cmdadd->text(), QString("新合同"));
    QVERIFY(f.cmdmodify->isEnabled() && f.cmddel->isEnabled());
    QVERIFY(f.txtinput->isHidden());
    QCOMPARE(f.Label25->text(), QString("已签订"));
    // The new number is added at the end of the find list.
    QCOMPARE(f.combofind->itemText(f.combofind->count() - 1), QString("5"));
    QCOMPARE(f.txtprice->text(), QString());   // shown once the contract is picked from the list
}

void TestContracts::signing_checksInOrder_data()
{
    // Each data row gives the three key fields, the expected refusal and the objectName of the
    // widget that must receive focus.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The checks run in a fixed order: unit, then buyer, then seller, then the sold check.
    // Blank-only text counts as empty, and the sold check trims the unit before looking it up.
    QTest::newRow("all empty: unit first") << "" << "" << "" << "楼盘编号不能为空！" << "combolounum";
    QTest::newRow("blank unit") << "   " << kBuyer << "S001" << "楼盘编号不能为空！" << "combolounum";
    QTest::newRow("buyer before seller") << kUnsold << " " << "" << "购买人身份证号不能为空！" << "combobuyerid";
    QTest::newRow("seller") << kUnsold << kBuyer << "  " << "销售人员编号不能为空！" << "combosaleid";
    QTest::newRow("sold unit") << "01010101" << kBuyer << "S001" << "此房已售出！" << "combolounum";
    QTest::newRow("sold unit typed with blanks") << " 01010101 " << kBuyer << "S001" << "此房已售出！" << "combolounum";
}

void TestContracts::signing_checksInOrder()
{
    QFETCH(QString, unit);
    QFETCH(QString, buyer);
    QFETCH(QString, seller);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    f.show();
    // The window must be active, not just exposed, because the check reads the application's focus
    // widget.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    f.combolounum->setEditText(unit);
    f.combobuyerid->setEditText(buyer);
    f.combosaleid->setEditText(seller);
    f.txtzhekou->setText("3");
    enterPlan(f, {{"2026/10/11", "100000"}});
    // Focus is moved away before signing, so the later check proves that the screen itself moved
    // focus to the failing field.
    f.cmdexit->setFocus();
    p.expectMessage(message, vbExclamation, kErr);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QVERIFY2(focused(f.findChild<QWidget*>(focus)), qPrintable(focus));
    // Nothing is stored: the four sample contracts remain and contract 5 has no plan.
    QCOMPARE(count("select * from 合同"), 4);
    QCOMPARE(count("select * from 预计付款 where Add_pactid = 5"), 0);
    QCOMPARE(f.cmdadd->text(), QString("签订合同"));
    QCOMPARE(f.Label25->text(), QString("未签订"));
    // What the user typed stays in place, so it can be corrected and signed again.
    QCOMPARE(f.combolounum->currentText(), unit);
    QCOMPARE(f.txtzhekou->text(), QString("3"));
}

void TestContracts::signing_rateAndOptionalPrices_data()
{
    // discount is an invalid QVariant when the rate column must be null. cash is the expected text
    // of the cash discount.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("parkPrice");
    QTest::addColumn<QString>("basePrice");
    QTest::addColumn<QVariant>("discount");
    QTest::addColumn<QString>("cash");
    // The data rows fix the cash discount at the rate times 1000: an empty rate gives 0 with a
    // null rate, 2.5 gives 2500 and 0.1 gives 100.
    QTest::newRow("empty rate and prices") << "" << "" << "" << QVariant() << "0";
    QTest::newRow("rate 2.5") << "2.5" << "" << "" << QVariant(2.5) << "2500";
    // The base price is stored as the given text even when it is not a number, while a non-numeric
    // parking price is refused in signing_failureStoresNothing.
    QTest::newRow("rate 0.1, prices given") << "0.1" << "5000" << "二千" << QVariant(0.1f) << "100";
}

void TestContracts::signing_rateAndOptionalPrices()
{
    QFETCH(QString, rate);
    QFETCH(QString, parkPrice);
    QFETCH(QString, basePrice);
    QFETCH(QVariant, discount);
    QFETCH(QString, cash);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    fillContract(f, kUnsold);
    f.txtzhekou->setText(rate);
    f.txtcheweip->setText(parkPrice);
    f.txtbasep->setText(basePrice);
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    auto c = contract(5);
    QCOMPARE(c->RecordCount(), 1);
    // The rate is compared in single precision because 0.1 read back as a double does not equal
    // the literal 0.1. Comparing as float matches both sides.
    if (discount.isValid()) QCOMPARE(float(c->value(5).toDouble()), discount.toFloat());
    else QVERIFY(c->isNull(5));
    QCOMPARE(c->text(6), cash);
    // Empty price text is stored as null, and a null column reads back as empty text.
    QCOMPARE(c->isNull(8), parkPrice.isEmpty());
    QCOMPARE(c->text(8), parkPrice);
    QCOMPARE(c->isNull(10), basePrice.isEmpty());
    QCOMPARE(c->text(10), basePrice);
    QCOMPARE(plan(5)->RecordCount(), 0);   // the grid was never touched
}

void TestContracts::signing_soldUnitRefusedUntilVoided()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    // Contract 2 holds this unit, so the first signing attempt must be refused.
    fillContract(f, "01010201");   // sold by contract 2
    p.expectMessage("此房已售出！", vbExclamation, kErr);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    // The refusal stored nothing: the table still holds four contracts.
    QCOMPARE(count("select * from 合同"), 4);

    // Looking at contract 2 while entering keeps the mode; void it from the list once browsing.
    pick(f, "2");
    QCOMPARE(f.cmdadd->text(), QString("签订合同"));
    QVERIFY(!f.cmddel->isEnabled());
    // The voiding is done from a second screen that opens in browse mode.
    f.close();

    ContractRegistration g;
    pick(g, "2");
    // Answering Yes to the confirmation is what lets the void go ahead.
    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
    p.expectMessage("删除成功！", vbExclamation, QString());
    QTest::mouseClick(g.cmddel, Qt::LeftButton);
    QTest::mouseClick(g.cmdadd, Qt::LeftButton);
    // After contract 2 is voided, contracts 1, 3 and 4 remain, so the highest id is still 4 and
    // the offer is 5.
    QCOMPARE(g.Label22->text(), QString("5"));
    fillContract(g, "01010201");
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(g.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // The unit freed by voiding now signs under contract 5.
    QCOMPARE(contract(5)->text(1), QString("01010201"));
}

void TestContracts::signing_unknownUnitStoresNothing()
{
    // The sold check trims, the unit look-up does not: an unsold unit typed with a blank before it
    // is not found, and nothing at all is stored.
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    fillContract(f, " " + kUnsold);
    enterPlan(f, {{"2026/10/11", "100000"}});
    // A failed lookup surfaces as the raw database error text, shown with OK only and no title.
    p.expectMessage("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。", vbOKOnly,
                    std::nullopt);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(count("select * from 合同"), 4);
    // No plan row was stored either, although a plan had been entered.
    QCOMPARE(plan(5)->RecordCount(), 0);
    QCOMPARE(f.cmdadd->text(), QString("签订合同"));
}

void TestContracts::signing_failureStoresNothing_data()
{
    // Each data row makes exactly one field fail conversion. The message names the row number and
    // the text the user typed.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("parkPrice");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<QString>("amount2");
    QTest::addColumn<QString>("message");
    QTest::newRow("amount of plan row 2")
        << "" << "" << "2026/12/1" << "abc" << "第 2 行的预计付款金额“abc”不是有效的金额（类型不匹配）。";
    QTest::newRow("date of plan row 2")
        << "" << "" << "2026/2/30" << "5" << "第 2 行的预计付款日期“2026/2/30”不是有效的日期（类型不匹配）。";
    QTest::newRow("rate") << "2.5x" << "" << "2026/12/1" << "5" << "折扣率“2.5x”不是有效的数字（类型不匹配）。";
    QTest::newRow("parking price") << "" << "8万" << "2026/12/1" << "5" << "车位价款“8万”不是有效的金额（类型不匹配）。";
}

void TestContracts::signing_failureStoresNothing()
{
    QFETCH(QString, rate);
    QFETCH(QString, parkPrice);
    QFETCH(QString, date2);
    QFETCH(QString, amount2);
    QFETCH(QString, message);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    fillContract(f, kUnsold);
    f.txtzhekou->setText(rate);
    f.txtcheweip->setText(parkPrice);
    // The bad value sits in row 2 of 3, so row 1 would already have been converted when the
    // failure occurs.
    enterPlan(f, {{"2026/10/11", "100000"}, {date2, amount2}, {"2027/1/1", "7"}});
    p.expectMessage(message, vbOKOnly, std::nullopt);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(count("select * from 合同"), 4);
    // The sample's ten plan rows are unchanged, so nothing from row 1 survived the failure.
    QCOMPARE(count("select * from 预计付款"), 10);
    QCOMPARE(f.cmdadd->text(), QString("签订合同"));
    QCOMPARE(f.Label25->text(), QString("未签订"));
    // The find list gained no number, and the screen stays in entry mode.
    QCOMPARE(f.combofind->count(), 4);
    QVERIFY(!f.cmdmodify->isEnabled());

    // Mended, the same contract signs: the failed attempt left nothing that marks the unit sold.
    f.txtzhekou->setText("");
    f.txtcheweip->setText("");
    // Row 2 is repaired directly in the grid rather than through the cell editor.
    f.gridhetong->setTextMatrix(2, 0, "2026/12/1");
    f.gridhetong->setTextMatrix(2, 1, "5");
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // All three plan rows are stored this time.
    QCOMPARE(plan(5)->RecordCount(), 3);
}

void TestContracts::signing_numberTakenGivesTheNextFree_data()
{
    QTest::addColumn<bool>("byOtherWorkstation");
    QTest::newRow("another workstation signed number 5") << true;
    QTest::newRow("a picked contract's number") << false;
}

void TestContracts::signing_numberTakenGivesTheNextFree()
{
    QFETCH(bool, byOtherWorkstation);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QString taken = "5";
    if (byOtherWorkstation) {
        // A second connection stores contract 5 after this screen has already offered 5 in
        // Label22.
        auto other = db.otherWorkstation();
        other->ExeSql("insert into 合同 values (5, '02020202', 'x', 'S001', 1000, null, 0, null, null, null, null, '贷款', "
                      "null, '2026-01-01', '2026-01-02', null)");
    } else {
        pick(f, "2");   // shows contract 2; its number now stands in Label22
        taken = "2";
    }
    fillContract(f, kUnsold);
    enterPlan(f, {{"2026/10/11", "100000"}});
    if (!byOtherWorkstation) QTest::keyClick(f.txtinput, Qt::Key_Return);   // the shown plan has a third column
    // The contract is stored under the next free number, and the user is told so.
    const QString takenUnit = contract(taken.toInt())->text(1);
    // The fallback is the current highest id plus one, not the taken number plus one. Taken 5
    // makes the highest 5, giving 6. Taken 2 leaves the highest at 4, giving 5.
    const QString next = byOtherWorkstation ? "6" : "5";
    p.expectMessage(QString("签订成功！合同编号 %1 已被其他合同使用，本合同改用合同编号 %2。").arg(taken, next),
                    vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.Label22->text(), next);
    QCOMPARE(f.cmdadd->text(), QString("新合同"));
    QCOMPARE(contract(next.toInt())->text(1), kUnsold);
    QCOMPARE(plan(next.toInt())->RecordCount(), 1);
    // The fallback number is the one added at the end of the find list.
    QCOMPARE(f.combofind->findText(next), f.combofind->count() - 1);
    // The contract that holds the shown number is untouched, its plan too.
    QCOMPARE(contract(taken.toInt())->text(1), takenUnit);
    // Contract 5 from the other connection never had a plan, while contract 2 keeps its three
    // rows.
    QCOMPARE(plan(taken.toInt())->RecordCount(), byOtherWorkstation ? 0 : 3);
}

void TestContracts::signing_twoWorkstationsRaceForOneUnit()
{
    // The other workstation is in the middle of selling the same unit when this one signs: this one
    // waits for the write lock, then its sold check sees the other's contract.
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    fillContract(f, kUnsold);
    enterPlan(f, {{"2026/10/11", "100000"}});

    // stage stays 0 until the other thread has inserted inside its open transaction. It is also
    // set on failure, so the wait loop below cannot hang.
    std::atomic<int> stage{0};
    QString otherError;
    // The thread captures db, stage and otherError by reference. It is joined before any of them
    // goes out of scope.
    std::thread other([&] {
        try {
            auto ws = db.otherWorkstation();
            {
                Transaction t(*ws);
                ws->ExeSql("insert into 合同 values (40, ?, 'x', 'S001', 1000, null, 0, null, null, null, null, '贷款', "
                           "null, '2026-01-01', '2026-01-02', null)",
                           kUnsold);
                // stage is set only after the insert, so the write lock is already held when the
                // main thread clicks.
                stage = 1;
                // The transaction stays open long enough for the main thread's signing to reach
                // the database and wait on the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                t.commit();
            }
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
            stage = 1;
        }
    });
    while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    p.expectMessage("此房已售出！", vbExclamation, kErr);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    // The join comes before otherError is read, because the thread writes that string.
    other.join();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QV_VERIFY_PROMPTS(p);
    // The unit ends up with one contract, id 40 from the other connection. This screen's contract
    // 5 and its plan were never written.
    QCOMPARE(count("select * from 合同 where Pct_houseID = ?", {kUnsold}), 1);
    QCOMPARE(contract(5)->RecordCount(), 0);
    QCOMPARE(plan(5)->RecordCount(), 0);
}

void TestContracts::numberReusedAfterVoidingTheLast()
{
    TestDb db(true);
    // Contract 17 makes the highest id 17, so the screen offers 18.
    CurrentDb().ExeSql("insert into 合同 values (17, 'U17', 'x', 'S001', 1000, null, 0, null, null, null, null, '贷款', "
                       "null, '2026-01-01', '2026-01-02', null)");
    ScriptedPrompt p;
    ContractRegistration f;
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QCOMPARE(f.Label22->text(), QString("18"));
    fillContract(f, kUnsold);
    enterPlan(f, {{"2026/10/11", "1"}, {"2026/11/11", "2"}});
    p.expectMessage("签订成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    QCOMPARE(plan(18)->RecordCount(), 2);

    pick(f, "18");
    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
    p.expectMessage("删除成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmddel, Qt::LeftButton);
    QCOMPARE(contract(18)->RecordCount(), 0);
    QCOMPARE(plan(18)->RecordCount(), 0);
    // Voiding removes the number from the find list as well as the contract and its plan.
    QCOMPARE(f.combofind->findText("18"), -1);
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    // With 18 gone the highest id is 17 again, so 18 is offered once more. Numbers come from the
    // current maximum, not from a counter.
    QCOMPARE(f.Label22->text(), QString("18"));
    QV_VERIFY_PROMPTS(p);
}

void TestContracts::cellEditor_enterWalksAndAddsRows()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.cmdadd, Qt::LeftButton);
    FlexGrid* g = f.gridhetong;
    clickCell(g, 4, 1);   // last cell of the entry layout
    QVERIFY(f.txtinput->isVisible());
    // The editor sits exactly over the clicked cell. cellRect is relative to the grid, so it is
    // shifted by the grid's position in the screen.
    QCOMPARE(f.txtinput->geometry(), g->cellRect(4, 1).translated(g->pos()));
    type(f.txtinput, "88", false);
    QCOMPARE(g->TextMatrix(4, 1), QString("88"));   // every change goes straight into the cell
    // Return in the last column of the last row adds a row: the grid grows from 5 to 6 rows, and
    // the editor moves to column 0 of the new row, emptied and still focused.
    QTest::keyClick(f.txtinput, Qt::Key_Return);
    QCOMPARE(g->Rows(), 6);
    QCOMPARE(g->Row(), 5);
    QCOMPARE(g->Col(), 0);
    QCOMPARE(f.txtinput->text(), QString());
    QCOMPARE(f.txtinput->geometry(), g->cellRect(5, 0).translated(g->pos()));
    QVERIFY(f.txtinput->hasFocus());
    // Enter is swallowed, and in the first column it moves to the second.
    type(f.txtinput, "2026/1/2", true);
    QCOMPARE(g->TextMatrix(5, 0), QString("2026/1/2"));
    QCOMPARE(g->Col(), 1);
    QCOMPARE(g->Row(), 5);
    // Clicking a filled cell puts its text into the editor.
    clickCell(g, 4, 1);
    QCOMPARE(f.txtinput->text(), QString("88"));
    // The screenshot is only saved to the temp folder for inspection. Nothing is asserted on it.
    f.grab().save(QDir::temp().filePath("frmhetonglogin_editor.png"));
    QV_VERIFY_PROMPTS(p);
}

void TestContracts::display_showsContractLabelsAndPlan()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    // Contract 2 is shown on unit 01010201 with seller S002, and its plan has three rows.
    pick(f, "2");
    QCOMPARE(f.Label22->text(), QString("2"));
    QCOMPARE(f.Label25->text(), QString("已签订"));
    QCOMPARE(f.combolounum->currentText(), QString("01010201"));
    QCOMPARE(f.combobuyerid->currentText(), QString("110108197300001038"));
    QCOMPARE(f.combosaleid->currentText(), QString("S002"));
    QCOMPARE(f.txtprice->text(), QString("4580"));
    QCOMPARE(f.txtzhekou->text(), QString());   // no rate stored
    // A null rate shows an empty field, and the cash discount shows its stored 0.
    QCOMPARE(f.txtcashzhekou->text(), QString("0"));
    QCOMPARE(f.txtcheweinum->text(), QString("P-018"));
    QCOMPARE(f.txtcheweip->text(), QString("80000"));
    // A null base price shows as empty text.
    QCOMPARE(f.txtbasep->text(), QString());
    QCOMPARE(f.combofukuan->currentText(), QString("贷款"));
    QCOMPARE(f.txtbank->text(), QString("中国建设银行"));
    QCOMPARE(f.DTPicker1->date(), QDate(2026, 8, 29));
    QCOMPARE(f.DTPicker2->date(), QDate(2026, 9, 8));
    QCOMPARE(f.Label27->text(), QString("李秀英"));
    QCOMPARE(f.Label28->text(), QString("孙立"));
    QCOMPARE(f.Label26->text(), QString("面积：89.9；户型：二室二厅；报价：4580"));
    QCOMPARE(f.Label23->text(), QString("4580"));
    QCOMPARE(f.Label24->text(), QString("411742.006988525"));   // single area 89.9 times 4580
    FlexGrid* g = f.gridhetong;
    // The browse layout differs from the entry layout: a header plus one row per plan row, and a
    // third column for the paid flag.
    QCOMPARE(g->Rows(), 4);
    QCOMPARE(g->Cols(), 3);
    QCOMPARE(g->TextMatrix(0, 2), QString("是否已付款"));
    QCOMPARE(g->TextMatrix(1, 0), QString("2026/9/8"));
    QCOMPARE(g->TextMatrix(1, 1), QString("120000"));
    QCOMPARE(g->TextMatrix(1, 2), QString("是"));
    QCOMPARE(g->TextMatrix(3, 0), QString("2027/3/8"));
    QCOMPARE(g->TextMatrix(3, 1), QString("130000"));
    QCOMPARE(g->TextMatrix(3, 2), QString("否"));
    QV_VERIFY_PROMPTS(p);
}

void TestContracts::amend_rewritesContractAndPlanInPlace()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    pick(f, "2");
    f.combolounum->setEditText(kUnsold);      // moved onto an unsold unit
    f.combosaleid->setEditText("S003");
    f.txtzhekou->setText("");
    // An empty parking price keeps the stored value. Empty rate, base price and bank are stored as
    // null, as checked below.
    f.txtcheweip->setText("");                // keeps the stored 80000
    f.txtbasenum->setText("B-9");
    f.txtbasep->setText("");
    f.txtbank->setText("");
    f.DTPicker2->setDate(QDate(2026, 9, 9));
    // Row 2's paid flag is changed without Return, since text goes straight into the cell.
    clickCell(f.gridhetong, 2, 2);
    type(f.txtinput, "是", false);
    // After the new amount, Return moves to row 3's paid cell. The next Return is pressed in the
    // last row, so it adds row 4.
    clickCell(f.gridhetong, 3, 1);
    type(f.txtinput, "131000.5", true);
    type(f.txtinput, "否", true);              // Enter in the last row adds a row ...
    type(f.txtinput, "2027/6/8", true);
    type(f.txtinput, "1", true);               // ... which amending does not store
    // The grid now has a header and four rows, yet only three plan rows exist.
    QCOMPARE(f.gridhetong->Rows(), 5);
    p.expectMessage("修改成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdmodify, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);

    auto c = contract(2);
    QCOMPARE(c->RecordCount(), 1);
    QCOMPARE(c->text(1), kUnsold);
    QCOMPARE(c->text(3), QString("S003"));
    QCOMPARE(c->text(4), QString("4580"));    // the unit price copied at signing stays
    QVERIFY(c->isNull(5));
    // The cleared rate gives a cash discount of 0.
    QCOMPARE(c->text(6), QString("0"));
    QCOMPARE(c->text(8), QString("80000"));
    QCOMPARE(c->text(9), QString("B-9"));
    QVERIFY(c->isNull(10));
    QVERIFY(c->isNull(12));
    QCOMPARE(c->value(14).toDate(), QDate(2026, 9, 9));
    // After the move, the contract is the only one on the formerly unsold unit.
    QCOMPARE(count("select * from 合同 where Pct_houseID = ?", {kUnsold}), 1);

    auto pl = plan(2);
    QCOMPARE(pl->RecordCount(), 3);
    const QStringList paid = {"是", "是", "否"};
    // Row 1 keeps 120000 and row 2 keeps 125000. Only row 3's amount and the paid flags changed.
    const QStringList money = {"120000", "125000", "131000.5"};
    for (int i = 0; i < 3; ++i, pl->MoveNext()) {
        QCOMPARE(pl->text(3), paid[i]);
        QCOMPARE(pl->text(2), money[i]);
    }
    QCOMPARE(f.gridhetong->Row(), 3);
    QCOMPARE(f.gridhetong->Col(), 2);
}

void TestContracts::amend_ontoAnotherContractsUnitRefused_data()
{
    QTest::addColumn<QString>("unit");
    // A non-empty value is the id of a contract whose plan and contract rows are deleted with
    // plain SQL before the screen opens.
    QTest::addColumn<QString>("voidFirst");   // a contract voided before the amendment
    QTest::addColumn<bool>("refused");
    QTest::newRow("unit of contract 1") << "01010101" << "" << true;
    QTest::newRow("unit of contract 1, with blanks") << " 01010101 " << "" << true;
    QTest::newRow("its own unit") << "01010201" << "" << false;
    QTest::newRow("an unsold unit") << kUnsold << "" << false;
    // Deleting contract 1 frees its unit, so contract 2 may move onto it.
    QTest::newRow("unit freed by voiding contract 1") << "01010101" << "1" << false;
}

void TestContracts::amend_ontoAnotherContractsUnitRefused()
{
    QFETCH(QString, unit);
    QFETCH(QString, voidFirst);
    QFETCH(bool, refused);
    TestDb db(true);
    if (!voidFirst.isEmpty()) {
        CurrentDb().ExeSql("delete from 预计付款 where Add_pactid = ?", voidFirst.toLongLong());
        CurrentDb().ExeSql("delete from 合同 where Pct_ID = ?", voidFirst.toLongLong());
    }
    ScriptedPrompt p;
    ContractRegistration f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    pick(f, "2");   // unit 01010201
    f.combolounum->setEditText(unit);
    f.combosaleid->setEditText("S003");
    // Row 1's amount becomes 1, so an accepted amendment also shows in the plan.
    clickCell(f.gridhetong, 1, 1);
    type(f.txtinput, "1", false);
    if (refused) p.expectMessage("此房已售出！", vbExclamation, kErr);
    else p.expectMessage("修改成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmdmodify, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // A refusal returns focus to the unit field.
    if (refused) QVERIFY(focused(f.combolounum));
    // Refused: neither the contract nor its plan changed. Accepted: both did.
    auto c = contract(2);
    QCOMPARE(c->text(1), refused ? QString("01010201") : unit);
    QCOMPARE(c->text(3), refused ? QString("S002") : QString("S003"));
    QCOMPARE(plan(2)->text(2), refused ? QString("120000") : QString("1"));
    // The unit is trimmed so that the blank-padded row still counts the stored unit. Either way
    // the unit ends with exactly one contract.
    QCOMPARE(count("select * from 合同 where Pct_houseID = ?", {unit.trimmed()}), 1);   // one contract per unit
}

void TestContracts::amend_checks_data()
{
    // Amending checks the buyer before the seller and never checks the unit.
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("message");
    QTest::newRow("buyer first") << " " << "" << "购买人身份证号不能为空！";
    QTest::newRow("seller") << kBuyer << "" << "销售人员编号不能为空！";
}

void TestContracts::amend_checks()
{
    QFETCH(QString, buyer);
    QFETCH(QString, seller);
    QFETCH(QString, message);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    pick(f, "2");
    f.combolounum->setEditText("");           // the unit is not checked on amendment
    f.combobuyerid->setEditText(buyer);
    f.combosaleid->setEditText(seller);
    p.expectMessage(message, vbExclamation, kErr);
    QTest::mouseClick(f.cmdmodify, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // The refused amendment left contract 2's buyer as stored.
    QCOMPARE(contract(2)->text(2), QString("110108197300001038"));
}

void TestContracts::amend_failureStoresNothing_data()
{
    // how selects the setup: a bad plan amount, amending right after signing (the grid still in
    // its two-column entry layout), or amending with no contract picked.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("plan amount") << "amount" << "第 2 行的预计付款金额“x”不是有效的金额（类型不匹配）。";
    QTest::newRow("entry layout after signing")
        << "entry" << "付款计划表格中没有第 1 行的日期、金额和是否已付款（下标越界）。请从列表中重新选择该合同后再修改。";
    QTest::newRow("no contract shown") << "none"
                                      << "BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。";
}

void TestContracts::amend_failureStoresNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    // Contract 2 is the default. The entry case switches to the newly signed contract 5, and the
    // none case reads contract 2 although nothing is shown.
    int id = 2;
    if (how == "entry") {
        QTest::mouseClick(f.cmdadd, Qt::LeftButton);
        fillContract(f, kUnsold);
        enterPlan(f, {{"2026/10/11", "100000"}});
        p.expectMessage("签订成功！", vbExclamation, QString());
        QTest::mouseClick(f.cmdadd, Qt::LeftButton);
        id = 5;
    } else if (how == "amount") {
        pick(f, "2");
        f.gridhetong->setTextMatrix(1, 1, "1");      // row 1 converts and is written before row 2 fails
        // Row 1 gets a new paid flag too, so the test can show that this write was undone when row
        // 2 failed.
        f.gridhetong->setTextMatrix(1, 2, "已付");
        f.gridhetong->setTextMatrix(2, 1, "x");
    }
    // A buyer that no stored contract has makes any leaked write easy to find.
    f.combobuyerid->setEditText("changed");
    f.combosaleid->setEditText("S001");
    const QString before = contract(id)->text(2);
    p.expectMessage(message, vbOKOnly, std::nullopt);
    QTest::mouseClick(f.cmdmodify, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // The contract row kept its buyer.
    QCOMPARE(contract(id)->text(2), before);
    if (how == "amount") {
        auto pl = plan(2);
        // Row 1 of the plan is back to its stored amount and paid flag, although it had been
        // converted before the failure.
        QCOMPARE(pl->text(2), QString("120000"));
        QCOMPARE(pl->text(3), QString("是"));
    }
    // No contract anywhere received the changed buyer.
    QCOMPARE(count("select * from 合同 where pct_buyerid = 'changed'"), 0);
}

void TestContracts::void_confirmDeletesContractAndPlan()
{
    TestDb db(true);
    ScriptedPrompt p;
    ContractRegistration f;
    pick(f, "3");
    // Answering No deletes nothing: the contract and its three plan rows stay.
    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbNo);
    QTest::mouseClick(f.cmddel, Qt::LeftButton);
    QCOMPARE(contract(3)->RecordCount(), 1);
    QCOMPARE(plan(3)->RecordCount(), 3);

    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
    p.expectMessage("删除成功！", vbExclamation, QString());
    QTest::mouseClick(f.cmddel, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(contract(3)->RecordCount(), 0);
    QCOMPARE(plan(3)->RecordCount(), 0);
    // Voiding contract 3 left contract 2's plan alone.
    QCOMPARE(plan(2)->RecordCount(), 3);
    QCOMPARE(f.combofind->findText("3"), -1);
    // The number is gone from the list, which now holds three entries.
    QCOMPARE(f.combofind->count(), 3);
    QCOMPARE(f.gridhetong->Rows(), 4);         // rows stay, texts go
    QCOMPARE(f.gridhetong->TextMatrix(0, 0), QString());
    QCOMPARE(f.gridhetong->TextMatrix(1, 1), QString());
    // The labels still show the voided number and its signed state until something else is picked.
    QCOMPARE(f.Label22->text(), QString("3"));
    QCOMPARE(f.Label25->text(), QString("已签订"));

    // Voiding it again finds no contract: the failure is shown and nothing else changes.
    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
    p.expectMessage("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。", vbOKOnly,
                    std::nullopt);
    QTest::mouseClick(f.cmddel, Qt::LeftButton);
    QV_VERIFY_PROMPTS(p);
    // The failed second void deleted nothing more, so three contracts remain.
    QCOMPARE(count("select * from 合同"), 3);
}

void TestContracts::void_isAtomic()
{
    // A trigger refuses to delete plan rows, so voiding fails after the contract row is deleted.
    TestDb db(true);
    // The engine's own name for the plan table is used, because the trigger is created with raw
    // SQL.
    const QString plan = CurrentDb().dialect().storageTable("预计付款");
    // PostgreSQL needs a trigger function that raises the error. The other branch uses a trigger
    // body with raise(abort, ...).
    if (TestDb::engine() == TestDb::Engine::PostgreSQL) {
        CurrentDb().ExeSql("create function keep_plan() returns trigger language plpgsql as "
                           "$$ begin raise exception '付款计划不能删除'; end $$");
        CurrentDb().ExeSql("create trigger keep_plan before delete on " + plan +
                           " for each row execute function keep_plan()");
    } else {
        CurrentDb().ExeSql("create trigger keep_plan before delete on " + plan +
                           " begin select raise(abort, '付款计划不能删除'); end");
    }
    ScriptedPrompt p;
    ContractRegistration f;
    pick(f, "2");
    p.expectMessage("确定要作废吗？", vbYesNo, QString(), vbYes);
    QTest::mouseClick(f.cmddel, Qt::LeftButton);
    // Only the confirmation and the error were shown. No success message followed.
    QCOMPARE(p.shown().size(), 2);
    QVERIFY2(p.shown()[1].text.contains("付款计划不能删除"), qPrintable(p.shown()[1].text));
    // The trigger's error is shown with OK only and no title, like other database errors.
    QCOMPARE(p.shown()[1].flags, int(vbOKOnly));
    QCOMPARE(p.shown()[1].title, std::optional<QString>());
    QCOMPARE(contract(2)->RecordCount(), 1);   // the contract row was not deleted without its plan
    QCOMPARE(::plan(2)->RecordCount(), 3);
    // Contract 2 is still in the find list at index 1.
    QCOMPARE(f.combofind->findText("2"), 1);
}

// Creates the QApplication that the widget tests need, then runs every private slot.
QTEST_MAIN(TestContracts)
#include "test_contractregistration.moc"
