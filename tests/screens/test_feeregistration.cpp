/*
 * Tests the receipt screen FeeRegistration. They cover the number and date it shows on opening,
 * how 保存 checks and sums the amounts and stores one 收费 row, what refuses a save, and how printing
 * captures the receipt image. Each test builds its own TestDb and ScriptedPrompt; the prompt fixes
 * today's date and scripts the expected messages and prints. In txtmoney, index 0 is the unit
 * number box, 1 to 6 are the amounts and 7 is the total.
 */
#include "screens/payment/feeregistration.h"
#include "screens/payment/receiptpanel.h"
#include "core/db/currentdb.h"
#include "receiptpdf.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Inserts rows with fee_ID 1 to count inside one transaction, committed once. Each row has a fixed
// unit and date, an amount of 1.0 in the first amount column and zeros in the rest.
void addFees(int count)
{
    Transaction t(CurrentDb());
    for (int i = 1; i <= count; ++i)
        CurrentDb().ExeSql("insert into 收费 values (?,?,?,?,?,?,?,?,?,?,?)", i, QString("01010101"),
                           QDate(2026, 1, 1), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, QString("周倩"), QString("张伟"));
    t.commit();
}

int feeRows()
{
    return CurrentDb().OpenRecordset("select * from 收费")->RecordCount();
}

// Puts unit in box 0 and amounts[i] in box i+1. Boxes past amounts.size() keep their text, the
// "0.00" a fresh screen shows.
void fill(FeeRegistration& f, const QString& unit, const QStringList& amounts)
{
    f.txtmoney[0]->setText(unit);
    for (int i = 0; i < amounts.size(); ++i) f.txtmoney[i + 1]->setText(amounts[i]);
}

void showAndWait(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

}  // namespace

class TestFrmshoufeilogin : public QObject {
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void save_data();
    void save();
    void blankUnitRefused();
    void amountThatIsNoNumber_data();
    void amountThatIsNoNumber();
    void totalOutOfRange_data();
    void totalOutOfRange();
    void secondSaveRefused();
    void numberTakenByAnotherWorkstation();
    void totalChangesOnlyOnSave();
    void print();
    void layoutOnTheReceipt();
};

// The number shown is the row count plus one, zero-padded to six digits: 0 rows give 000001 and 41
// give 000042. The 40000-row case shows that counts above 32767 still give 040001.
void TestFrmshoufeilogin::opening_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("number");
    QTest::newRow("empty table") << 0 << "000001";
    QTest::newRow("41 rows") << 41 << "000042";
    QTest::newRow("beyond 32767 rows") << 40000 << "040001";
}

void TestFrmshoufeilogin::opening()
{
    QFETCH(int, rows);
    QFETCH(QString, number);
    TestDb db;
    addFees(rows);
    ScriptedPrompt p;
    // The screen takes its date from the scripted today. Label1 to Label3 show year, month and day
    // without padding.
    p.setToday(QDate(2006, 5, 7));
    FeeRegistration f;
    QCOMPARE(f.Label4->text(), number);
    QCOMPARE(f.Label1->text(), QString("2006"));
    QCOMPARE(f.Label2->text(), QString("5"));
    QCOMPARE(f.Label3->text(), QString("7"));
    for (int i = 1; i <= 7; ++i) QCOMPARE(f.txtmoney[i]->text(), QString("0.00"));
    QVERIFY(f.txtmoney[0]->text().isEmpty());
    QVERIFY(f.txtskr->text().isEmpty() && f.txtjkr->text().isEmpty());
    QV_VERIFY_PROMPTS(p);
}

void TestFrmshoufeilogin::save_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("capitals");
    QTest::addColumn<QString>("payer");

    QTest::newRow("all zero") << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"} << "0" << "零分" << "";
    QTest::newRow("1234.56") << QStringList{"1000", "200.5", "0.05", "0", "0", "34.01"} << "1234.56"
                             << "壹仟贰佰叁拾肆元伍角陆分" << "李秀英";
    QTest::newRow("exact sum 0.1 + 0.2") << QStringList{"0.1", "0.2", "0", "0", "0", "0"} << "0.3" << "叁角零分"
                                         << "李秀英";
    QTest::newRow("below one fen") << QStringList{"0.125", "0", "0", "0", "0", "0.00"} << "0.125" << "壹角贰分"
                                   << "李秀英";
    QTest::newRow("blanks and a trailing zero") << QStringList{" 12.50 ", "0", "0", "0", "0", "0"} << "12.5"
                                                << "壹拾贰元伍角零分" << "李秀英";
}

