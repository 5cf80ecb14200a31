// The ordered schema migrations: an older database gets this version's tables once, a newer one is
// refused unchanged.
#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "model/schema.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using qv::test::ProgramEnded;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {
bool tableExists(clsCurrentDb& db, const QString& name)
{
    // The dialect supplies a count query that takes the table name as its parameter. Any count
    // above zero means the table exists.
    auto rs = db.OpenRecordset(db.dialect().tableExistsQuery(), name);
    return rs->value(0).toLongLong() > 0;
}

// Turns the per-test database back into what the program made before migrations existed:
// the nine original tables (with a row in each that matters), nothing else.
void makePreviousVersion(clsCurrentDb& db)
{
    // Indexes are dropped first, and IF EXISTS tolerates those already missing. Tables with
    // sinceVersion above zero came from migrations and are dropped; version-0 tables and their
    // rows stay.
    for (const IndexDef& i : schemaIndexes()) db.ExeSql("DROP INDEX IF EXISTS " + i.name);
    for (const TableDef& t : schemaTables())
        if (t.sinceVersion > 0) db.ExeSql("DROP TABLE " + t.name);
    db.ExeSql("DROP TABLE SchemaVersion");
}
}  // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseIsAtTheLatestVersion()
    {
        TestDb t;
        QCOMPARE(storedSchemaVersion(CurrentDb()), latestSchemaVersion());
        for (const TableDef& table : schemaTables()) QVERIFY2(tableExists(CurrentDb(), table.name), qPrintable(table.name));
        // At the latest version, applyMigrations has nothing to apply and returns 0.
        QCOMPARE(applyMigrations(CurrentDb()), 0);
    }

    void previousVersionGetsTheNewTablesOnceAndKeepsItsRows()
    {
        TestDb t(true);
        const qint64 contracts = CurrentDb().OpenRecordset("select count(*) from 合同")->value(0).toLongLong();
        // The count confirms that the database starts with contract rows, so the check that rows
        // are kept is meaningful.
        QVERIFY(contracts > 0);
        makePreviousVersion(CurrentDb());
        QCOMPARE(storedSchemaVersion(CurrentDb()), 0);
        QVERIFY(!tableExists(CurrentDb(), kHoldTable));

        // The program opening it migrates it; opening it again changes nothing.
        ReleaseCurrentDb();
        QCOMPARE(storedSchemaVersion(CurrentDb()), latestSchemaVersion());
        for (const TableDef& table : schemaTables()) QVERIFY2(tableExists(CurrentDb(), table.name), qPrintable(table.name));
        // A row is added to the new hold table to check that a second open leaves it untouched.
        CurrentDb().ExeSql("insert into " + kHoldTable + " values ('01010101', '样板间', 'admin', '2026-12-13 09:00:00')");
        ReleaseCurrentDb();
        QCOMPARE(applyMigrations(CurrentDb()), 0);
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from " + kHoldTable)->value(0).toLongLong(), 1);
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 合同")->value(0).toLongLong(), contracts);
        // Migrating and reopening leaves exactly one row in SchemaVersion.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from SchemaVersion")->value(0).toLongLong(), 1);
    }

    void secondWorkstationFindsTheMigrationDone()
    {
        TestDb t;
        makePreviousVersion(CurrentDb());
        auto other = t.otherWorkstation();
        // From version 0, the first workstation's connection applies everything and returns
        // latestSchemaVersion().
        QCOMPARE(applyMigrations(CurrentDb()), latestSchemaVersion());
        // The second connection to the same database finds the work already done.
        QCOMPARE(applyMigrations(*other), 0);
    }

    void newerDatabaseIsRefusedUnchanged()
    {
        TestDb t;
        // The stored version is set one past the latest this build knows.
        CurrentDb().ExeSql("update SchemaVersion set sv_version = ?", QVariantList{latestSchemaVersion() + 1});
        try {
            applyMigrations(CurrentDb());
            QFAIL("a newer database was accepted");
        } catch (const DbError& e) {
            // The error message names the newer version that was found.
            QCOMPARE(e.description(), newerSchemaMessage(latestSchemaVersion() + 1));
        }
        // The refused database keeps its stored version.
        QCOMPARE(storedSchemaVersion(CurrentDb()), latestSchemaVersion() + 1);
    }
};

QTEST_MAIN(TestMigrations)
#include "test_migrations.moc"
