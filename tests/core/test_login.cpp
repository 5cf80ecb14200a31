// The splash and the login window: prefilled fields, placement, the login outcomes, the
// remembered user name, the ten-failure rule and cancel.
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "core/db/password.h"
#include "core/db/session.h"
#include "app/startup/loginwindow.h"
#include "app/startup/splashwindow.h"
#include "app/startup/mainwindow.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace qv;
using test::ProgramEnded;
using test::ScriptedPrompt;
using test::TestDb;

// The main window opened by a successful login gets no screen table (none of its screens is used here).
namespace {
// Title that the login's message boxes are expected to carry. It is built from the edition label,
// so it follows the edition being tested.
const QString kTitle = "Tavrin-" + EditionLabel();
// Message expected on the tenth failed attempt in a row, just before the program ends.
const QString kFinal = "连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法成功登入,请与管理员联系!";
// Message expected after a failed login. The left argument is the number of chances remaining, so
// the first failure expects 9 and the ninth expects 1.
QString wrongMessage(int left) { return "您输入的用户或密码不正确,请重新输入!\r\n还有" + QString::number(left) + "机会!"; }

// Inserts a user row directly into tblUser. The level is also stored as userID, so two users added
// with the same level share an id. The hash is a QVariant so that a clear-text string can be
// stored exactly as given.
void addUser(const QString& name, const QVariant& passwordHash, int level)
{
    CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values (?, ?, ?, ?)", name,
                       passwordHash, level, level);
}

// Lists every top-level MainWindow. The tests use this to see whether a login opened the main
// window.
QList<MainWindow*> mainWindows()
{
    QList<MainWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w)) found << m;
    return found;
}

// Deletes the main windows opened by a successful login, so that the next check or test starts
// with none.
void closeMainWindows()
{
    qDeleteAll(mainWindows());
}
}  // namespace

// Each test builds its own TestDb and ScriptedPrompt and ends with QV_VERIFY_PROMPTS. That macro
// checks the prompts actually shown against those scripted with expectMessage or expectInput.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRunPrefillsAndFocusesPassword();
    void loadLocatesDatabase();
    void loginOutcome_data();
    void loginOutcome();
    void otherUserIsRememberedForNextStart();
    void enterInPasswordLogsIn();
    void enterInUserNameMovesOn();
    void tenFailuresEndTheProgram();
    void cancelEndsTheProgram();
    void splashIgnoresClicksAndOpensLoginAfterOneSecond();
};

void TestLogin::init()
{
    // These are the session globals that an accepted login writes. Clearing them stops one test's
    // login from leaking into the next.
    LoginSucceeded = false;
    CurrentUserName.clear();
    CurrentUserLevel.clear();
}

void TestLogin::cleanup()
{
    // Main windows are deleted before the globals are reset. Reusing init keeps both slots
    // clearing the same state.
    closeMainWindows();
    init();
}

