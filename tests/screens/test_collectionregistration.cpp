/*
 * Drives the collection registration screen through its own widgets. fill() types a receipt,
 * cmdsave stores it, Combo1 brings a stored one back, cmddel deletes it and cdmprint prints the
 * receipt panel. Each slot opens its own TestDb and a ScriptedPrompt, queues the expected message
 * boxes, answers and prints before the click that raises them, and checks them with
 * QV_VERIFY_PROMPTS. Results are read both from the screen's labels and from the 收款登记 table
 * through collections() and OpenRecordset. numbering() also writes through a second workstation
 * connection, to check that the next receipt number follows rows stored elsewhere.
 */
#include "screens/payment/collectionregistration.h"
#include "screens/payment/receiptpanel.h"
#include "core/db/currentdb.h"
#include "model/chineseformat.h"
#include "receiptpdf.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Tests that check keyboard focus or send key presses need the window shown and exposed first.
void showAndWait(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// The manner is set as edit text, so any text, including an empty one, can be used whether or not
// Combo2 offers it. Collector and payer default to fixed names.
void fill(CollectionRegistration& f, const QString& unit, const QString& manner, const QString& amount,
          const QString& collector = "周倩", const QString& payer = "张伟")
{
    f.txtloupannum->setText(unit);
    f.Combo2->setEditText(manner);
    f.txtprice->setText(amount);
    f.txtskr->setText(collector);
    f.txtjkr->setText(payer);
}

QStringList comboItems(const QComboBox* c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

// Counts every stored collection. The save and delete tests compare it before and after.
int collections() { return CurrentDb().OpenRecordset("select * from 收款登记")->RecordCount(); }

// Chooses a number from Combo1's list the way a user picks it from the drop-down.
void choose(CollectionRegistration& f, const QString& number)
{
    const int at = f.Combo1->findText(number);
    QVERIFY(at >= 0);
    f.Combo1->setCurrentIndex(at);
    emit f.Combo1->textActivated(number);
}

}  // namespace

class TestFrmshoukuanlogin : public QObject {
    Q_OBJECT

private slots:
    void opening();
    void saveRecordsACollection();
    void saveRefused_data();
    void saveRefused();
    void numbering();
    void showStoredAgain();
    void deleteShown();
    void printBlankAndFilled();
};

// On opening, Combo1 lists one number per stored collection with none selected, and Combo2 offers
// exactly paymentManners(). The six value labels are empty.
void TestFrmshoukuanlogin::opening()
{
    TestDb db(true);
    ScriptedPrompt p;
    CollectionRegistration f;
    QCOMPARE(comboItems(f.Combo1).size(), collections());
    QVERIFY(comboItems(f.Combo1).contains("SK00001"));
    QVERIFY(f.Combo1->currentText().isEmpty());
    QCOMPARE(comboItems(f.Combo2), CollectionRegistration::paymentManners());
    QVERIFY(f.Combo2->currentText().isEmpty());
    for (QLabel* l : {f.Label2, f.Label3, f.Label4, f.Label5, f.Label6, f.Label7}) QVERIFY(l->text().isEmpty());
    QCOMPARE(f.Label1->text(), QString("选择单据编号"));
    QCOMPARE(f.windowTitle(), QString("收款管理"));
    QV_VERIFY_PROMPTS(p);
}

void TestFrmshoukuanlogin::saveRecordsACollection()
{
    TestDb db(true);
    const int before = collections();
    ScriptedPrompt p;
    // Fixing today to 2026-12-03 makes the date labels read 2026, 12 and 3, with no leading zeros.
    p.setToday(QDate(2026, 12, 3));
    CollectionRegistration f;
    fill(f, "01020302", "转账", "125000.5");
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);

    // In the seeded database the next number is the row count plus one, zero-padded to five
    // digits. For example, with 4 rows before it is SK00005.
    const QString number = QString("SK%1").arg(before + 1, 5, 10, QChar('0'));
    QCOMPARE(f.Label5->text(), number);
    QCOMPARE(f.shownCollection(), number);
    QCOMPARE(f.Label2->text(), QString("2026"));
    QCOMPARE(f.Label3->text(), QString("12"));
    QCOMPARE(f.Label4->text(), QString("3"));
    QCOMPARE(f.Label7->text(), QString("125000.5"));
    // The amount is spelled in Chinese capital numerals down to fen. The zero hundreds and tens
    // are written out as 零佰零拾.
    QCOMPARE(f.Label6->text(), QString("壹拾贰万伍仟零佰零拾零元伍角零分"));
    QCOMPARE(f.Combo1->currentText(), number);
    QVERIFY(comboItems(f.Combo1).contains(number));

    auto rs = CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = ?", number);
    QCOMPARE(rs->RecordCount(), 1);
    // The contract is not typed but looked up from the unit: 01020302 belongs to contract 3.
    QCOMPARE(rs->value(1).toLongLong(), 3LL);     // the contract of unit 01020302
    QCOMPARE(rs->value(2).toString(), QString("01020302"));
    QCOMPARE(rs->value(3).toDate(), QDate(2026, 12, 3));
    QCOMPARE(rs->value(4).toDouble(), 125000.5);
    QCOMPARE(rs->value(5).toString(), QString("转账"));
    QCOMPARE(rs->value(6).toString(), QString("周倩"));
    QCOMPARE(rs->value(7).toString(), QString("张伟"));

    // The same receipt is not stored twice.
    p.expectMessage("收款单" + number + "已经保存过，不能重复保存！清空单据编号可登记新的收款。", vbExclamation,
                    QString("出错啦！"));
    // A second save of the receipt on show is refused with the number in the message, and the row
    // count stays at before + 1.
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(collections(), before + 1);

    // Emptying the number box starts a new receipt, which is stored under the next number.
    f.Combo1->setEditText(QString());
    QVERIFY(f.shownCollection().isEmpty());
    QVERIFY(f.txtloupannum->text().isEmpty() && f.Label5->text().isEmpty() && f.Label7->text().isEmpty());
    fill(f, "01010101", "现金", "10");
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.Label5->text(), QString("SK%1").arg(before + 2, 5, 10, QChar('0')));
    QCOMPARE(collections(), before + 2);
}