void TestFrmshoufeilogin::save()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    QFETCH(QString, capitals);
    QFETCH(QString, payer);
    TestDb db;
    // Two rows already exist, so this receipt takes number 000003.
    addFees(2);
    ScriptedPrompt p;
    p.setToday(QDate(2026, 3, 9));
    FeeRegistration f;
    fill(f, "01010201", amounts);
    f.txtskr->setText("周倩");
    f.txtjkr->setText(payer);
    p.setToday(QDate(2026, 3, 10));    // the stored date is the date of saving
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.txtmoney[7]->text(), total);
    QCOMPARE(f.Label6->text(), capitals);
    QCOMPARE(f.Label4->text(), QString("000003"));    // not renumbered

    auto rs = CurrentDb().OpenRecordset("select * from 收费 where fee_ID = 3");
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->value(1).toString(), QString("01010201"));
    QCOMPARE(rs->value(2).toDate(), QDate(2026, 3, 10));
    // Each stored amount, read back as a double and converted to Currency, must equal the typed
    // text parsed as Currency. The Currency sum must print as the total shown.
    Currency sum;
    for (int i = 0; i < 6; ++i) {
        const Currency stored = *Currency::fromDouble(rs->value(3 + i).toDouble());
        QCOMPARE(stored, *Currency::parse(amounts[i]));
        sum = sum + stored;
    }
    QCOMPARE(sum.toString(), total);
    QCOMPARE(rs->value(9).toString(), QString("周倩"));
    // An empty payer is stored as NULL, not as empty text.
    if (payer.isEmpty()) QVERIFY(rs->isNull(10));
    else QCOMPARE(rs->value(10).toString(), payer);
}

void TestFrmshoufeilogin::blankUnitRefused()
{
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    showAndWait(f);
    // Focus starts elsewhere, so the check below shows that the refusal moved focus to the unit
    // box. The total and words stay untouched and nothing is stored.
    f.txtmoney[1]->setFocus();
    fill(f, "   ", {"5", "6"});
    p.expectMessage("楼盘编号不能为空！", vbExclamation, QString("出错啦！"));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QTRY_VERIFY(f.txtmoney[0]->hasFocus());
    QCOMPARE(f.txtmoney[7]->text(), QString("0.00"));
    QVERIFY(f.Label6->text().isEmpty());
    QCOMPARE(feeRows(), 0);
}

// Each row is typed into a different box, and the message names that box's fee. Empty text, a
// comma decimal and a trailing unit word each count as no number.
void TestFrmshoufeilogin::amountThatIsNoNumber_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << 3 << "abc" << "煤气管道费请输入数字！";
    QTest::newRow("empty") << 6 << "" << "押金请输入数字！";
    QTest::newRow("comma") << 1 << "12,5" << "有线电视费请输入数字！";
    QTest::newRow("trailing text") << 4 << "30元" << "公用设施使用费请输入数字！";
}

void TestFrmshoufeilogin::amountThatIsNoNumber()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    showAndWait(f);
    fill(f, "01010101", {"1", "2", "3", "4", "5", "6"});
    f.txtmoney[box]->setText(typed);
    // Focus starts on the unit box, so finding it on the bad box shows that the refusal moved it
    // there.
    f.txtmoney[0]->setFocus();
    p.expectMessage(message, vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QTRY_VERIFY(f.txtmoney[box]->hasFocus());
    QCOMPARE(f.txtmoney[7]->text(), QString("0.00"));
    QCOMPARE(feeRows(), 0);
}

// The first row has amounts that each fit but whose sum does not. The second has a single amount
// past the range. Either case must give the plain overflow message with no caption and store
// nothing.
void TestFrmshoufeilogin::totalOutOfRange_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::newRow("sum beyond the currency range") << QStringList{"900000000000000", "900000000000000", "0", "0", "0", "0"};
    QTest::newRow("fen beyond the currency range") << QStringList{"9223372036854.7759", "0", "0", "0", "0", "0"};
}

void TestFrmshoufeilogin::totalOutOfRange()
{
    QFETCH(QStringList, amounts);
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    fill(f, "01010101", amounts);
    p.expectMessage("溢出", vbOKOnly, std::nullopt);
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(feeRows(), 0);
}

// Once a receipt is saved, editing an amount and saving again is refused. The stored row keeps
// 300.
void TestFrmshoufeilogin::secondSaveRefused()
{
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    fill(f, "01010101", {"300"});
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    f.txtmoney[1]->setText("400");
    p.expectMessage("收费单号000001已经保存过，不能重复保存！", vbExclamation, QString("出错啦！"));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    auto rs = CurrentDb().OpenRecordset("select * from 收费");
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->value(3).toDouble(), 300.0);
}

void TestFrmshoufeilogin::numberTakenByAnotherWorkstation()
{
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    QCOMPARE(f.Label4->text(), QString("000001"));
    // A second connection takes numbers 1 and 7 after this screen has already shown 000001.
    auto other = db.otherWorkstation();
    other->ExeSql("insert into 收费 values (?,?,?,?,?,?,?,?,?,?,?)", 1, QString("02010601"), QDate(2026, 1, 1),
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.0, QVariant(), QVariant());
    other->ExeSql("insert into 收费 values (?,?,?,?,?,?,?,?,?,?,?)", 7, QString("02010601"), QDate(2026, 1, 1),
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.0, QVariant(), QVariant());
    fill(f, "01010101", {"300"});
    // The number is taken: nothing is stored, the receipt keeps what was typed and takes the next
    // free number (past the highest stored, not the count); the next 保存 stores it.
    p.expectMessage("收费单号000001已被其他收费单使用，本收费单没有保存。已改用新的收费单号000008，请核对后再按“保存”。",
                    vbExclamation, QString("出错啦！"));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.Label4->text(), QString("000008"));
    QCOMPARE(f.txtmoney[1]->text(), QString("300"));
    auto rs = CurrentDb().OpenRecordset("select * from 收费");
    QCOMPARE(rs->RecordCount(), 2);
    // The one row at fee_ID 1 is the other workstation's, with its own unit.
    QCOMPARE(rs->value(1).toString(), QString("02010601"));

    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    rs = CurrentDb().OpenRecordset("select * from 收费 where fee_ID = 8");
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->value(1).toString(), QString("01010101"));
    QCOMPARE(rs->text(3), QString("300"));
    // Saved now by this screen: a further 保存 is the same receipt again, refused as before.
    p.expectMessage("收费单号000008已经保存过，不能重复保存！", vbExclamation, QString("出错啦！"));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
}

