#pragma once
// Which window each menu item of the main window opens, and how. The table itself lives
// in the application (src/app/screentable.cpp) so that the core does not depend on the screens.
#include <QString>
#include <QVector>
#include <functional>

class QWidget;

namespace qv {

struct ScreenEntry {
    QString menuItem;                          // the menu item's control name, e.g. "housestylelogin"
    bool modal = true;
    std::function<QWidget*()> create;          // empty until the screen exists
};

const QVector<ScreenEntry>& screenTable();     // defined by the application

}  // namespace qv
