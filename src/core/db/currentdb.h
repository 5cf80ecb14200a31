#pragma once
// The program's one database session. Every screen asks it for recordsets.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include "core/db/dialect.h"
#include "core/db/recordset.h"
#include "core/db/textcolumn.h"

class QSqlQuery;
class QSqlError;

namespace qv {

struct ConnectionSettings {
    enum class Engine { SQLite, PostgreSQL } engine = Engine::SQLite;
    QString sqlitePath;
    bool createIfMissing = false;      // only for creating a new database file
    QString pgHost, pgDatabase, pgUser, pgPassword;
    int pgPort = 5432;
    bool passwordGiven = false;        // a password came with the target (even an empty one)
};

class DbError;
struct ReturnedRow;

class clsCurrentDb {
public:
    // Opens the connection; throws DbError with a description when it cannot.
    explicit clsCurrentDb(const ConnectionSettings& settings);
    ~clsCurrentDb();   // Class_Terminate: closes the connection
    clsCurrentDb(const clsCurrentDb&) = delete;
    clsCurrentDb& operator=(const clsCurrentDb&) = delete;

    // The SQL text is trimmed and every ";" removed from it; user values go in params, bound.
    RecordsetPtr OpenRecordset(const QString& sql, const QVariantList& params = {});
    template <typename... P>
        requires(sizeof...(P) > 0)
    RecordsetPtr OpenRecordset(const QString& sql, const P&... params)
    {
        return OpenRecordset(sql, QVariantList{QVariant::fromValue(params)...});
    }
    // Two whole numbers right after the statement were once a cursor and a lock type (without
    // effect). Refused here, so such a call cannot bind them as values: pass two whole-number
    // values as a QVariantList.
    RecordsetPtr OpenRecordset(const QString& sql, int, int) = delete;
    template <typename... P>
    RecordsetPtr OpenRecordset(const QString& sql, int, int, const P&... params) = delete;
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
    // A data change or transaction statement on a server session in one round trip (core/db/pgwrite.h),
    // guarded as run() is: the rows it affected and the first row it returned. false when it has to go
    // through run() instead (a file, or a statement or value that path does not take).
    bool runNative(const QString& sql, const QVariantList& params, int* affected, ReturnedRow* first = nullptr);

    // Runs a whole read (statement and fetching). When the connection was lost and no write
    // transaction is open, reconnects as the same user and runs it once more without a word.
    void read(const std::function<void()>& work);
    // Asked when the connection is gone and reconnecting failed: true to try again (the program-wide
    // session gets the shell's answer, which asks 重试 or 退出). Without a handler the failure is thrown.
    void setConnectionLostHandler(std::function<bool(const DbError&)> handler) { lostHandler_ = std::move(handler); }
    bool inTransaction() const { return transactionDepth_ > 0; }
    // The connection broke and has not been made again yet.
    bool connectionBroken() const { return broken_; }
    // The failure for a statement's error, decided from the engine's code; notes a lost connection.
    DbError failure(const QSqlError& error);
    // How many times the connection was made again after it broke.
    int reconnections() const { return reconnections_; }
    // Whether a Transaction is open on this session: a single-row save then joins it instead of
    // starting its own, so the row and its audit-trail record land with the caller's work.
    bool inWriteTransaction() const { return transactionDepth_ > 0; }

    // Creates the nine original tables, then applies every migration.
    void createSchema();
    // The nine original tables only, inside the caller's transaction.
    void createOriginalTables();

private:
    friend class Transaction;
    void openConnection();
    void closeConnection();
    // run() without the reconnection check (used while connecting).
    void execute(QSqlQuery& q, const QString& sql, const QVariantList& params);
    // Before a statement: a broken connection is made again (outside a write transaction); true
    // when it was.
    bool ensureConnected();
    // Runs work on a helper thread while the window keeps answering (busy cursor, the waiting dialog
    // after a second, 取消 sending the engine's cancel request). Inline without a waiter.
    void guarded(const std::function<void()>& work);
    static int sqliteBusy(void* self, int count);
    // Ends the open transaction, quietly: one the engine already ended is over either way.
    void rollbackQuietly();

    ConnectionSettings settings_;
    std::unique_ptr<Dialect> dialect_;
    QString connectionName_;
    QSqlDatabase db_;
    std::function<bool(const DbError&)> lostHandler_;
    bool broken_ = false;
    int transactionDepth_ = 0;
    int reconnections_ = 0;
    std::atomic<bool> guarding_{false};
    std::atomic<bool> cancelRequested_{false};
    std::atomic<qint64> busySince_{0};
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

// The program-wide session: created on first use from the configuration. A failure goes to the shell's
// answer (core/db/sessionhandlers.h: the window program shows the description, empties "SqlUser",
// "SqlPSW", "SqlServer" and ends the program); without one it is thrown.
clsCurrentDb& CurrentDb();
bool CurrentDbExists();
void ReleaseCurrentDb();     // closes the connection (the exit command)

// The tables and columns the program needs (every table of a schema version up to `version`) that the
// database lacks, as "table" or "table.column"; empty when none is missing.
QStringList missingSchemaParts(clsCurrentDb& db, int version);
// Throws DbError (SchemaMismatch) naming the missing parts.
void checkSchema(clsCurrentDb& db, int version);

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
