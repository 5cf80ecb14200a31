// The main window: its menu bar, shortcuts, modal and modeless opening through the screen
// table, one window per modeless screen, and the exit command.
#include "core/db/currentdb.h"
#include "app/screentable.h"
#include "core/db/session.h"
#include "app/startup/mainwindow.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

using namespace qv;

namespace {
// What a screen saw while it was shown.
struct Opened {
    // Name of the menu item whose screen was shown.
    QString item;
    // For modal fakes, this records whether the fake itself was the active modal widget. For
    // modeless fakes, it records whether any modal widget was active at all.
    bool blockedMainWindow;
};
// Shared log appended to by the fakes when they are shown. init clears it before every test.
QList<Opened> opened;

// A modal screen that closes itself as soon as it is up.
class FakeDialog : public QDialog {
public:
    explicit FakeDialog(QString item) : item_(std::move(item)) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // The record and the accept are deferred by a zero timer. That way they run inside the
        // dialog's own event loop, after it is up, when activeModalWidget tells whether it was
        // shown modally. Accepting ends that loop, so the opener regains control.
        QTimer::singleShot(0, this, [this] {
            opened << Opened{item_, QApplication::activeModalWidget() == this};
            accept();
        });
    }

private:
    QString item_;
};

// A modal screen that is a plain window rather than a dialog.
class FakeWindow : public QWidget {
public:
    explicit FakeWindow(QString item) : item_(std::move(item)) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        // This is the same deferred record as in FakeDialog. Here close() ends the modal showing
        // of a plain widget.
        QTimer::singleShot(0, this, [this] {
            opened << Opened{item_, QApplication::activeModalWidget() == this};
            close();
        });
    }

private:
    QString item_;
};

// A modeless screen: stays open.
class FakeModeless : public QWidget {
public:
    explicit FakeModeless(QString item) : item_(std::move(item)) { ++created; }
    // Counts constructions, not shows, so a test can tell a reused window from a newly built one.
    static inline int created = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        // Nothing closes this fake, so it stays listed by otherWindows until it is closed or
        // deleted.
        QTimer::singleShot(0, this, [this] { opened << Opened{item_, QApplication::activeModalWidget() != nullptr}; });
    }

private:
    QString item_;
};

// Returns a factory that builds a new W on each call. It captures only the pointer to the string
// literal.
template <typename W>
std::function<QWidget*()> make(const char* item)
{
    return [item] { return new W(item); };
}
}  // namespace

// The screens this test's main window opens.
static QVector<ScreenEntry> testScreens()
{
    // Each entry gives the item name, whether the screen opens modally, and the factory. A nullptr
    // factory is an item that has no screen yet. Items missing from the list have no entry at all.
    return {
        {"housestylelogin", false, make<FakeModeless>("housestylelogin")},
        {"builinglogin", true, make<FakeWindow>("builinglogin")},
        {"housestylefind", true, nullptr},
        {"buildingfind", false, make<FakeModeless>("buildingfind")},
        {"salesboard", false, make<FakeModeless>("salesboard")},
        {"customerlogin", true, make<FakeDialog>("customerlogin")},
        {"chargelogin", true, make<FakeDialog>("chargelogin")},
        {"adduser", false, make<FakeModeless>("adduser")},
    };
}
// Registering at static initialisation makes every MainWindow in this test binary open these
// fakes.
static const qv::ScreenTableRegistration registered(testScreens());

namespace {
struct Item {
    QString name, caption, shortcut;
};
struct Menu {
    QString name, title;
    QList<Item> items;   // an empty caption marks a separator
};

// Top-level popup menus are excluded, so only screens opened beside the main window are counted.
QList<QWidget*> otherWindows(QWidget* main)
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !qobject_cast<QMenu*>(w)) found << w;
    return found;
}

void activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    // Key shortcuts reach the main window only once it is the active window.
    QVERIFY(QTest::qWaitForWindowActive(w));
}
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        opened.clear();
        // Every item as the super administrator has it; what each class may choose is tested with the access rules.
        CurrentUserLevel = "1";
    }
    void cleanup();
    void menuBarHoldsEveryItem();
    void shortcutOpensScreen_data();
    void shortcutOpensScreen();
    void modalPlainWindowBlocksUntilClosed();
    void modelessScreenExistsOnce();
    void itemsWithoutScreenDoNothing_data();
    void itemsWithoutScreenDoNothing();
    void exitReleasesDatabaseAndEnds();
};

void TestMainWindow::cleanup()
{
    // Every remaining screen and main window is scheduled for deletion. Posted deferred deletes
    // are then flushed, so nothing survives into the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu*>(w)) w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainWindow::menuBarHoldsEveryItem()
{
    // The order of menus and items is the order checked against the menu bar. The fenge names are
    // separators.
    const QList<Menu> expected = {
        {"housemanage", "房产管理(&R)",
         {{"housestylelogin", "户型登记", ""}, {"builinglogin", "楼盘登记", ""}, {"fenge", "", ""},
          {"housestylefind", "户型查询", ""}, {"buildingfind", "楼盘查询", "Ctrl+L"},
          {"salesboard", "销控表", "Ctrl+B"}}},
        {"customermanage", "客户管理(&S)",
         {{"customerlogin", "客户资料登记", "Ctrl+O"}, {"fenge2", "", ""}, {"customerdatafind", "客户资料查询", ""}}},
        {"chargemanage", "收费管理(&E)",
         {{"chargelogin", "收费登记", "F4"}, {"fenge3", "", ""}, {"chargefind", "收费查询", ""}}},
        {"buildingsalemanage", "售楼管理(&Q)",
         {{"salemanlogin", "销售人员登记", ""}, {"fenge4", "", ""}, {"buildingsalebargain", "售楼合同管理", ""},
          {"gatheringmanage", "收款管理", ""}, {"fenge5", "", ""}, {"salemanfind", "销售人员查询", ""},
          {"buildingsale", "售楼合同查询", ""}, {"gatheringfind", "收款情况查询", ""},
          {"overduefind", "逾期款查询", ""}, {"salestatistics", "销售统计", ""}}},
        {"systemmaintenance", "系统维护(&P)",
         {{"databasebak", "数据库备份", ""}, {"databaserecovery", "数据库恢复", ""}, {"dataimport", "数据导入", ""}}},
        {"sysmanage", "系统管理", {{"adduser", "用户设置", ""}, {"auditlog", "操作日志", ""}, {"exitsys", "退出系统", ""}}},
    };
    MainWindow main;
    QCOMPARE(main.windowTitle(), QString("Quvela"));
    const QList<QAction*> bar = main.menuBar()->actions();
    QCOMPARE(bar.size(), expected.size());
    for (int m = 0; m < expected.size(); ++m) {
        QMenu* menu = bar[m]->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), expected[m].name);
        QCOMPARE(bar[m]->text(), expected[m].title);
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), expected[m].items.size());
        for (int i = 0; i < items.size(); ++i) {
            const Item& want = expected[m].items[i];
            QCOMPARE(items[i]->objectName(), want.name);
            // An action is a separator exactly when its expected caption is empty. Separators are
            // then skipped for the text and shortcut checks.
            QCOMPARE(items[i]->isSeparator(), want.caption.isEmpty());
            if (want.caption.isEmpty()) continue;
            QCOMPARE(items[i]->text(), want.caption);
            QCOMPARE(items[i]->shortcut().toString(), want.shortcut);
            QVERIFY(items[i]->isEnabled());
            // menuItem looks an action up by object name and must return the very action in the
            // menu.
            QCOMPARE(main.menuItem(want.name), items[i]);
        }
    }
}

void TestMainWindow::shortcutOpensScreen_data()
{
    QTest::addColumn<QKeyCombination>("combo");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("modal");
    QTest::newRow("F4 fee registration") << QKeyCombination(Qt::Key_F4) << "chargelogin" << true;
    QTest::newRow("Ctrl+O customer registration") << (Qt::CTRL | Qt::Key_O) << "customerlogin" << true;
    QTest::newRow("Ctrl+L unit query") << (Qt::CTRL | Qt::Key_L) << "buildingfind" << false;
    QTest::newRow("Ctrl+B sales board") << (Qt::CTRL | Qt::Key_B) << "salesboard" << false;
}

