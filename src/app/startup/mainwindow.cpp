/*
 * Builds the main window's menu bar from a fixed table of menus and items; each item's object name
 * is the key used to find its screen. Every item except the exit command calls openScreen, which
 * looks the name up in the registered screen table kept in this file. That table is filled through
 * setScreenTable, is checked against the user's class, and then either reuses a single modeless
 * window or runs a modal one until it closes. The status bar shows the user, the user's class and
 * an overdue-contract count that OverdueNotifier keeps current.
 */
#include "app/startup/mainwindow.h"
#include "core/access.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "app/screentable.h"
#include "core/fieldcaptions.h"
#include "core/db/session.h"
#include "services/overdue.h"
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QGuiApplication>
#include <QScreen>

namespace qv {

namespace {

// The menu bar, in order. An item with an empty caption is a separator.
struct MenuItemDef {
    // Object name of the menu or action; for items it must equal ScreenEntry::menuItem for a
    // screen to open.
    const char* name;
    // UTF-8 text; for items an empty string makes a separator.
    const char* caption;
    QKeySequence shortcut = {};
};
struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<MenuItemDef> items;
};

// The order here is the order on the menu bar and in each menu.
const MenuDef kMenus[] = {
    {"housemanage", "房产管理(&R)",
     {{"housestylelogin", "户型登记"}, {"builinglogin", "楼盘登记"}, {"fenge", ""},
      {"housestylefind", "户型查询"}, {"buildingfind", "楼盘查询", QKeySequence(Qt::CTRL | Qt::Key_L)},
      {"salesboard", "销控表", QKeySequence(Qt::CTRL | Qt::Key_B)}}},
    {"customermanage", "客户管理(&S)",
     {{"customerlogin", "客户资料登记", QKeySequence(Qt::CTRL | Qt::Key_O)}, {"fenge2", ""},
      {"customerdatafind", "客户资料查询"}}},
    {"chargemanage", "收费管理(&E)",
     {{"chargelogin", "收费登记", QKeySequence(Qt::Key_F4)}, {"fenge3", ""}, {"chargefind", "收费查询"}}},
    {"buildingsalemanage", "售楼管理(&Q)",
     {{"salemanlogin", "销售人员登记"}, {"fenge4", ""}, {"buildingsalebargain", "售楼合同管理"},
      {"gatheringmanage", "收款管理"}, {"fenge5", ""}, {"salemanfind", "销售人员查询"},
      {"buildingsale", "售楼合同查询"}, {"gatheringfind", "收款情况查询"},
      {"overduefind", "逾期款查询"}, {"salestatistics", "销售统计"}}},
    {"systemmaintenance", "系统维护(&P)", {{"databasebak", "数据库备份"}, {"databaserecovery", "数据库恢复"}, {"dataimport", "数据导入"}}},
    {"sysmanage", "系统管理", {{"adduser", "用户设置"}, {"auditlog", "操作日志"}, {"exitsys", "退出系统"}}},
};

// The window's background: the blue-violet colour under a picture of the development.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(128, 128, 255));
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(128, 128, 255));
        sky.setColorAt(1, QColor(196, 206, 255));
        p.fillRect(rect(), sky);
        // A skyline along the bottom third.
        const int ground = height() - height() / 6;
        // At least 8 towers, otherwise one per 70 pixels of width; for example, a width of 1400
        // gives 20 towers, each 70 pixels wide.
        const int n = qMax(8, width() / 70);
        for (int i = 0; i < n; ++i) {
            const int w = width() / n;
            // Heights step in fifths: (i*37)%5 is 0 to 4. For example, with i=1 and a height of
            // 600, h = 120 + 2*30 = 180.
            const int h = height() / 5 + ((i * 37) % 5) * height() / 20;
            // Each tower is inset by w/8 on both sides of its slot.
            const QRect r(i * w + w / 8, ground - h, w - w / 4, h);
            p.fillRect(r, QColor(84, 88, 170));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(236, 236, 255, 170));
            // Lit windows are 6x8 pixels on a 14x18 pixel grid, kept clear of the tower's edges.
            for (int y = r.top() + 10; y < r.bottom() - 8; y += 18)
                for (int x = r.left() + 6; x < r.right() - 8; x += 14) p.drawRect(x, y, 6, 8);
        }
        p.fillRect(0, ground, width(), height() - ground, QColor(70, 74, 150));
    }
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmmain");
    setWindowTitle("Quvela");
    setCentralWidget(new Backdrop(this));
    resize(tw(9120), tw(6810));
    // The size and centring apply to the normal state; the login window shows this window
    // maximized.
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
    buildMenus();
    // What the logged-in user's class may not choose stays disabled.
    applyMenuAccess(this);
    buildStatusBar();
}

