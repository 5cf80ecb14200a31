#include "services/backup.h"
#include "core/db/configuration.h"
#include "core/db/audit.h"
#include "core/db/copydb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "core/db/session.h"
#include "model/schema.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace qv {

const QString kRestoreConfirm = "恢复后当前数据将被替换，确定要恢复吗？";

namespace {

// How long a backup waits for another workstation's write to end before giving up (the same 10 s as
// the program's busy timeout).
constexpr int kLockWaitMs = 10000;
// Pages copied per step of a restore into the open database; between steps the restore can still be
// abandoned without a trace.
constexpr int kPagesPerStep = 256;

QString nativePath(const QString& p) { return QDir::toNativeSeparators(p); }

// --- The SQLite library, directly: the online backup works on native connections ---

class Native {
public:
    Native(const QString& path, bool readOnly)
    {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(h_);
            h_ = nullptr;
            throw DbError("无法打开文件 " + nativePath(path) + "：" + why);
        }
        sqlite3_busy_timeout(h_, kLockWaitMs);
    }
    ~Native() { sqlite3_close_v2(h_); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    sqlite3* handle() const { return h_; }

    void exec(const QString& sql)
    {
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) throw error();
    }
    // The first column of the first row (null when there is no row).
    QVariant scalar(const QString& sql, const QString& param = QString())
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) throw error();
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
        const QByteArray p = param.toUtf8();
        if (!param.isNull()) sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) throw error();
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(st, 0));
        default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
    }
    bool hasTable(const QString& name)
    {
        return scalar("select count(*) from sqlite_master where type in ('table','view') and name = ?1", name)
                   .toLongLong() > 0;
    }
    qint64 rows(const QString& table)
    {
        return scalar("select count(*) from \"" + QString(table).replace('"', "\"\"") + "\"").toLongLong();
    }
    int schemaVersion()
    {
        return hasTable("SchemaVersion") ? scalar("select max(sv_version) from SchemaVersion").toInt() : 0;
    }
    DbError error() const { return DbError(QString::fromUtf8(sqlite3_errmsg(h_))); }

private:
    sqlite3* h_ = nullptr;
};

// The native connection under the program's Qt connection to an SQLite file.
sqlite3* nativeOf(clsCurrentDb& db)
{
    QSqlDriver* driver = db.connection().driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError("当前数据库连接不是 SQLite 连接。");
    return *static_cast<sqlite3* const*>(handle.data());
}

// Row counts of the program's tables; every original table must be there and so must every table of a
// migration the file records.
TableCounts countTables(Native& db, int version)
{
    TableCounts counts;
    for (const TableDef& t : schemaTables()) {
        if (!db.hasTable(t.name)) {
            if (t.sinceVersion <= version) throw DbError("文件中没有表 " + t.name + "。");
            continue;
        }
        counts << qMakePair(t.name, db.rows(t.name));
    }
    return counts;
}

// Copies one SQLite database into another with the online backup, waiting while another connection
// holds a lock. `between` runs after each step; an exception from it abandons the copy, and then the
// destination's write transaction is rolled back by sqlite3_backup_finish.
void pageCopy(sqlite3* from, sqlite3* to, int pagesPerStep, const std::function<void()>& between)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw DbError(QString::fromUtf8(sqlite3_errmsg(to)));
    struct Finish {
        sqlite3_backup* b;
        ~Finish() { if (b) sqlite3_backup_finish(b); }
    } finish{b};
    QElapsedTimer waited;
    for (;;) {
        const int rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!waited.isValid()) waited.start();
            if (waited.elapsed() > kLockWaitMs) throw DbError("数据库正被其他工作站使用，请稍后再试。");
            sqlite3_sleep(20);
            continue;
        }
        if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
        waited.invalidate();
        if (between) between();
    }
    finish.b = nullptr;
    const int rc = sqlite3_backup_finish(b);
    if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(to)));
}

// A name beside `file` that no other backup uses, for writing before the rename.
QString temporaryBeside(const QString& file)
{
    const QFileInfo fi(file);
    return fi.absolutePath() + "/." + fi.fileName() + "." + QUuid::createUuid().toString(QUuid::Id128).left(8) +
           ".part";
}

void removeWithJournal(const QString& file)
{
    QFile::remove(file);
    QFile::remove(file + "-journal");
}

