#pragma once
// The program's one database session. Every screen asks it for recordsets.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include "core/db/dialect.h"
#include "core/db/recordset.h"
#include "core/db/textcolumn.h"

class QSqlQuery;

namespace qv {

// Cursor and lock types as callers pass them (kept for the record; every cursor is client-side).
enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };

struct ConnectionSettings {
    enum class Engine { SQLite, PostgreSQL } engine = Engine::SQLite;
    QString sqlitePath;
    bool createIfMissing = false;      // only for creating a new database file
    QString pgHost, pgDatabase, pgUser, pgPassword;
    int pgPort = 5432;
};

class clsCurrentDb {
public:
    // Opens the connection; throws DbError with a description when it cannot.
    explicit clsCurrentDb(const ConnectionSettings& settings);
    ~clsCurrentDb();   // Class_Terminate: closes the connection
    clsCurrentDb(const clsCurrentDb&) = delete;
    clsCurrentDb& operator=(const clsCurrentDb&) = delete;

    // The SQL text is trimmed and every ";" removed from it; user values go in params, bound.
    RecordsetPtr OpenRecordset(const QString& sql, int cursorType, int lockType, const QVariantList& params = {});
    template <typename... P>
    RecordsetPtr OpenRecordset(const QString& sql, int cursorType, int lockType, const P&... params)
    {
        return OpenRecordset(sql, cursorType, lockType, QVariantList{QVariant::fromValue(params)...});
    }
    // The texts of the first column of a result (null as an empty text), for long pick lists; the
    // SQL text is cleaned as for OpenRecordset.
    TextColumn ReadTextColumn(const QString& sql, const QVariantList& params = {});
    // Runs the statement unchanged; returns the number of rows affected.
    int ExeSql(const QString& sql, const QVariantList& params = {});
    template <typename... P>
    int ExeSql(const QString& sql, const P&... params)
    {
        return ExeSql(sql, QVariantList{QVariant::fromValue(params)...});
    }

    const Dialect& dialect() const { return *dialect_; }
    QSqlDatabase& connection() { return db_; }
    bool isOpen() const { return db_.isOpen(); }
    const ConnectionSettings& settings() const { return settings_; }

    // Prepares and runs a statement with bound values; throws DbError on failure.
    void run(QSqlQuery& q, const QString& sql, const QVariantList& params);

    // Whether a Transaction is open on this session: a single-row save then joins it instead of
    // starting its own, so the row and its audit-trail record land with the caller's work.
    bool inWriteTransaction() const { return openWrites_ > 0; }

    // Creates the nine original tables, then applies every migration.
    void createSchema();
    // The nine original tables only, inside the caller's transaction.
    void createOriginalTables();

private:
    ConnectionSettings settings_;
    std::unique_ptr<Dialect> dialect_;
    QString connectionName_;
    QSqlDatabase db_;
    int openWrites_ = 0;
    friend class Transaction;
};

// One write transaction: all of it lands or none. Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(clsCurrentDb& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    clsCurrentDb& db_;
    bool open_ = false;
};

// The program-wide session: created on first use from the configuration (the failure path shows
// the description, empties "SqlUser", "SqlPSW", "SqlServer" and ends the program).
clsCurrentDb& CurrentDb();
bool CurrentDbExists();
void ReleaseCurrentDb();     // closes the connection (the exit command)

// How the configuration chooses the engine; used by CurrentDb().
ConnectionSettings settingsFromConfiguration();

// A database named on the command line: "postgresql://user@host:port/dbname" (also "postgres://"; a
// socket folder as "?host=/folder"), libpq's "host=... port=... user=... dbname=..." form, or else the
// path of an SQLite file. A password may come with it (kept in memory only); normally libpq takes it
// from PGPASSWORD or the password file.
ConnectionSettings connectionSettingsFor(const QString& target);
// The database for messages, without any password.
QString describeTarget(const ConnectionSettings& s);

}  // namespace qv