void TestFrmshoukuanlogin::saveRefused_data()
{
    // focus holds the objectName of the widget expected to have keyboard focus after the refusal.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    // A unit of blanks only counts as empty, yet the row two below shows a trailing blank is kept
    // when the contract is looked up, so 01020302 with a blank finds none.
    QTest::newRow("blank unit") << "   " << "100" << "楼盘编号不能为空！" << "出错啦！" << "txtloupannum";
    QTest::newRow("unit without a contract") << "02020101" << "100" << "该楼盘还没有签订合同！" << "出错啦！"
                                             << "txtloupannum";
    QTest::newRow("unit typed with a blank") << "01020302 " << "100" << "该楼盘还没有签订合同！" << "出错啦！"
                                             << "txtloupannum";
    // Both the unit and the amount are bad here, but the contract message wins, showing the unit
    // is checked first.
    QTest::newRow("contract checked before the amount") << "02020101" << "abc" << "该楼盘还没有签订合同！"
                                                        << "出错啦！" << "txtloupannum";
    QTest::newRow("amount is no number") << "01020302" << "12万" << "收款金额请输入数字！" << "" << "txtprice";
    QTest::newRow("amount empty") << "01020302" << "" << "收款金额请输入数字！" << "" << "txtprice";
}

void TestFrmshoukuanlogin::saveRefused()
{
    QFETCH(QString, unit);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    TestDb db(true);
    const int before = collections();
    ScriptedPrompt p;
    CollectionRegistration f;
    showAndWait(f);
    fill(f, unit, "现金", amount);
    // Focus is moved elsewhere first, so the check below sees the screen move it. QTRY_COMPARE
    // waits for the focus change to reach the application.
    f.txtskr->setFocus();
    p.expectMessage(message, vbExclamation, title);
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(collections(), before);
    QVERIFY(f.Label5->text().isEmpty());
    QVERIFY(f.shownCollection().isEmpty());
}

void TestFrmshoukuanlogin::numbering()
{
    // An empty database, so numbering starts at SK00001. Contract 7 is the only contract and owns
    // unit 01010101.
    TestDb db;
    CurrentDb().ExeSql("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount, "
                       "Pct_paymode, Pct_presigndate, Pct_pactdate) values (7, '01010101', 'B', 'S', 4000, 0, "
                       "'贷款', '2026-01-01', '2026-01-05')");
    ScriptedPrompt p;
    CollectionRegistration f;
    QCOMPARE(f.Combo1->count(), 0);
    fill(f, "01010101", "", "5000", "", "");
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QCOMPARE(f.Label5->text(), QString("SK00001"));
    auto rs = CurrentDb().OpenRecordset("select * from 收款登记");
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->value(1).toLongLong(), 7LL);
    QCOMPARE(rs->value(5).toString(), QString(""));   // manner, collector and payer may stay blank
    rs->Close();

    // Another workstation records SK00002 and a number of its own meanwhile: the next one follows them.
    auto other = db.otherWorkstation();
    other->ExeSql("insert into 收款登记 values ('SK00009', 7, '01010101', '2026-02-01', 1, '现金', 'a', 'b')");
    other->ExeSql("insert into 收款登记 values ('X-77', 7, '01010101', '2026-02-01', 1, '现金', 'a', 'b')");
    f.Combo1->setEditText(QString());
    fill(f, "01010101", "现金", "1");
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(f.Label5->text(), QString("SK00010"));
}