void MainWindow::buildStatusBar()
{
    static const char* const classNames[] = {"超级管理员", "管理员", "普通用户"};
    lblUser = new QLabel("用户：" + CurrentUserName, this);
    lblUser->setObjectName("lblUser");
    // classNames is indexed by currentUserClass() - 1, so this expects a class from 1 to 3; for
    // example, class 2 shows "管理员".
    lblClass = new QLabel(QStringLiteral("类别：") + QString::fromUtf8(classNames[currentUserClass() - 1]), this);
    lblClass->setObjectName("lblClass");
    cmdOverdue = new QPushButton(this);
    cmdOverdue->setObjectName("cmdOverdue");
    cmdOverdue->setFlat(true);
    cmdOverdue->setCursor(Qt::PointingHandCursor);
    cmdOverdue->setToolTip("打开逾期款查询");
    statusBar()->addWidget(lblUser);
    statusBar()->addWidget(lblClass);
    statusBar()->addWidget(cmdOverdue);
    // Clicking goes through openScreen, so the access check and the reuse of the modeless screen
    // apply as they do from the menu.
    connect(cmdOverdue, &QPushButton::clicked, this, [this] { openScreen("overduefind"); });
    connect(&overdueNotifier(), &OverdueNotifier::counted, this, &MainWindow::showOverdueCount);

    // Counted once here, at login; without a session (nothing logged in) there is nothing to count.
    cmdOverdue->setText("逾期合同 - 份");
    // Without a database, the placeholder "-" stays.
    if (!CurrentDbExists()) return;
    try {
        countOverdueContracts(CurrentDb(), prompt().today());
    } catch (const std::exception& e) {
        // The window opens all the same: the count says it is unknown and why.
        cmdOverdue->setText("逾期合同 ? 份");
        // showOverdueCount restores the normal tooltip the next time a count arrives.
        cmdOverdue->setToolTip("逾期合同无法统计：" + describe(e));
    }
}

void MainWindow::showOverdueCount(int contracts)
{
    cmdOverdue->setText(QString("逾期合同 %1 份").arg(contracts));
    cmdOverdue->setToolTip("打开逾期款查询");
}

void MainWindow::buildMenus()
{
    for (const MenuDef& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(m.name);
        for (const MenuItemDef& item : m.items) {
            const QString name = QString::fromUtf8(item.name);
            // An empty caption (first byte zero) makes a separator; it still gets the object name
            // and is added to the window.
            QAction* a = *item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
            a->setObjectName(name);
            if (!item.shortcut.isEmpty()) a->setShortcut(item.shortcut);
            // Shortcuts work while the main window is active, menu open or not.
            addAction(a);
            if (a->isSeparator()) continue;
            // Only "exitsys" is wired directly; every other name goes to openScreen, which ignores
            // names without a screen.
            if (name == "exitsys") connect(a, &QAction::triggered, this, &MainWindow::exitsys_Click);
            else connect(a, &QAction::triggered, this, [this, name] { openScreen(name); });
        }
    }
}

// findChild searches recursively, so it finds actions whose parents are the menus.
QAction* MainWindow::menuItem(const QString& name) const { return findChild<QAction*>(name); }

namespace {
// Record screens open centred on the screen, whatever the window manager would choose.
void centreOnScreen(QWidget* w)
{
    // Falls back to the primary screen when the widget is not yet on one; if there is no screen at
    // all, the position is left as it is.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // Centred in the free area: with a free area of 1920x1040 at 0,0 and an 800x600 window, the
    // window moves to (560, 220).
    w->move(free.x() + (free.width() - w->width()) / 2, free.y() + (free.height() - w->height()) / 2);
}
QVector<ScreenEntry>& registeredScreens()
{
    // A function-local static is built on first use, so a ScreenTableRegistration that runs during
    // static initialisation in another file still finds it constructed.
    static QVector<ScreenEntry> table;
    return table;
}
}  // namespace

const QVector<ScreenEntry>& screenTable() { return registeredScreens(); }
void setScreenTable(QVector<ScreenEntry> table) { registeredScreens() = std::move(table); }

QWidget* MainWindow::openScreen(const QString& item)
{
    const ScreenEntry* entry = nullptr;
    // No break: with duplicate item names, the last entry is used.
    for (const ScreenEntry& e : screenTable())
        if (e.menuItem == item) entry = &e;
    // Items without a screen do nothing.
    if (!entry || !entry->create) return nullptr;
    if (!mayOpen(item, currentUserClass())) return nullptr;

    try {
        if (!entry->modal) {
            // operator[] inserts an empty pointer on first use. The QPointer turns null when the
            // window deletes itself on close, so the next call creates a fresh window.
            QPointer<QWidget>& open = modeless_[item];
            if (!open) {
                open = entry->create();
                // Centring happens only at creation; showing the window again keeps wherever the
                // user moved it.
                centreOnScreen(open);
                applyAccess(open);
                linkFieldCaptions(open);
                open->setAttribute(Qt::WA_DeleteOnClose);
            }
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }

        // QPointer notices the screen deleting itself on close while the modal loop runs.
        QPointer<QWidget> screen = entry->create();
        centreOnScreen(screen);
        applyAccess(screen);
        linkFieldCaptions(screen);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* dialog = qobject_cast<QDialog*>(screen.data())) {
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->exec();
        } else {
            // A plain window shown modally: wait here until it is closed or hidden.
            screen->setWindowModality(Qt::ApplicationModal);
            // The nested loop quits when the screen is hidden, closed or destroyed.
            QEventLoop wait;
            struct Watch : QObject {
                QEventLoop* loop;
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop->quit();
                    // Returning false lets the screen handle the event as usual.
                    return false;
                }
            } watch;
            watch.loop = &wait;
            screen->installEventFilter(&watch);
            connect(screen.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
            screen->show();
            // A screen that hid itself during show() would never quit the loop, so the wait starts
            // only while it is visible.
            if (screen->isVisible()) wait.exec();
            // The watch is a local object, so it is removed before it goes out of scope.
            if (screen) screen->removeEventFilter(&watch);
        }
        // A screen that was only hidden is deleted here; one that was closed has already deleted
        // itself, and the pointer is null.
        if (screen) screen->deleteLater();
    } catch (const std::exception& e) {
        // Failures while creating or running the screen are reported; the menu stays usable.
        msgBoxDefaultTitle(describe(e));
    }
    return nullptr;
}

void MainWindow::exitsys_Click()
{
    // The database is released before the program ends.
    ReleaseCurrentDb();
    prompt().endProgram(0);
}

}  // namespace qv