// SQLite: counts and page copy inside one read transaction of the source, so both see one state.
TableCounts backupSqliteFile(const QString& sourcePath, const QString& to)
{
    if (!QFileInfo(sourcePath).isFile()) throw DbError("找不到数据库文件：" + nativePath(sourcePath));
    Native src(sourcePath, true);
    src.exec("BEGIN");
    const int version = src.schemaVersion();   // the first read takes the snapshot
    if (version > latestSchemaVersion()) throw DbError(newerSchemaMessage(version));
    const TableCounts counts = countTables(src, version);
    {
        Native dst(to, false);
        pageCopy(src.handle(), dst.handle(), -1, {});
    }
    src.exec("COMMIT");
    return counts;
}

// A server: every table copied within one read-only snapshot of the server database.
TableCounts backupServer(const ConnectionSettings& source, const QString& to)
{
    clsCurrentDb from(source);
    from.ExeSql("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    ConnectionSettings file;
    file.sqlitePath = to;
    file.createIfMissing = true;
    TableCounts counts;
    {
        clsCurrentDb dst(file);
        counts = copyDatabase(from, dst);
    }
    from.ExeSql("COMMIT");
    return counts;
}

// Reads the written copy back: the engine's check of every page and b-tree of the file, and the counts the
// copy was made with. (quick_check: the full integrity_check also compares every index with its table,
// which for a page-for-page copy of a sound database only repeats the source's state, at five times the
// cost of the copy itself.)
void verifyCopy(const QString& file, const TableCounts& expected)
{
    Native db(file, true);
    const QString check = db.scalar("pragma quick_check").toString();
    if (check != "ok") throw DbError("备份文件检查未通过：" + check);
    for (const auto& [table, rows] : expected) {
        if (!db.hasTable(table)) throw DbError("备份文件中没有表 " + table + "。");
        const qint64 there = db.rows(table);
        if (there != rows)
            throw DbError(QString("备份文件中表 %1 有 %2 行，数据库中有 %3 行。").arg(table).arg(there).arg(rows));
    }
}

TableCounts countsOf(clsCurrentDb& db)
{
    TableCounts counts;
    for (const TableDef& t : schemaTables()) {
        auto rs = db.OpenRecordset("select count(*) from " + t.name);
        counts << qMakePair(t.name, rs->value(0).toLongLong());
    }
    return counts;
}

qint64 countOf(const TableCounts& counts, const QString& table)
{
    for (const auto& [t, n] : counts)
        if (t == table) return n;
    return 0;
}

void checkCounts(const TableCounts& landed, const TableCounts& expected)
{
    for (const auto& [table, rows] : expected) {
        const qint64 there = countOf(landed, table);
        if (there != rows)
            throw DbError(QString("恢复后表 %1 有 %2 行，备份中有 %3 行。").arg(table).arg(there).arg(rows));
    }
}

AuditEntry restoreEntry(const QString& file, const RestoreOptions& options, const TableCounts& before,
                        const TableCounts& after)
{
    AuditEntry e;
    e.action = "恢复数据库";
    e.screen = options.screen;
    e.key = nativePath(QFileInfo(file).absoluteFilePath());
    for (const auto& [table, rows] : after) e.changes << auditChange(table + " 行数", countOf(before, table), rows);
    return e;
}

// Who restores: the given user, else the logged-in one, else (the command line) the system account.
QString restoringUser(const RestoreOptions& options)
{
    if (!options.user.isEmpty()) return options.user;
    if (!CurrentUserName.isEmpty()) return CurrentUserName;
    const QString account = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return account.isEmpty() ? QString("(命令行)") : account;
}

void step(const RestoreOptions& options, const QString& what)
{
    if (options.progress) options.progress(what);
}

// SQLite: the audit entry goes into the working copy first, then the copy's pages replace the open
// database's in one write transaction of the engine, so the entry lands with the data or not at all.
TableCounts restoreSqlite(clsCurrentDb& target, const ConnectionSettings& work, const QString& file,
                          const RestoreOptions& options, const TableCounts& before)
{
    {
        clsCurrentDb w(work);
        Transaction tx(w);
        writeAudit(w, restoreEntry(file, options, before, countsOf(w)), restoringUser(options));
        tx.commit();
    }
    TableCounts expected;
    {
        Native src(work.sqlitePath, true);
        expected = countTables(src, src.schemaVersion());
    }
    Native src(work.sqlitePath, true);
    pageCopy(src.handle(), nativeOf(target), kPagesPerStep, [&] { step(options, "复制数据页"); });
    return expected;
}

// A server: every table emptied and refilled from the working copy within one write transaction.
TableCounts restoreServer(clsCurrentDb& target, const ConnectionSettings& work, const QString& file,
                          const RestoreOptions& options, const TableCounts& before)
{
    clsCurrentDb w(work);
    const TableCounts source = countsOf(w);
    Transaction tx(target);
    for (const TableDef& t : schemaTables()) target.ExeSql("delete from " + target.dialect().storageTable(t.name));
    step(options, "清空数据");
    for (const TableDef& t : schemaTables()) {
        copyTableRows(w, target, t);
        step(options, "复制表 " + t.name);
    }
    writeAudit(target, restoreEntry(file, options, before, source), restoringUser(options));
    TableCounts expected = source;
    for (auto& [table, rows] : expected)
        if (table == kAuditTable) ++rows;
    checkCounts(countsOf(target), expected);
    step(options, "检查行数");
    tx.commit();
    return expected;
}

}  // namespace