void TestMainWindow::shortcutOpensScreen()
{
    QFETCH(QKeyCombination, combo);
    QFETCH(QString, item);
    QFETCH(bool, modal);
    MainWindow main;
    activate(&main);
    // The combination is split into key and modifiers because keyClick takes them separately.
    QTest::keyClick(&main, combo.key(), combo.keyboardModifiers());
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0].item, item);
    QCOMPARE(opened[0].blockedMainWindow, modal);
    // A modal screen is gone once closed; a modeless one stays beside the main window.
    QTRY_COMPARE(otherWindows(&main).size(), modal ? 0 : 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::modalPlainWindowBlocksUntilClosed()
{
    MainWindow main;
    QVERIFY(main.openScreen("builinglogin") == nullptr);
    // openScreen returned: the screen was shown modally and has been closed.
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].blockedMainWindow);
    QTRY_COMPARE(otherWindows(&main).size(), 0);
}

void TestMainWindow::modelessScreenExistsOnce()
{
    MainWindow main;
    activate(&main);
    // The counter is static, so it is reset here before counting the adduser screens.
    FakeModeless::created = 0;
    main.menuItem("adduser")->trigger();
    // The second trigger must reuse the open window and not build another.
    main.menuItem("adduser")->trigger();
    QCOMPARE(FakeModeless::created, 1);
    QList<QWidget*> windows = otherWindows(&main);
    QCOMPARE(windows.size(), 1);
    // The QPointer shows that a closed modeless screen is deleted, which is what lets the item
    // open a new one.
    QPointer<QWidget> first = windows[0];
    QTRY_VERIFY(!opened.isEmpty());
    QVERIFY(!opened[0].blockedMainWindow);

    // Another modeless screen is a window of its own.
    main.menuItem("housestylelogin")->trigger();
    QCOMPARE(FakeModeless::created, 2);
    QCOMPARE(otherWindows(&main).size(), 2);

    // Once closed, choosing the item again opens it anew.
    first->close();
    QTRY_VERIFY(first.isNull());
    QWidget* again = main.openScreen("adduser");
    QVERIFY(again && again->isVisible());
    QCOMPARE(FakeModeless::created, 3);
}

void TestMainWindow::itemsWithoutScreenDoNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("backup") << "databasebak";
    QTest::newRow("restore") << "databaserecovery";
    // housestylefind is in the table but has a nullptr factory. salemanfind is not in the table at
    // all.
    QTest::newRow("screen not there yet") << "housestylefind";
    QTest::newRow("not in the table") << "salemanfind";
}

void TestMainWindow::itemsWithoutScreenDoNothing()
{
    QFETCH(QString, item);
    test::TestDb db;
    test::ScriptedPrompt p;
    MainWindow main;
    activate(&main);
    // Opening the connection first lets the test confirm that the item left it open.
    CurrentDb();
    main.menuItem(item)->trigger();
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    QVERIFY(otherWindows(&main).isEmpty());
    QVERIFY(main.isVisible());
    QVERIFY(CurrentDbExists());
    QV_VERIFY_PROMPTS(p);
}

void TestMainWindow::exitReleasesDatabaseAndEnds()
{
    test::TestDb db;
    test::ScriptedPrompt p;
    MainWindow main;
    CurrentDb();
    QVERIFY(CurrentDbExists());
    // The exit command releases the database connection before ending the program.
    QVERIFY_THROWS_EXCEPTION(test::ProgramEnded, main.exitsys_Click());
    QVERIFY(!CurrentDbExists());
    // The menu item runs the same command.
    CurrentDb();
    QVERIFY_THROWS_EXCEPTION(test::ProgramEnded, main.menuItem("exitsys")->trigger());
    QVERIFY(!CurrentDbExists());
    QV_VERIFY_PROMPTS(p);
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
