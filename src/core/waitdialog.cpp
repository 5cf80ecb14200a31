#include "core/waitdialog.h"
#include "core/appservices.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

WaitDialogWaiter::~WaitDialogWaiter() { delete dialog_; }

void WaitDialogWaiter::begin()
{
    cancelled_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitDialogWaiter::showDialog()
{
    auto* d = new QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setObjectName("dlgWaiting");
    d->setWindowTitle(AppTitle());
    d->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(d);
    auto* text = new QLabel(kWaitingText, d);
    text->setObjectName("lblWaiting");
    layout->addWidget(text);
    auto* cancel = new QPushButton("取消", d);
    cancel->setObjectName("cmdCancel");
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QPushButton::clicked, d, [this, cancel] {
        cancelled_ = true;
        cancel->setEnabled(false);
    });
    // Esc (or the window's close) is 取消 too, not a hidden dialog over a wait that goes on.
    QObject::connect(d, &QDialog::rejected, d, [this] { cancelled_ = true; });
    cancel->setDefault(true);
    d->setMinimumWidth(280);
    // The dialog's own button shows the normal pointer; the rest of the program stays busy.
    d->setCursor(Qt::ArrowCursor);
    d->show();
    dialog_ = d;
}

bool WaitDialogWaiter::poll()
{
    // Before the dialog shows nothing the user does reaches the program; then only the dialog does
    // (it is application-modal).
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 10);
    return !cancelled_;
}

void WaitDialogWaiter::end()
{
    delete dialog_;
    QApplication::restoreOverrideCursor();
}

void installWaitDialog()
{
    static WaitDialogWaiter waiter;
    setStatementWaiter(&waiter);
}

}  // namespace qv
