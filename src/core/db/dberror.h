#pragma once
// The failure every handler catches and shows by its description.
#include <QString>
#include <stdexcept>

namespace qv {

// What went wrong, decided from the engine's error codes (never from its message text), so that the
// layers above can choose what to offer: retry, reconnect, or just the message.
enum class DbErrorKind {
    Other,
    KeyClash,            // a key another row already holds
    ChangedMeanwhile,    // the row was changed or removed by another workstation
    Busy,                // locked by another workstation or program; the wait ran out
    Cancelled,           // the user gave up waiting
    ConnectionLost,      // the connection broke during the session
    NotSaved,            // the connection broke inside a write transaction: the change was rolled back
    ServerUnreachable,   // the server is not running or refuses connections
    UnknownHost,         // the server's host name does not resolve
    AuthFailed,          // password refused or missing
    UnknownDatabase,     // the server has no database of that name
    SchemaMismatch,      // tables or columns this program needs are missing
    NotADatabase,        // the file is not one of the engine's databases
    ReadOnly,            // the database may not be written
    DiskFull,
    CannotOpen,          // the file cannot be opened (missing folder, no permission, network folder gone)
    Corrupt,             // the database file is damaged
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description, DbErrorKind kind = DbErrorKind::Other)
        : std::runtime_error(description.toStdString()), description_(description), kind_(kind) {}
    const QString& description() const { return description_; }
    DbErrorKind kind() const { return kind_; }
    // The connection itself is gone (lost, or the server cannot be reached): reconnecting may help.
    bool connectionGone() const
    {
        return kind_ == DbErrorKind::ConnectionLost || kind_ == DbErrorKind::NotSaved ||
               kind_ == DbErrorKind::ServerUnreachable;
    }

private:
    QString description_;
    DbErrorKind kind_;
};

// The description of any failure caught by a handler.
QString describe(const std::exception& e);

}  // namespace qv
