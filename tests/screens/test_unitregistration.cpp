// The unit screen beyond the common pattern: the unit number on Enter, the price, the unit-type details.
#include "registrationfixture.h"
#include "screens/property/unitregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QLabel>

using namespace qv;
using namespace qv::test;

namespace {
// kErr is the title on most validation messages here. Some messages instead expect an empty title
// or the default one (std::nullopt).
const QString kErr = QStringLiteral("出错啦！");
}

class TestBuildingLogin : public QObject {
    Q_OBJECT

private slots:
    void openingListsUnitsSplitAndTypes()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        // One title row plus 48 units in the sample office. addChecksInOrder relies on the same
        // count of 48 stored rows.
        QCOMPARE(s.gridloupan->Rows(), 49);
        QCOMPARE(gridRow(s.gridloupan, 0), QStringList({"楼盘编号", "户型编号", "楼号", "单元", "  楼层", "房号", "报价"}));
        // The eight-digit number is cut into two-digit 楼号, 单元, 楼层 and 房号, so 01010102 gives 01 01
        // 01 02. The price shows as stored.
        QCOMPARE(gridRow(s.gridloupan, 2), QStringList({"01010102", "A2", "01", "01", "01", "02", "4430.5"}));
        QStringList combo;
        for (int i = 0; i < s.Combo1->count(); ++i) combo << s.Combo1->itemText(i);
        QCOMPARE(combo, QStringList({"A1", "A2", "B1", "C1"}));
        // The combo holds exactly the four type IDs, yet its current text is a prompt that is not
        // one of them.
        QCOMPARE(s.Combo1->currentText(), QString("选择户型"));
        QV_VERIFY_PROMPTS(p);
    }

    void shortNumbersGiveShortCells()
    {
        TestDb db(false);
        CurrentDb().ExeSql("insert into 楼盘 values (?, ?, ?)", QString("0102"), QString("A1"), 10.0);
        ScriptedPrompt p;
        UnitRegistration s;
        // A four-character number fills only the first two split cells: 0102 gives 01 and 02 with
        // 楼层 and 房号 empty. A price of 10.0 shows as 10.
        QCOMPARE(gridRow(s.gridloupan, 1), QStringList({"0102", "A1", "01", "02", "", "", "10"}));
        QV_VERIFY_PROMPTS(p);
    }

    void unitNumberFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("eight digits") << "01020304" << "01020304";
        // Numeric input is rounded and zero-padded to eight digits. " 1234567" gives 01234567,
        // 12345.67 rounds to 00012346, and 1.5e+003 gives 00001500. A minus sign goes before the
        // eight digits, and non-numeric text passes unchanged.
        QTest::newRow("leading blank") << " 1234567" << "01234567";
        QTest::newRow("decimal rounds") << "12345.67" << "00012346";
        QTest::newRow("exponent") << "1.5e+003" << "00001500";
        QTest::newRow("negative") << "-1234567" << "-01234567";
        QTest::newRow("letters") << "A1020304" << "A1020304";
    }

    void unitNumberFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(UnitRegistration::formatUnitNumber(typed), shown);
    }

    void enterInUnitNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");     // empty: no message
        QTest::addColumn<bool>("defaultTitle");
        QTest::addColumn<QStringList>("split");
        // Enter checks only blankness and length. Blanks get the kErr title, while a wrong length
        // (7 or 9) gets the default title. Any eight characters are split as they stand, so
        // "AB-CD-EF" gives AB, -C, D-, EF.
        QTest::newRow("blanks") << "   " << "楼盘编号不能为空！" << false << QStringList{"", "", "", ""};
        QTest::newRow("seven") << "0102030" << "楼盘编号格式不对，应该为“00000000”！" << true << QStringList{"", "", "", ""};
        QTest::newRow("nine") << "010203040" << "楼盘编号格式不对，应该为“00000000”！" << true << QStringList{"", "", "", ""};
        QTest::newRow("eight digits") << "02010603" << "" << false << QStringList{"02", "01", "06", "03"};
        QTest::newRow("eight letters") << "AB-CD-EF" << "" << false << QStringList{"AB", "-C", "D-", "EF"};
    }

    void enterInUnitNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, defaultTitle);
        QFETCH(QStringList, split);
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        s.txtnum->setFocus();
        QTest::keyClicks(s.txtnum, typed);
        if (!message.isEmpty())
            p.expectMessage(message, vbExclamation, defaultTitle ? std::nullopt : std::optional<QString>(kErr));
        QTest::keyClick(s.txtnum, Qt::Key_Return);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(QStringList({s.txtlouhao->text(), s.txtdanyuan->text(), s.txtlouceng->text(), s.txtfanghao->text()}), split);
        // On success focus moves on to the price box. After a message it stays in the number box
        // so the user can correct it.
        QCOMPARE(focused(), message.isEmpty() ? static_cast<QWidget*>(s.txtprice) : static_cast<QWidget*>(s.txtnum));
        // The button label is unchanged, which shows Enter moved focus and did not trigger adding.
        QCOMPARE(s.cmdadd->text(), QString("增加"));   // Enter does not press 增加
    }

    void enterInPrice()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        s.txtprice->setFocus();
        // The letter o makes "30o0" non-numeric, so Enter keeps focus on the price. A valid price
        // then moves focus to 增加 without pressing it.
        QTest::keyClicks(s.txtprice, "30o0");
        p.expectMessage("价格请输入数字！", vbExclamation, QString(""));
        QTest::keyClick(s.txtprice, Qt::Key_Return);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(focused(), static_cast<QWidget*>(s.txtprice));
        s.txtprice->setText("3000.5");
        QTest::keyClick(s.txtprice, Qt::Key_Return);
        QCOMPARE(focused(), static_cast<QWidget*>(s.cmdadd));
        QCOMPARE(s.cmdadd->text(), QString("增加"));
    }

    void keyboardAddFlow()
    {
        // Number, Enter, price, Enter, Enter on 增加 (first press), then the entry, then 保存.
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        // The first press of 增加 opens the entry. The Enter sent later to the focused button is the
        // second press, which saves.
        press(&s, "cmdadd");
        // Index 2 of A1, A2, B1, C1 is B1.
        choose(s.Combo1, 2);
        QCOMPARE(s.txthuxingnum->text(), QString("B1"));
        s.txtnum->setFocus();
        QTest::keyClicks(s.txtnum, "03010101");
        QTest::keyClick(s.txtnum, Qt::Key_Return);
        QTest::keyClicks(s.txtprice, "3000.50");
        QTest::keyClick(s.txtprice, Qt::Key_Return);
        p.expectMessage("添加成功！", vbExclamation, QString("OK"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QV_VERIFY_PROMPTS(p);
        // The new grid row keeps the price text as typed, 3000.50, while the table stores 3000.5.
        // A freshly opened screen shows the stored form.
        QCOMPARE(gridRow(s.gridloupan, 49), QStringList({"03010101", "B1", "03", "01", "01", "01", "3000.50"}));
        QCOMPARE(storedRows("楼盘").last(), QString("03010101|B1|3000.5"));
        UnitRegistration again;
        QCOMPARE(again.gridloupan->TextMatrix(49, 6), QString("3000.5"));
    }

    void savedWithoutEnterKeepsNumberAndOldSplit()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        // Row 3 is unit 01010201. Its split boxes survive the first 增加 because no Enter ever
        // re-splits the number.
        clickGrid(s.gridloupan, 3);   // 01010201: split boxes 01 01 02 01
        press(&s, "cmdadd");
        QCOMPARE(s.txtlouceng->text(), QString("02"));   // split boxes and type are kept
        QCOMPARE(s.txthuxingnum->text(), QString("A1"));
        type(&s, "txtnum", "99");
        type(&s, "txtprice", "1");
        p.expectMessage("添加成功！", vbExclamation, QString("OK"));
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        // The saved row shows 99 beside the old split 01 01 02 01, since no Enter re-split the
        // number.
        QCOMPARE(gridRow(s.gridloupan, 49), QStringList({"99", "A1", "01", "01", "02", "01", "1"}));
        QCOMPARE(storedRows("楼盘").contains("99|A1|1"), true);
    }

    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The checks run in row order: number, type, blank price, non-numeric price, a price
        // beyond Currency's range, then duplicate number. Each row fills the earlier fields
        // validly, so exactly one message fires.
        QTest::newRow("number") << " " << -1 << "" << "楼盘编号不能为空！" << kErr;
        QTest::newRow("type") << "09090909" << -1 << "" << "请选择户型编号！" << kErr;
        QTest::newRow("price blank") << "09090909" << 0 << "  " << "价格不能为空！" << kErr;
        QTest::newRow("price text") << "09090909" << 0 << "3千" << "价格请输入数字！" << QString("");
        QTest::newRow("price beyond currency") << "09090909" << 0 << "1e20" << "价格请输入数字！" << QString("");
        QTest::newRow("duplicate") << "01010101" << 0 << "1" << "楼盘编号重复！" << kErr;
    }

    void addChecksInOrder()
    {
        QFETCH(QString, number);
        QFETCH(int, typeIndex);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, title);
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        press(&s, "cmdadd");
        type(&s, "txtnum", number);
        // -1 leaves the type unchosen.
        if (typeIndex >= 0) choose(s.Combo1, typeIndex);
        type(&s, "txtprice", price);
        p.expectMessage(message, vbExclamation, title);
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        // No refused add stores anything, and the label returns to 增加.
        QCOMPARE(storedRows("楼盘").size(), 48);
        QCOMPARE(s.cmdadd->text(), QString("增加"));
    }

    void detailsOfTheUnitType()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        clickGrid(s.gridloupan, 1);   // A1
        // The label joins layout, both areas and description with \r\n. A2 has no description, so
        // its text ends at 房型简介：.
        QCOMPARE(s.Label11->text(), QString("房型：二室二厅\r\n建筑面积：89.9\r\n套内面积：70.3\r\n房型简介：南北通透，带阳台"));
        clickGrid(s.gridloupan, 2);   // A2: no description
        QCOMPARE(s.Label11->text(), QString("房型：一室二厅\r\n建筑面积：68.5\r\n套内面积：54.2\r\n房型简介："));
        QCOMPARE(s.txtnum->text(), QString("01010102"));
        QCOMPARE(s.txtprice->text(), QString("4430.5"));
        QV_VERIFY_PROMPTS(p);
    }

    void unitOfAVanishedTypeKeepsTheDetails()
    {
        TestDb db(true);
        // Unit 01010102 is pointed at type Z9, which no 户型 row holds. Selecting it fills the type
        // box but leaves the previous row's details in the label.
        CurrentDb().ExeSql("update 楼盘 set hos_hstid = ? where hos_id = ?", QString("Z9"), QString("01010102"));
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        clickGrid(s.gridloupan, 1);
        const QString a1 = s.Label11->text();
        clickGrid(s.gridloupan, 2);
        QCOMPARE(s.txthuxingnum->text(), QString("Z9"));
        QCOMPARE(s.Label11->text(), a1);
        QV_VERIFY_PROMPTS(p);
    }

    void modifyRewritesTypeAndPriceOnly()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        clickGrid(s.gridloupan, 2);
        choose(s.Combo1, 3);
        type(&s, "txtprice", "5000.0");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        // After modifying, the number box is locked; only type and price are rewritten. The grid
        // shows 5000.0 as typed, while the table stores 5000.
        QVERIFY(!s.txtnum->isEnabled());
        QCOMPARE(gridRow(s.gridloupan, 2), QStringList({"01010102", "C1", "01", "01", "01", "02", "5000.0"}));
        QCOMPARE(storedRows("楼盘")[1], QString("01010102|C1|5000"));

        // A blank price and a non-numeric price are each refused with their own title, and the
        // stored row stays as the first modify left it.
        type(&s, "txtprice", "");
        p.expectMessage("价格不能为空！", vbExclamation, kErr);
        press(&s, "cmdmodify");
        type(&s, "txtprice", "abc");
        p.expectMessage("价格请输入数字！", vbExclamation, QString(""));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("楼盘")[1], QString("01010102|C1|5000"));
    }

    void closingClosesBothRecordsets()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        // The unit-type recordset is open while the screen shows. Exit releases both it and the
        // screen's own recordset.
        QVERIFY(s.unitTypeRecordset());
        press(&s, "cmdexit");
        QVERIFY(!s.screenRecordset());
        QVERIFY(!s.unitTypeRecordset());
    }
};

QTEST_MAIN(TestBuildingLogin)
#include "test_unitregistration.moc"
