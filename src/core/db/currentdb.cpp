#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/pgnative.h"
#include "core/db/pgwrite.h"
#include "core/db/sqlitenative.h"
#include "core/db/dberror.h"
#include "core/db/configuration.h"
#include "core/db/sessionhandlers.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QSqlDriver>
#include <QHash>
#include <QSet>
#include "core/db/engineerror.h"
#include "core/db/statementwait.h"
#include "model/inputerror.h"
#include "model/schema.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>

namespace qv {

QString describe(const std::exception& e)
{
    if (auto* d = dynamic_cast<const DbError*>(&e)) return d->description();
    if (auto* i = dynamic_cast<const InputError*>(&e)) return i->description();
    return QString::fromUtf8(e.what());   // our own texts are UTF-8, as the Chinese messages are
}

namespace {
QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    return t;
}

// A silent server (stopped processes, a pulled cable, a dropped VPN) is noticed by the connect timeout
// while connecting, by keepalives and the TCP user timeout on an idle or sending connection, and while
// a statement runs by asking the server, every few seconds, to answer a new connection.
constexpr int kConnectTimeoutSeconds = 5;
const char* const kServerOptions =
    "connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
    "tcp_user_timeout=10000;application_name=Quvela";
constexpr qint64 kFirstPingMs = 4000;     // a statement running this long gets the server checked
constexpr qint64 kPingEveryMs = 3000;
constexpr qint64 kCancelGraceMs = 3000;   // a cancel request the server does not act on: cut the connection
constexpr qint64 kLockWaitMs = 10000;     // as the server's lock_timeout

thread_local bool onStatementThread = false;
StatementWaiter* installedWaiter = nullptr;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only when Qt's driver runs on the library this program links (see nativeSqlite).
sqlite3* sqliteHandle(QSqlDatabase& db) { return nativeSqlite(db); }

PGconn* pgHandle(QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver names the type by its struct ("pg_conn*") or its typedef.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// libpq's keywords for the settings (values kept alive by the holder).
struct PgParams {
    QList<QByteArray> keys, values;
    std::vector<const char*> k, v;
    PgParams(const ConnectionSettings& s, int connectTimeout)
    {
        add("host", s.pgHost);
        add("port", QString::number(s.pgPort));
        add("dbname", s.pgDatabase);
        add("user", s.pgUser);
        add("password", s.pgPassword);
        add("connect_timeout", QString::number(connectTimeout));
        for (int i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
    }
    void add(const char* key, const QString& value)
    {
        if (value.isEmpty()) return;
        keys << QByteArray(key);
        values << value.toUtf8();
    }
};

bool hostNameUnknown(const QString& host)
{
    if (host.isEmpty() || host.startsWith('/') || host.contains(',')) return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    return rc == EAI_NONAME || rc == EAI_FAIL || rc == EAI_AGAIN
#ifdef EAI_NODATA
           || rc == EAI_NODATA
#endif
        ;
}

// Why the server refused: a second attempt straight through libpq, asking for the refusal's SQLSTATE
// instead of its (possibly translated) text.
DbError diagnoseConnectFailure(const ConnectionSettings& s, const QString& driverText, qint64 spentMs)
{
    ConnectFailure f;
    f.engineText = driverText;
    f.hostUnknown = hostNameUnknown(s.pgHost);
    f.timedOut = spentMs >= (kConnectTimeoutSeconds * 1000 - 500);
    if (!f.hostUnknown && !f.timedOut) {
        PgParams p(s, kConnectTimeoutSeconds);
        PGconn* c = PQconnectStartParams(p.k.data(), p.v.data(), 0);
        if (c) {
            PQsetErrorVerbosity(c, PQERRORS_SQLSTATE);
            const qint64 until = steadyMs() + kConnectTimeoutSeconds * 1000;
            PostgresPollingStatusType st = PGRES_POLLING_WRITING;
            while (PQstatus(c) != CONNECTION_BAD && st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
                const qint64 left = until - steadyMs();
                if (left <= 0) { f.timedOut = true; break; }
                pollfd pfd{PQsocket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
                if (pfd.fd >= 0 && ::poll(&pfd, 1, int(left)) == 0) { f.timedOut = true; break; }
                st = PQconnectPoll(c);
            }
            static const QRegularExpression code(R"(:\s+([0-9A-Z]{5})\s*$)", QRegularExpression::MultilineOption);
            const auto m = code.match(QString::fromUtf8(PQerrorMessage(c)));
            if (m.hasMatch()) f.sqlstate = m.captured(1);
            f.needsPassword = PQconnectionNeedsPassword(c);
            f.passwordUsed = PQconnectionUsedPassword(c);
            PQfinish(c);
        }
    }
    return postgresConnectFault(s, f);
}

// A ping from a helper thread: its answer arrives in *answer (PGPing), -1 while it runs.
void startPing(const ConnectionSettings& s, std::shared_ptr<std::atomic<int>> answer)
{
    auto params = std::make_shared<PgParams>(s, 3);
    std::thread([params, answer] { answer->store(PQpingParams(params->k.data(), params->v.data(), 0)); }).detach();
}
}  // namespace

void setStatementWaiter(StatementWaiter* waiter) { installedWaiter = waiter; }
StatementWaiter* statementWaiter() { return installedWaiter; }
const char* const kWaitingText = "正在等待其他工作站完成操作...";

clsCurrentDb::clsCurrentDb(const ConnectionSettings& settings) : settings_(settings)
{
    static std::atomic<int> counter{0};
    connectionName_ = QString("quvela-%1").arg(++counter);
    dialect_ = settings.engine == ConnectionSettings::Engine::PostgreSQL ? makePostgresDialect() : makeSqliteDialect();
    if (!QSqlDatabase::isDriverAvailable(dialect_->qtDriver()))
        throw DbError("缺少数据库驱动 " + dialect_->qtDriver() + "，无法连接数据库。");
    openConnection();
}

void clsCurrentDb::openConnection()
{
    const bool file = settings_.engine == ConnectionSettings::Engine::SQLite;
    db_ = QSqlDatabase::addDatabase(dialect_->qtDriver(), connectionName_);
    if (file) {
        const QFileInfo fi(settings_.sqlitePath);
        if (!settings_.createIfMissing && !fi.isFile()) {
            closeConnection();
            throw DbError("找不到数据库文件：" + QDir::toNativeSeparators(settings_.sqlitePath) +
                              "\n请确认文件存在、所在文件夹（网络共享）可以访问。",
                          DbErrorKind::CannotOpen);
        }
        // A URI with mode=rw: an existing file is opened in shared mode and never silently created.
        QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
        QUrlQuery q;
        q.addQueryItem("mode", settings_.createIfMissing ? "rwc" : "rw");
        url.setQuery(q);
        db_.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db_.setConnectOptions("QSQLITE_OPEN_URI");
    } else {
        db_.setHostName(settings_.pgHost);
        db_.setPort(settings_.pgPort);
        db_.setDatabaseName(settings_.pgDatabase);
        db_.setUserName(settings_.pgUser);
        db_.setPassword(settings_.pgPassword);
        db_.setConnectOptions(kServerOptions);
    }
    const qint64 started = steadyMs();
    if (!db_.open()) {
        const QSqlError e = db_.lastError();
        QString text = errorText(e);
        closeConnection();
        if (!file) throw diagnoseConnectFailure(settings_, text, steadyMs() - started);
        throw dialect_->fault(e.nativeErrorCode(), text.isEmpty() ? "无法打开数据库连接。" : text, false);
    }
    // The lock wait is ours: it gives up after the same 10 s, and at once when the user presses 取消.
    if (sqlite3* h = sqliteHandle(db_)) sqlite3_busy_handler(h, &clsCurrentDb::sqliteBusy, this);
    try {
        QSqlQuery probe(db_);
        // Reading the catalogue makes the engine check that the file really is one of its databases.
        execute(probe, file ? "select count(*) from sqlite_master" : "select 1", {});
        for (const QString& stmt : dialect_->sessionSetup()) execute(probe, stmt, {});
    } catch (...) {
        closeConnection();
        throw;
    }
}

void clsCurrentDb::closeConnection()
{
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

clsCurrentDb::~clsCurrentDb() { closeConnection(); }

int clsCurrentDb::sqliteBusy(void* self, int count)
{
    auto* db = static_cast<clsCurrentDb*>(self);
    const qint64 now = steadyMs();
    if (count == 0) db->busySince_ = now;
    if (db->cancelRequested_ || now - db->busySince_ >= kLockWaitMs) return 0;
    sqlite3_sleep(count < 20 ? 5 : 20);
    return 1;
}

DbError clsCurrentDb::failure(const QSqlError& error)
{
    if (cancelRequested_.exchange(false)) return DbError("操作已取消，本次没有保存。", DbErrorKind::Cancelled);
    QString code = error.nativeErrorCode();
    bool bad = false;
    if (sqlite3* h = sqliteHandle(db_)) code = QString::number(sqlite3_extended_errcode(h));
    if (PGconn* c = pgHandle(db_)) bad = PQstatus(c) == CONNECTION_BAD;
    DbError e = dialect_->fault(code, errorText(error), bad);
    if (!e.connectionGone()) return e;
    broken_ = true;
    if (transactionDepth_ == 0) return e;
    const bool file = settings_.engine == ConnectionSettings::Engine::SQLite;
    return DbError(withDetail((file ? kFileConnectionLost : kServerConnectionLost) +
                                  "，本次修改没有保存（未完成的修改已被撤销，数据保持原样）。连接恢复后请重新保存。",
                              errorText(error)),
                   DbErrorKind::NotSaved);
}

void clsCurrentDb::run(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    // A query made before the connection was made again still points at the closed one.
    if (ensureConnected()) q = QSqlQuery(db_);
    execute(q, sql, params);
}

bool clsCurrentDb::runNative(const QString& sql, const QVariantList& params, int* affected, ReturnedRow* first)
{
    if (settings_.engine != ConnectionSettings::Engine::PostgreSQL || !pgWritable(sql)) return false;
    ensureConnected();
    // Switched off, or a result of the driver's still open: no guard started for nothing.
    if (!pgNativeConnection(*this)) return false;
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant& p : params) bound << dialect_->bindValue(p);
    bool done = false;
    guarded([&] { done = pgWrite(*this, sql, bound, affected, first); });
    return done;
}

void clsCurrentDb::rollbackQuietly()
{
    try {
        if (settings_.engine == ConnectionSettings::Engine::PostgreSQL && pgWrite(*this, "ROLLBACK", {}, nullptr, nullptr))
            return;
    } catch (...) {
        return;
    }
    QSqlQuery q(db_);
    q.exec("ROLLBACK");
}

void clsCurrentDb::execute(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    q.setForwardOnly(true);
    if (dialect_->numericAsText()) q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (settings_.engine == ConnectionSettings::Engine::PostgreSQL) notifyServerStatement(sql, params);
    guarded([&] {
        if (params.isEmpty() && !preparedKind(sql)) {
            ok = q.exec(sql);
            return;
        }
        if (!q.prepare(sql)) return;
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, dialect_->bindValue(params[i]));
        ok = q.exec();
    });
    if (!ok) throw failure(q.lastError());
}

bool clsCurrentDb::ensureConnected()
{
    if (!broken_ || transactionDepth_ > 0 || onStatementThread) return false;
    const QString lost = settings_.engine == ConnectionSettings::Engine::SQLite ? kFileConnectionLost : kServerConnectionLost;
    for (;;) {
        try {
            closeConnection();
            openConnection();
            broken_ = false;
            ++reconnections_;
            return true;
        } catch (const DbError& e) {
            DbError gone(lost + "。\n" + e.description(), DbErrorKind::ConnectionLost);
            if (!lostHandler_ || !lostHandler_(gone)) throw gone;
        }
    }
}

void clsCurrentDb::read(const std::function<void()>& work)
{
    ensureConnected();
    try {
        guarded(work);
    } catch (const DbError& e) {
        if (!e.connectionGone() || transactionDepth_ > 0 || onStatementThread) throw;
        // The server restarted or the file's folder came back: the same read on a new connection.
        broken_ = true;
        ensureConnected();
        guarded(work);
    }
}

void clsCurrentDb::guarded(const std::function<void()>& work)
{
    StatementWaiter* waiter = installedWaiter;
    if (onStatementThread || !waiter) {
        work();
        return;
    }
    // Something the window ran while it waited (a timer) must not use the connection the statement holds.
    if (guarding_) throw DbError("上一个数据库操作还没有完成，请稍候再试。", DbErrorKind::Busy);
    guarding_ = true;
    cancelRequested_ = false;
    PGconn* pg = pgHandle(db_);
    sqlite3* file = sqliteHandle(db_);
    PGcancel* cancel = pg ? PQgetCancel(pg) : nullptr;
    const int socket = pg ? PQsocket(pg) : -1;

    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr failed;
    std::thread worker([&] {
        onStatementThread = true;
        try {
            work();
        } catch (...) {
            failed = std::current_exception();
        }
        onStatementThread = false;
        std::lock_guard<std::mutex> l(m);
        done = true;
        cv.notify_one();
    });

    waiter->begin();
    const qint64 start = steadyMs();
    bool dialog = false, cut = false;
    qint64 cancelledAt = -1, nextPing = kFirstPingMs;
    std::shared_ptr<std::atomic<int>> ping;
    auto cutConnection = [&] {
        // The blocked read on the socket returns at once; the driver then reports a lost connection.
        if (socket >= 0 && !cut) ::shutdown(socket, SHUT_RDWR);
        cut = true;
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> l(m);
            if (cv.wait_for(l, std::chrono::milliseconds(15), [&] { return done; })) break;
        }
        const qint64 now = steadyMs() - start;
        if (!dialog && now >= 1000) {
            waiter->showDialog();
            dialog = true;
        }
        if (!waiter->poll() && cancelledAt < 0) {
            cancelRequested_ = true;
            cancelledAt = now;
            if (file) sqlite3_interrupt(file);
            if (cancel) {
                // The engine's cancel request; it may itself hang on a silent server, so off this thread.
                std::thread([cancel] {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }).detach();
                cancel = nullptr;
            }
        }
        if (cancelledAt >= 0 && now - cancelledAt > kCancelGraceMs) cutConnection();
        if (pg && !cut) {
            if (ping && ping->load() >= 0) {
                if (ping->load() == PQPING_NO_RESPONSE) cutConnection();
                ping.reset();
                nextPing = now + kPingEveryMs;
            } else if (!ping && now >= nextPing) {
                ping = std::make_shared<std::atomic<int>>(-1);
                startPing(settings_, ping);
            }
        }
    }
    worker.join();
    if (cancel) PQfreeCancel(cancel);
    guarding_ = false;
    waiter->end();
    if (failed) std::rethrow_exception(failed);
}

namespace {
// The SQL text of a read: trimmed, and every ";" removed (bound values are never touched).
QString cleanedSql(const QString& sql)
{
    QString clean = sql.trimmed();
    clean.remove(';');
    return clean;
}
}  // namespace

RecordsetPtr clsCurrentDb::OpenRecordset(const QString& sql, const QVariantList& params)
{
    return std::make_unique<Recordset>(this, cleanedSql(sql), params);
}

TextColumn clsCurrentDb::ReadTextColumn(const QString& sql, const QVariantList& params)
{
    const QString clean = withKeyOrder(cleanedSql(sql), *dialect_);
    TextColumn out;
    QVariantList bound;
    for (const QVariant& p : params) bound << dialect_->bindValue(p);
    read([&] {
        out = TextColumn();
        if (sqliteReadTextColumn(db_, clean, bound, out) || pgReadTextColumn(*this, clean, bound, out)) return;
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        execute(q, clean, params);
        while (q.next()) out.append(q.value(0).toString());
        // A fetch that failed half-way is a failure, not a shorter list.
        if (q.lastError().isValid()) throw failure(q.lastError());
    });
    return out;
}

int clsCurrentDb::ExeSql(const QString& sql, const QVariantList& params)
{
    int affected = 0;
    if (runNative(sql, params, &affected)) return affected;
    QSqlQuery q(db_);
    run(q, sql, params);
    return q.numRowsAffected();
}

void clsCurrentDb::createSchema()
{
    Transaction t(*this);
    createOriginalTables();
    // Later tables and indexes come the way an existing database gets them.
    migrateWithinTransaction(*this);
    t.commit();
}

void clsCurrentDb::createOriginalTables()
{
    for (const auto& table : schemaTables())
        if (table.sinceVersion == 0)
            for (const QString& stmt : dialect_->createTableStatements(table)) ExeSql(stmt);
}

Transaction::Transaction(clsCurrentDb& db) : db_(db)
{
    db_.ExeSql(db_.dialect().beginWrite());
    open_ = true;
    ++db_.transactionDepth_;
    const QString lock = db_.dialect().writeLock();
    if (lock.isEmpty()) return;
    try {
        if (!db_.runNative(lock, {}, nullptr)) {
            QSqlQuery q(db_.connection());
            db_.execute(q, lock, {});
        }
    } catch (...) {
        // No destructor runs for a constructor that throws: end the transaction here.
        --db_.transactionDepth_;
        open_ = false;
        if (!db_.broken_) db_.rollbackQuietly();
        throw;
    }
}

Transaction::~Transaction()
{
    if (!open_) return;
    --db_.transactionDepth_;
    if (db_.broken_) return;   // the server (or the engine) already dropped the unfinished change
    db_.rollbackQuietly();
}

void Transaction::commit()
{
    db_.ExeSql("COMMIT");
    open_ = false;
    --db_.transactionDepth_;
}

namespace {
std::unique_ptr<clsCurrentDb> currentInstance;
}

ConnectionSettings settingsFromConfiguration()
{
    ConnectionSettings s;
    if (ReadIni("DataBaseEngine").compare("PostgreSQL", Qt::CaseInsensitive) == 0) {
        s.engine = ConnectionSettings::Engine::PostgreSQL;
        s.pgHost = ReadIni("PgHost");
        s.pgPort = ReadIni("PgPort").isEmpty() ? 5432 : ReadIni("PgPort").toInt();
        s.pgDatabase = ReadIni("PgDatabase");
        s.pgUser = ReadIni("PgUser");
        // The password comes from PostgreSQL's own password file or PGPASSWORD, never from this file.
        LocateDatabase();   // prepares the attachment folder
        return s;
    }
    s.sqlitePath = LocateDatabase();
    return s;
}

ConnectionSettings connectionSettingsFor(const QString& target)
{
    ConnectionSettings s;
    const QString t = target.trimmed();
    auto applyKey = [&s](const QString& key, const QString& value) {
        if (key == "host") s.pgHost = value;
        else if (key == "port") s.pgPort = value.toInt();
        else if (key == "user") s.pgUser = value;
        else if (key == "dbname") s.pgDatabase = value;
        else if (key == "password") {
            s.pgPassword = value;
            s.passwordGiven = true;
        }
    };
    if (t.startsWith("postgresql://", Qt::CaseInsensitive) || t.startsWith("postgres://", Qt::CaseInsensitive)) {
        s.engine = ConnectionSettings::Engine::PostgreSQL;
        const QUrl url(t);
        s.pgHost = url.host();
        s.pgPort = url.port(5432);
        s.pgUser = url.userName();
        s.pgPassword = url.password();
        s.passwordGiven = url.userInfo().contains(':');
        s.pgDatabase = url.path().mid(1);
        for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) applyKey(k, v);
        return s;
    }
    static const QRegularExpression keyword(R"(^(host|port|user|dbname|password)\s*=)");
    if (keyword.match(t).hasMatch()) {
        s.engine = ConnectionSettings::Engine::PostgreSQL;
        static const QRegularExpression pair(R"((\w+)\s*=\s*(?:'((?:[^'\\]|\\.)*)'|(\S*)))");
        for (auto it = pair.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            QString v = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
            v.replace("\\'", "'").replace("\\\\", "\\");
            applyKey(m.captured(1), v);
        }
        return s;
    }
    s.sqlitePath = t;
    return s;
}

