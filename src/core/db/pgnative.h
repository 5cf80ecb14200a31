#pragma once
// Reads a whole result straight from libpq under the Qt PostgreSQL connection. Qt's driver prepares,
// executes and deallocates every statement (three round trips to the server) and makes a QVariant from
// the text of every value; the grids of a large office list hundreds of thousands of rows. Here one
// statement is one round trip (an unnamed statement with its parameters), and values go from the
// engine's text straight into the compact rows: numbers and amounts parsed once, texts kept as the
// UTF-8 the server sent. Values come out exactly as the generic path makes them.
#include <QString>
#include <QVariant>
#include <functional>
#include "core/db/sqlitenative.h"
#include "core/db/textcolumn.h"

namespace qv {

class clsCurrentDb;

// false when the session is not a PostgreSQL one or its connection is busy with another result (the
// caller then takes the generic path); throws DbError as the generic path would when the statement
// fails. params are the values as the dialect binds them.
bool pgReadAll(clsCurrentDb& db, const QString& sql, const QVariantList& params, ResultTable& out);
// The texts of the first column (null as an empty text), appended to out; same contract.
bool pgReadTextColumn(clsCurrentDb& db, const QString& sql, const QVariantList& params, TextColumn& out);

// Rows per FETCH when a query's result is read through a cursor (chunks overlap the server's sending
// with the client's converting); settable so tests cross chunk boundaries with small tables.
void setPgFetchChunkRows(int rows);
// Queries naming a table the engine estimates at least this large are read through a cursor, others as
// one statement (10,000 by default; 0: every query, for tests).
void setPgCursorTableRows(double rows);

// "?" placeholders outside quoted texts and names turned into $1, $2, ...
QByteArray pgNumberedPlaceholders(const QString& sql);

// On by default; off, every read goes through the driver as before (for the benchmarks' comparison).
void setPgNativeReads(bool on);

// For the benchmarks: told of every statement the session sends to a server (its SQL with "?" and the
// values), on the thread that sends it. Empty function: none.
void setServerStatementObserver(std::function<void(const QString& sql, const QVariantList& params)> observer);
void notifyServerStatement(const QString& sql, const QVariantList& params);

}  // namespace qv

// For the server's writes (pgwrite.cpp), which take the reads' path: the connection when that path may
// use it (null: the driver's path), one statement in one round trip (throws DbError as the driver's path
// would; sent stays false for a value this path does not send), and a value as the driver hands it over.
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
namespace qv {
PGconn* pgNativeConnection(clsCurrentDb& db);
PGresult* pgExecute(clsCurrentDb& db, PGconn* conn, const QString& sql, const QVariantList& params, bool& sent);
QVariant pgDriverValue(unsigned int typeOid, const char* value, int length);
}  // namespace qv
