#include "app/startup/startup.h"
#include "app/screentable.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/firststart.h"
#include "core/prompt.h"
#include "core/sessionanswers.h"
#include "app/startup/splashwindow.h"
#include "app/startup/qttranslations.h"
#include "core/waitdialog.h"
#include <QApplication>

namespace qv {

int startProgram(QApplication& app)
{
    setScreenTable(applicationScreens());
    // The data layer's questions (the database file, a failed connection) are answered in windows.
    installSessionAnswers();
    installQtTranslations(app);   // before the first window, so every Qt dialog and menu speaks Chinese
    // A statement that waits on another workstation or a slow server keeps the window answering.
    installWaitDialog();
    // An installed program keeps its data in the user's folder: the first start there makes it and says where.
    if (DataFolderIsUsers()) {
        const FirstStart made = prepareDataFolder(DataFolder());
        if (made.created) ShowMessage(firstStartMessage(made), vbInformation);
        else if (!made.error.isEmpty()) ShowMessage(firstStartMessage(made), vbExclamation);
    }
    auto* splash = new SplashWindow();
    splash->show();
    const int code = app.exec();
    // The last window was closed by its frame: close the session while Qt SQL is still there.
    ReleaseCurrentDb();
    return code;
}

}  // namespace qv
