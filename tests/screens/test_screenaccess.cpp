// The user classes on the real screens and the real main window: the data-changing buttons of
// every screen per class, also when a screen enables them again.
#include "core/access.h"
#include "core/flexgrid.h"
#include "core/db/session.h"
#include "app/startup/mainwindow.h"
#include "screens/admin/useradministration.h"
#include "screens/admin/auditlogquery.h"
#include "screens/customer/customerquery.h"
#include "screens/customer/customerregistration.h"
#include "screens/payment/feequery.h"
#include "screens/payment/feeregistration.h"
#include "screens/payment/collectionquery.h"
#include "screens/payment/collectionregistration.h"
#include "screens/property/unitquery.h"
#include "app/screentable.h"
#include "screens/property/salesboard.h"
#include "screens/property/unittypequery.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/contractregistration.h"
#include "screens/sales/salespersonquery.h"
#include "screens/sales/salespersonregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
template <typename Screen>
QWidget* make() { return new Screen(); }

using Factory = std::function<QWidget*()>;

// Every screen that is opened from the main window, with the buttons a user without the right
// to change data there must not be able to press.
struct ScreenCase {
    const char* name;
    Factory create;
    QStringList locked;       // disabled for the classes below maxClass
    int maxClass;             // the least privileged class that may change data there
};
const QStringList kRecord = {"cmdadd", "cmdmodify", "cmddel"};
const QVector<ScreenCase>& screenCases()
{
    static const QVector<ScreenCase> cases = {
        {"frmhuxinglogin", make<UnitTypeRegistration>, kRecord, 2},
        {"frmbuildinglogin", make<UnitRegistration>, kRecord, 2},
        {"Frmkehulogin", make<CustomerRegistration>, kRecord, 2},
        {"frmsalemanlogin", make<SalespersonRegistration>, kRecord, 2},
        {"frmhetonglogin", make<ContractRegistration>, kRecord, 2},
        {"frmshoufeilogin", make<FeeRegistration>, {"cmdsave"}, 2},
        {"frmshoukuanlogin", make<CollectionRegistration>, {"cmdsave", "cmddel"}, 2},
        {"frmUser", make<UserAdministration>, {"IsBAddUser", "IsBDel", "isBEditCode"}, 1},
        {"SalesBoard", make<SalesBoard>, {"cmdhold", "cmdrelease"}, 2},
        {"Frmbuildingstylefind", make<UnitTypeQuery>, {}, 3},
        {"Frmbuildingfind", make<UnitQuery>, {}, 3},
        {"Frmkehufind", make<CustomerQuery>, {}, 3},
        {"frmsalemanfind", make<SalespersonQuery>, {}, 3},
        {"frmhetongfind", make<ContractQuery>, {}, 3},
        {"frmshoufeifind", make<FeeQuery>, {}, 3},
        {"frmshoukuanfind", make<CollectionQuery>, {}, 3},
    };
    return cases;
}
const ScreenCase* findCase(const QString& name)
{
    for (const ScreenCase& c : screenCases())
        if (name == c.name) return &c;
    return nullptr;
}

QStringList enabledButtons(QWidget* screen)
{
    QStringList on;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isEnabled() && !b->objectName().isEmpty()) on << b->objectName();
    on.sort();
    return on;
}

// What the main window's modal screen showed while it was up.
QStringList modalButtonsSeen;
}  // namespace

// The main window's table for these tests: real screens behind the items that are exercised.
static QVector<ScreenEntry> testScreens()
{
    return {
        {"housestylelogin", false, make<UnitTypeRegistration>},
        {"builinglogin", true, make<UnitRegistration>},
        {"buildingfind", false, make<UnitQuery>},
        {"buildingsalebargain", true, make<ContractRegistration>},
        {"adduser", false, make<UserAdministration>},
        {"auditlog", false, make<AuditLogQuery>},
    };
}
static const qv::ScreenTableRegistration registered(testScreens());

