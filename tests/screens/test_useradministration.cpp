// 系统用户设置: the list, adding, the field checks, deleting and the password change.
#include "screens/admin/useradministration.h"
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/password.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
// Every message box these tests script with flags 64 or 33 expects this title; the password-change
// results are scripted with flags 0 and no title instead.
const QString kTitle = "Tavrin-" + EditionLabel();
// Each text below is compared whole against what the screen shows, so a change to a message in the
// screen has to be copied here character for character.
const QString kRequired = "必填项,不允许为空!";
const QString kDiffer = "输入的密码二次不一致,请确认!";
const QString kBadClass = "请选择合法的职位!";
const QString kDuplicate = "库里已经有改用名,请输入新的用户名称!";
const QString kOnlySuper = "不能删除唯一一个超级管理员!";
const QString kWrongOld = "密码输入不正确,修改密码失败!";
const QString kChanged = "密码修改成功!";
const QString kCancelled = "已取消,密码未修改!";
const QString kEmptyNew = "新密码不能为空,密码未修改!";
const QString kPickUser = "请先在列表中选择一个用户!";
// The name goes between the two fixed parts with nothing added; for "li" the expected question is
// the prefix, then "li", then "的相关信息?".
QString confirmDelete(const QString& name) { return "您确认要删除 用户:" + name + "的相关信息?"; }

// Records the title of every input box and can run a step when a given message appears
// (another workstation acting while a question is open).
class Prompt : public ScriptedPrompt {
public:
    // Titles of every input box asked, in call order; changePassword checks that each one is the
    // password-change title.
    QStringList inputTitles;
    // When a shown message equals this text exactly, hook runs before the scripted answer is
    // returned, while the screen is still waiting on that question.
    QString hookText;
    std::function<void()> hook;
    // Only records the title; the answer still comes from the scripted queue of the base class.
    std::optional<QString> input(const QString& p, const QString& title, const QString& def) override
    {
        inputTitles << title;
        return ScriptedPrompt::input(p, title, def);
    }
    int message(const QString& text, int flags, const std::optional<QString>& title) override
    {
        // An empty std::function tests false, so without a hook every message is simply forwarded.
        if (hook && text == hookText) hook();
        return ScriptedPrompt::message(text, flags, title);
    }
};

// Writes straight to the table, so duplicate names can be stored; del_data relies on this. userID
// gets the level too, which matches what the add test expects the screen to store.
void addUser(const QString& name, const QString& password, int level)
{
    CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)",
                       QVariantList{name, hashPassword(password), level, level});
}

// One stored user as read back; password holds the stored hash, not the typed text.
struct UserRow {
    QString name;
    QString password;
    int level;
};
// Rows come in the order the recordset yields them, with no sort; the tests take the admin row
// from TestDb as [0] and the newest insert as last().
QVector<UserRow> storedUsers()
{
    QVector<UserRow> rows;
    auto rs = CurrentDb().OpenRecordset("select * from tblUser");
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rows.push_back({rs->value("UserName").toString(), rs->value("PassWord").toString(),
                        rs->value("UserLevel").toInt()});
    return rows;
}
// Exact, case-sensitive comparison over every stored row, so a name stored twice counts 2.
int countNamed(const QString& name)
{
    int n = 0;
    for (const UserRow& r : storedUsers()) n += r.name == name;
    return n;
}
// Texts of one column for every top-level row of dg, top to bottom.
QStringList listColumn(UserAdministration* w, int col)
{
    QStringList out;
    for (int i = 0; i < w->dg->topLevelItemCount(); ++i) out << w->dg->topLevelItem(i)->text(col);
    return out;
}
// Exact, case-sensitive match on the name column; when a name is listed twice, the first row found
// becomes current.
void selectUser(UserAdministration* w, const QString& name)
{
    const auto found = w->dg->findItems(name, Qt::MatchExactly, 0);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    w->dg->setCurrentItem(found.first());
}