BackupResult backupDatabase(const ConnectionSettings& source, const QString& file)
{
    const QFileInfo fi(file);
    if (fi.fileName().isEmpty()) throw DbError("没有指定备份文件名。");
    if (!QDir().mkpath(fi.absolutePath())) throw DbError("无法创建文件夹 " + nativePath(fi.absolutePath()) + "。");
    const QString part = temporaryBeside(file);
    BackupResult result;
    result.file = fi.absoluteFilePath();
    try {
        if (source.engine == ConnectionSettings::Engine::SQLite) {
            if (QFileInfo(source.sqlitePath).absoluteFilePath() == result.file)
                throw DbError("备份文件不能是数据库文件本身。");
            result.counts = backupSqliteFile(source.sqlitePath, part);
        } else {
            result.counts = backupServer(source, part);
        }
        verifyCopy(part, result.counts);
        // rename() replaces a file of that name in one step; QFile::rename would refuse it.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(result.file).constData()) != 0)
            throw DbError("无法写入文件 " + nativePath(result.file) + "。");
    } catch (...) {
        removeWithJournal(part);
        throw;
    }
    return result;
}

BackupInfo inspectBackup(const QString& file)
{
    const QFileInfo fi(file);
    if (!fi.isFile()) throw DbError("找不到文件：" + nativePath(file));
    const QString notOurs = "文件 " + nativePath(fi.absoluteFilePath()) + " 不是本程序的备份文件：";
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) throw DbError("无法读取文件：" + nativePath(file));
        if (f.read(16) != QByteArray("SQLite format 3", 16)) throw DbError(notOurs + "它不是 SQLite 数据库文件。");
    }
    BackupInfo info;
    info.file = fi.absoluteFilePath();
    info.written = fi.lastModified();
    try {
        Native db(file, true);
        const QString check = db.scalar("pragma quick_check").toString();
        if (check != "ok") throw DbError("文件已损坏（" + check + "）。");
        info.schemaVersion = db.schemaVersion();
        if (info.schemaVersion > latestSchemaVersion()) throw DbError(newerSchemaMessage(info.schemaVersion));
        info.counts = countTables(db, info.schemaVersion);
    } catch (const DbError& e) {
        throw DbError(notOurs + e.description());
    }
    return info;
}

RestoreResult restoreDatabase(clsCurrentDb& target, const QString& file, const RestoreOptions& options)
{
    inspectBackup(file);
    // A private working copy of the backup: the file itself is never changed, and an older backup is
    // brought to this program's schema version before it replaces anything.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw DbError("无法创建临时文件夹。");
    ConnectionSettings work;
    work.sqlitePath = scratch.filePath("restore.mdb");
    {
        Native from(file, true);
        Native to(work.sqlitePath, false);
        pageCopy(from.handle(), to.handle(), -1, {});
    }
    {
        clsCurrentDb w(work);
        applyMigrations(w);
    }
    step(options, "读取备份");

    RestoreResult result;
    const BackupResult safety =
        backupDatabase(target.settings(), QDir(options.safetyFolder).filePath(
                                              "恢复前-" + defaultBackupName(QDateTime::currentDateTime())));
    result.safetyBackup = safety.file;
    step(options, "安全备份");

    const bool sqlite = target.settings().engine == ConnectionSettings::Engine::SQLite;
    const TableCounts expected = sqlite ? restoreSqlite(target, work, file, options, safety.counts)
                                        : restoreServer(target, work, file, options, safety.counts);
    result.counts = countsOf(target);
    if (sqlite) {
        // The engine has committed the pages already; should the counts not match, the data as it was
        // goes back the same way.
        try {
            checkCounts(result.counts, expected);
        } catch (const DbError& e) {
            Native back(safety.file, true);
            pageCopy(back.handle(), nativeOf(target), -1, {});
            throw DbError(e.description() + "已恢复为原来的数据。");
        }
    }
    return result;
}

