// The sales staff screen: two duplicate tests, the identity card locked with the staff number.
#include "registrationfixture.h"
#include "screens/sales/salespersonregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QDateEdit>

using namespace qv;
using namespace qv::test;

namespace {
// Every validation prompt on this screen is expected with this title.
const QString kErr = QStringLiteral("出错啦！");

// A sex index of -1 leaves Combo1 with no choice, which the sex check must catch.
void fillStaff(SalespersonRegistration& s, const QString& num, const QString& id, const QString& name, int sex)
{
    type(&s, "txtnum", num);
    type(&s, "txtID", id);
    type(&s, "txtname", name);
    s.Combo1->setCurrentIndex(sex);
}
}  // namespace

class TestSalemanLogin : public QObject {
    Q_OBJECT

private slots:
    void addChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("fields");   // number, id card, name
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // S001 has the id card 110102198500020101, S002 110102198500020108.
        QTest::newRow("number") << QStringList{" ", "", ""} << -1 << "编号不能为空！" << "txtnum";
        QTest::newRow("id card") << QStringList{"S9", " ", ""} << -1 << "身份证号不能为空！" << "txtID";
        // A one-character id card passes, so the id card gets no length or format check before the
        // name is tested.
        QTest::newRow("name") << QStringList{"S9", "1", ""} << -1 << "姓名不能为空！" << "txtname";
        QTest::newRow("sex") << QStringList{"S9", "1", "甲"} << -1 << "请选择性别！" << "Combo1";
        // A duplicate number is reported only once every field is filled and a sex is chosen.
        QTest::newRow("number stored") << QStringList{"S002", "1", "甲"} << 0 << "编号重复！" << "txtnum";
        QTest::newRow("id card stored") << QStringList{"S9", "110102198500020108", "甲"} << 0 << "身份证号重复！" << "txtID";
        // The walk tests each row in turn: the id card of row 1 is found before the number of row 2.
        QTest::newRow("first row decides") << QStringList{"S002", "110102198500020101", "甲"} << 0 << "身份证号重复！" << "txtID";
    }

    void addChecksInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, sex);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db(true);
        ScriptedPrompt p;
        SalespersonRegistration s;
        showScreen(&s);
        press(&s, "cmdadd");
        fillStaff(s, fields[0], fields[1], fields[2], sex);
        p.expectMessage(message, vbExclamation, kErr);
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(focused()->objectName(), focus);
        // No case adds a row, so the three stored staff members remain.
        QCOMPARE(storedRows("售楼人员").size(), 3);
    }

    void sameNameAcceptedAndIdCardComparedUntrimmed()
    {
        // Starts from an empty staff table, so both added rows are listed alone.
        TestDb db(false);
        ScriptedPrompt p;
        SalespersonRegistration s;
        showScreen(&s);
        s.DTPicker1->setDate(QDate(1990, 1, 2));
        // Only the trailing blank tells the two id cards apart, and the repeated name is allowed.
        for (const auto& [num, id] : {std::pair{"S1", "110"}, std::pair{"S2", "110 "}}) {
            press(&s, "cmdadd");
            fillStaff(s, num, id, "同名", 0);
            type(&s, "txtemail", "  ");
            type(&s, "txtaddr", "北京");
            p.expectMessage("添加成功！", vbExclamation, QString("OK"));
            press(&s, "cmdadd");
        }
        QV_VERIFY_PROMPTS(p);
        // Sex index 0 is stored as 男, and the date as year/month/day with no zero padding. The
        // email of two blanks is stored as null.
        QCOMPARE(storedRows("售楼人员"), QStringList({"S1|110|同名|男|1990/1/2|<null>|<null>|<null>|<null>|北京",
                                                  "S2|110 |同名|男|1990/1/2|<null>|<null>|<null>|<null>|北京"}));
        // The grid row keeps the email as typed, two blanks in column 7, while the stored row
        // holds null.
        QCOMPARE(gridRow(s.MSHFlexGrid1, 2), QStringList({"S2", "110 ", "同名", "男", "1990/1/2", "", "", "  ", "", "北京"}));
    }

    void idCardLockedWithNumberAfterModify()
    {
        TestDb db(true);
        ScriptedPrompt p;
        SalespersonRegistration s;
        showScreen(&s);
        clickGrid(s.MSHFlexGrid1, 2);
        QCOMPARE(s.txtnum->text(), QString("S002"));
        QCOMPARE(s.txtID->text(), QString("110102198500020108"));
        QCOMPARE(s.Combo1->currentText(), QString("男"));
        QCOMPARE(s.DTPicker1->date(), QDate(1986, 4, 8));
        QCOMPARE(s.txtzone->text(), QString("100080"));
        // Clearing the field in grid column 6 stores null there, while the value in column 5 is
        // kept.
        type(&s, "txtcell", "");
        type(&s, "txtname", "孙立新");
        p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        QVERIFY(!s.txtnum->isEnabled());
        // After a modify, the id card is locked along with the number, so neither key can be
        // edited from the fields.
        QVERIFY(!s.txtID->isEnabled());
        QCOMPARE(storedRows("售楼人员")[1],
                 QString("S002|110102198500020108|孙立新|男|1986/4/8|010-88881001|<null>|<null>|100080|售楼处"));
        QCOMPARE(gridRow(s.MSHFlexGrid1, 2)[2], QString("孙立新"));
        QCOMPARE(gridRow(s.MSHFlexGrid1, 2)[6], QString());

        // The next first press makes both editable again, and a new member can be added.
        press(&s, "cmdadd");
        QVERIFY(s.txtnum->isEnabled() && s.txtID->isEnabled());
        QCOMPARE(s.txtID->text(), QString());
        fillStaff(s, "S004", "2", "新人", 1);
        p.expectMessage("添加成功！", vbExclamation, QString("OK"));
        press(&s, "cmdadd");
        QV_VERIFY_PROMPTS(p);
        // S004 with an id card "2" matches neither stored key, so a fourth row is added.
        QCOMPARE(storedRows("售楼人员").size(), 4);
    }
};

QTEST_MAIN(TestSalemanLogin)
#include "test_salespersonregistration.moc"