void TestLogin::firstRunPrefillsAndFocusesPassword()
{
    TestDb db;
    ScriptedPrompt p;
    LoginWindow login;
    QCOMPARE(login.txtUser->text(), QString("admin"));
    // With no remembered user, constructing the window fills in admin and also writes that name to
    // the ini file.
    QCOMPARE(ReadIni("UserName"), QString("admin"));
    QCOMPARE(login.txtPws->text(), defaultLoginPassword());
    QCOMPARE(login.txtPws->echoMode(), QLineEdit::Password);
    QCOMPARE(login.windowTitle(), "Quvela用户登陆-" + EditionLabel());
    QVERIFY(login.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));

    const QRect screen = login.screen()->geometry();
    // The window is centred horizontally and placed a quarter of the spare height down. For
    // example, a 1080-high screen with a 300-high window gives y = top + 780 / 4 = top + 195. The
    // vertical check allows one pixel for rounding.
    QCOMPARE(login.x(), screen.left() + (screen.width() - login.width()) / 2);
    QVERIFY(qAbs(login.y() - (screen.top() + (screen.height() - login.height()) / 4)) <= 1);

    login.show();
    QApplication::setActiveWindow(&login);
    // Focus only settles once the window is active, so the test waits for activation and then
    // polls with QTRY_VERIFY.
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QTRY_VERIFY(login.txtPws->hasFocus());
    // The whole password is selected, so typing replaces it instead of appending to it.
    QCOMPARE(login.txtPws->selectedText(), login.txtPws->text());
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::loadLocatesDatabase()
{
    // Only engines that keep the database in a file beside the program have something to locate.
    if (TestDb::engine() == TestDb::Engine::PostgreSQL) QSKIP("a server database has no file to locate");
    TestDb db;
    ScriptedPrompt p;
    const QString attachment = db.folder() + "Attachment";
    // The Attachment folder is absent beforehand, which proves the constructor creates it.
    QVERIFY(!QFileInfo(attachment).exists());
    LoginWindow login;
    QVERIFY(QFileInfo(attachment).isDir());
    // AttachmentFolder keeps a trailing separator.
    QCOMPARE(AttachmentFolder, attachment + QDir::separator());

    // Without a database next to the program the loading window asks for it; no answer ends the program.
    ReleaseCurrentDb();
    // The connection is released first. The next LoginWindow must then look for the database file
    // again and find it gone.
    QVERIFY(QFile::remove(db.path()));
    // std::nullopt scripts the input box as answered with no value.
    p.expectInput("程序同一目录下没有对应数据库,请输入数据位置!", std::nullopt);
    // The program ending surfaces as a ProgramEnded exception, which the test catches here.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, LoginWindow());
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::loginOutcome_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // In the test database, pelix is admin's right password. The rows after this one each differ
    // from it in one way.
    QTest::newRow("right") << "admin" << "pelix" << true;
    QTest::newRow("wrong password") << "admin" << "pelix2" << false;
    QTest::newRow("password case differs") << "admin" << "PELIX" << false;
    QTest::newRow("empty password") << "admin" << "" << false;
    QTest::newRow("unknown user") << "nobody" << "pelix" << false;
    // A quote in the name must be matched literally and must not change the query.
    QTest::newRow("quote in name") << "admin' or '1'='1" << "pelix" << false;
    // Two rows under one name are refused, even with that name's right password.
    QTest::newRow("duplicate name rows") << "twin" << "same" << false;
    QTest::newRow("stored clear text") << "plain" << "plain" << false;
}

void TestLogin::loginOutcome()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    TestDb db;
    // Both twin rows hold the same hash of same, so only the duplicate name can cause the refusal.
    const QString twinHash = hashPassword("same");
    addUser("twin", twinHash, 2);
    addUser("twin", twinHash, 2);
    addUser("plain", "plain", 2);   // a password that is not a hash never matches

    ScriptedPrompt p;
    LoginWindow login;
    login.txtUser->setText(user);
    login.txtPws->setText(password);
    // Only a failed attempt scripts a message. After the first failure, 9 chances are left.
    if (!accepted) p.expectMessage(wrongMessage(9), vbInformation, kTitle);
    login.IsBOK_Click();
    QV_VERIFY_PROMPTS(p);

    QCOMPARE(LoginSucceeded, accepted);
    QCOMPARE(mainWindows().size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(CurrentUserName, user);
        // The admin user in the test database has level 1.
        QCOMPARE(CurrentUserLevel, QString("1"));
        // An accepted login remembers the name for the next start.
        QCOMPARE(ReadIni("UserName"), user);
        MainWindow* main = mainWindows().first();
        QVERIFY(main->isVisible());
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QCOMPARE(main->windowTitle(), QString("Quvela"));
        QVERIFY(!login.isVisible());
    } else {
        // A refusal counts one failure and leaves the remembered name as admin.
        QCOMPARE(login.failedAttempts(), 1);
        QCOMPARE(CurrentUserName, QString());
        QCOMPARE(ReadIni("UserName"), QString("admin"));
    }
}

