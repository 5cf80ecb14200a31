#pragma once
// Engine failures as the user reads them: what is wrong and what to do, in Chinese, decided from the
// engine's error codes (SQLite's extended result codes, the server's SQLSTATE). The engine's own text
// follows only as the detail.
#include <QString>
#include <QStringList>
#include "core/db/dberror.h"

namespace qv {

struct ConnectionSettings;

// The start of the message for a connection that broke while the program ran.
extern const QString kServerConnectionLost;   // "与数据库服务器的连接已断开"
extern const QString kFileConnectionLost;     // "与数据库文件的连接已断开"

// message, then the engine's text as the detail (nothing when it is empty or already in message).
QString withDetail(const QString& message, const QString& engineText);

DbError sqliteFault(int extendedCode, const QString& engineText);
// connectionBad: the driver found the connection unusable after the failure.
DbError postgresFault(const QString& sqlstate, const QString& engineText, bool connectionBad);

// Why a connection to the server could not be made. sqlstate: the code the server sent with its
// refusal (empty when it sent none); hostUnknown: the host name did not resolve; needsPassword /
// passwordUsed: libpq's view of the password exchange.
struct ConnectFailure {
    QString sqlstate;
    bool hostUnknown = false;
    bool needsPassword = false;
    bool passwordUsed = false;
    bool timedOut = false;
    QString engineText;
};
DbError postgresConnectFault(const ConnectionSettings& s, const ConnectFailure& f);

// Tables (or "table.column") missing from a database, as the refusal at open names them.
DbError schemaMismatch(const QStringList& missing);

}  // namespace qv