// The screen shown and active, so that focus moves as a user sees it. Deletes itself on close.
QPointer<UserAdministration> openScreen()
{
    // The QPointer turns null once the widget is deleted, which lets cancelSkipsPendingChecks see
    // that closing discarded it.
    QPointer<UserAdministration> w = new UserAdministration;
    w->show();
    w->activateWindow();
    // Only a warning: the test goes on, and its focus checks may then fail.
    if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
    return w;
}
void closeScreen(QPointer<UserAdministration>& w)
{
    // w may already be null when the screen closed itself.
    if (w) w->close();
    // Runs pending deleteLater calls now, so the screen is gone before the test's TestDb goes out
    // of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

class TestFrmUser : public QObject {
    Q_OBJECT

private slots:
    // admin comes from TestDb and is listed first, then the added users in insertion order; a
    // level that names no class (7) is shown as the bare number.
    void listShowsMaskAndClassNames()
    {
        TestDb db;
        addUser("zhang", "p1", 2);
        addUser("li", "p2", 3);
        addUser("odd", "p3", 7);
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        QCOMPARE(listColumn(w, 0), QStringList({"admin", "zhang", "li", "odd"}));
        // Every row shows the same six-star mask, whatever the password.
        QCOMPARE(listColumn(w, 1), QStringList(4, "******"));
        QCOMPARE(listColumn(w, 2), QStringList({"超级管理员", "管理员", "普通用户", "7"}));
        QCOMPARE(w->dg->headerItem()->text(0), QString("用户名"));
        QCOMPARE(w->dg->headerItem()->text(2), QString("用户级别"));
        QCOMPARE(w->windowTitle(), QString("系统用户设置"));
        // A new entry starts on the ordinary class, and the class list holds just three entries
        // with the super administrator last.
        QCOMPARE(w->ComUserLevel->currentText(), QString("普通用户"));
        QCOMPARE(w->ComUserLevel->count(), 3);
        QCOMPARE(w->ComUserLevel->itemText(2), QString("超级管理员"));
        closeScreen(w);
        QV_VERIFY_PROMPTS(p);
    }

    // Each row gives the name, both password boxes and the class text typed into the combo's edit
    // field, then the expected message (empty means the user is added) and the objectName that
    // should hold focus after the message.
    void add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw0");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("classText");
        QTest::addColumn<QString>("message");     // empty: the user is added
        QTest::addColumn<QString>("focus");

        // With every field empty the two passwords agree, so the required check runs and reports
        // the second password box before the name.
        QTest::newRow("all empty: second password first") << "" << "" << "" << "普通用户" << kRequired << "txtPws1(1)";
        // The password comparison runs before any required check: differing boxes are reported
        // even with an empty name, and focus goes to the first password box.
        QTest::newRow("differing passwords before the required check")
            << "" << "a" << "" << "普通用户" << kDiffer << "txtPws1(0)";
        // The comparison is case-sensitive: "Abc" and "abc" differ.
        QTest::newRow("passwords differ in case") << "wang" << "Abc" << "abc" << "管理员" << kDiffer << "txtPws1(0)";
        QTest::newRow("empty name") << "" << "pw" << "pw" << "管理员" << kRequired << "UsrUserName";
        // The class text has to match a class name exactly; one trailing blank is enough to refuse
        // it.
        QTest::newRow("class with trailing blank") << "wang" << "pw" << "pw" << "管理员 " << kBadClass << "ComUserLevel";
        QTest::newRow("class not a class name") << "wang" << "pw" << "pw" << "经理" << kBadClass << "ComUserLevel";
        QTest::newRow("empty class") << "wang" << "pw" << "pw" << "" << kBadClass << "ComUserLevel";
        // "admin" is already stored by TestDb.
        QTest::newRow("name stored already") << "admin" << "pw" << "pw" << "管理员" << kDuplicate << "UsrUserName";
        QTest::newRow("ordinary user") << "wang" << "pw" << "pw" << "普通用户" << "" << "";
        QTest::newRow("super administrator") << "wang" << "pw" << "pw" << "超级管理员" << "" << "";
        // Two blanks in each box pass the required check, so passwords are not trimmed before it.
        QTest::newRow("blank password counts as filled") << "wang" << "  " << "  " << "管理员" << "" << "";
        // A quote in the name must neither break the insert nor the duplicate lookup.
        QTest::newRow("name with a quote") << "o'brien" << "pw" << "pw" << "管理员" << "" << "";
        // "Admin" is accepted next to "admin", so the duplicate check is case-sensitive.
        QTest::newRow("name differing in case only") << "Admin" << "pw" << "pw" << "管理员" << "" << "";
    }

    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, pw0);
        QFETCH(QString, pw1);
        QFETCH(QString, classText);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        w->UsrUserName->setText(name);
        w->txtPws1[0]->setText(pw0);
        w->txtPws1[1]->setText(pw1);
        w->ComUserLevel->setEditText(classText);
        // Only failing rows script a message; a successful add is expected to show none.
        if (!message.isEmpty()) p.expectMessage(message, 64, kTitle);
        QTest::mouseClick(w->IsBAddUser, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);

        const auto users = storedUsers();
        if (!message.isEmpty()) {
            // A refused add leaves only TestDb's admin row in the table.
            QCOMPARE(users.size(), 1);
            QVERIFY(w->focusWidget());
            QCOMPARE(w->focusWidget()->objectName(), focus);
            // Nothing is cleared on a refusal, so the user can correct the field that has focus.
            QCOMPARE(w->UsrUserName->text(), name);     // nothing emptied
        } else {
            QCOMPARE(users.size(), 2);
            const UserRow& added = users.last();
            QCOMPARE(added.name, name);
            // The class text maps to the stored level: 超级管理员 is 1, 管理员 is 2, anything else 3. Only
            // successful rows reach here, so just these three texts occur; "管理员" expects 2 in both
            // UserLevel and userID.
            const int level = classText == "超级管理员" ? 1 : classText == "管理员" ? 2 : 3;
            QCOMPARE(added.level, level);
            auto rs = CurrentDb().OpenRecordset("select userID from tblUser where UserName=?", name);
            QCOMPARE(rs->value(0).toInt(), level);
            // The stored value is an argon2id hash that verifies against the typed password, never
            // the password itself.
            QVERIFY(added.password != pw0);
            QVERIFY(added.password.startsWith("$argon2id$"));
            QVERIFY(verifyPassword(added.password, pw0));
            // After a successful add the name and both password boxes are emptied, while the class
            // keeps its choice for the next entry.
            QCOMPARE(w->UsrUserName->text(), QString());
            QCOMPARE(w->txtPws1[0]->text(), QString());
            QCOMPARE(w->txtPws1[1]->text(), QString());
            QCOMPARE(w->ComUserLevel->currentText(), classText);
            // The new user is appended to the list, masked like the rest.
            QCOMPARE(listColumn(w, 0).last(), name);
            QCOMPARE(listColumn(w, 1).last(), QString("******"));
        }
        closeScreen(w);
    }

    // Follows one password through adding and changing: the input boxes, the table, the raw SQLite
    // file, the list and every shown message.
    void nothingShowsThePassword()
    {
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        const QString secret = "s3cret-密码";
        w->UsrUserName->setText("wang");
        w->txtPws1[0]->setText(secret);
        w->txtPws1[1]->setText(secret);
        QTest::mouseClick(w->IsBAddUser, Qt::LeftButton);
        selectUser(w, "wang");
        // The right old password, then a new one; no expectMessage is scripted before the click,
        // so the add itself must show nothing.
        p.expectInput("请输入wang的原始密码?", secret);
        p.expectInput("请输入wang的新密码!", "n3w-secret");
        p.expectMessage(kChanged, 0, std::nullopt);
        QTest::mouseClick(w->isBEditCode, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
        // secretInputs counts input boxes asked in hidden mode; both password prompts must be.
        QCOMPARE(p.secretInputs(), 2);   // both boxes hide what is typed

        // Neither password is stored anywhere in the table, nor (SQLite) anywhere in the file.
        auto rs = CurrentDb().OpenRecordset("select * from tblUser");
        // Both passwords contain "secret", so one substring check over every field of every row
        // covers the old and the new one.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            for (int c = 0; c < rs->fieldCount(); ++c)
                QVERIFY(!rs->text(c).contains("secret"));
        // Only the file engine keeps the data in a local file that can be read raw.
        if (TestDb::engine() == TestDb::Engine::SQLite) {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray raw = file.readAll();
            QVERIFY(!raw.contains(secret.toUtf8()));
            QVERIFY(!raw.contains("n3w-secret"));
        }
        // No list column may show a password or anything that starts like the stored hash.
        for (int c = 0; c < 3; ++c)
            for (const QString& t : listColumn(w, c)) QVERIFY(!t.contains("secret") && !t.startsWith("$argon2"));
        for (const auto& m : p.shown()) QVERIFY(!m.text.contains("secret"));
        // Both password boxes on the screen hide what is typed as well.
        QCOMPARE(w->txtPws1[0]->echoMode(), QLineEdit::Password);
        QCOMPARE(w->txtPws1[1]->echoMode(), QLineEdit::Password);
        closeScreen(w);
    }

    // Leaving the name box checks the name; leaving the class field checks the class.
    void checksOnLeavingAField()
    {
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        // Real key clicks with focus in the name box, so leaving it by Tab goes through the
        // screen's own focus handling.
        w->UsrUserName->setFocus();
        QTest::keyClicks(w->UsrUserName, "admin");
        p.expectMessage(kDuplicate, 64, kTitle);
        // Tab leaves the box; the check runs after the key is handled, so the next line waits
        // until the message has been shown.
        QTest::keyClick(w->UsrUserName, Qt::Key_Tab);
        QTRY_VERIFY(p.shown().size() == 1);
        QV_VERIFY_PROMPTS(p);
        // A duplicate name takes focus back to the name box and is not accepted.
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->UsrUserName));
        QVERIFY(!w->nameAccepted());

        // A new name passes silently.
        w->UsrUserName->setText("wang");
        // A name not yet stored passes the check with no message.
        QTest::keyClick(w->UsrUserName, Qt::Key_Tab);
        // Lets the queued check finish before nameAccepted and the focus are read.
        QCoreApplication::processEvents();
        QVERIFY(w->nameAccepted());
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtPws1[0]));

        w->ComUserLevel->setFocus();
        // A trailing blank makes the class text invalid.
        w->ComUserLevel->setEditText("管理员 ");
        p.expectMessage(kBadClass, 64, kTitle);
        QTest::keyClick(w->ComUserLevel, Qt::Key_Tab);
        QTRY_VERIFY(p.shown().size() == 2);
        QV_VERIFY_PROMPTS(p);
        // A refused class keeps focus in the combo and sets classNumber to 0.
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->ComUserLevel));
        QCOMPARE(w->classNumber(), short(0));
        closeScreen(w);
        // Checked again after closing: closing the screen must show no further message.
        QV_VERIFY_PROMPTS(p);
    }

    // Leaving the name box by a click on a user in the list refills the list; the click still
    // chooses that user, so 删除 right after it acts on it.
    void listChoiceSurvivesLeavingTheNameBox()
    {
        TestDb db;
        addUser("li", "pw", 3);
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        // A new name is typed, so leaving the box shows nothing but still refills the list.
        w->UsrUserName->setFocus();
        QTest::keyClicks(w->UsrUserName, "wang");
        const auto li = w->dg->findItems("li", Qt::MatchExactly, 0);
        QCOMPARE(li.size(), 1);
        // Clicks the row of li at its centre in the viewport, which takes focus from the name box.
        QTest::mouseClick(w->dg->viewport(), Qt::LeftButton, {}, w->dg->visualItemRect(li.first()).center());
        QCoreApplication::processEvents();
        QVERIFY(w->dg->currentItem());
        QCOMPARE(w->dg->currentItem()->text(0), QString("li"));
        // The row stays current and selected even though the list was refilled while the click was
        // handled.
        QVERIFY(w->dg->currentItem()->isSelected());
        // Answered with cancel, so the confirmation proves the delete acts on li while nothing is
        // deleted.
        p.expectMessage(confirmDelete("li"), 33, kTitle, vbCancel);
        QTest::mouseClick(w->IsBDel, Qt::LeftButton);
        closeScreen(w);
    }

    // 取消 sets the closing flag: a check still pending from leaving the name box does not run.
    void cancelSkipsPendingChecks()
    {
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        w->UsrUserName->setFocus();
        // "admin" is a duplicate, so the queued check would show a message if it ran.
        QTest::keyClicks(w->UsrUserName, "admin");
        QTest::keyClick(w->UsrUserName, Qt::Key_Tab);     // the check is queued
        // No message is scripted, so the duplicate message must not appear before or after the
        // cancel.
        QTest::mouseClick(w->IsBCancel, Qt::LeftButton);
        QVERIFY(w->isClosing());
        // Cancelling also closes the screen's user recordset.
        QVERIFY(!w->userRecordset()->isOpen());
        QCoreApplication::processEvents();
        // Runs the screen's pending deleteLater; only after this does w turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());      // discarded: the next opening starts afresh
        QV_VERIFY_PROMPTS(p);
    }

    void enterMovesThroughTheFields()
    {
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        w->UsrUserName->setText("wang");
        w->UsrUserName->setFocus();
        // Enter in the name box leaves it through the queued name check, so the first move of
        // focus is awaited.
        QTest::keyClick(w->UsrUserName, Qt::Key_Return);
        QTRY_COMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtPws1[0]));
        w->txtPws1[0]->setText("abc");
        QTest::keyClick(w->txtPws1[0], Qt::Key_Return);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtPws1[1]));
        QTest::keyClick(w->txtPws1[1], Qt::Key_Return);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->ComUserLevel));
        // Enter in the editable combo moves focus to the add button and must not insert the typed
        // text as a new entry.
        QTest::keyClick(w->ComUserLevel, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->IsBAddUser));
        QCOMPARE(w->ComUserLevel->count(), 3);     // Enter adds nothing to the list
        // Back in a password box, its whole text is selected.
        w->txtPws1[0]->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w->txtPws1[0]->selectedText(), QString("abc"));
        closeScreen(w);
        QV_VERIFY_PROMPTS(p);
    }

    // Each row gives the users added after admin, the name to delete, whether the confirmation is
    // asked, its answer, how many rows of that name remain, and the level admin is given first.
    void del_data()
    {
        QTest::addColumn<QVector<int>>("extraLevels");    // rows added after admin, named as below
        QTest::addColumn<QStringList>("extraNames");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("confirmAsked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("leftNamed");               // rows of that name afterwards
        QTest::addColumn<int>("adminLevel");              // the class of the first user, admin

        // li is ordinary, so admin is the only super administrator and the delete is refused
        // before any question.
        QTest::newRow("the only super administrator")
            << QVector<int>{3} << QStringList{"li"} << "admin" << false << 0 << 1 << 1;
        // With a second super administrator, deleting admin is allowed.
        QTest::newRow("one of two super administrators")
            << QVector<int>{1} << QStringList{"zhang"} << "admin" << true << int(vbOK) << 0 << 1;
        QTest::newRow("the other of two") << QVector<int>{1} << QStringList{"zhang"} << "zhang" << true << int(vbOK) << 0 << 1;
        // Two rows named li are both removed: the delete works by name, not by row.
        QTest::newRow("a name stored twice")
            << QVector<int>{3, 2} << QStringList{"li", "li"} << "li" << true << int(vbOK) << 0 << 1;
        // With cancel nothing is removed and the one li row stays.
        QTest::newRow("cancelled") << QVector<int>{3} << QStringList{"li"} << "li" << true << int(vbCancel) << 1 << 1;
        QTest::newRow("a name with a quote") << QVector<int>{3} << QStringList{"o'brien"} << "o'brien" << true
                                             << int(vbOK) << 0 << 1;
        // Deleting every row of the name would leave no super administrator.
        QTest::newRow("the only super administrator shares the name of an ordinary user")
            << QVector<int>{3, 1} << QStringList{"li", "li"} << "li" << false << 0 << 2 << 3;
        // Both rows named admin are super administrators; deleting the name would remove every
        // one, so it is refused and both stay.
        QTest::newRow("both super administrators carry the name")
            << QVector<int>{1} << QStringList{"admin"} << "admin" << false << 0 << 2 << 1;
    }

    void del()
    {
        QFETCH(QVector<int>, extraLevels);
        QFETCH(QStringList, extraNames);
        QFETCH(QString, target);
        QFETCH(bool, confirmAsked);
        QFETCH(int, answer);
        QFETCH(int, leftNamed);
        QFETCH(int, adminLevel);
        TestDb db;
        // Sets the level of TestDb's admin row for this case before the other users are added.
        CurrentDb().ExeSql("update tblUser set UserLevel=? where UserName='admin'", QVariantList{adminLevel});
        for (int i = 0; i < extraLevels.size(); ++i) addUser(extraNames[i], "pw", extraLevels[i]);
        const int before = storedUsers().size();
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        selectUser(w, target);
        // Refused cases skip the question and show only kOnlySuper.
        if (confirmAsked) p.expectMessage(confirmDelete(target), 33, kTitle, answer);
        else p.expectMessage(kOnlySuper, 64, kTitle);
        QTest::mouseClick(w->IsBDel, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(countNamed(target), leftNamed);
        const int removed = before - storedUsers().size();
        // A confirmed delete removes every row of the name: the added rows with it, plus TestDb's
        // admin when the target is admin. "a name stored twice" expects 2 + 0 = 2; "one of two
        // super administrators" expects 0 + 1 = 1.
        QCOMPARE(removed, confirmAsked && answer == vbOK ? extraNames.count(target) + (target == "admin") : 0);
        // The list is refilled to match the table, whatever the answer.
        QCOMPARE(w->dg->topLevelItemCount(), storedUsers().size());
        QCOMPARE(listColumn(w, 0).count(target), leftNamed);
        closeScreen(w);
    }

    // While the question is open, another workstation deletes the other super administrator:
    // the check runs again with the delete, and nothing is deleted.
    void deleteRechecksInsideTheTransaction()
    {
        // zhang makes a second super administrator, so the first check lets the delete of admin
        // ask its question.
        TestDb db;
        addUser("zhang", "pw", 1);
        Prompt p;
        auto other = db.otherWorkstation();
        p.hookText = confirmDelete("admin");
        // Another connection removes zhang while the confirmation is open, which leaves admin the
        // only super administrator.
        p.hook = [&] { other->ExeSql("delete from tblUser where UserName=?", QVariantList{"zhang"}); };
        QPointer<UserAdministration> w = openScreen();
        selectUser(w, "admin");
        p.expectMessage(confirmDelete("admin"), 33, kTitle, vbOK);
        // After OK the delete checks again and refuses, so the refusal follows the question.
        p.expectMessage(kOnlySuper, 64, kTitle);
        QTest::mouseClick(w->IsBDel, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
        // admin stays in the table, and the list shows the state after zhang's removal.
        QCOMPARE(countNamed("admin"), 1);
        QCOMPARE(listColumn(w, 0), QStringList({"admin"}));
        closeScreen(w);
    }

    void noSelection()
    {
        TestDb db;
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        // With no current row, both buttons refuse with the same message, in click order, and
        // nothing is deleted.
        w->dg->setCurrentItem(nullptr);
        p.expectMessage(kPickUser, 64, kTitle);
        p.expectMessage(kPickUser, 64, kTitle);
        QTest::mouseClick(w->IsBDel, Qt::LeftButton);
        QTest::mouseClick(w->isBEditCode, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(storedUsers().size(), 1);
        closeScreen(w);
    }

    // A nullopt answer stands for a cancelled input box; newAsked says whether the second box is
    // reached at all.
    void changePassword_data()
    {
        QTest::addColumn<std::optional<QString>>("oldAnswer");
        QTest::addColumn<bool>("newAsked");
        QTest::addColumn<std::optional<QString>>("newAnswer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");

        // The password admin starts with; the right-old-password row and the check after a change
        // both rely on it.
        const QString old = defaultLoginPassword();
        using O = std::optional<QString>;
        QTest::newRow("right old password") << O(old) << true << O("neu") << kChanged << true;
        // Blanks around the old password are ignored when it is compared.
        QTest::newRow("blanks around the old password") << O("  " + old + " ") << true << O("neu") << kChanged << true;
        // The new password is stored as typed, blanks included; the check after the change
        // verifies " neu " itself.
        QTest::newRow("new password kept as typed") << O(old) << true << O(" neu ") << kChanged << true;
        // A wrong old password ends the change before the new password is asked.
        QTest::newRow("wrong old password") << O(old + "x") << false << O() << kWrongOld << false;
        // The old password is compared case-sensitively.
        QTest::newRow("old password in other case") << O(old.toUpper()) << false << O() << kWrongOld << false;
        QTest::newRow("old box cancelled") << O() << false << O() << kCancelled << false;
        QTest::newRow("new box cancelled") << O(old) << true << O() << kCancelled << false;
        // An empty new password is refused with its own message.
        QTest::newRow("empty new password") << O(old) << true << O("") << kEmptyNew << false;
    }

    void changePassword()
    {
        QFETCH(std::optional<QString>, oldAnswer);
        QFETCH(bool, newAsked);
        QFETCH(std::optional<QString>, newAnswer);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        TestDb db;
        addUser("li", "pw-li", 3);
        const QVector<UserRow> before = storedUsers();
        Prompt p;
        QPointer<UserAdministration> w = openScreen();
        selectUser(w, "admin");
        p.expectInput("请输入admin的原始密码?", oldAnswer);
        if (newAsked) p.expectInput("请输入admin的新密码!", newAnswer);
        // Every outcome of the change is one message with flags 0 and no title.
        p.expectMessage(message, 0, std::nullopt);
        QTest::mouseClick(w->isBEditCode, Qt::LeftButton);
        QV_VERIFY_PROMPTS(p);
        // Every input box of the change uses the same title.
        for (const QString& t : p.inputTitles) QCOMPARE(t, QString("用户密码修改"));

        const QVector<UserRow> after = storedUsers();
        // Only the selected user's row may change; li's stored hash must be identical afterwards.
        QCOMPARE(after[1].password, before[1].password);     // the other user is untouched
        if (changed) {
            // Only rows with a change reach here, and each of them has a new answer.
            QVERIFY(verifyPassword(after[0].password, *newAnswer));
            QVERIFY(!verifyPassword(after[0].password, defaultLoginPassword()));
            // The stored value is a hash of the new password, not the password.
            QVERIFY(after[0].password != *newAnswer);
        } else {
            QCOMPARE(after[0].password, before[0].password);
        }
        // Both users stay masked in the list after the change.
        QCOMPARE(listColumn(w, 1), QStringList(2, "******"));
        closeScreen(w);
    }
};

QTEST_MAIN(TestFrmUser)
#include "test_useradministration.moc"