QString describeTarget(const ConnectionSettings& s)
{
    if (s.engine == ConnectionSettings::Engine::SQLite) return QDir::toNativeSeparators(s.sqlitePath);
    return QString("PostgreSQL %1@%2:%3/%4")
        .arg(s.pgUser, s.pgHost.isEmpty() ? QString("localhost") : s.pgHost)
        .arg(s.pgPort)
        .arg(s.pgDatabase);
}

QStringList missingSchemaParts(clsCurrentDb& db, int version)
{
    // What the catalogue holds, names folded to lower case (the server folds unquoted names).
    QHash<QString, QSet<QString>> present;
    const bool file = db.settings().engine == ConnectionSettings::Engine::SQLite;
    QSqlQuery q(db.connection());
    if (file) {
        db.run(q, "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                  "where m.type in ('table', 'view')", {});
    } else {
        db.run(q, "select table_name, column_name from information_schema.columns where table_schema = current_schema()", {});
    }
    while (q.next()) present[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
    QStringList missing;
    for (const TableDef& t : schemaTables()) {
        if (t.sinceVersion > version) continue;
        const auto it = present.constFind(t.name.toLower());
        if (it == present.constEnd()) {
            missing << "表 " + t.name;
            continue;
        }
        for (const ColumnDef& c : t.columns)
            if (!it->contains(c.name.toLower())) missing << "表 " + t.name + " 的列 " + c.name;
    }
    return missing;
}

void checkSchema(clsCurrentDb& db, int version)
{
    const QStringList missing = missingSchemaParts(db, version);
    if (missing.isEmpty()) return;
    int originals = 0, originalsMissing = 0;
    for (const TableDef& t : schemaTables())
        if (t.sinceVersion == 0) {
            ++originals;
            if (missing.contains("表 " + t.name)) ++originalsMissing;
        }
    if (originalsMissing == originals)
        throw DbError("这个数据库中没有本程序的任何表（空文件，或其他程序的数据库）。请选择本程序的数据库，"
                      "或用 --create-database 建立新数据库。",
                      DbErrorKind::SchemaMismatch);
    throw schemaMismatch(missing);
}

clsCurrentDb& CurrentDb()
{
    // What to show, which settings to clear and whether to end is the shell's answer (SessionHandlers);
    // without one the failure goes to the caller.
    while (!currentInstance) {
        bool server = false;
        try {
            const ConnectionSettings settings = settingsFromConfiguration();
            server = settings.engine == ConnectionSettings::Engine::PostgreSQL;
            auto opened = std::make_unique<clsCurrentDb>(settings);
            // An empty file or a foreign database is refused before anything is written into it.
            checkSchema(*opened, 0);
            // A database of an older version gets this version's tables; a newer one is refused.
            applyMigrations(*opened);
            checkSchema(*opened, latestSchemaVersion());
            if (sessionHandlers().connectionLost) opened->setConnectionLostHandler(sessionHandlers().connectionLost);
            currentInstance = std::move(opened);
        } catch (const DbError& e) {
            // A lock held by another program: the caller (the login) offers 重试 and 取消.
            if (e.kind() == DbErrorKind::Busy) throw;
            if (!sessionHandlers().openFailed || !sessionHandlers().openFailed(e, server)) throw;
        } catch (const std::exception& e) {
            if (!sessionHandlers().openFailed || !sessionHandlers().openFailed(e, server)) throw;
        }
    }
    return *currentInstance;
}

bool CurrentDbExists() { return currentInstance != nullptr; }
void ReleaseCurrentDb() { currentInstance.reset(); }

}  // namespace qv
