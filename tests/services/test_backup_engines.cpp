// A backup of either engine restores into the other: the file's rows come back exactly.
#include "backupfixture.h"
#include "core/db/password.h"
#include "core/db/dberror.h"
#include "services/backup.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using qv::test::TestDb;
using Engine = ConnectionSettings::Engine;

// Each data row builds a database on one engine, backs it up to a file, restores that file into a
// fresh database on the other engine and compares every table row for row.
class TestBackupEngines : public QObject {
    Q_OBJECT
private slots:
    // Qt runs init before each test function, so every TestDb built below hashes passwords
    // cheaply.
    void init() { qv::setCheapPasswordHashForTests(true); }

    void backupRestoresIntoTheOtherEngine_data()
    {
        QTest::addColumn<Engine>("from");
        QTest::addColumn<Engine>("into");
        QTest::newRow("file backup into a server") << Engine::SQLite << Engine::PostgreSQL;
        QTest::newRow("server backup into a file") << Engine::PostgreSQL << Engine::SQLite;
    }
    void backupRestoresIntoTheOtherEngine()
    {
        QFETCH(Engine, from);
        QFETCH(Engine, into);
        // Both rows need a PostgreSQL server on one side, so without one the whole test is
        // skipped.
        if (!TestDb::serverAvailable()) QSKIP(TestDb::noServerMessage());
        QTemporaryDir dir;
        const QString file = dir.filePath("office.mdb");
        QMap<QString, QStringList> saved;
        {
            // The engine is set before the source is built; the inner block ends the source before
            // the target exists.
            TestDb::setEngine(from);
            TestDb source(true);
            // Values whose forms differ between the engines: money with four decimals, nulls, a date,
            // text with quotes and a keyless table's order.
            CurrentDb().ExeSql("update 楼盘 set hos_price = ? where hos_id = (select min(hos_id) from 楼盘)",
                               QVariantList{QString("1234567.8912")});
            // The name carries both an apostrophe and a double quote, and the memo is bound as a
            // null.
            CurrentDb().ExeSql("insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday, Hon_memo) values (?, ?, ?, ?, ?)",
                               QVariantList{"Q'1", "O'Brien \"张\"", "男", QDate(1999, 12, 31), QVariant()});
            CurrentDb().ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)",
                               QVariantList{1, QDate(2027, 1, 1), QString("0.0001"), "否"});
            CurrentDb().ExeSql("insert into 操作日志 (log_time, log_user, log_action) values ('2026-12-13 08:00:00', 'admin', '新增')");
            // The snapshot is taken after these edits, so the final comparison covers them.
            saved = qv::test::allRows(CurrentDb());
            const BackupResult r = backupDatabase(source.settings(), file);
            // In both rows the backup file is read with the SQLite tool, and it must hold as many
            // payment rows as the source.
            QCOMPARE(qv::test::sqliteTool(file, "select count(*) from 预计付款"),
                     QString::number(saved["预计付款"].size()));
        }
        TestDb::setEngine(into);
        TestDb target;
        // This row is not in the backup, so the later comparison only passes if the restore
        // removes it.
        CurrentDb().ExeSql("insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday) values ('GONE', '将被替换', '女', ?)",
                           QVariantList{QDate(2000, 1, 1)});
        RestoreOptions o;
        o.safetyFolder = dir.filePath("safety");
        o.screen = "数据库恢复";
        o.user = "admin";
        restoreDatabase(CurrentDb(), file, o);

        auto after = qv::test::allRows(CurrentDb());
        // The restore itself adds one audit record, so the audit table is compared apart from the
        // rest.
        const QStringList trail = after.take(kAuditTable);
        QStringList trailSaved = saved.take(kAuditTable);
        QCOMPARE(after, saved);
        // The restored trail must start with the saved records in order and end with exactly one
        // more, the restore's own.
        QCOMPARE(trail.mid(0, trailSaved.size()), trailSaved);
        QCOMPARE(trail.size(), trailSaved.size() + 1);
        QVERIFY(trail.last().contains("恢复数据库"));
        // The engine's own tool sees the rows, and new rows keep their numbers after the restored ones.
        QCOMPARE(qv::test::toolCount(target.settings(), "预计付款"), qint64(saved["预计付款"].size()));
        CurrentDb().ExeSql("insert into 操作日志 (log_time, log_user, log_action) values ('2026-12-14 08:00:00', 'admin', '新增')");
        // With the trail at saved plus one, the new record must bring the distinct ids to one more
        // again, so its id clashes with none restored.
        QCOMPARE(CurrentDb().OpenRecordset("select count(distinct log_id) from 操作日志")->value(0).toInt(),
                 trail.size() + 1);
        // Sets the engine back to SQLite for whatever runs next.
        TestDb::setEngine(Engine::SQLite);
    }
};

QTEST_MAIN(TestBackupEngines)
#include "test_backup_engines.moc"
