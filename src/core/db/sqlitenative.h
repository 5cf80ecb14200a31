#pragma once
// Reads a whole result straight from the SQLite library under the Qt connection: the grids of a
// large office list hundreds of thousands of rows, and the generic per-value path costs several
// times what the engine itself needs.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include "core/db/row.h"
#include "core/db/textcolumn.h"
#include "model/values.h"

namespace qv {

struct ResultTable {
    QStringList names;
    QVector<Row> rows;
};

// false when the connection is not a native SQLite one (the caller then takes the generic path);
// throws DbError with the engine's description when the statement fails.
bool sqliteReadAll(QSqlDatabase& db, const QString& sql, const QVariantList& params, ResultTable& out);
// The texts of the first column (null as an empty text), appended to out; same contract.
bool sqliteReadTextColumn(QSqlDatabase& db, const QString& sql, const QVariantList& params, TextColumn& out);

}  // namespace qv