void TestFrmshoukuanlogin::showStoredAgain()
{
    TestDb db(true);
    ScriptedPrompt p;
    CollectionRegistration f;
    // The stored row is read directly so each field on screen can be compared with the database
    // text.
    auto rs = CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = 'SK00002'");
    QCOMPARE(rs->RecordCount(), 1);
    choose(f, "SK00002");
    QCOMPARE(f.shownCollection(), QString("SK00002"));
    QCOMPARE(f.Label5->text(), QString("SK00002"));
    QCOMPARE(f.txtloupannum->text(), rs->text(2));
    const QDate d = rs->value(3).toDate();
    // The date is split over three labels; joined with slashes they must equal dateText() of the
    // stored date.
    QCOMPARE(f.Label2->text() + "/" + f.Label3->text() + "/" + f.Label4->text(), dateText(d));
    QCOMPARE(f.txtprice->text(), rs->text(4));
    QCOMPARE(f.Label7->text(), rs->text(4));
    QCOMPARE(f.Label6->text(), *ChineseFormat(*Currency::parse(rs->text(4))));
    QCOMPARE(f.Combo2->currentText(), rs->text(5));
    QCOMPARE(f.txtskr->text(), rs->text(6));
    QCOMPARE(f.txtjkr->text(), rs->text(7));

    // A number typed and confirmed with Enter is shown as well; one that is not stored is reported.
    showAndWait(f);
    // A typed number confirmed with Return loads too; this needs the shown window from the line
    // above for the key press.
    f.Combo1->setEditText("SK00001");
    QTest::keyClick(f.Combo1->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.shownCollection(), QString("SK00001"));
    f.Combo1->setEditText("SK99999");
    p.expectMessage("无相关纪录", vbExclamation, QString(""));
    QTest::keyClick(f.Combo1->lineEdit(), Qt::Key_Return);
    QV_VERIFY_PROMPTS(p);
}

void TestFrmshoukuanlogin::deleteShown()
{
    TestDb db(true);
    const int before = collections();
    ScriptedPrompt p;
    CollectionRegistration f;

    f.cmddel->click();     // nothing stored is shown: nothing happens
    QV_VERIFY_PROMPTS(p);

    choose(f, "SK00002");
    // Answering No leaves both the row and the shown collection as they were.
    p.expectMessage("确定要删除吗？", vbYesNo, QString(""), vbNo);
    f.cmddel->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(collections(), before);
    QCOMPARE(f.shownCollection(), QString("SK00002"));

    // Answering Yes deletes the row, removes the number from Combo1 and empties the form.
    p.expectMessage("确定要删除吗？", vbYesNo, QString(""), vbYes);
    p.expectMessage("删除成功！", vbExclamation, QString("OK"));
    f.cmddel->click();
    QV_VERIFY_PROMPTS(p);
    QCOMPARE(collections(), before - 1);
    QCOMPARE(CurrentDb().OpenRecordset("select * from 收款登记 where icm_ID = 'SK00002'")->RecordCount(), 0);
    QVERIFY(!comboItems(f.Combo1).contains("SK00002"));
    QVERIFY(f.shownCollection().isEmpty());
    QVERIFY(f.txtloupannum->text().isEmpty() && f.Label5->text().isEmpty() && f.txtprice->text().isEmpty());
}

void TestFrmshoukuanlogin::printBlankAndFilled()
{
    TestDb db(true);
    ScriptedPrompt p;
    CollectionRegistration f;
    showAndWait(f);
    // The background is 571 x 288 and the panel 569 x 289. The printed image follows neither: it
    // takes the size of the panel's contentsRect.
    QCOMPARE(CollectionRegistration::receiptBackground().size(), QSize(571, 288));
    QCOMPARE(f.Picture1->size(), QSize(569, 289));

    // The blank form can be printed without any save.
    p.expectPrint();
    f.cdmprint->click();
    QCOMPARE(p.printed().size(), 1);
    const QImage blank = p.printed().at(0);
    // The panel's inside (its border is not printed).
    QCOMPARE(blank.size(), f.Picture1->contentsRect().size());
    // An untouched screen prints the blank form: outside the boxes it is the background itself.
    const QImage bg = CollectionRegistration::receiptBackground().convertToFormat(QImage::Format_RGB32);
    const QImage blank32 = blank.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(blank32.pixel(290, 30), bg.pixel(290, 30));
    QCOMPARE(blank32.copy(0, 0, 560, 50), bg.copy(0, 0, 560, 50));

    fill(f, "01020302", "现金", "120000");
    p.expectMessage("保存成功！", vbExclamation, QString(""));
    f.cmdsave->click();
    p.expectPrint();
    f.cdmprint->click();
    QV_VERIFY_PROMPTS(p);
    const QImage filled = p.printed().at(1);
    // picture() returns the same image that was sent to the printer.
    QCOMPARE(f.Picture1->picture(), filled);
    // The boxes' geometries are in panel coordinates; shifting them by the contents origin maps
    // them onto the printed image. Each box region must differ between the blank and the filled
    // print, and a failure names the widget.
    const QPoint origin = f.Picture1->contentsRect().topLeft();
    for (QWidget* w : std::initializer_list<QWidget*>{f.txtloupannum, f.Label5, f.Combo2, f.txtprice, f.Label6,
                                                      f.Label7, f.txtskr}) {
        const QRect r = w->geometry().translated(-origin);
        QVERIFY2(blank.copy(r) != filled.copy(r), qPrintable(w->objectName()));
    }

    verifyPrintedPage(filled);
}

QTEST_MAIN(TestFrmshoukuanlogin)
#include "test_collectionregistration.moc"
