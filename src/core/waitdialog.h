#pragma once
// The window side of a statement that takes long: the busy cursor at once, after a second the small
// dialog "正在等待其他工作站完成操作..." with 取消. Only that dialog takes clicks meanwhile.
#include "core/db/statementwait.h"
#include <QPointer>

#include <QDialog>
class QPushButton;

namespace qv {

class WaitDialogWaiter : public StatementWaiter {
public:
    ~WaitDialogWaiter() override;
    void begin() override;
    void showDialog() override;
    bool poll() override;
    void end() override;
    // The dialog while it shows (tests press its button).
    QDialog* dialog() const { return dialog_; }

private:
    QPointer<QDialog> dialog_;
    bool cancelled_ = false;
};

// Installs the program's waiter (once, at start-up).
void installWaitDialog();

}  // namespace qv
