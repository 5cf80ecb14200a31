#pragma once
#include "core/db/currentdb.h"
#include "model/sampledata.h"

namespace qv {

// Writes the nine tables and the first login user ("admin", class 1) into a new database.
void createDatabase(clsCurrentDb& db, bool withSampleData);
// Appends rows in the tables' column order, all in one transaction of the caller's.
void insertRows(clsCurrentDb& db, const TableRows& rows);

}  // namespace qv
