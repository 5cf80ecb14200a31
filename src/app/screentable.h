#pragma once
// Which window each menu item of the main window opens, and how. The main window is given its table:
// the program registers its own (applicationScreens(), src/app/screentable.cpp) at start, a test or a
// measurement registers the one it needs, so the shell never depends on which screens exist.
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

// The table the main window opens screens from; empty until one is set.
const QVector<ScreenEntry>& screenTable();
void setScreenTable(QVector<ScreenEntry> table);

// Sets a table while static objects are made (a test program with one fixed table).
struct ScreenTableRegistration {
    explicit ScreenTableRegistration(QVector<ScreenEntry> table) { setScreenTable(std::move(table)); }
};

// The program's own screens.
QVector<ScreenEntry> applicationScreens();

}  // namespace qv