void TestLogin::otherUserIsRememberedForNextStart()
{
    TestDb db;
    addUser("张三", hashPassword("mima"), 2);
    ScriptedPrompt p;
    {
        LoginWindow login;
        login.txtUser->setText("张三");
        login.txtPws->setText("mima");
        login.IsBOK_Click();
    }
    QVERIFY(LoginSucceeded);
    // The level is the one given to addUser.
    QCOMPARE(CurrentUserLevel, QString("2"));
    closeMainWindows();
    LoginWindow next;
    // The name saved by the accepted login is prefilled on the next start.
    QCOMPARE(next.txtUser->text(), QString("张三"));
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::enterInPasswordLogsIn()
{
    TestDb db;
    ScriptedPrompt p;
    LoginWindow login;
    login.show();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QTRY_VERIFY(login.txtPws->hasFocus());

    // A wrong password first: the message, then the password box has the focus and its text selected.
    login.txtPws->setText("oops");
    p.expectMessage(wrongMessage(9), vbInformation, kTitle);
    // Return in the password box acts as the OK button.
    QTest::keyClick(login.txtPws, Qt::Key_Return);
    QV_VERIFY_PROMPTS(p);
    QVERIFY(!LoginSucceeded);
    QTRY_VERIFY(login.txtPws->hasFocus());
    QCOMPARE(login.txtPws->selectedText(), QString("oops"));

    // The wrong text is still selected, so typing pelix replaces it.
    QTest::keyClicks(login.txtPws, "pelix");   // typing replaces the selection
    QTest::keyClick(login.txtPws, Qt::Key_Return);
    QVERIFY(LoginSucceeded);
    QCOMPARE(mainWindows().size(), 1);
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::enterInUserNameMovesOn()
{
    TestDb db;
    ScriptedPrompt p;   // no prompt may appear: Enter in the name box does not log in
    LoginWindow login;
    login.show();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.txtUser->setFocus();
    QTRY_VERIFY(login.txtUser->hasFocus());
    // Return in the name box only moves focus to the password box, with its text selected.
    QTest::keyClick(login.txtUser, Qt::Key_Return);
    QTRY_VERIFY(login.txtPws->hasFocus());
    QCOMPARE(login.txtPws->selectedText(), login.txtPws->text());
    QVERIFY(!LoginSucceeded);
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::tenFailuresEndTheProgram()
{
    TestDb db;
    ScriptedPrompt p;
    LoginWindow login;
    login.txtPws->setText("wrong");
    for (int attempt = 1; attempt <= 9; ++attempt) {
        // Attempt n expects 10 - n chances, counting down from 9 to 1.
        p.expectMessage(wrongMessage(10 - attempt), vbInformation, kTitle);
        login.IsBOK_Click();
    }
    QCOMPARE(p.shown().last().text, wrongMessage(1));
    p.expectMessage(kFinal, vbInformation, kTitle);
    // The tenth failure shows the final message and then ends the program.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, login.IsBOK_Click());
    QCOMPARE(login.failedAttempts(), 10);
    QVERIFY(!LoginSucceeded);
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::cancelEndsTheProgram()
{
    TestDb db;
    ScriptedPrompt p;
    WriteIni("UserName", "李四");
    LoginWindow login;
    login.show();
    login.txtUser->setText("admin");
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, login.IsBCancel_Click());
    QVERIFY(!login.isVisible());
    QVERIFY(mainWindows().isEmpty());
    QCOMPARE(ReadIni("UserName"), QString("李四"));
    QV_VERIFY_PROMPTS(p);
}

void TestLogin::splashIgnoresClicksAndOpensLoginAfterOneSecond()
{
    TestDb db;
    ScriptedPrompt p;
    // A QPointer is used because the splash deletes itself once it opens the login.
    // splash.isNull() later detects that deletion.
    QPointer<SplashWindow> splash = new SplashWindow();
    QCOMPARE(splash->Label2->text(), QString("版本   1.0.0"));
    QCOMPARE(splash->Label1->text(), AppTitle());
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    // The click, followed by half a second of waiting, must neither close the splash nor bring up
    // the login early.
    QTest::mouseClick(splash, Qt::LeftButton);
    QTest::qWait(500);
    QVERIFY(splash && splash->isVisible());

    // Returns the first visible LoginWindow, or nullptr if there is none. The return type is fixed
    // by the casts.
    auto findLogin = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<LoginWindow*>(w); l && l->isVisible()) return l;
        return static_cast<LoginWindow*>(nullptr);
    };
    QVERIFY(!findLogin());
    // The 2000 ms timeout leaves room past the one second that the splash waits.
    QTRY_VERIFY_WITH_TIMEOUT(findLogin() != nullptr, 2000);
    QTRY_VERIFY(splash.isNull());
    // The login window created by the splash is deleted here.
    delete findLogin();
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
