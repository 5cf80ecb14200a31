#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/sqlitenative.h"
#include "core/appservices.h"
#include "core/dberror.h"
#include "core/prompt.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QRegularExpression>
#include <QUrlQuery>
#include <atomic>

namespace qv {

QString describe(const std::exception& e)
{
    if (auto* d = dynamic_cast<const DbError*>(&e)) return d->description();
    return QString::fromLocal8Bit(e.what());
}

namespace {
QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    return t;
}
}  // namespace

clsCurrentDb::clsCurrentDb(const ConnectionSettings& settings) : settings_(settings)
{
    static std::atomic<int> counter{0};
    connectionName_ = QString("quvela-%1").arg(++counter);
    dialect_ = settings.engine == ConnectionSettings::Engine::PostgreSQL ? makePostgresDialect() : makeSqliteDialect();
    if (!QSqlDatabase::isDriverAvailable(dialect_->qtDriver()))
        throw DbError("缺少数据库驱动 " + dialect_->qtDriver() + "，无法连接数据库。");
    db_ = QSqlDatabase::addDatabase(dialect_->qtDriver(), connectionName_);
    if (settings.engine == ConnectionSettings::Engine::SQLite) {
        const QFileInfo fi(settings.sqlitePath);
        if (!settings.createIfMissing && !fi.isFile())
            throw DbError("找不到数据库文件：" + QDir::toNativeSeparators(settings.sqlitePath));
        // A URI with mode=rw: an existing file is opened in shared mode and never silently created.
        QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
        QUrlQuery q;
        q.addQueryItem("mode", settings.createIfMissing ? "rwc" : "rw");
        url.setQuery(q);
        db_.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db_.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000");
    } else {
        db_.setHostName(settings.pgHost);
        db_.setPort(settings.pgPort);
        db_.setDatabaseName(settings.pgDatabase);
        db_.setUserName(settings.pgUser);
        db_.setPassword(settings.pgPassword);
    }
    if (!db_.open()) {
        QString text = errorText(db_.lastError());
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DbError(dialect_->describeError(text.isEmpty() ? "无法打开数据库连接。" : text));
    }
    try {
        QSqlQuery probe(db_);
        // Reading the catalogue makes the engine check that the file really is one of its databases.
        run(probe, settings.engine == ConnectionSettings::Engine::SQLite ? "select count(*) from sqlite_master"
                                                                           : "select 1",
            {});
        for (const QString& stmt : dialect_->sessionSetup()) run(probe, stmt, {});
    } catch (...) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw;
    }
}

clsCurrentDb::~clsCurrentDb()
{
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void clsCurrentDb::run(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    q.setForwardOnly(true);
    if (dialect_->numericAsText()) q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The server prepares only queries and data changes; transaction control, settings and table
    // definitions (never holding user input) go to the engine as they are.
    static const QRegularExpression prepared(R"(^\s*\(?\s*(select|insert|update|delete|with|values)\b)",
                                             QRegularExpression::CaseInsensitiveOption);
    if (params.isEmpty() && !prepared.match(sql).hasMatch()) {
        if (!q.exec(sql)) throw DbError(dialect_->describeError(errorText(q.lastError())));
        return;
    }
    if (!q.prepare(sql)) throw DbError(dialect_->describeError(errorText(q.lastError())));
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, dialect_->bindValue(params[i]));
    if (!q.exec()) throw DbError(dialect_->describeError(errorText(q.lastError())));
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

RecordsetPtr clsCurrentDb::OpenRecordset(const QString& sql, int cursorType, int lockType, const QVariantList& params)
{
    Q_UNUSED(cursorType);
    Q_UNUSED(lockType);
    return std::make_unique<Recordset>(this, cleanedSql(sql), params);
}

TextColumn clsCurrentDb::ReadTextColumn(const QString& sql, const QVariantList& params)
{
    const QString clean = withKeyOrder(cleanedSql(sql), *dialect_);
    TextColumn out;
    QVariantList bound;
    for (const QVariant& p : params) bound << dialect_->bindValue(p);
    if (sqliteReadTextColumn(db_, clean, bound, out)) return out;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    run(q, clean, params);
    while (q.next()) out.append(q.value(0).toString());
    return out;
}

int clsCurrentDb::ExeSql(const QString& sql, const QVariantList& params)
{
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
    ++db_.openWrites_;
    const QString lock = db_.dialect().writeLock();
    if (lock.isEmpty()) return;
    QSqlQuery q(db_.connection());
    if (!q.exec(lock)) {
        const QString text = errorText(q.lastError());
        // No destructor runs for a constructor that throws: end the transaction here.
        q.exec("ROLLBACK");
        --db_.openWrites_;
        throw DbError(db_.dialect().describeError(text));
    }
}

Transaction::~Transaction()
{
    if (!open_) return;
    --db_.openWrites_;
    QSqlQuery q(db_.connection());
    q.exec("ROLLBACK");
}

void Transaction::commit()
{
    db_.ExeSql("COMMIT");
    open_ = false;
    --db_.openWrites_;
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
        else if (key == "password") s.pgPassword = value;
    };
    if (t.startsWith("postgresql://", Qt::CaseInsensitive) || t.startsWith("postgres://", Qt::CaseInsensitive)) {
        s.engine = ConnectionSettings::Engine::PostgreSQL;
        const QUrl url(t);
        s.pgHost = url.host();
        s.pgPort = url.port(5432);
        s.pgUser = url.userName();
        s.pgPassword = url.password();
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

clsCurrentDb& CurrentDb()
{
    if (!currentInstance) {
        try {
            auto opened = std::make_unique<clsCurrentDb>(settingsFromConfiguration());
            // A database of an older version gets this version's tables; a newer one is refused.
            applyMigrations(*opened);
            currentInstance = std::move(opened);
        } catch (const std::exception& e) {
            msgBoxDefaultTitle(describe(e), vbOKOnly);
            WriteIni("SqlUser", "");
            WriteIni("SqlPSW", "");
            WriteIni("SqlServer", "");
            prompt().endProgram(1);
        }
    }
    return *currentInstance;
}

bool CurrentDbExists() { return currentInstance != nullptr; }
void ReleaseCurrentDb() { currentInstance.reset(); }

}  // namespace qv
