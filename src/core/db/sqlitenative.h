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

struct sqlite3;

namespace qv {

// The native handle under a Qt SQLite connection, or nullptr (another engine, or not open). The handle
// is only used with this program's own SQLite library when Qt's driver runs on the same one: once per
// process the driver's sqlite_source_id() is compared with the linked library's; when they differ
// (a Qt with its own bundled SQLite) nothing is read natively and every read takes Qt's generic path.
sqlite3* nativeSqlite(QSqlDatabase& db);
// The two sides of that comparison.
QString sqliteDriverSourceId(QSqlDatabase& db);
QString sqliteLinkedSourceId();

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