class TestScreenAccess : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CurrentUserLevel.clear(); }

    void mainWindowItems_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("super administrator") << "1" << QStringList{};
        QTest::newRow("administrator") << "2" << QStringList{"adduser", "auditlog"};
        QTest::newRow("ordinary user") << "3" << QStringList{"adduser", "auditlog", "databaserecovery", "dataimport"};
        QTest::newRow("unknown class") << "9" << QStringList{"adduser", "auditlog", "databaserecovery", "dataimport"};
    }
    void mainWindowItems()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, disabled);
        TestDb db;
        ScriptedPrompt p;
        CurrentUserLevel = level;
        MainWindow main;
        QStringList off;
        int items = 0;
        for (QAction* a : main.findChildren<QAction*>()) {
            if (a->isSeparator() || a->objectName().isEmpty() || a->menu()) continue;
            ++items;
            if (!a->isEnabled()) off << a->objectName();
        }
        QCOMPARE(items, 23);     // every item of the six menus
        off.sort();
        QCOMPARE(off, disabled);
        // The item stays disabled even when something enables it again.
        for (const QString& name : disabled) {
            main.menuItem(name)->setEnabled(true);
            QVERIFY(!main.menuItem(name)->isEnabled());
        }
        // Choosing 用户设置 in code opens the screen only for the super administrator, and once.
        QPointer<QWidget> users = main.openScreen("adduser");
        QCOMPARE(!users.isNull(), !disabled.contains("adduser"));
        if (users) {
            QCOMPARE(users->objectName(), QString("frmUser"));
            QCOMPARE(main.openScreen("adduser"), users.data());
            users->close();
        }
        // 操作日志 likewise: who changed what is for the super administrator only.
        QPointer<QWidget> trail = main.openScreen("auditlog");
        QCOMPARE(!trail.isNull(), !disabled.contains("auditlog"));
        if (trail) {
            QCOMPARE(trail->objectName(), QString("frmAuditLog"));
            trail->close();
        }
        QV_VERIFY_PROMPTS(p);
    }

    void screenButtons_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("userClass");
        for (const ScreenCase& c : screenCases())
            for (int cls = 1; cls <= 3; ++cls)
                QTest::addRow("%s, class %d", c.name, cls) << QString(c.name) << cls;
    }
    // Per class and screen: the listed buttons are disabled where the class may not change data,
    // and every other button is left as the screen set it.
    void screenButtons()
    {
        QFETCH(QString, screen);
        QFETCH(int, userClass);
        const ScreenCase* c = findCase(screen);
        TestDb db(true);
        ScriptedPrompt p;
        CurrentUserLevel = QString::number(userClass);
        QPointer<QWidget> w = c->create();
        QCOMPARE(w->objectName().isEmpty() ? screen : w->objectName(), screen);
        for (const QString& name : c->locked) QVERIFY2(w->findChild<QWidget*>(name), qPrintable(name));
        QCOMPARE(dataChangingButtons(screen), c->locked);

        const QStringList before = enabledButtons(w);
        applyAccess(w);
        const bool mayChange = userClass <= c->maxClass;
        QCOMPARE(mayChangeData(screen, userClass), mayChange);
        QStringList expected = before;
        if (!mayChange)
            for (const QString& name : c->locked) expected.removeAll(name);
        QCOMPARE(enabledButtons(w), expected);

        // Whatever the screen does later, a locked button stays disabled; others follow the screen.
        for (const QString& name : c->locked) {
            auto* b = w->findChild<QWidget*>(name);
            b->setEnabled(true);
            QCOMPARE(b->isEnabled(), mayChange);
        }
        w->setEnabled(false);
        w->setEnabled(true);
        for (const QString& name : c->locked) QCOMPARE(w->findChild<QWidget*>(name)->isEnabled(), mayChange);
        delete w;
        QV_VERIFY_PROMPTS(p);
    }

    // A registration screen enables 修改 and 删除 on a click on its grid.
    void gridClickDoesNotUnlock_data()
    {
        QTest::addColumn<int>("userClass");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ordinary user") << 3 << false;
        QTest::newRow("administrator") << 2 << true;
    }
    void gridClickDoesNotUnlock()
    {
        QFETCH(int, userClass);
        QFETCH(bool, enabled);
        TestDb db(true);
        ScriptedPrompt p;
        SalespersonRegistration screen;
        applyAccess(&screen, userClass);
        auto* grid = screen.findChild<FlexGrid*>();
        QVERIFY(grid);
        QVERIFY(grid->Rows() > 1);
        grid->setRow(1);
        emit grid->Click();
        QCOMPARE(screen.cmdmodify->isEnabled(), enabled);
        QCOMPARE(screen.cmddel->isEnabled(), enabled);
        QVERIFY(screen.cmdexit->isEnabled());
        QV_VERIFY_PROMPTS(p);
    }

    // The screens as the main window opens them, modeless and modal.
    void mainWindowAppliesTheRule_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("locked");
        QTest::newRow("ordinary user") << "3" << true;
        QTest::newRow("administrator") << "2" << false;
    }
    void mainWindowAppliesTheRule()
    {
        QFETCH(QString, level);
        QFETCH(bool, locked);
        TestDb db(true);
        ScriptedPrompt p;
        CurrentUserLevel = level;
        MainWindow main;

        QPointer<QWidget> types = main.openScreen("housestylelogin");
        QVERIFY(types);
        QCOMPARE(types->findChild<QWidget*>("cmdadd")->isEnabled(), !locked);
        QPointer<QWidget> query = main.openScreen("buildingfind");
        QVERIFY(query);
        QVERIFY(query->findChild<QWidget*>("cmdfind")->isEnabled());
        types->close();
        query->close();

        for (const QString item : {"builinglogin", "buildingsalebargain"}) {
            modalButtonsSeen.clear();
            QTimer::singleShot(0, [] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal) return;
                modalButtonsSeen = enabledButtons(modal);
                modal->close();
            });
            main.openScreen(item);
            QVERIFY2(modalButtonsSeen.contains("cmdexit"), qPrintable(item));
            QCOMPARE(modalButtonsSeen.contains("cmdadd"), !locked);
        }
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestScreenAccess)
#include "test_screenaccess.moc"
