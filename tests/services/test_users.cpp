// Users without a screen: adding with its checks in their order, the duplicate name, deleting with the
// last-super-administrator rule, changing a password; hashes only, never a password in the trail.
#include <QtTest>

#include "auditrows.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/password.h"
#include "services/users.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

const QString kScreen = "系统用户设置";

void storeUser(const QString& name, const QString& password, int level)
{
    // Stores a hash, never the plain password, and sets userID equal to the level, as the added
    // test expects addUser to do.
    CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
                       QVariantList{name, hashPassword(password), level, level});
}

struct Stored {
    QString name, hash;
    int level = 0, userID = 0;
};

QVector<Stored> storedUsers()
{
    // Ordered by id, so index 0 is the administrator that TestDb provides and later indexes follow
    // insertion order.
    auto rs = CurrentDb().OpenRecordset("select UserName, PassWord, UserLevel, userID from tblUser order by id");
    QVector<Stored> users;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        users.push_back({rs->text("UserName"), rs->text("PassWord"), rs->value("UserLevel").toInt(),
                         rs->value("userID").toInt()});
    return users;
}

int countNamed(const QString& name)
{
    int n = 0;
    // The comparison is exact and case-sensitive, matching the duplicate rule addUser applies.
    for (const Stored& u : storedUsers()) n += u.name == name;
    return n;
}

}  // namespace

Q_DECLARE_METATYPE(UserOutcome)
Q_DECLARE_METATYPE(UserField)

class TestUsers : public QObject {
    Q_OBJECT

private slots:
    void classes()
    {
        QCOMPARE(userClassNumber("超级管理员"), short(1));
        QCOMPARE(userClassNumber("管理员"), short(2));
        QCOMPARE(userClassNumber("普通用户"), short(3));
        // Class names must match exactly, so a trailing blank or an empty name yields 0.
        QCOMPARE(userClassNumber("管理员 "), short(0));
        QCOMPARE(userClassNumber(""), short(0));
        QCOMPARE(userClassName(2), QString("管理员"));
        // A number without a name comes back as its digits, and a null value comes back as an
        // empty string.
        QCOMPARE(userClassName(7), QString("7"));
        QCOMPARE(userClassName(QVariant()), QString());
    }

    void addRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("className");
        QTest::addColumn<UserOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<UserField>("focus");

