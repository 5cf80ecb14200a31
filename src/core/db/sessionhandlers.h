#pragma once
// What the program-wide session does when it would need the user. The data layer never shows a message,
// edits the configuration file or ends the program: the shell installs these answers at start (messages,
// which settings to clear, whether to end); without them each case is thrown as a DbError.
#include <QString>
#include <exception>
#include <functional>

namespace qv {

class DbError;

struct SessionHandlers {
    // The database file is neither beside the program nor where "DataBaseFilePath" says: the path of an
    // existing file the user names (the answer ends the program when the user names none).
    std::function<QString()> askDatabaseFile;
    // CurrentDb() could not open the session (a lock held by another program excepted: that always goes
    // to the caller). true: try again. false, or no handler: the failure is thrown.
    std::function<bool(const std::exception& failure, bool server)> openFailed;
    // The connection is gone and reconnecting failed (see clsCurrentDb::setConnectionLostHandler).
    std::function<bool(const DbError& failure)> connectionLost;
};

void setSessionHandlers(SessionHandlers handlers);
const SessionHandlers& sessionHandlers();

}  // namespace qv
