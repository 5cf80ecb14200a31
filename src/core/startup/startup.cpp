#include "core/startup/startup.h"
#include "core/startup/frmlogo.h"
#include <QApplication>

namespace qv {

int startProgram(QApplication& app)
{
    auto* splash = new frmLogo();
    splash->show();
    return app.exec();
}

}  // namespace qv