        const QString required = "必填项,不允许为空!";
        const QString differ = "输入的密码二次不一致,请确认!";
        // The checks run in a fixed order: passwords that differ first, then required fields
        // (confirmation before name), then the class, then the duplicate name. When everything is
        // empty, focus goes to the confirmation.
        QTest::newRow("all empty: the confirmation first") << "" << "" << "" << "普通用户" << UserOutcome::Required
                                                           << required << UserField::Confirmation;
        // A mismatch wins over the empty name and the empty confirmation, and focus goes to the
        // password field.
        QTest::newRow("differing before required") << "" << "a" << "" << "普通用户" << UserOutcome::PasswordsDiffer
                                                   << differ << UserField::Password;
        // Passwords are compared case-sensitively, so "Abc" and "abc" differ.
        QTest::newRow("differing in case") << "wang" << "Abc" << "abc" << "管理员" << UserOutcome::PasswordsDiffer
                                           << differ << UserField::Password;
        QTest::newRow("empty name") << "" << "pw" << "pw" << "管理员" << UserOutcome::Required << required
                                    << UserField::Name;
        QTest::newRow("empty name before a bad class") << "" << "pw" << "pw" << "经理" << UserOutcome::Required
                                                       << required << UserField::Name;
        QTest::newRow("class with a trailing blank") << "wang" << "pw" << "pw" << "管理员 " << UserOutcome::InvalidClass
                                                     << "请选择合法的职位!" << UserField::Class;
        // The class is checked before the duplicate, so "admin" with an empty class is refused for
        // the class.
        QTest::newRow("bad class before the name check") << "admin" << "pw" << "pw" << "" << UserOutcome::InvalidClass
                                                         << "请选择合法的职位!" << UserField::Class;
        QTest::newRow("name stored already") << "admin" << "pw" << "pw" << "管理员" << UserOutcome::DuplicateName
                                             << "库里已经有改用名,请输入新的用户名称!" << UserField::Name;
    }

    void addRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, className);
        TestDb db;
        const UserResult r = addUser(CurrentDb(), {name, password, confirmation, className}, kScreen);
        QTEST(r.outcome, "outcome");
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        // A refusal stores no user and writes no audit row; only the seeded administrator remains.
        QCOMPARE(storedUsers().size(), 1);
        QVERIFY(auditRows().isEmpty());
    }

    void added_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("level");
        QTest::newRow("ordinary user") << "wang" << "pw" << "普通用户" << 3;
        QTest::newRow("super administrator") << "wang" << "s3cret-密码" << "超级管理员" << 1;
        // A password of blanks passes the required check, so that check does not trim.
        QTest::newRow("blank password counts as filled") << "wang" << "  " << "管理员" << 2;
        QTest::newRow("name with a quote") << "o'brien" << "pw" << "管理员" << 2;
        // "Admin" is accepted next to "admin" because the duplicate check is case-sensitive.
        QTest::newRow("name differing in case only") << "Admin" << "pw" << "管理员" << 2;
    }

    void added()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, className);
        QFETCH(int, level);
        TestDb db;
        const UserResult r = addUser(CurrentDb(), {name, password, password, className}, kScreen);
        QCOMPARE(r.outcome, UserOutcome::Done);
        QVERIFY(r.message.isEmpty());
        // classNumber returns the level parsed from the class name, 1 to 3 in these rows.
        QCOMPARE(r.classNumber, short(level));
        const auto users = storedUsers();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[1].name, name);
        QCOMPARE(users[1].level, level);
        QCOMPARE(users[1].userID, level);
        QVERIFY(users[1].hash.startsWith("$argon2id$"));
        QVERIFY(verifyPassword(users[1].hash, password));

        const auto audit = auditRows();
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].action, QString("新增"));
        QCOMPARE(audit[0].screen, kScreen);
        QCOMPARE(audit[0].table, QString("tblUser"));
        QCOMPARE(audit[0].key, name);
        // The audit shows the password only as a fixed changed-marker and the level as going from
        // the empty marker to its number.
        QVERIFY(audit[0].changes.contains("PassWord: 密码已修改"));
        QVERIFY(audit[0].changes.contains("UserLevel: (空) -> " + QString::number(level)));
        // No audit line may carry the hash prefix or the password text itself.
        for (const QString& line : audit[0].changes) QVERIFY(!line.contains("argon2") && !line.contains("s3cret"));
    }

    // The last super administrator: deleting every row of the name must leave one.
    void deleted_data()
    {
        QTest::addColumn<int>("adminLevel");
        QTest::addColumn<QStringList>("names");     // users stored after admin
        QTest::addColumn<QVector<int>>("levels");
        QTest::addColumn<QString>("target");
        QTest::addColumn<UserOutcome>("outcome");
        QTest::addColumn<int>("removed");

        // The rule counts super administrators left after every row with the target name would be
        // gone, and refuses only when some existed before and none would remain.
        QTest::newRow("the only super administrator")
            << 1 << QStringList{"li"} << QVector<int>{3} << "admin" << UserOutcome::LastSuperAdministrator << 0;
        QTest::newRow("one of two super administrators")
            << 1 << QStringList{"zhang"} << QVector<int>{1} << "admin" << UserOutcome::Done << 1;
        QTest::newRow("an ordinary user") << 1 << QStringList{"li"} << QVector<int>{3} << "li" << UserOutcome::Done << 1;
        // Every row with the name is deleted, here two, and the audit still gets a single row.
        QTest::newRow("a name stored twice") << 1 << QStringList{"li", "li"} << QVector<int>{3, 2} << "li"
                                             << UserOutcome::Done << 2;
        QTest::newRow("the only super administrator shares the name of an ordinary user")
            << 3 << QStringList{"li", "li"} << QVector<int>{3, 1} << "li" << UserOutcome::LastSuperAdministrator << 0;
        QTest::newRow("both super administrators carry the name")
            << 1 << QStringList{"admin"} << QVector<int>{1} << "admin" << UserOutcome::LastSuperAdministrator << 0;
        // No super administrator at all: there is none to keep.
        QTest::newRow("no super administrator") << 2 << QStringList{"li"} << QVector<int>{3} << "admin"
                                                << UserOutcome::Done << 1;
        QTest::newRow("no such user") << 1 << QStringList{} << QVector<int>{} << "nobody" << UserOutcome::NoSuchUser << 0;
    }

    void deleted()
    {
        QFETCH(int, adminLevel);
        QFETCH(QStringList, names);
        QFETCH(QVector<int>, levels);
        QFETCH(QString, target);
        QFETCH(UserOutcome, outcome);
        QFETCH(int, removed);
        TestDb db;
        CurrentDb().ExeSql("update tblUser set UserLevel=? where UserName='admin'", QVariantList{adminLevel});
        for (int i = 0; i < names.size(); ++i) storeUser(names[i], "pw", levels[i]);
        const int before = storedUsers().size();
        // The standalone check must agree with the refusal that deleteUser itself reports.
        QCOMPARE(removesLastSuperAdministrator(CurrentDb(), target), outcome == UserOutcome::LastSuperAdministrator);
        const UserResult r = deleteUser(CurrentDb(), target, kScreen);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.message, outcome == UserOutcome::LastSuperAdministrator ? QString("不能删除唯一一个超级管理员!")
                                                                           : QString());
        QCOMPARE(before - storedUsers().size(), removed);
        if (removed) QCOMPARE(countNamed(target), 0);
        const auto audit = auditRows();
        // Only a successful delete writes an audit row, and it writes exactly one.
        QCOMPARE(audit.size(), r.ok() ? 1 : 0);
        if (r.ok()) {
            QCOMPARE(audit[0].action, QString("删除"));
            QCOMPARE(audit[0].table, QString("tblUser"));
            QCOMPARE(audit[0].key, target);
            QCOMPARE(audit[0].screen, kScreen);
        }
    }

    void passwordChanged_data()
    {
        QTest::addColumn<QString>("oldAnswer");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<UserOutcome>("outcome");
        QTest::addColumn<QString>("message");

        const QString old = "pw-li";
        QTest::newRow("right old password") << old << "neu" << UserOutcome::Done << "";
        // Blanks around the old password are tolerated, so the old answer is trimmed before it is
        // verified.
        QTest::newRow("blanks around the old password") << "  " + old + " " << "neu" << UserOutcome::Done << "";
        // The new password is stored untrimmed, blanks included.
        QTest::newRow("new password kept as typed") << old << " neu " << UserOutcome::Done << "";
        QTest::newRow("wrong old password") << old + "x" << "neu" << UserOutcome::WrongPassword
                                            << "密码输入不正确,修改密码失败!";
        // The old password is compared case-sensitively.
        QTest::newRow("old password in other case") << old.toUpper() << "neu" << UserOutcome::WrongPassword
                                                     << "密码输入不正确,修改密码失败!";
        QTest::newRow("empty new password") << old << "" << UserOutcome::EmptyPassword << "新密码不能为空,密码未修改!";
    }

    void passwordChanged()
    {
        QFETCH(QString, oldAnswer);
        QFETCH(QString, fresh);
        QFETCH(UserOutcome, outcome);
        TestDb db;
        storeUser("li", "pw-li", 3);
        const auto before = storedUsers();
        const UserResult checked = checkPassword(CurrentDb(), "li", oldAnswer);
        // checkPassword judges only the old password, so the empty-new-password row still passes
        // it.
        QCOMPARE(checked.outcome, outcome == UserOutcome::WrongPassword ? outcome : UserOutcome::Done);
        const UserResult r = changePassword(CurrentDb(), "li", oldAnswer, fresh, kScreen);
        QCOMPARE(r.outcome, outcome);
        QTEST(r.message, "message");
        const auto after = storedUsers();
        // Only the named user's hash may change; the administrator's must stay the same.
        QCOMPARE(after[0].hash, before[0].hash);     // admin untouched
        const auto audit = auditRows();
        if (r.ok()) {
            QVERIFY(verifyPassword(after[1].hash, fresh));
            QVERIFY(!verifyPassword(after[1].hash, "pw-li"));
            QCOMPARE(audit.size(), 1);
            QCOMPARE(audit[0].action, QString("修改"));
            QCOMPARE(audit[0].key, QString("li"));
            // The audit for a password change holds just the masked marker line.
            QCOMPARE(audit[0].changes, QStringList{"PassWord: 密码已修改"});
        } else {
            QCOMPARE(after[1].hash, before[1].hash);
            QVERIFY(audit.isEmpty());
        }
    }

    void noSuchUser()
    {
        TestDb db;
        QCOMPARE(checkPassword(CurrentDb(), "nobody", "x").outcome, UserOutcome::NoSuchUser);
        QCOMPARE(changePassword(CurrentDb(), "nobody", "x", "y", kScreen).outcome, UserOutcome::NoSuchUser);
        QVERIFY(auditRows().isEmpty());
    }

    // The user and the record of its adding land together, or neither does; the same for deleting.
    void auditFailureChangesNothing()
    {
        TestDb db;
        storeUser("li", "pw-li", 3);
        // After this the audit insert fails, so each write below must throw and leave no change
        // behind.
        breakAuditTable(db);
        QVERIFY_THROWS_EXCEPTION(DbError, addUser(CurrentDb(), {"wang", "pw", "pw", "管理员"}, kScreen));
        QVERIFY_THROWS_EXCEPTION(DbError, deleteUser(CurrentDb(), "li", kScreen));
        QVERIFY_THROWS_EXCEPTION(DbError, changePassword(CurrentDb(), "li", "pw-li", "neu", kScreen));
        const auto users = storedUsers();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[1].name, QString("li"));
        QVERIFY(verifyPassword(users[1].hash, "pw-li"));
        // Each failed call must also close its transaction rather than leave it open.
        QVERIFY(!CurrentDb().inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestUsers)
#include "test_users.moc"
