#pragma once
// The ordered schema migrations: each program version's additions to the database (new tables,
// indexes), applied once and recorded by a schema version in the table SchemaVersion. The nine
// original tables are never altered.
#include "core/db/currentdb.h"

namespace qv {

// The version recorded in the database; 0 when it has no SchemaVersion table (a database made
// before migrations existed, or an empty file).
int storedSchemaVersion(clsCurrentDb& db);

// Brings the database up to latestSchemaVersion(), each missing migration in order, all in one
// write transaction (two workstations opening an old database at once: the second finds it done).
// Throws DbError, changing nothing, when the database was made by a newer program version.
// Returns the number of migrations applied.
int applyMigrations(clsCurrentDb& db);

// The same inside a write transaction the caller holds (creating a database, copying into one).
void migrateWithinTransaction(clsCurrentDb& db);

// The refusal for a database of a newer schema version (shared by open, backup restore, import).
QString newerSchemaMessage(int stored);

}  // namespace qv
