/*
 * Sets up and tears down the per-test database that CurrentDb() will find. The engine comes from
 * setEngine() if it was called, otherwise from QUVELA_TEST_ENGINE. The constructor points the
 * program folder at a temporary directory and creates either a SQLite file there or a uniquely
 * named server database. The destructor releases the connection and drops any server database.
 */
#include "support/testdb.h"
#include "core/db/password.h"
#include "core/appservices.h"
#include "core/db/createdb.h"
#include <QCoreApplication>
#include <QDir>
#include <QUuid>
#include <optional>

namespace qv::test {

namespace {
// Stays empty until setEngine() is called; once set, it overrides the environment variable for
// every later TestDb.
std::optional<TestDb::Engine> chosenEngine;

// An empty database name keeps whatever dbname QUVELA_TEST_PG names, which is how CREATE and DROP
// reach the server without the test database.
ConnectionSettings serverSettings(const QString& database)
{
    ConnectionSettings s = connectionSettingsFor(qEnvironmentVariable("QUVELA_TEST_PG"));
    if (!database.isEmpty()) s.pgDatabase = database;
    return s;
}
}  // namespace

TestDb::Engine TestDb::engine()
{
    if (chosenEngine) return *chosenEngine;
    // The comparison ignores case; any other value, including an unset variable, selects SQLite.
    return qEnvironmentVariable("QUVELA_TEST_ENGINE").compare("postgresql", Qt::CaseInsensitive) == 0
               ? Engine::PostgreSQL
               : Engine::SQLite;
}

void TestDb::setEngine(Engine e) { chosenEngine = e; }

bool TestDb::serverAvailable() { return !qEnvironmentVariable("QUVELA_TEST_PG").trimmed().isEmpty(); }

const char* TestDb::noServerMessage()
{
    return "no PostgreSQL test server (QUVELA_TEST_PG unset: ./test.sh starts one where the server binaries exist)";
}

TestDb::TestDb(bool sampleData)
{
    qv::setCheapPasswordHashForTests(true);
    ReleaseCurrentDb();
    setAppFolderForTests(dir_.path());
    if (engine() == Engine::SQLite) {
        settings_.sqlitePath = path();
        // createIfMissing is set only on a copy, so settings_ and otherWorkstation() never create
        // a file.
        ConnectionSettings s = settings_;
        s.createIfMissing = true;
        clsCurrentDb creator(s);
        createDatabase(creator, sampleData);
        return;
    }
    if (!serverAvailable()) throw std::runtime_error(noServerMessage());
    // A database of its own per test: nothing left over from another test or another test program.
    const QString name = QString("quvela_t%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    {
        clsCurrentDb server(serverSettings(QString()));
        // For example, pid 4242 gives quvela_t4242_ followed by twelve UUID characters.
        server.ExeSql("CREATE DATABASE " + name);
    }
    settings_ = serverSettings(name);
    {
        clsCurrentDb creator(settings_);
        createDatabase(creator, sampleData);
    }
    // These ini entries let CurrentDb() find the server database the same way the program does.
    WriteIni("DataBaseEngine", "PostgreSQL");
    WriteIni("PgHost", settings_.pgHost);
    WriteIni("PgPort", QString::number(settings_.pgPort));
    WriteIni("PgDatabase", settings_.pgDatabase);
    WriteIni("PgUser", settings_.pgUser);
}

TestDb::~TestDb()
{
    ReleaseCurrentDb();
    setAppFolderForTests(QString());
    if (settings_.engine != Engine::PostgreSQL) return;
    try {
        clsCurrentDb server(serverSettings(QString()));
        // FORCE also ends sessions still open, such as those from otherWorkstation(). A failure is
        // only warned about, because a destructor must not throw.
        server.ExeSql("DROP DATABASE IF EXISTS " + settings_.pgDatabase + " WITH (FORCE)");
    } catch (const std::exception& e) {
        qWarning("could not drop test database %s: %s", qPrintable(settings_.pgDatabase), e.what());
    }
}

QString TestDb::folder() const { return QDir::toNativeSeparators(dir_.path()) + QDir::separator(); }
QString TestDb::path() const
{
    return settings_.engine == Engine::PostgreSQL ? describeTarget(settings_) : folder() + "Data.mdb";
}

std::unique_ptr<clsCurrentDb> TestDb::otherWorkstation() const { return std::make_unique<clsCurrentDb>(settings_); }

}  // namespace qv::test