QString countsText(const TableCounts& counts)
{
    QStringList lines;
    for (const auto& [table, rows] : counts) lines << QString("%1：%2 行").arg(table).arg(rows);
    return lines.join("\n");
}

QString backupDoneMessage(const BackupResult& r)
{
    return "数据库已备份到：\n" + nativePath(r.file) + "\n\n" + countsText(r.counts);
}

QString backupFailedMessage(const QString& reason) { return "数据库备份失败，没有生成备份文件：" + reason; }

QString restoreFailedMessage(const QString& reason) { return "数据库恢复失败，当前数据没有改变：" + reason; }

QString restoreDoneMessage(const RestoreResult& r)
{
    return "数据库已恢复。恢复前的数据已备份到：\n" + nativePath(r.safetyBackup) + "\n\n" + countsText(r.counts);
}

QString backupFolder(const ConnectionSettings& database)
{
    QString folder = ReadIni("BackupFolder").trimmed();
    if (folder.isEmpty()) {
        const QString beside = database.engine == ConnectionSettings::Engine::SQLite && !database.sqlitePath.isEmpty()
                                   ? QFileInfo(database.sqlitePath).absolutePath()
                                   : AppFolder();
        folder = QDir(beside).filePath("Backup");
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return folder + "/";
}

QString defaultBackupName(const QDateTime& when) { return "Data-" + when.toString("yyyyMMdd-HHmmss") + ".mdb"; }

QVector<QPair<QString, QDateTime>> datedBackups(const QString& folder)
{
    static const QRegularExpression name(R"(^Data-(\d{8}-\d{6})\.mdb$)", QRegularExpression::CaseInsensitiveOption);
    QVector<QPair<QString, QDateTime>> out;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList({"*.mdb"}, QDir::Files)) {
        const auto m = name.match(fi.fileName());
        if (!m.hasMatch()) continue;
        const QDateTime at = QDateTime::fromString(m.captured(1), "yyyyMMdd-HHmmss");
        if (at.isValid()) out << qMakePair(fi.absoluteFilePath(), at);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

QStringList pruneBackups(const QString& folder, int keep)
{
    QStringList removed;
    const auto all = datedBackups(folder);
    for (int i = std::max(keep, 1); i < all.size(); ++i)
        if (QFile::remove(all[i].first)) removed << all[i].first;
    return removed;
}

int backupKeep()
{
    bool ok = false;
    const int n = ReadIni("BackupKeep").trimmed().toInt(&ok);
    return ok && n > 0 ? n : 30;
}

bool dailyBackupDue(const QString& folder, const QDate& lastCheck, const QDateTime& now)
{
    if (lastCheck.isValid() && lastCheck >= now.date()) return false;
    const auto all = datedBackups(folder);
    return all.isEmpty() || all.first().second.date() < now.date();
}

namespace {
QPointer<QThread> runningDaily;

// Destroyed among the statics at exit, before Qt's own: a backup still running is let finish first,
// so the program never ends with a half-written file or a connection torn down under it.
struct WaitAtExit {
    ~WaitAtExit() { waitForDailyBackup(); }
};
}  // namespace

bool startDailyBackup(const ConnectionSettings& database, const QDateTime& now,
                      std::function<void(const QString& failure)> done)
{
    if (runningDaily && runningDaily->isRunning()) return false;
    const QString folder = backupFolder(database);
    if (!dailyBackupDue(folder, QDate::fromString(ReadIni("AutoBackupChecked"), Qt::ISODate), now)) return false;
    WriteIni("AutoBackupChecked", now.date().toString(Qt::ISODate));
    static WaitAtExit waitAtExit;
    const QString file = folder + defaultBackupName(now);
    const int keep = backupKeep();
    auto failure = std::make_shared<QString>();
    QThread* worker = QThread::create([database, file, folder, keep, failure] {
        try {
            backupDatabase(database, file);
            pruneBackups(folder, keep);
        } catch (const std::exception& e) {
            *failure = backupFailedMessage(describe(e));
        }
    });
    QObject* context = QCoreApplication::instance();
    QObject::connect(worker, &QThread::finished, context, [worker, failure, done] {
        worker->deleteLater();
        if (done) done(*failure);
    });
    runningDaily = worker;
    worker->start(QThread::LowPriority);
    return true;
}

bool dailyFailureToShow(const QString& failure)
{
    const bool shownBefore = ReadIni("AutoBackupFailed") == "1";
    WriteIni("AutoBackupFailed", failure.isEmpty() ? "" : "1");
    return !failure.isEmpty() && !shownBefore;
}

void waitForDailyBackup()
{
    if (runningDaily) runningDaily->wait();
}

}  // namespace qv
