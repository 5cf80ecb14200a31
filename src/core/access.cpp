#include "core/access.h"
#include "core/db/session.h"
#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qv {

namespace {

// Screens on which data is changed: the buttons that change it, and the highest class number
// (the least privileged class) that may use them.
struct ScreenRule {
    QString screen;
    int maxClass;
    QStringList buttons;
};

const QVector<ScreenRule>& screenRules()
{
    static const QStringList recordButtons = {"cmdadd", "cmdmodify", "cmddel"};
    static const QVector<ScreenRule> rules = {
        {"frmhuxinglogin", Administrator, recordButtons},
        {"frmbuildinglogin", Administrator, recordButtons},
        {"Frmkehulogin", Administrator, recordButtons},
        {"frmsalemanlogin", Administrator, recordButtons},
        // 新合同/签订合同, 修改合同, 合同作废
        {"frmhetonglogin", Administrator, recordButtons},
        {"frmshoufeilogin", Administrator, {"cmdsave"}},
        {"frmshoukuanlogin", Administrator, {"cmdsave", "cmddel"}},
        {"frmUser", SuperAdministrator, {"IsBAddUser", "IsBDel", "isBEditCode"}},
        {"frmimport", Administrator, {"cmdimport"}},
        // 销控表: holding a unit and releasing it
        {"SalesBoard", Administrator, {"cmdhold", "cmdrelease"}},
    };
    return rules;
}

// Main-window items that not every class may choose; every other item is open to all.
struct MenuRule {
    QString item;
    int maxClass;
};

const QVector<MenuRule>& menuRules()
{
    static const QVector<MenuRule> rules = {
        {"adduser", SuperAdministrator},
        // Who changed what: for those who answer for the office's data.
        {"auditlog", SuperAdministrator},
        // Restoring a database replaces all its data.
        {"databaserecovery", Administrator},
        // Importing writes many rows at once.
        {"dataimport", Administrator},
    };
    return rules;
}

const ScreenRule* findScreenRule(const QString& screen)
{
    for (const ScreenRule& r : screenRules())
        if (r.screen == screen) return &r;
    return nullptr;
}

const char* const kLockedProperty = "qvAccessLocked";

// Keeps a locked button or action disabled whatever its screen does with it later (a grid click
// that enables 修改 and 删除, a mode change that enables them again).
class Lock : public QObject {
public:
    static constexpr const char* kName = "qvAccessLock";
    explicit Lock(QObject* parent) : QObject(parent) { setObjectName(kName); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->property(kLockedProperty).toBool() && w->isEnabled()) w->setEnabled(false);
        }
        return false;
    }
};

Lock* lockFor(QWidget* owner)
{
    // (Lock has no meta-object of its own, so it is found by name.)
    if (auto* existing = dynamic_cast<Lock*>(owner->findChild<QObject*>(Lock::kName, Qt::FindDirectChildrenOnly)))
        return existing;
    return new Lock(owner);
}

void lockButton(QWidget* screen, QWidget* button)
{
    if (button->property(kLockedProperty).toBool()) return;
    button->setProperty(kLockedProperty, true);
    button->installEventFilter(lockFor(screen));
    button->setEnabled(false);
}

void lockAction(QAction* action)
{
    if (action->property(kLockedProperty).toBool()) return;
    action->setProperty(kLockedProperty, true);
    QPointer<QAction> guarded(action);
    QObject::connect(action, &QAction::changed, action, [guarded] {
        if (guarded && guarded->isEnabled()) guarded->setEnabled(false);
    });
    action->setEnabled(false);
}

}  // namespace

int userClassOf(const QString& levelText)
{
    bool ok = false;
    const int n = levelText.trimmed().toInt(&ok);
    return ok && n >= SuperAdministrator && n <= OrdinaryUser ? n : OrdinaryUser;
}

int currentUserClass() { return userClassOf(CurrentUserLevel); }

bool mayOpen(const QString& menuItem, int userClass)
{
    for (const MenuRule& r : menuRules())
        if (r.item == menuItem) return userClass >= SuperAdministrator && userClass <= r.maxClass;
    return true;
}

QStringList dataChangingButtons(const QString& screenName)
{
    const ScreenRule* r = findScreenRule(screenName);
    return r ? r->buttons : QStringList();
}

bool mayChangeData(const QString& screenName, int userClass)
{
    const ScreenRule* r = findScreenRule(screenName);
    return !r || (userClass >= SuperAdministrator && userClass <= r->maxClass);
}

void applyAccess(QWidget* screen, int userClass)
{
    if (!screen || mayChangeData(screen->objectName(), userClass)) return;
    for (const QString& name : dataChangingButtons(screen->objectName()))
        for (QWidget* button : screen->findChildren<QWidget*>(name)) lockButton(screen, button);
}

void applyMenuAccess(QWidget* mainWindow, int userClass)
{
    if (!mainWindow) return;
    for (const MenuRule& r : menuRules()) {
        if (mayOpen(r.item, userClass)) continue;
        for (QAction* a : mainWindow->findChildren<QAction*>(r.item)) lockAction(a);
    }
}

}  // namespace qv
