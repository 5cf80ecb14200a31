// The customer screen: nulls for blank optional fields, the sex list, the birth date.
#include "registrationfixture.h"
#include "screens/customer/customerregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QDateEdit>
#include <QLineEdit>

using namespace qv;
using namespace qv::test;

namespace {
// The caption that every refused entry on this screen is expected to carry. Successful adds and
// changes instead carry "OK" as their caption.
const QString kErr = QStringLiteral("出错啦！");
}

// Each slot builds its own TestDb. TestDb(true) seeds the 客户资料 table with six rows, as
// addChecksInOrder counts them, and TestDb(false) starts it empty. Results are checked both in the
// grid gridkehu and in the rows storedRows reads back.
class TestKehuLogin : public QObject {
    Q_OBJECT

private slots:
    void blankOptionalFieldsAreStoredAsNull()
    {
        // The table starts empty, so after the one add the table holds exactly that row.
        TestDb db(false);
        ScriptedPrompt p;
        {
            CustomerRegistration s;
            showScreen(&s);
            // A fresh screen shows 2003/8/17 with no sex chosen. The test never touches the date,
            // so this default is the birth date that gets stored.
            QCOMPARE(s.DTPicker1->date(), QDate(2003, 8, 17));
            QCOMPARE(s.Combo1->currentIndex(), -1);
            // The first press of cmdadd readies the form for a new entry; the second press, after
            // typing, runs the checks and the insert.
            press(&s, "cmdadd");
            // Blanks around a value are kept as typed, in the grid and in the table alike. Only an
            // optional field that is all blanks, such as txttel here, becomes NULL.
            type(&s, "txtID", " 11010X ");
            type(&s, "txtname", "赵六");
            type(&s, "txttel", "   ");
            type(&s, "txtcell", " 139 ");
            s.Combo1->setCurrentIndex(1);
            p.expectMessage("添加成功！", vbExclamation, QString("OK"));
            press(&s, "cmdadd");
            QV_VERIFY_PROMPTS(p);
            // The grid shows a NULL as empty text and the date as year/month/day without zero
            // padding.
            QCOMPARE(gridRow(s.gridkehu, 1),
                     QStringList({" 11010X ", "赵六", "女", "   ", " 139 ", "", "2003/8/17", "", "", "", "", ""}));
        }
        // storedRows joins the columns with '|' and writes NULL as <null>. The all-blank phone and
        // every untouched optional field are NULL, while " 139 " keeps its blanks.
        QCOMPARE(storedRows("客户资料"),
                 QStringList({" 11010X |赵六|女|<null>| 139 |<null>|2003/8/17|<null>|<null>|<null>|<null>|<null>"}));
        // A new screen reloads from the table, so an empty column 3 shows that a stored NULL is
        // read back as empty text.
        CustomerRegistration again;
        QCOMPARE(again.gridkehu->TextMatrix(1, 3), QString());
    }

