#pragma once
// The tables of the sales office, declared once: the nine original tables, then the tables that
// later program versions add through the ordered migrations. Column order is part of the contract:
// screens read and write fields by position, and three joins read positions across tables.
#include <QString>
#include <QStringList>
#include <QVector>
#include "model/values.h"

namespace qv {

struct ColumnDef {
    QString name;
    ValueType type;
    bool nullable = false;
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QString key;          // empty for a table without a key (rows keep their append order)
    int sinceVersion = 0; // 0: an original table; else the schema version whose migration creates it
    int columnIndex(const QString& column) const;   // case-insensitive, -1 when absent
};

// Every table: the nine original ones first, then the migrated ones in version order.
const QVector<TableDef>& schemaTables();
// An index on what screens look rows up by, created by the migration of its version.
struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    int sinceVersion = 0;
};
const QVector<IndexDef>& schemaIndexes();
// The schema version this program writes and reads: the version of its newest migration.
int latestSchemaVersion();
// What each migration does, for messages and the record ("保留房源表", ...); index = version - 1.
QStringList migrationTitles();

// The tables that later versions added.
extern const QString kHoldTable;      // units withheld from sale (销控保留)
extern const QString kAuditTable;     // the audit trail (操作日志)
const TableDef* findTable(const QString& name);      // case-insensitive
// Column names carry a per-table prefix, so a name alone tells its type (joins included).
const ColumnDef* findColumn(const QString& name);

}  // namespace qv