// Typing into an amount box changes neither the total nor the amount in words; only a save
// computes them.
void TestFrmshoufeilogin::totalChangesOnlyOnSave()
{
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    showAndWait(f);
    f.txtmoney[2]->selectAll();
    QTest::keyClicks(f.txtmoney[2], "88.8");
    QCOMPARE(f.txtmoney[2]->text(), QString("88.8"));
    QCOMPARE(f.txtmoney[7]->text(), QString("0.00"));
    QVERIFY(f.Label6->text().isEmpty());
    QV_VERIFY_PROMPTS(p);
}

// The first print captures the blank receipt at the panel's size, 569 by 305. After filling, the
// boxes typed into differ in the image while the untouched txtjkr is identical. Three rows stay
// stored, the seeded count, because printing saves nothing.
void TestFrmshoufeilogin::print()
{
    TestDb db(true);
    ScriptedPrompt p;
    FeeRegistration f;
    showAndWait(f);
    p.expectPrint();
    f.cmdprint->click();
    QCOMPARE(p.printed().size(), 1);
    const QImage blank = p.printed().at(0);
    QCOMPARE(blank.size(), f.Picture1->size());
    QCOMPARE(blank.size(), QSize(569, 305));

    // The printed image shows what is typed now, where it is typed; printing saves nothing.
    fill(f, "01020302", {"300", "218"});
    f.txtskr->setText("周倩");
    p.expectPrint();
    f.cmdprint->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(p.printed().size(), 2);
    const QImage filled = p.printed().at(1);
    QCOMPARE(f.Picture1->picture(), filled);     // the capture became the panel's picture
    for (QWidget* w : {static_cast<QWidget*>(f.txtmoney[0]), static_cast<QWidget*>(f.txtmoney[1]),
                       static_cast<QWidget*>(f.txtskr)}) {
        const QRect r = w->geometry();
        QVERIFY2(blank.copy(r) != filled.copy(r), qPrintable(w->objectName()));
    }
    QCOMPARE(blank.copy(f.txtjkr->geometry()), filled.copy(f.txtjkr->geometry()));
    QCOMPARE(feeRows(), 3);

    verifyPrintedPage(filled);
}

// The geometry is fixed in pixels. Every direct child of Picture1 must lie within it.
void TestFrmshoufeilogin::layoutOnTheReceipt()
{
    TestDb db;
    ScriptedPrompt p;
    FeeRegistration f;
    const QImage bg = FeeRegistration::receiptBackground();
    QCOMPARE(bg.size(), QSize(569, 314));
    QCOMPARE(f.size(), QSize(584, 349));
    QCOMPARE(f.Picture1->geometry(), QRect(8, 8, 569, 305));
    QCOMPARE(f.txtmoney[0]->geometry(), QRect(104, 56, 113, 18));
    QCOMPARE(f.Label4->geometry(), QRect(512, 56, 57, 17));
    QCOMPARE(f.txtmoney[7]->geometry(), QRect(424, 248, 113, 18));
    QCOMPARE(f.cmdexit->geometry(), QRect(488, 320, 81, 25));
    // Every overlay lies on the receipt, and the printed words beside the blanks are not covered:
    // the words end just left of their box.
    for (QWidget* w : f.Picture1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(f.Picture1->rect().contains(w->geometry()), qPrintable(w->objectName()));
    // Samples a strip 12 pixels wide that ends 2 pixels left of the widget, over the widget's
    // height, on the background image. Ink there shows that a printed caption sits just beside the
    // box.
    auto inkLeftOf = [&](QWidget* w) { return inkIn(bg, QRect(w->x() - 14, w->y(), 12, w->height())); };
    QVERIFY(inkLeftOf(f.txtmoney[0]) > 0);   // "缴费楼盘编号："
    QVERIFY(inkLeftOf(f.Label4) > 0);        // "№"
    QVERIFY(inkLeftOf(f.txtmoney[7]) > 0);   // "¥"
    QVERIFY(inkLeftOf(f.Label6) > 0);        // "合计金额："
    QVERIFY(inkLeftOf(f.txtskr) > 0);        // "收款人："
    QVERIFY(inkLeftOf(f.txtjkr) > 0);        // "交款人："
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestFrmshoufeilogin)
#include "test_feeregistration.moc"
