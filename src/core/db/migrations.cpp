/*
 * Brings a database's schema up to latestSchemaVersion by creating each version's new tables and
 * indexes in order. The version reached is recorded as the single row of SchemaVersion.
 * applyMigrations checks without a lock first, then runs migrateWithinTransaction under a write
 * transaction. Callers that already hold a transaction call migrateWithinTransaction directly.
 */
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include <QSqlQuery>

namespace qv {

namespace {
const char* const kVersionTable = "SchemaVersion";

bool versionTableExists(clsCurrentDb& db)
{
    auto rs = db.OpenRecordset(db.dialect().tableExistsQuery(), QString(kVersionTable));
    // The exists query returns one row whose first field is non-zero when the table exists.
    return rs->RecordCount() > 0 && rs->value(0).toLongLong() > 0;
}

int readVersion(clsCurrentDb& db)
{
    if (!versionTableExists(db)) return 0;
    auto rs = db.OpenRecordset(QString("select max(sv_version) from ") + kVersionTable);
    return rs->RecordCount() > 0 ? rs->value(0).toInt() : 0;
}

void apply(clsCurrentDb& db, int version)
{
    // A version's tables are created before its indexes, because an index needs its table. Each
    // index goes on the dialect's storage relation.
    for (const TableDef& t : schemaTables())
        if (t.sinceVersion == version)
            for (const QString& stmt : db.dialect().createTableStatements(t)) db.ExeSql(stmt);
    for (const IndexDef& i : schemaIndexes())
        if (i.sinceVersion == version)
            db.ExeSql("CREATE INDEX IF NOT EXISTS " + i.name + " ON " + db.dialect().storageTable(i.table) + " (" +
                      i.columns.join(", ") + ")");
}
}  // namespace

QString newerSchemaMessage(int stored)
{
    return QString("此数据库由更新版本的程序创建（数据结构版本 %1，本程序支持到版本 %2），"
                   "为避免损坏数据，本程序不能打开它。请安装新版本的程序。")
        .arg(stored)
        .arg(latestSchemaVersion());
}

int storedSchemaVersion(clsCurrentDb& db) { return readVersion(db); }

int applyMigrations(clsCurrentDb& db)
{
    // The common case, an up-to-date database, costs one read and takes no write lock.
    const int seen = readVersion(db);
    if (seen > latestSchemaVersion()) throw DbError(newerSchemaMessage(seen));
    if (seen == latestSchemaVersion()) return 0;

    Transaction t(db);
    // Read again under the write lock: another workstation may have migrated meanwhile.
    const int applied = latestSchemaVersion() - readVersion(db);
    migrateWithinTransaction(db);
    t.commit();
    return applied;
}

void migrateWithinTransaction(clsCurrentDb& db)
{
    // The table is created first so that readVersion can read it even in a database made before
    // migrations existed.
    if (!versionTableExists(db))
        db.ExeSql(QString("CREATE TABLE ") + kVersionTable + " (sv_version " +
                  db.dialect().typeName(ValueType::Integer) + " NOT NULL)");
    const int from = readVersion(db);
    if (from > latestSchemaVersion()) throw DbError(newerSchemaMessage(from));
    if (from == latestSchemaVersion()) return;
    // For example, with from = 2 and latest = 4, versions 3 and 4 are applied in that order.
    for (int v = from + 1; v <= latestSchemaVersion(); ++v) apply(db, v);
    // Delete, then insert, so the table always holds exactly one row.
    db.ExeSql(QString("delete from ") + kVersionTable);
    db.ExeSql(QString("insert into ") + kVersionTable + " (sv_version) values (?)", QVariantList{latestSchemaVersion()});
}

}  // namespace qv
