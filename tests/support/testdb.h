#pragma once
// A fresh database for one test: a temporary program folder holding "Data.mdb" with the
// nine tables and the first login user, found by CurrentDb() the way the program finds it.
#include "core/db/currentdb.h"
#include <QTemporaryDir>

namespace qv::test {

class TestDb {
public:
    explicit TestDb(bool sampleData = false);
    ~TestDb();
    QString folder() const;          // the program folder, ending in the separator
    QString path() const;            // the database file
    clsCurrentDb& db() { return CurrentDb(); }
    // A second, independent connection to the same database (another workstation).
    std::unique_ptr<clsCurrentDb> otherWorkstation() const;

private:
    QTemporaryDir dir_;
};

}  // namespace qv::test
