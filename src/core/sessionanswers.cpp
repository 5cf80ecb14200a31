#include "core/sessionanswers.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "core/db/sessionhandlers.h"
#include "core/prompt.h"
#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {
const QString kRetryOrExit = "\n按“重试”再次连接；按“退出”结束程序。";

// Asked until the user names an existing file, which is remembered; nothing named ends the program.
QString askDatabaseFile()
{
    QString typed;
    for (;;) {
        const QString prefill = typed.isEmpty() ? QDir::toNativeSeparators("//fileserver/sales/Data.mdb") : typed;
        auto answer = prompt().input("程序同一目录下没有对应数据库,请输入数据位置!", "Tavrin-" + EditionLabel(), prefill);
        typed = answer ? answer->trimmed() : QString();
        if (typed.isEmpty()) prompt().endProgram(0);
        if (QFileInfo(typed).isFile()) {
            WriteIni("DataBaseFilePath", typed);
            return typed;
        }
    }
}

// The session could not be opened: a server is often only restarting, so it is offered again; otherwise
// the message, the stored sign-in cleared, and the end.
bool answerOpenFailure(const std::exception& e, bool server)
{
    const bool database = dynamic_cast<const DbError*>(&e) != nullptr;
    if (database && server) {
        if (msgBoxDefaultTitle(describe(e) + kRetryOrExit, vbRetryExit | vbCritical) == vbRetry) return true;
    } else {
        msgBoxDefaultTitle(describe(e), vbOKOnly);
    }
    WriteIni("SqlUser", "");
    WriteIni("SqlPSW", "");
    WriteIni("SqlServer", "");
    prompt().endProgram(1);
    return false;   // endProgram does not return
}

// A lost connection that did not come back by itself.
bool answerLostConnection(const DbError& e)
{
    if (msgBoxDefaultTitle(e.description() + kRetryOrExit, vbRetryExit | vbCritical) == vbRetry) return true;
    prompt().endProgram(1);
    return false;   // endProgram does not return
}
}  // namespace

void installSessionAnswers()
{
    setSessionHandlers({askDatabaseFile, answerOpenFailure, answerLostConnection});
}

}  // namespace qv
