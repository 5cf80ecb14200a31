#pragma once
// Moving an office's data between engines: the file and a server database.
#include "core/db/currentdb.h"
#include <QPair>
#include <QVector>

namespace qv {

// On a PostgreSQL server: creates the named database when the server has none of that name (as the
// connecting user, who needs the right to create databases). Returns true when it created one.
// Does nothing for an SQLite file.
bool ensureServerDatabase(const ConnectionSettings& settings);

// How many of the nine tables the database holds (0 for a new, empty database).
int programTableCount(clsCurrentDb& db);

// Copies every row of the nine tables from `from` into `to`, in one transaction on the target: either
// all of it lands or the target stays as it was. The target gets the tables when it has none; tables it
// already has must be empty. Rows keep their order (key order; the payment plan its append order) and
// the login users their numbers. Before committing, each table's row count on the target is compared
// with the source's. Returns the row count per table, in declaration order.
QVector<QPair<QString, qint64>> copyDatabase(clsCurrentDb& from, clsCurrentDb& to);

// Appends every row of one table of `from` to the same table of `to`, in order, inside the caller's
// transaction on `to` (auto-numbers continue after the highest copied). Returns the rows copied.
qint64 copyTableRows(clsCurrentDb& from, clsCurrentDb& to, const TableDef& table);

}  // namespace qv
