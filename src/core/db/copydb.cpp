/*
 * Copies the program's tables between two connections and creates a missing server database.
 * copyDatabase checks the source's version and tables, prepares the target inside one transaction,
 * refuses a partial or non-empty target, then copies each table and compares row counts before
 * committing. copyTable streams source rows through the source dialect's readValue into multi-row
 * inserts bound through the target dialect's bindValue.
 */
#include "core/db/copydb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

namespace {

qint64 countRows(clsCurrentDb& db, const QString& table)
{
    auto rs = db.OpenRecordset("select count(*) from " + table);
    return rs->value(0).toLongLong();
}

bool tableExists(clsCurrentDb& db, const QString& table)
{
    auto rs = db.OpenRecordset(db.dialect().tableExistsQuery(), table);
    return rs->RecordCount() > 0 && rs->value(0).toLongLong() > 0;
}

// One multi-row INSERT per batch keeps a server round trip per hundreds of rows, not per row.
constexpr int kBatchRows = 200;

// One placeholder group per row; e.g. three columns and 2 rows give "values (?, ?, ?), (?, ?, ?)".
QString insertStatement(const TableDef& t, int rows)
{
    QStringList cols, marks;
    for (const auto& c : t.columns) {
        cols << c.name;
        marks << "?";
    }
    const QString one = "(" + marks.join(", ") + ")";
    QStringList all;
    for (int i = 0; i < rows; ++i) all << one;
    return "insert into " + t.name + " (" + cols.join(", ") + ") values " + all.join(", ");
}

qint64 copyTable(clsCurrentDb& from, clsCurrentDb& to, const TableDef& t)
{
    const Dialect& src = from.dialect();
    const Dialect& dst = to.dialect();
    QStringList cols;
    for (const auto& c : t.columns) cols << c.name;
    QString select = "select " + cols.join(", ") + " from " + t.name;
    // Key order, else the dialect's append order, keeps rows in their original order on the
    // target.
    if (!t.key.isEmpty()) select += " order by " + t.key;
    else if (!src.appendOrder().isEmpty()) select += " order by " + src.appendOrder();

    QSqlQuery in(from.connection());
    from.run(in, select, {});
    QSqlQuery batch(to.connection());
    if (!batch.prepare(insertStatement(t, kBatchRows))) throw to.failure(batch.lastError());
    const int n = int(t.columns.size());
    QVariantList pending;
    qint64 copied = 0;
    auto flush = [&](bool all) {
        // pending holds n values per row; full batches go through the statement prepared once, and
        // the final flush inserts the remainder with a statement prepared for exactly that many
        // rows. E.g. 450 rows: batches of 200 after rows 200 and 400, then one of 50.
        while (pending.size() >= n * kBatchRows || (all && !pending.isEmpty())) {
            const int rows = std::min<int>(kBatchRows, int(pending.size()) / n);
            QSqlQuery single(to.connection());
            QSqlQuery& q = rows == kBatchRows ? batch : single;
            if (rows != kBatchRows && !q.prepare(insertStatement(t, rows)))
                throw to.failure(q.lastError());
            for (int i = 0; i < rows * n; ++i) q.bindValue(i, dst.bindValue(pending[i]));
            if (!q.exec()) {
                const DbError e = to.failure(q.lastError());
                // The message names the table while the engine's error kind is kept.
                throw DbError("复制表 " + t.name + " 时出错，没有复制任何数据：" + e.description(), e.kind());
            }
            pending.erase(pending.begin(), pending.begin() + rows * n);
        }
    };
    while (in.next()) {
        for (int i = 0; i < n; ++i) pending << src.readValue(in.value(i), t.columns[i].type);
        ++copied;
        flush(false);
    }
    in.finish();
    flush(true);
    // After all rows, the target dialect's statements for explicitly written auto-numbers run, so
    // new rows continue after the copied numbers.
    for (const QString& stmt : dst.afterExplicitAutoNumbers(t)) {
        QSqlQuery q(to.connection());
        to.run(q, stmt, {});
    }
    return copied;
}

}  // namespace

qint64 copyTableRows(clsCurrentDb& from, clsCurrentDb& to, const TableDef& table) { return copyTable(from, to, table); }

bool ensureServerDatabase(const ConnectionSettings& settings)
{
    if (settings.engine != ConnectionSettings::Engine::PostgreSQL) return false;
    // Opening a connection is the probe: success means the database exists; only an
    // unknown-database error goes on to creation, and any other error propagates.
    try {
        clsCurrentDb probe(settings);
        return false;
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::UnknownDatabase) throw;   // SQLSTATE 3D000
    }
    ConnectionSettings admin = settings;
    // Creation runs through the server's postgres database with the same user and password.
    admin.pgDatabase = "postgres";
    clsCurrentDb server(admin);
    // CREATE DATABASE takes no parameters: the name goes in as a quoted identifier.
    server.ExeSql("CREATE DATABASE " + server.dialect().quoteIdentifier(settings.pgDatabase) + " ENCODING 'UTF8'");
    return true;
}

int programTableCount(clsCurrentDb& db)
{
    int n = 0;
    for (const auto& t : schemaTables()) n += tableExists(db, t.name) ? 1 : 0;
    return n;
}

QVector<QPair<QString, qint64>> copyDatabase(clsCurrentDb& from, clsCurrentDb& to)
{
    const int sourceVersion = storedSchemaVersion(from);
    if (sourceVersion > latestSchemaVersion()) throw DbError(newerSchemaMessage(sourceVersion));
    // The original tables must all be there; a table a later version added is copied when the source
    // has it (an older source simply has none of its rows).
    QVector<TableDef> tables;
    for (const auto& t : schemaTables()) {
        // Tables added by later versions may be absent from the source and are skipped; a missing
        // original table (sinceVersion 0) aborts.
        if (tableExists(from, t.name)) tables << t;
        else if (t.sinceVersion == 0) throw DbError("源数据库中没有表 " + t.name + "，没有复制任何数据。");
    }
    QVector<QPair<QString, qint64>> counts;
    Transaction tx(to);
    // A target without any of the tables gets the original ones, then migrations bring it up to
    // date; afterwards every schema table must be present.
    if (programTableCount(to) == 0) to.createOriginalTables();
    migrateWithinTransaction(to);
    const int present = programTableCount(to);
    if (present != schemaTables().size()) {
        throw DbError("目标数据库只有部分表，没有复制任何数据。");
    } else {
        for (const auto& t : tables) {
            const qint64 there = countRows(to, t.name);
            if (there > 0)
                throw DbError(QString("目标数据库的表 %1 已有 %2 行数据，没有复制任何数据。").arg(t.name).arg(there));
        }
    }
    for (const auto& t : tables) {
        const qint64 expected = countRows(from, t.name);
        const qint64 copied = copyTable(from, to, t);
        const qint64 landed = countRows(to, t.name);
        // Rows read and rows on the target must both equal the source count; any throw leaves tx
        // uncommitted, so its destructor rolls back everything copied.
        if (copied != expected || landed != expected)
            throw DbError(QString("表 %1 的行数不符（源 %2 行，读出 %3 行，写入后 %4 行），没有复制任何数据。")
                              .arg(t.name).arg(expected).arg(copied).arg(landed));
        counts << qMakePair(t.name, landed);
    }
    tx.commit();
    return counts;
}

}  // namespace qv
