#pragma once
// The main window: the menu bar from which every screen is opened, and the exit command.
#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;

namespace qv {

class frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmmain(QWidget* parent = nullptr);

    // Opens the screen of a menu item as the screen table says: a modal one runs until it is
    // closed; a modeless one exists once and is shown again when it is already open.
    // Returns the modeless window (nullptr for modal screens and items without a screen).
    QWidget* openScreen(const QString& menuItem);

    // The menu item of that name (the item names are the object names), nullptr when unknown.
    QAction* menuItem(const QString& name) const;

public slots:
    void exitsys_Click();

private:
    void buildMenus();
    QHash<QString, QPointer<QWidget>> modeless_;
};

}  // namespace qv
