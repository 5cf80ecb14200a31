// What every registration screen shares, exercised through the unit-type screen.
#include "core/db/dberror.h"
#include "registrationfixture.h"
#include "screens/property/unittyperegistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QDir>
#include <QImage>

using namespace qv;
using namespace qv::test;

namespace {
// Title expected on the validation prompts that name an error; the checks for non-numeric areas
// expect kNone instead.
const QString kErr = QStringLiteral("出错啦！");
const QString kNone = QStringLiteral("");

// Every sample unit type gets its picture, so selecting a row shows no load failure.
void makePictures(const TestDb& db, const QStringList& ids)
{
    // QImage::save does not create missing folders, so the ico folder is made under the database
    // folder before any picture is written.
    QDir(db.folder()).mkpath("ico");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Each id gets an 8×8 blue bitmap at the path pictureFile returns for it; the pixels only need
    // to load.
    for (const QString& id : ids) img.save(UnitTypeRegistration::pictureFile(id), "BMP");
}

// A negative layout leaves Combo1 untouched, so a case with no layout chosen can be built; memo
// defaults to an empty text.
void fillUnitType(UnitTypeRegistration& s, const QString& id, const QString& build, const QString& use, int layout,
                  const QString& memo = {})
{
    type(&s, "txthuxingnum", id);
    type(&s, "txtjianzhumianji", build);
    type(&s, "txttaomianji", use);
    if (layout >= 0) choose(s.Combo1, layout);
    type(&s, "txtjianjie", memo);
}
}  // namespace

class TestRegistration : public QObject {
    Q_OBJECT

private slots:
    void openingListsRowsAndSetsButtons()
    {
        // TestDb(true) is expected to list four unit types, A1, A2, B1 and C1, below the header
        // row, so the grid has 5 rows.
        TestDb db(true);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        FlexGrid* g = s.gridhuxing;
        QCOMPARE(g->Rows(), 5);
        QCOMPARE(g->Cols(), 6);
        QCOMPARE(gridRow(g, 0), QStringList({"户型编号", "建筑面积", "套内面积", "户型", "  图片文件", "户型简介"}));
        QCOMPARE(gridRow(g, 1), QStringList({"A1", "89.9", "70.3", "二室二厅", "A1", "南北通透，带阳台"}));
        // The stored null description is listed as an empty cell.
        QCOMPARE(gridRow(g, 2), QStringList({"A2", "68.5", "54.2", "一室二厅", "A2", ""}));   // null memo
        QCOMPARE(g->TextMatrix(4, 0), QString("C1"));
        // 1290 is 86 × 15: a width kept in whole pixels of 15 twips loses the 10-twip remainder of
        // 1300 (1300 / 15 = 86.7).
        QCOMPARE(g->colWidthTwips(3), 1290);   // 1300 twips, in whole pixels
        QCOMPARE(s.cmdadd->text(), QString("增加"));
        // With no row selected, 修改 and 删除 start disabled and the key field starts editable.
        QVERIFY(!s.cmdmodify->isEnabled());
        QVERIFY(!s.cmddel->isEnabled());
        QVERIFY(s.txthuxingnum->isEnabled());
        QCOMPARE(s.windowTitle(), QString("户型登记"));
        QV_VERIFY_PROMPTS(p);
    }

    void emptyTableClickWarnsYetEnablesButtons()
    {
        // TestDb(false) gives an empty table, so the grid holds only its header row.
        TestDb db(false);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        QCOMPARE(s.gridhuxing->Rows(), 1);
        p.expectMessage("无相关纪录", vbExclamation, kNone);
        // Clicking the header of an empty grid brings up the no-record warning, yet still enables
        // 修改 and 删除.
        clickGrid(s.gridhuxing, 0);
        QVERIFY(s.cmdmodify->isEnabled());
        QVERIFY(s.cmddel->isEnabled());
        QCOMPARE(s.txthuxingnum->text(), QString());   // nothing selected, nothing filled

        // The first row can be added.
        press(&s, "cmdadd");
        // The first press of 增加 switches to add mode and disables 修改 again.
        QVERIFY(!s.cmdmodify->isEnabled());
        fillUnitType(s, "A1", "89.9", "70.3", 0);
        p.expectMessage("添加成功！", vbExclamation, QString("OK"));
        press(&s, "cmdadd");
        QCOMPARE(s.gridhuxing->Rows(), 2);
        // Layout index 0 is stored as 二室二厅. The stored order puts the description before the
        // picture file, which is the unit type number.
        QCOMPARE(storedRows("户型"), QStringList({"A1|89.9|70.3|二室二厅|<null>|A1"}));
        QV_VERIFY_PROMPTS(p);
    }