    // Each row breaks exactly one check and passes every check before it, so the rows pin the
    // order: ID, then name, then sex, then a duplicate ID. Each refusal must also move focus to
    // the named field.
    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("id") << "  " << "" << -1 << "身份证号不能为空！" << "txtID";
        QTest::newRow("name") << "X" << " " << -1 << "姓名不能为空！" << "txtname";
        QTest::newRow("sex") << "X" << "甲" << -1 << "请选择性别！" << "Combo1";
        // Sex index 0 passes the sex check, so only the duplicate test against a seeded ID can
        // refuse this row.
        QTest::newRow("duplicate") << "110108197000001001" << "甲" << 0 << "身份证号重复！" << "txtID";
    }

    void addChecksInOrder()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, sex);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db(true);
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        press(&s, "cmdadd");
        type(&s, "txtID", id);
        type(&s, "txtname", name);
        s.Combo1->setCurrentIndex(sex);
        p.expectMessage(message, vbExclamation, kErr);
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(focused()->objectName(), focus);
        // Six is the seeded count, so a refused add has stored nothing.
        QCOMPARE(storedRows("客户资料").size(), 6);
    }

    // IDs are compared exactly as typed. 11010x, 11010X and "11010X " are three distinct keys,
    // each accepted, giving three stored rows.
    void idsDifferingInCaseOrBlanksAreAccepted()
    {
        TestDb db(false);
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        for (const QString& id : {QString("11010x"), QString("11010X"), QString("11010X ")}) {
            press(&s, "cmdadd");
            type(&s, "txtID", id);
            type(&s, "txtname", "甲");
            s.Combo1->setCurrentIndex(0);
            p.expectMessage("添加成功！", vbExclamation, QString("OK"));
            press(&s, "cmdadd");
        }
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("客户资料").size(), 3);
    }

    // Clicking a grid row copies that row into every field. A NULL job title comes back as empty
    // text, and the date and the sex list take the stored values.
    void selectingARowFillsEveryField()
    {
        TestDb db(true);
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        clickGrid(s.gridkehu, 2);
        QV_VERIFY_PROMPTS(p);
        const QStringList row = gridRow(s.gridkehu, 2);
        QCOMPARE(s.txtID->text(), row[0]);
        QCOMPARE(s.txtname->text(), QString("李秀英"));
        QCOMPARE(s.Combo1->currentText(), QString("女"));
        QCOMPARE(s.txttel->text(), row[3]);
        QCOMPARE(s.txtcell->text(), row[4]);
        QCOMPARE(s.txtduty->text(), QString());
        QCOMPARE(s.DTPicker1->date(), QDate(1973, 2, 11));
        QCOMPARE(s.txtemail->text(), QString("buyer1@example.com"));
        QCOMPARE(s.txtyoubian->text(), QString("100080"));
        QCOMPARE(s.txtadd->text(), row[10]);
    }

    // 未知 is not an entry of Combo1. The text fields are filled first, then a plain message with no
    // caption reports the bad value, so the name is already shown when the message appears.
    void rowWithUnknownSexIsReportedAfterTheTexts()
    {
        TestDb db(true);
        CurrentDb().ExeSql("update 客户资料 set Hon_sex = ? where Hon_name = ?", QString("未知"), QString("张伟"));
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        p.expectMessage("无效的属性值：“未知”不在列表中", vbOKOnly, std::nullopt);
        clickGrid(s.gridkehu, 3);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(s.txtname->text(), QString("张伟"));
    }

    // cmdmodify checks only the name. A refused change leaves the stored name as it was, and txtID
    // stays disabled throughout, so the key cannot be changed.
    void modifyChecksNameOnlyAndKeepsKeyLocked()
    {
        TestDb db(true);
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        clickGrid(s.gridkehu, 1);
        type(&s, "txtname", "  ");
        p.expectMessage("姓名不能为空！", vbExclamation, kErr);
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QVERIFY(!s.txtID->isEnabled());
        QCOMPARE(storedRows("客户资料")[0].section('|', 1, 1), QString("王建国"));

        type(&s, "txtname", "王建国");
        s.Combo1->setCurrentIndex(1);
        // Emptying txtduty stores NULL in column 5, as checked below.
        type(&s, "txtduty", "");
        s.DTPicker1->setDate(QDate(1971, 5, 6));
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        const QStringList stored = storedRows("客户资料")[0].split('|');
        QCOMPARE(stored[2], QString("女"));
        QCOMPARE(stored[5], QString("<null>"));
        QCOMPARE(stored[6], QString("1971/5/6"));
        QCOMPARE(s.gridkehu->TextMatrix(1, 2), QString("女"));
        QCOMPARE(s.gridkehu->TextMatrix(1, 6), QString("1971/5/6"));
        QVERIFY(!s.txtID->isEnabled());
        // cmdadd re-enables txtID for a new key but leaves Combo1 and DTPicker1 as they were.
        press(&s, "cmdadd");
        QVERIFY(s.txtID->isEnabled());
        QCOMPARE(s.Combo1->currentText(), QString("女"));   // the list and the date keep their values
        QCOMPARE(s.DTPicker1->date(), QDate(1971, 5, 6));
    }

    // The birthday typed as a whole, year included, is what is stored; 2023/2/30 is refused with a
    // message and neither shown nor stored as another date.
    void typedBirthdayIsStoredAsTyped()
    {
        TestDb db(true);
        ScriptedPrompt p;
        CustomerRegistration s;
        showScreen(&s);
        clickGrid(s.gridkehu, 1);
        // Typing replaces the whole date text. Focus is set and awaited first, then the inner line
        // edit is fully selected, so keyClicks overwrites the text rather than inserting into it.
        auto typeDate = [&s](const QString& text) {
            s.DTPicker1->setFocus();
            QTRY_VERIFY(s.DTPicker1->hasFocus());
            s.DTPicker1->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(s.DTPicker1, text);
        };
        const QDate before = s.DTPicker1->date();
        typeDate("2023/2/30");
        p.expectMessage("“2023/2/30”不是有效的日期，请按“年/月/日”输入，例如 2026/3/1。该日期框仍为原来的日期。",
                        vbExclamation, kErr);
        // Return makes the box reject the impossible 2023/2/30 with the scripted message and keep
        // its previous date.
        QTest::keyClick(s.DTPicker1, Qt::Key_Return);
        QCOMPARE(s.DTPicker1->date(), before);

        // Typed, then 修改 pressed at once: the click takes the focus from the box, which takes the date.

        typeDate("2023/2/28");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        // Pressing the button straight after typing moves focus off the date box, which commits
        // 2023/2/28 before the change is saved.
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedRows("客户资料")[0].split('|')[6], QString("2023/2/28"));
        QCOMPARE(s.gridkehu->TextMatrix(1, 6), QString("2023/2/28"));
    }
};

QTEST_MAIN(TestKehuLogin)
#include "test_customerregistration.moc"
