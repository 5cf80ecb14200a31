#include "core/startup/startup.h"
#include "core/db/currentdb.h"
#include "core/startup/frmlogo.h"
#include "core/waitdialog.h"
#include <QApplication>

namespace qv {

int startProgram(QApplication& app)
{
    // A statement that waits on another workstation or a slow server keeps the window answering.
    installWaitDialog();
    auto* splash = new frmLogo();
    splash->show();
    const int code = app.exec();
    // The last window was closed by its frame: close the session while Qt SQL is still there.
    ReleaseCurrentDb();
    return code;
}

}  // namespace qv
