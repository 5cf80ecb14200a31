#pragma once
// What each user class may do, in one table: which main-window items it may choose and which
// screens it may change data on. 普通用户 views, 管理员 also changes data, 超级管理员 also
// administers the login users.
#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

enum UserClass : int { SuperAdministrator = 1, Administrator = 2, OrdinaryUser = 3 };

// The class of the user who logged in (CurrentUserLevel). Anything but "1", "2" or "3" (no login,
// a damaged row) counts as an ordinary user, who can change nothing.
int currentUserClass();
int userClassOf(const QString& levelText);

// Whether a user of the class may choose the main window's item (the item's control name).
bool mayOpen(const QString& menuItem, int userClass);
// The buttons that change data on a screen (by the screen's and the buttons' object names);
// empty for a screen that only shows data.
QStringList dataChangingButtons(const QString& screenName);
bool mayChangeData(const QString& screenName, int userClass);

// Disables the screen's data-changing buttons when the class may not change data there, and keeps
// them disabled when the screen enables them again later. Safe to call more than once.
void applyAccess(QWidget* screen, int userClass);
inline void applyAccess(QWidget* screen) { applyAccess(screen, currentUserClass()); }

// Enables or disables the main window's menu items (actions named as the items) for the class,
// and keeps a forbidden item disabled.
void applyMenuAccess(QWidget* mainWindow, int userClass);
inline void applyMenuAccess(QWidget* mainWindow) { applyMenuAccess(mainWindow, currentUserClass()); }

}  // namespace qv
