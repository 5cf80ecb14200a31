#pragma once
// A fresh database for one test, found by CurrentDb() the way the program finds it: a temporary
// program folder holding either "Data.mdb" (SQLite) or a "UserDefault.ini" that names a fresh database
// of its own on the test PostgreSQL server. Either way it has the nine tables and the first login user.
//
// The engine: QUVELA_TEST_ENGINE=postgresql (or setEngine()) selects the server, which QUVELA_TEST_PG
// names ("host=... port=... user=... dbname=...", exported by scripts/pg-cluster.sh).
#include "core/db/currentdb.h"
#include <QTemporaryDir>

namespace qv::test {

class TestDb {
public:
    using Engine = ConnectionSettings::Engine;
    explicit TestDb(bool sampleData = false);
    ~TestDb();
    QString folder() const;          // the program folder, ending in the separator
    QString path() const;            // the database file (SQLite); on the server a description of the database
    clsCurrentDb& db() { return CurrentDb(); }
    const ConnectionSettings& settings() const { return settings_; }
    // A second, independent connection to the same database (another workstation).
    std::unique_ptr<clsCurrentDb> otherWorkstation() const;

    // The engine the next TestDb uses (initially from QUVELA_TEST_ENGINE, else SQLite).
    static Engine engine();
    static void setEngine(Engine e);
    // True when the test server is reachable for this run (QUVELA_TEST_PG is set).
    static bool serverAvailable();
    // The line a test prints when it skips its server cases.
    static const char* noServerMessage();

private:
    QTemporaryDir dir_;
    ConnectionSettings settings_;
};

}  // namespace qv::test