    void addChecksInOrder_data()
    {
        // Each case is valid up to the check it breaks, so the single message expected shows which
        // check runs first.
        QTest::addColumn<QStringList>("fields");   // number, building area, inner area, layout index or "-"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");        // objectName, or "" when the focus stays
        QTest::newRow("number blank") << QStringList{"  ", "", "", "-"} << "户型编号不能为空！" << kErr << "txthuxingnum";
        // The layout check comes right after the number check, before either area field is read,
        // and leaves the focus where it is.
        QTest::newRow("no layout") << QStringList{"X1", "", "", "-"} << "请选择户型编号！" << kErr << "";
        QTest::newRow("building blank") << QStringList{"X1", " ", "", "0"} << "建筑面积不能为空！" << kErr << "txtjianzhumianji";
        // "abc" passes the blank test for the building area, so all blank tests run before any
        // number test.
        QTest::newRow("inner blank") << QStringList{"X1", "abc", "", "0"} << "套内面积不能为空！" << kErr << "txttaomianji";
        QTest::newRow("building not number") << QStringList{"X1", "12a", "5", "0"} << "建筑面积请输入数字！" << kNone << "txtjianzhumianji";
        // 1e39 is a valid double but beyond the largest single-precision value (about 3.4e38), so
        // it is refused like text.
        QTest::newRow("building beyond single") << QStringList{"X1", "1e39", "5", "0"} << "建筑面积请输入数字！" << kNone << "txtjianzhumianji";
        // A comma is not accepted as a decimal separator.
        QTest::newRow("inner not number") << QStringList{"X1", "12", "1,5", "0"} << "套内面积请输入数字！" << kNone << "txttaomianji";
        // The duplicate check runs last, once every field is valid. A1 is already stored.
        QTest::newRow("duplicate") << QStringList{"A1", "12", "5", "0"} << "户型编号重复！" << kErr << "txthuxingnum";
    }

