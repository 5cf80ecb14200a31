#include "core/startup/startup.h"
#include <QApplication>

namespace qv {

int startProgram(QApplication& app)
{
    // The splash, the login window and the main window come with the start-up screens.
    return app.exec();
}

}  // namespace qv
