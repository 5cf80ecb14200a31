// The table of what each user class may do, on stand-in screens that carry the real screens'
// object names (the real screens are checked in tests/screens/test_screenaccess.cpp).
#include "core/access.h"
#include "app/screentable.h"
#include "core/db/session.h"
#include "app/startup/mainwindow.h"
#include "support/scriptedprompt.h"
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace qv;

namespace {
// A screen with the given object name and buttons, all enabled.
QWidget* fakeScreen(const QString& name, const QStringList& buttons)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* frame = new QWidget(w);      // buttons inside a frame, as on the real screens
    for (const QString& b : buttons) new QPushButton(b, frame);
    for (auto* b : frame->findChildren<QPushButton*>()) b->setObjectName(b->text());
    return w;
}
QStringList enabledButtons(QWidget* w)
{
    QStringList on;
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->isEnabled()) on << b->objectName();
    return on;
}
}  // namespace

// The screens this test's main window opens.
static QVector<ScreenEntry> testScreens()
{
    return {
        {"housestylelogin", false, [] { return fakeScreen("frmhuxinglogin", {"cmdadd", "cmdmodify", "cmddel", "cmdexit"}); }},
        {"buildingfind", false, [] { return fakeScreen("Frmbuildingfind", {"cmdfind", "cmdexit"}); }},
        {"adduser", false, [] { return fakeScreen("frmUser", {"IsBAddUser", "IsBDel", "isBEditCode", "IsBCancel"}); }},
    };
}
static const qv::ScreenTableRegistration registered(testScreens());

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CurrentUserLevel.clear(); }

    void classOfLevelText_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("userClass");
        QTest::newRow("super administrator") << "1" << 1;
        QTest::newRow("administrator") << "2" << 2;
        QTest::newRow("ordinary user") << "3" << 3;
        QTest::newRow("blanks around") << " 2 " << 2;
        QTest::newRow("no login") << "" << 3;
        QTest::newRow("zero") << "0" << 3;
        QTest::newRow("unknown class") << "4" << 3;
        QTest::newRow("negative") << "-1" << 3;
        QTest::newRow("not a number") << "admin" << 3;
    }
    void classOfLevelText()
    {
        QFETCH(QString, level);
        QFETCH(int, userClass);
        CurrentUserLevel = level;
        QCOMPARE(currentUserClass(), userClass);
    }

    void screenKinds_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("userClass");
        QTest::addColumn<QStringList>("enabled");
        const QStringList record = {"cmdadd", "cmdmodify", "cmddel", "cmdexit"};
        const QStringList fee = {"cmdsave", "cmdprint", "cmdexit"};
        const QStringList collection = {"cmdsave", "cmddel", "cdmprint", "cmdexit"};
        const QStringList users = {"IsBAddUser", "IsBDel", "isBEditCode", "IsBCancel"};
        const QStringList query = {"cmdfind", "cmdexit"};
        struct K { const char* screen; QStringList buttons; QStringList forOrdinary; QStringList forAdmin; };
        const QVector<K> kinds = {
            {"frmbuildinglogin", record, {"cmdexit"}, record},
            {"frmhetonglogin", record, {"cmdexit"}, record},
            {"frmshoufeilogin", fee, {"cmdprint", "cmdexit"}, fee},
            {"frmshoukuanlogin", collection, {"cdmprint", "cmdexit"}, collection},
            {"frmUser", users, {"IsBCancel"}, {"IsBCancel"}},
            {"Frmkehufind", query, query, query},
            {"a screen without a rule", record, record, record},
        };
        for (const K& k : kinds) {
            QTest::addRow("%s, ordinary user", k.screen) << k.screen << k.buttons << 3 << k.forOrdinary;
            QTest::addRow("%s, administrator", k.screen) << k.screen << k.buttons << 2 << k.forAdmin;
            QTest::addRow("%s, super administrator", k.screen) << k.screen << k.buttons << 1 << k.buttons;
        }
    }
    void screenKinds()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, buttons);
        QFETCH(int, userClass);
        QFETCH(QStringList, enabled);
        std::unique_ptr<QWidget> w(fakeScreen(screen, buttons));
        applyAccess(w.get(), userClass);
        applyAccess(w.get(), userClass);     // a second call changes nothing
        QCOMPARE(enabledButtons(w.get()), enabled);
        // The screen enables everything again, directly and through the frame.
        for (auto* b : w->findChildren<QPushButton*>()) b->setEnabled(true);
        QCOMPARE(enabledButtons(w.get()), enabled);
        auto* frame = w->findChild<QPushButton*>()->parentWidget();
        frame->setEnabled(false);
        QVERIFY(enabledButtons(w.get()).isEmpty());
        frame->setEnabled(true);
        QCOMPARE(enabledButtons(w.get()), enabled);
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("super administrator") << "1" << QStringList{};
        QTest::newRow("administrator") << "2" << QStringList{"adduser", "auditlog"};
        QTest::newRow("ordinary user") << "3" << QStringList{"adduser", "auditlog", "databaserecovery", "dataimport"};
        QTest::newRow("no class") << "" << QStringList{"adduser", "auditlog", "databaserecovery", "dataimport"};
    }
    // The main window built for the logged-in class: its items, and the screens it opens.
    void menuItems()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, disabled);
        qv::test::ScriptedPrompt p;
        CurrentUserLevel = level;
        MainWindow main;
        QStringList off;
        for (QAction* a : main.findChildren<QAction*>())
            if (!a->isSeparator() && !a->objectName().isEmpty() && !a->menu() && !a->isEnabled()) off << a->objectName();
        off.sort();
        QCOMPARE(off, disabled);
        for (const QString& name : disabled) {
            main.menuItem(name)->setEnabled(true);
            QVERIFY(!main.menuItem(name)->isEnabled());
        }

        const int cls = currentUserClass();
        QPointer<QWidget> users = main.openScreen("adduser");
        QCOMPARE(users.isNull(), disabled.contains("adduser"));
        if (users) QCOMPARE(enabledButtons(users).size(), 4);
        QPointer<QWidget> types = main.openScreen("housestylelogin");
        QVERIFY(types);
        const QStringList record = {"cmdadd", "cmdmodify", "cmddel", "cmdexit"};
        QCOMPARE(enabledButtons(types), cls == 3 ? QStringList{"cmdexit"} : record);
        QPointer<QWidget> query = main.openScreen("buildingfind");
        QVERIFY(query);
        QCOMPARE(enabledButtons(query), QStringList({"cmdfind", "cmdexit"}));
        for (QWidget* w : {users.data(), types.data(), query.data()})
            if (w) w->close();
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