    void addChecksInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        TestDb db(true);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        const QStringList before = storedRows("户型");
        press(&s, "cmdadd");
        QCOMPARE(s.cmdadd->text(), QString("保存"));
        fillUnitType(s, fields[0], fields[1], fields[2], fields[3] == "-" ? -1 : fields[3].toInt(), "memo");
        // Focus is moved away first, so focus landing on a named field can only come from the
        // screen. When no field is named, it stays on the pressed cmdadd.
        s.cmdexit->setFocus();
        p.expectMessage(message, vbExclamation, title);
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(focused()->objectName(), focus.isEmpty() ? QString("cmdadd") : focus);
        QCOMPARE(storedRows("户型"), before);
        // The grid keeps its header plus the four stored rows.
        QCOMPARE(s.gridhuxing->Rows(), 5);
        // Add mode is left before the checks: the typed values stay, the next press empties them.
        QCOMPARE(s.cmdadd->text(), QString("增加"));
        QCOMPARE(s.txthuxingnum->text(), fields[0]);
        QCOMPARE(s.txtjianjie->toPlainText(), QString("memo"));
        QVERIFY(!s.cmdmodify->isEnabled());
        // A second press of 增加 re-enters add mode and clears every field, the memo included.
        press(&s, "cmdadd");
        QCOMPARE(s.cmdadd->text(), QString("保存"));
        QCOMPARE(s.txthuxingnum->text(), QString());
        QCOMPARE(s.txtjianzhumianji->text(), QString());
        QCOMPARE(s.txtjianjie->toPlainText(), QString());
    }

    void addShowsTypedTextsAndStoresValues()
    {
        TestDb db(true);
        ScriptedPrompt p;
        {
            UnitTypeRegistration s;
            showScreen(&s);
            press(&s, "cmdadd");
            // Layout index 4 is 三室二厅. The memo of two blanks counts as blank when stored.
            fillUnitType(s, "D1", "89.50", "70.30", 4, "  ");
            p.expectMessage("添加成功！", vbExclamation, QString("OK"));
            press(&s, "cmdadd");
            QV_VERIFY_PROMPTS(p);
            QCOMPARE(s.cmdadd->text(), QString("增加"));
            QCOMPARE(s.gridhuxing->Rows(), 6);
            // The added row becomes the current grid row, at index 5 after the header and four
            // stored rows.
            QCOMPARE(s.gridhuxing->Row(), 5);
            // The new grid row shows the texts as typed, trailing zeros included.
            QCOMPARE(gridRow(s.gridhuxing, 5), QStringList({"D1", "89.50", "70.30", "三室二厅", "D1", "  "}));
            QVERIFY(!s.cmdmodify->isEnabled());
            QVERIFY(!s.cmddel->isEnabled());
        }
        // Stored as single-precision numbers, the blank description as null; listed in stored form.
        QCOMPARE(storedRows("户型").last(), QString("D1|89.5|70.3|三室二厅|<null>|D1"));
        // A screen opened afresh lists the stored values, so the trailing zeros and the blank memo
        // are gone.
        UnitTypeRegistration again;
        QCOMPARE(gridRow(again.gridhuxing, 5), QStringList({"D1", "89.5", "70.3", "三室二厅", "D1", ""}));
    }

    void keysDifferingInCaseOrBlanksAreDifferent()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        // Each key differs from the stored A1 only in case or in a leading or trailing blank. All
        // three are accepted, so keys are compared exactly, untrimmed.
        for (const QString& key : {QString("a1"), QString(" A1"), QString("A1 ")}) {
            press(&s, "cmdadd");
            fillUnitType(s, key, "50", "40", 0);
            p.expectMessage("添加成功！", vbExclamation, QString("OK"));
            press(&s, "cmdadd");
        }
        QV_VERIFY_PROMPTS(p);
        auto rs = CurrentDb().OpenRecordset("select * from 户型 where Hst_ID = ?", QString(" A1"));
        QCOMPARE(rs->RecordCount(), 1);   // stored with its blank
        // " A1" was the second of the three added, so it sits at grid row 6, after rows 5 to 7
        // were appended to the original 5. Its picture column carries the blank too.
        QCOMPARE(s.gridhuxing->TextMatrix(6, 0), QString(" A1"));
        QCOMPARE(s.gridhuxing->TextMatrix(6, 4), QString(" A1"));
        // The same text again is refused.
        press(&s, "cmdadd");
        fillUnitType(s, " A1", "50", "40", 0);
        p.expectMessage("户型编号重复！", vbExclamation, kErr);
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        // The four stored rows plus the three added; the refused fourth adds none.
        QCOMPARE(storedRows("户型").size(), 7);
    }

    void clickFillsFieldsAndModifyLocksKey()
    {
        TestDb db(true);
        // Pictures exist for every row, so clicking any row raises no load-failure prompt.
        makePictures(db, {"A1", "A2", "B1", "C1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 2);
        // Grid row 2 is the second data row, A2.
        QCOMPARE(s.selectedRow(), 2);
        QCOMPARE(s.selectedKey(), QString("A2"));
        QCOMPARE(s.txthuxingnum->text(), QString("A2"));
        QCOMPARE(s.txtjianzhumianji->text(), QString("68.5"));
        QCOMPARE(s.txttaomianji->text(), QString("54.2"));
        QCOMPARE(s.txtfangxing->text(), QString("一室二厅"));
        QCOMPARE(s.txtjianjie->toPlainText(), QString());
        QVERIFY(s.cmdmodify->isEnabled() && s.cmddel->isEnabled());

        type(&s, "txtjianzhumianji", "70.0");
        type(&s, "txtjianjie", "朝南");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QVERIFY(!s.txthuxingnum->isEnabled());
        QCOMPARE(s.cmdadd->text(), QString("增加"));
        QVERIFY(s.cmdmodify->isEnabled());
        QCOMPARE(gridRow(s.gridhuxing, 2), QStringList({"A2", "70.0", "54.2", "一室二厅", "A2", "朝南"}));
        // Stored rows are listed from index 0, so A2 is index 1. "70.0" is stored as 70, and the
        // memo now fills the column that was null.
        QCOMPARE(storedRows("户型")[1], QString("A2|70|54.2|一室二厅|朝南|A2"));
        QCOMPARE(gridRow(s.gridhuxing, 1)[0], QString("A1"));   // other rows untouched

        // The key stays locked across further clicks until the next first press of 增加.
        clickGrid(s.gridhuxing, 1);
        QVERIFY(!s.txthuxingnum->isEnabled());
        press(&s, "cmdadd");
        QVERIFY(s.txthuxingnum->isEnabled());
        QVERIFY(!s.cmdmodify->isEnabled() && !s.cmddel->isEnabled());
    }

    void modifyConversionFailureSavesNothing()
    {
        TestDb db(true);
        makePictures(db, {"A1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        const QStringList before = storedRows("户型");
        // On modify the area fields get no number check, so the failed conversion shows up as a
        // type-mismatch prompt with OK only and no title.
        type(&s, "txttaomianji", "七十");
        p.expectMessage("类型不匹配", vbOKOnly, std::nullopt);
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型"), before);
        // The grid keeps the old value, since the failed modify changed neither store nor grid.
        QCOMPARE(s.gridhuxing->TextMatrix(1, 2), QString("70.3"));
        // The recordset holds no half-made change: a corrected value saves normally.
        type(&s, "txttaomianji", "71");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型")[0], QString("A1|89.9|71|二室二厅|南北通透，带阳台|A1"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        // The prompt's answer is passed as its int value so both cases share one column.
        QTest::newRow("yes") << int(vbYes) << true;
        QTest::newRow("no") << int(vbNo) << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        TestDb db(true);
        makePictures(db, {"A2"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 2);
        p.expectMessage("确定要删除吗？", vbYesNo, kNone, answer);
        if (deleted) p.expectMessage("删除成功！", vbExclamation, QString("OK"));
        press(&s, "cmddel");
        QV_VERIFY_PROMPTS(p);
        // The four stored rows drop to three only when the answer is yes.
        QCOMPARE(storedRows("户型").size(), deleted ? 3 : 4);
        QCOMPARE(s.gridhuxing->Rows(), deleted ? 4 : 5);
        // After a delete the rows below move up, so B1 takes grid row 2.
        QCOMPARE(s.gridhuxing->TextMatrix(2, 0), QString(deleted ? "B1" : "A2"));
        // The fields keep showing the row; the buttons stay enabled.
        QCOMPARE(s.txthuxingnum->text(), QString("A2"));
        QVERIFY(s.cmdmodify->isEnabled() && s.cmddel->isEnabled());
    }

    void deleteOfUnknownKeyDoesNothing()
    {
        TestDb db(true);
        makePictures(db, {"A1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        // Delete goes by the typed key, not by the selected row. Typing a key that no stored row
        // has gives no success prompt and removes nothing, even after a yes.
        type(&s, "txthuxingnum", "a1");   // no stored row carries this key
        p.expectMessage("确定要删除吗？", vbYesNo, kNone, vbYes);
        press(&s, "cmddel");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型").size(), 4);
        QCOMPARE(s.gridhuxing->Rows(), 5);
    }

    void modifyOfVanishedRowChangesNothing()
    {
        TestDb db(true);
        makePictures(db, {"B1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        // Grid row 3 is B1. Once it is deleted, C1 moves up to row 3.
        clickGrid(s.gridhuxing, 3);
        p.expectMessage("确定要删除吗？", vbYesNo, kNone, vbYes);
        p.expectMessage("删除成功！", vbExclamation, QString("OK"));
        press(&s, "cmddel");
        const QStringList before = storedRows("户型");
        const QStringList grid = gridRow(s.gridhuxing, 3);
        // The fields still show the deleted row and 修改 is still enabled.
        p.expectMessage(RegistrationScreen::kRecordGone, vbExclamation, kErr);
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型"), before);
        // Grid row 3 now shows C1 and must still match what it showed after the delete.
        QCOMPARE(gridRow(s.gridhuxing, 3), grid);
    }

    void rowChangedByAnotherWorkstationIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("otherDeletes");
        QTest::newRow("modify after change") << "cmdmodify" << false;
        QTest::newRow("modify after delete") << "cmdmodify" << true;
        QTest::newRow("delete after change") << "cmddel" << false;
    }

    void rowChangedByAnotherWorkstationIsNotOverwritten()
    {
        QFETCH(QString, button);
        QFETCH(bool, otherDeletes);
        TestDb db(true);
        makePictures(db, {"A1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        // A second connection changes or removes A1 after this screen has read it.
        auto other = db.otherWorkstation();
        if (otherDeletes) other->ExeSql("delete from 户型 where Hst_ID = ?", QString("A1"));
        else other->ExeSql("update 户型 set Hst_memo = ? where Hst_ID = ?", QString("别处改的"), QString("A1"));
        const QStringList after = storedRows("户型");
        type(&s, "txtjianjie", "本机改的");
        if (button == "cmddel") p.expectMessage("确定要删除吗？", vbYesNo, kNone, vbYes);
        // Every case, delete included, ends with the same notice: an OK-only prompt with no title,
        // with nothing saved.
        p.expectMessage("该记录已被其他用户修改或删除，本次修改没有保存。请关闭本窗口后重新打开，再进行操作。", vbOKOnly,
                        std::nullopt);
        press(&s, qPrintable(button));
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型"), after);
        QCOMPARE(s.gridhuxing->Rows(), 5);
        // The grid is not refreshed from the other change, so row 1 still shows the description
        // read when the screen opened.
        QCOMPARE(s.gridhuxing->TextMatrix(1, 5), QString("南北通透，带阳台"));
    }

    void gridRowFollowsTheKeyTyped()
    {
        // The stored row is the one whose key is typed; the grid row changed is the one showing it.
        TestDb db(true);
        makePictures(db, {"A1"});
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        // The selected row is A1, but typing B1 makes B1 the row deleted. A1 stays in row 1, and
        // C1 moves up from row 4 to row 3.
        type(&s, "txthuxingnum", "B1");
        p.expectMessage("确定要删除吗？", vbYesNo, kNone, vbYes);
        p.expectMessage("删除成功！", vbExclamation, QString("OK"));
        press(&s, "cmddel");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("户型").size(), 3);
        QCOMPARE(s.gridhuxing->TextMatrix(1, 0), QString("A1"));
        QCOMPARE(s.gridhuxing->TextMatrix(3, 0), QString("C1"));
    }

    void closingClosesTheRecordset()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        QVERIFY(s.screenRecordset() && s.screenRecordset()->isOpen());
        // Both leaving by cmdexit and calling close() must drop the screen's recordset.
        press(&s, "cmdexit");
        QVERIFY(!s.isVisible());
        QVERIFY(!s.screenRecordset());
        UnitTypeRegistration t;
        showScreen(&t);
        t.close();
        QVERIFY(!t.screenRecordset());
        QV_VERIFY_PROMPTS(p);
    }

    void openingFailureIsReportedAndLaterHandlersToo()
    {
        TestDb db(false);
        // Dropping the table makes the screen's opening query fail. The same query is run first
        // only to learn the exact description expected in the prompt.
        CurrentDb().ExeSql("drop table 户型");
        QString description;
        try {
            CurrentDb().OpenRecordset("select * from 户型");
        } catch (const std::exception& e) {
            description = describe(e);
        }
        QVERIFY(!description.isEmpty());
        ScriptedPrompt p;
        p.expectMessage(description, vbOKOnly, std::nullopt);
        // The constructor reports the failure in an OK-only prompt with no title and leaves 修改
        // disabled.
        UnitTypeRegistration s;
        QV_VERIFY_PROMPTS(p);
        QVERIFY(!s.cmdmodify->isEnabled());
        // A button pressed afterwards reports the missing recordset instead of crashing.
        showScreen(&s);
        type(&s, "txthuxingnum", "X");
        // 删除 is enabled by hand, since no row could be clicked, so that its handler runs against
        // the closed recordset.
        s.cmddel->setEnabled(true);
        p.expectMessage("确定要删除吗？", vbYesNo, kNone, vbYes);
        // After the yes, the handler reports the closed-object error instead of crashing.
        p.expectMessage("对象关闭时，不允许操作。", vbOKOnly, std::nullopt);
        press(&s, "cmddel");
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestRegistration)
#include "test_registration.moc"
