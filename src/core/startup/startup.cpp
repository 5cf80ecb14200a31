#include "core/startup/startup.h"
#include "core/db/currentdb.h"
#include "core/startup/frmlogo.h"
#include "core/startup/qttranslations.h"
#include <QApplication>

namespace qv {

int startProgram(QApplication& app)
{
    installQtTranslations(app);   // before the first window, so every Qt dialog and menu speaks Chinese
    auto* splash = new frmLogo();
    splash->show();
    const int code = app.exec();
    // The last window was closed by its frame: close the session while Qt SQL is still there.
    ReleaseCurrentDb();
    return code;
}

}  // namespace qv
