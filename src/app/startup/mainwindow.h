#pragma once
// The main window: the menu bar from which every screen is opened, and the exit command.
#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QPushButton;

namespace qv {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Opens the screen of a menu item as the screen table says: a modal one runs until it is
    // closed; a modeless one exists once and is shown again when it is already open.
    // Returns the modeless window (nullptr for modal screens and items without a screen).
    QWidget* openScreen(const QString& menuItem);

    // The menu item of that name (the item names are the object names), nullptr when unknown.
    QAction* menuItem(const QString& name) const;

    // The status bar: who is logged in, the user's class, and the overdue contracts of the whole
    // development ("逾期合同 N 份", counted at login and whenever the overdue screen lists them all);
    // clicking the count opens the overdue screen.
    QLabel* lblUser = nullptr;
    QLabel* lblClass = nullptr;
    QPushButton* cmdOverdue = nullptr;
    void showOverdueCount(int contracts);

public slots:
    void exitsys_Click();

private:
    void buildMenus();
    void buildStatusBar();
    QHash<QString, QPointer<QWidget>> modeless_;
};

}  // namespace qv
