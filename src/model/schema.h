#pragma once
// The nine tables of the sales office, declared once. Column order is part of the contract:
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
    int columnIndex(const QString& column) const;   // case-insensitive, -1 when absent
};

const QVector<TableDef>& schemaTables();
const TableDef* findTable(const QString& name);      // case-insensitive
// Column names carry a per-table prefix, so a name alone tells its type (joins included).
const ColumnDef* findColumn(const QString& name);

}  // namespace qv
