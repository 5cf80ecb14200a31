// Backups and restores on the per-test database (run on both engines): a consistent copy while
// another process writes, a restore that gives back exactly the backed-up rows, refusals and failures
// that change nothing, the retention and the daily rule.
#include "backupfixture.h"
#include "core/db/password.h"
#include "core/appservices.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "core/db/session.h"
#include "services/backup.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using qv::test::TestDb;

namespace {

// The file is placed in the test's temporary folder and goes away with it.
QString scratchFile(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

// Enough rows that the file spans many pages, so a restore takes several steps.
void addCustomers(clsCurrentDb& db, int n, const QString& prefix)
{
    // The recursive query counts 1 to n and builds each key from prefix and number: prefix "B"
    // with n 3 gives B1, B2, B3. The date comes from the dialect because each engine writes date
    // literals its own way.
    db.ExeSql("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + QString::number(n) +
              ") insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday, Hon_addr)"
              " select '" + prefix + "' || i, '客户' || i, '男', " + db.dialect().dateLiteral(QDate(1980, 1, 2)) +
              ", '幸福路 ' || i || ' 号，一个足够长的地址让每行占些地方' from n");
}

// Changes in several tables, as a working day would.
void changeEverything(clsCurrentDb& db)
{
    // Each statement changes a different table, so a restore has to undo changes across the whole
    // database.
    db.ExeSql("delete from 合同 where Pct_ID = (select min(Pct_ID) from 合同)");
    db.ExeSql("update 楼盘 set hos_price = 1 where hos_id = (select min(hos_id) from 楼盘)");
    // NEW1 and the user 'later' are later looked up in the safety backup to show it holds these
    // changes.
    db.ExeSql("insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday) values ('NEW1', '新客户', '女', " +
              db.dialect().dateLiteral(QDate(1990, 5, 6)) + ")");
    db.ExeSql("insert into 房源保留 (hold_houseID, hold_user, hold_time) values ('H1', 'admin', '2026-12-13 10:00:00')");
    db.ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values ('later', 'x', 2, 9)");
}

// The program's restore entries in the audit trail.
int restoreEntries(clsCurrentDb& db)
{
    // Counts the audit entries a restore writes; 0 after a failed restore, 1 after restoring a
    // backup made before the migrations.
    return db.OpenRecordset("select count(*) from 操作日志 where log_action = ?", QString("恢复数据库"))
        ->value(0)
        .toInt();
}

void finishDailyBackup()
{
    // Blocks until the background backup has finished.
    waitForDailyBackup();
    // Runs whatever the finished backup queued to this thread, so the done callback has run before
    // the test reads failures.
    QCoreApplication::sendPostedEvents();
}

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, so each one starts with the cheap password hash
    // switched on.
    void init() { qv::setCheapPasswordHashForTests(true); }

    void copyIsConsistentWhileAnotherProcessWrites()
    {
        TestDb t(true);
        const ConnectionSettings s = t.settings();
        // Each transaction of the writer adds a unit and its hold: a copy made of one moment has as many
        // of the one as of the other; a copy read table by table at different moments does not.
        const QString insertPair =
            "BEGIN; insert into 楼盘 (hos_id, hos_hstid, hos_price) values ('%1', 'A', 1);"
            " insert into 房源保留 (hold_houseID, hold_user, hold_time) values ('%1', 'w', '2026-12-13 09:00:00'); COMMIT;";
        // Holds the psql script for the server engine; removed when the test ends.
        QTemporaryDir scripts;
        QProcess writer;
        // Each writer transaction adds one unit and its hold, so their counts stay equal at any
        // single moment.
        if (s.engine == ConnectionSettings::Engine::SQLite) {
            // One sqlite3 process per transaction, in a shell loop, as workstations write now and then.
            const QString loop = "i=0; while :; do i=$((i+1)); id=$(printf W%06d $i); sqlite3 -cmd '.timeout 10000' \"$1\" \"" +
                                 QString(insertPair).arg("$id") + "\" || exit 1; done";
            // The shell loop starts one sqlite3 per transaction with a 10 second busy timeout and
            // stops on the first failure; "writer" becomes $0 and the database file $1. The ids
            // run W000001, W000002 and on.
            writer.start("sh", {"-c", loop, "writer", s.sqlitePath});
            QVERIFY(writer.waitForStarted());
        } else {
            // From a file, so the writer never waits on this process to hand it more.
            QString script;
            // 40000 transactions in one script, ids zero-padded to six digits: i = 12 gives
            // W000012.
            for (int i = 1; i <= 40000; ++i) script += QString(insertPair).arg(QString("W%1").arg(i, 6, 10, QChar('0'))) + "\n";
            QFile sql(scripts.filePath("writer.sql"));
            QVERIFY(sql.open(QIODevice::WriteOnly));
            sql.write(script.toUtf8());
            sql.close();
            // ON_ERROR_STOP makes psql end at the first failing statement instead of going on.
            writer.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", qv::test::conninfo(s), "-f", sql.fileName()});
            QVERIFY(writer.waitForStarted());
        }

        // Counts through a separate connection, so they see what the writer has committed.
        auto other = t.otherWorkstation();
        auto written = [&] {
            return other->OpenRecordset("select count(*) from 房源保留")->value(0).toLongLong();
        };
        // Waits up to 30 seconds for more than 200 pairs, so the backup starts while writing is
        // well under way.
        QTRY_VERIFY_WITH_TIMEOUT(written() > 200, 30000);

        QTemporaryDir dir;
        const QString target = scratchFile(dir, "copy.mdb");
        BackupResult r;
        // On a failed backup the writer is stopped first and its error output, cut to 2000
        // characters, goes into the failure text.
        try {
            r = backupDatabase(s, target);
        } catch (const DbError& e) {
            writer.kill();
            writer.waitForFinished();
            QFAIL(qPrintable(e.description() + "; writer: " + QString::fromUtf8(writer.readAllStandardError()).left(2000)));
        }
        // A writer still running after the backup proves the two overlapped.
        QVERIFY2(writer.state() == QProcess::Running, "the writer ended before the backup did: no overlap tested");
        // Read from the copy: the number of holds in the copy, to be compared with the live count
        // while the writer goes on.
        const QString holds = qv::test::sqliteTool(target, "select count(*) from 房源保留");
        // The writer goes on after the copy; on a busy machine its next transaction may take a while.
        QTRY_VERIFY2_WITH_TIMEOUT(written() > holds.toLongLong(), "the writer wrote nothing after the copy was made", 30000);
        writer.kill();
        writer.waitForFinished();

        // The result names the copy by its absolute path.
        QCOMPARE(r.file, QFileInfo(target).absoluteFilePath());
        QCOMPARE(qv::test::sqliteTool(target, "pragma integrity_check"), QString("ok"));
        const QString units = qv::test::sqliteTool(target, "select count(*) from 楼盘 where hos_id like 'W%'");
        // Equal counts of writer units and holds in the copy mean it was taken at one moment.
        QCOMPARE(units, holds);
        QVERIFY(holds.toLongLong() > 0);
        // Every hold in the copy has its unit.
        QCOMPARE(qv::test::sqliteTool(target, "select count(*) from 房源保留 h where not exists "
                                              "(select 1 from 楼盘 p where p.hos_id = h.hold_houseID)"),
                 QString("0"));
        // The message's counts are those of the copy.
        for (const auto& [table, rows] : r.counts)
            QCOMPARE(qv::test::sqliteTool(target, "select count(*) from " + table), QString::number(rows));
        // The copy carries the current schema version.
        QCOMPARE(qv::test::sqliteTool(target, "select max(sv_version) from SchemaVersion"),
                 QString::number(latestSchemaVersion()));
        // Nothing but the copy is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.mdb"});
    }

    void restoreGivesBackExactlyTheBackedUpRows()
    {
        TestDb t(true);
        QTemporaryDir dir;
        // Snapshot of every table before the backup, to compare with what the restore gives back.
        const auto before = qv::test::allRows(CurrentDb());
        const BackupResult saved = backupDatabase(t.settings(), scratchFile(dir, "saved.mdb"));
        changeEverything(CurrentDb());
        const auto changed = qv::test::allRows(CurrentDb());
        QVERIFY(changed != before);

        RestoreOptions o;
        o.safetyFolder = dir.filePath("safety");
        o.screen = "数据库恢复";
        o.user = "admin";
        // screen and user go into the restore's audit entry, checked below.
        const RestoreResult r = restoreDatabase(CurrentDb(), saved.file, o);

        // Every table as it was, the audit trail with one more row: the restore itself.
        auto after = qv::test::allRows(CurrentDb());
        // The audit table is taken out of both maps, because the restore adds a row to it; every
        // other table must match exactly.
        QStringList trail = after.take(kAuditTable);
        auto expected = before;
        QStringList trailBefore = expected.take(kAuditTable);
        QCOMPARE(after, expected);
        QCOMPARE(trail.size(), trailBefore.size() + 1);
        // The earlier audit rows are kept unchanged, with the new one after them.
        QCOMPARE(trail.mid(0, trailBefore.size()), trailBefore);
        // Ordered newest first, so the fields read are those of the restore's own entry.
        auto last = CurrentDb().OpenRecordset(
            "select log_user, log_screen, log_key, log_action, log_changes from 操作日志 order by log_id desc");
        QCOMPARE(last->text("log_action"), QString("恢复数据库"));
        QCOMPARE(last->text("log_user"), QString("admin"));
        QCOMPARE(last->text("log_screen"), QString("数据库恢复"));
        // The key is the backup file's path in native separators.
        QCOMPARE(last->text("log_key"), QDir::toNativeSeparators(saved.file));
        QVERIFY2(last->text("log_changes").contains("客户资料 行数"), qPrintable(last->text("log_changes")));

        // The engine's own tool reads the restored rows; the safety backup holds the day's changes.
        QCOMPARE(qv::test::toolCount(t.settings(), "客户资料"), qint64(before["客户资料"].size()));
        // The safety backup was made of the changed database just before the restore.
        QCOMPARE(qv::test::sqliteTool(r.safetyBackup, "select Hon_name from 客户资料 where Hon_ID = 'NEW1'"),
                 QString("新客户"));
        QCOMPARE(qv::test::sqliteTool(r.safetyBackup, "select count(*) from tblUser where UserName = 'later'"),
                 QString("1"));
        QVERIFY(QFileInfo(r.safetyBackup).fileName().startsWith("恢复前-Data-"));
        // Each reported count matches the restored table; the audit table, taken out of after,
        // falls back to trail.
        for (const auto& [table, rows] : r.counts) QCOMPARE(rows, qint64(after.value(table, trail).size()));

        // The restored database keeps working: a new row gets the next number after the restored ones.
        CurrentDb().ExeSql("insert into tblUser (UserName, PassWord, UserLevel, userID) values ('next', 'x', 3, 8)");
        // The row inserted after the restore adds exactly one user.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from tblUser")->value(0).toInt(),
                 before["tblUser"].size() + 1);
    }

    void olderBackupIsBroughtToThisVersion()
    {
        TestDb t(true);
        QTemporaryDir dir;
        const BackupResult saved = backupDatabase(t.settings(), scratchFile(dir, "old.mdb"));
        // What a program before the migrations wrote: the nine tables only.
        QProcess::execute("sqlite3", {saved.file, "drop table 房源保留; drop table 操作日志; drop table SchemaVersion;"});
        const BackupInfo info = inspectBackup(saved.file);
        // Such a file reads as schema version 0 with nine tables.
        QCOMPARE(info.schemaVersion, 0);
        QCOMPARE(info.counts.size(), qsizetype(9));
        changeEverything(CurrentDb());

        RestoreOptions o;
        o.safetyFolder = dir.filePath("safety");
        o.screen = "quvela --restore";
        restoreDatabase(CurrentDb(), saved.file, o);
        // The restore migrates the restored data to the current version.
        QCOMPARE(storedSchemaVersion(CurrentDb()), latestSchemaVersion());
        // The holds table comes back from the migration empty.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 房源保留")->value(0).toInt(), 0);
        // The trail starts again with the restore.
        QCOMPARE(restoreEntries(CurrentDb()), 1);
    }

    // Each kind of file to refuse, with the text its error must contain.
    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a text file") << "text" << "不是 SQLite 数据库文件";
        QTest::newRow("an empty file") << "empty" << "不是 SQLite 数据库文件";
        QTest::newRow("another program's database") << "foreign" << "文件中没有表 户型";
        QTest::newRow("a table missing") << "missing" << "文件中没有表 收费";
        QTest::newRow("a migrated table missing") << "missing-migrated" << "文件中没有表 操作日志";
        QTest::newRow("a newer schema version") << "newer" << "更新版本的程序创建";
        QTest::newRow("damaged pages") << "damaged" << "不是本程序的备份文件";
        QTest::newRow("no such file") << "absent" << "找不到文件";
    }
    void refusedFileChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDb t(true);
        QTemporaryDir dir;
        const QString f = scratchFile(dir, "candidate.mdb");
        auto tool = [&](const QString& sql) { QCOMPARE(QProcess::execute("sqlite3", {f, sql}), 0); };
        if (kind == "text") {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("户型,楼盘\n1,2\n");
        } else if (kind == "empty") {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
        } else if (kind == "foreign") {
            tool("create table orders (id integer primary key, total real); insert into orders values (1, 2.5);");
        } else if (kind != "absent") {
            backupDatabase(t.settings(), f);
            if (kind == "missing") tool("drop table 收费");
            if (kind == "missing-migrated") tool("drop table 操作日志");
            // One version past what this program knows.
            if (kind == "newer") tool(QString("update SchemaVersion set sv_version = %1").arg(latestSchemaVersion() + 1));
            if (kind == "damaged") {
                // Fifty rows of 4000 hex characters each make the file span many pages.
                tool("create table filler (x text); insert into filler select hex(randomblob(2000)) from "
                     "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 50) select i from n);");
                QFile out(f);
                QVERIFY(out.open(QIODevice::ReadWrite));
                const qint64 size = out.size();
                // Scribble over the pages after the first: the header still says SQLite.
                out.seek(4096);
                out.write(QByteArray(int(size - 8192), '\x5a'));
            }
        }
        const auto before = qv::test::allRows(CurrentDb());
        RestoreOptions o;
        o.safetyFolder = dir.filePath("safety");
        bool progressed = false;
        // A refused file is rejected before any step is reported.
        o.progress = [&](const QString&) { progressed = true; };
        try {
            restoreDatabase(CurrentDb(), f, o);
            QFAIL("the file was restored");
        } catch (const DbError& e) {
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
        }
        QVERIFY(!progressed);
        // Refusal comes before the safety backup, so its folder is never made.
        QVERIFY2(!QDir(o.safetyFolder).exists(), "a refused file still made a safety backup");
        QCOMPARE(qv::test::allRows(CurrentDb()), before);
    }

    void failureDuringRestoreChangesNothing_data()
    {
        // at is the start of the step name to fail on, occurrence which report of it throws; the
        // copy fails on its second report, partway through.
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("occurrence");
        QTest::newRow("after reading the backup") << "读取备份" << 1;
        QTest::newRow("after the safety backup") << "安全备份" << 1;
        QTest::newRow("in the middle of the copy") << "复制" << 2;
        QTest::newRow("after the counts were checked") << "检查行数" << 1;
    }
    void failureDuringRestoreChangesNothing()
    {
        QFETCH(QString, at);
        QFETCH(int, occurrence);
        TestDb t(true);
        // Enough customers that the copy reports more than once.
        addCustomers(CurrentDb(), 20000, "B");
        QTemporaryDir dir;
        const BackupResult saved = backupDatabase(t.settings(), scratchFile(dir, "saved.mdb"));
        changeEverything(CurrentDb());
        // The B customers are swapped for C customers, so the database differs from the backup and
        // a partial restore would show.
        CurrentDb().ExeSql("delete from 客户资料 where Hon_ID like 'B%'");
        addCustomers(CurrentDb(), 15000, "C");
        const auto before = qv::test::allRows(CurrentDb());

        RestoreOptions o;
        o.safetyFolder = dir.filePath("safety");
        QStringList steps;
        int seen = 0;
        // Throwing from the progress callback makes the restore fail at that step; steps is kept
        // for the skip message.
        o.progress = [&](const QString& step) {
            steps << step;
            if (step.startsWith(at) && ++seen == occurrence) throw DbError("模拟的故障");
        };
        try {
            restoreDatabase(CurrentDb(), saved.file, o);
        } catch (const DbError& e) {
            QCOMPARE(e.description(), QString("模拟的故障"));
        }
        // The chosen step was never reached that often; this is allowed only for the file engine's
        // count check, and then the restore completed.
        if (seen < occurrence) {
            // The file engine replaces pages in one engine transaction: no separate check before it ends.
            QVERIFY2(t.settings().engine == ConnectionSettings::Engine::SQLite && at == "检查行数", qPrintable(steps.join(", ")));
            QSKIP("the file engine has no step after its counts; the restore ran to its end");
        }
        // A failed restore leaves every table, the audit trail and the engine tool's count as they
        // were.
        QCOMPARE(qv::test::allRows(CurrentDb()), before);
        QCOMPARE(restoreEntries(CurrentDb()), 0);
        QCOMPARE(qv::test::toolCount(t.settings(), "客户资料"), qint64(before["客户资料"].size()));
        // Nothing is left locked: the next write goes through.
        CurrentDb().ExeSql("insert into 房源保留 (hold_houseID, hold_user, hold_time) values ('H2', 'admin', 'x')");
    }

    void backupFailureLeavesNoFile()
    {
        TestDb t(true);
        QTemporaryDir dir;
        // The chosen name is taken by a folder: the rename fails after the copy was written and checked.
        const QString f = dir.filePath("taken.mdb");
        // The folder with a file inside sits at the target name, so the backup cannot end with the
        // file under that name.
        QVERIFY(QDir().mkpath(f + "/inside"));
        QVERIFY_THROWS_EXCEPTION(DbError, backupDatabase(t.settings(), f));
        // entryList with Files lists no folders, so an empty list means no stray file was left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // An earlier backup of that name survives a failed one.
        const QString g = dir.filePath("kept.mdb");
        backupDatabase(t.settings(), g);
        const QByteArray kept = [&] { QFile in(g); in.open(QIODevice::ReadOnly); return in.readAll(); }();
        // Settings for a database that does not exist, on either engine, so this backup fails
        // before writing.
        ConnectionSettings gone = t.settings();
        gone.sqlitePath = dir.filePath("no-such.mdb");
        gone.pgDatabase = "quvela_no_such_database";
        QVERIFY_THROWS_EXCEPTION(DbError, backupDatabase(gone, g));
        QFile in(g);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The earlier backup of that name keeps its exact bytes.
        QCOMPARE(in.readAll(), kept);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.mdb"});
    }

    void retentionKeepsTheNewest_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("keep");
        QTest::newRow("more than kept") << 35 << 30;
        QTest::newRow("exactly kept") << 5 << 5;
        QTest::newRow("fewer than kept") << 3 << 30;
        QTest::newRow("keep one") << 4 << 1;
        QTest::newRow("keep nothing still keeps the newest") << 4 << 0;
    }
    void retentionKeepsTheNewest()
    {
        QFETCH(int, files);
        QFETCH(int, keep);
        QTemporaryDir dir;
        QStringList names;
        const QDateTime first(QDate(2026, 11, 1), QTime(18, 30, 0));
        // Written in shuffled order: age is read from the name, not from the file's time.
        for (int i = 0; i < files; ++i) names << defaultBackupName(first.addSecs(qint64((i * 7) % files) * 86400 + i));
        for (const QString& n : names) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Names that do not follow the backup pattern exactly must survive pruning.
        const QStringList others = {"恢复前-" + defaultBackupName(first), "mine.mdb", "Data-2026.mdb", "notes.txt"};
        for (const QString& n : others) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList removed = pruneBackups(dir.path(), keep);
        QStringList sorted = names;
        // The names carry date and time, so descending name order is newest first.
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        // A keep below 1 still keeps one: keep 0 with 4 files keeps 1 and removes 3.
        const int kept = std::min(files, std::max(keep, 1));
        QCOMPARE(removed.size(), files - kept);
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        QStringList expected = sorted.mid(0, kept) + others;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A stored count is read with blanks trimmed; empty, zero, negative or non-numeric text gives
    // 30.
    void backupKeepSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("keep");
        QTest::newRow("absent") << "" << 30;
        QTest::newRow("a number") << "7" << 7;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("zero") << "0" << 30;
        QTest::newRow("negative") << "-3" << 30;
        QTest::newRow("not a number") << "十" << 30;
    }
    void backupKeepSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, keep);
        QTemporaryDir dir;
        // Points the settings file at the temporary folder and resets it afterwards, so no real
        // settings are touched.
        setAppFolderForTests(dir.path());
        WriteIni("BackupKeep", stored);
        QCOMPARE(backupKeep(), keep);
        setAppFolderForTests(QString());
    }

    void dailyBackupRunsOncePerDay()
    {
        TestDb t(true);
        QTemporaryDir dir;
        const QString folder = dir.filePath("daily");
        WriteIni("BackupFolder", folder);
        WriteIni("BackupKeep", "2");
        // The folder comes back as an absolute path with a trailing slash.
        QCOMPARE(backupFolder(t.settings()), QDir(folder).absolutePath() + "/");
        // Three older backups: the automatic one prunes to the newest two.
        QVERIFY(QDir().mkpath(folder));
        // Backups of 1, 2 and 3 December at 9:00, all older than the automatic one.
        for (int d = 1; d <= 3; ++d) {
            QFile f(QDir(folder).filePath(defaultBackupName(QDateTime(QDate(2026, 12, d), QTime(9, 0)))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList failures;
        auto done = [&](const QString& f) { failures << f; };
        const QDateTime monday(QDate(2026, 12, 14), QTime(8, 55, 10));
        QVERIFY(startDailyBackup(t.settings(), monday, done));
        finishDailyBackup();
        // done is called once, with an empty text on success.
        QCOMPARE(failures, QStringList{QString()});
        const QString made = QDir(folder).filePath("Data-20261214-085510.mdb");
        // The file is named after the given moment and is a complete copy.
        QCOMPARE(qv::test::sqliteTool(made, "pragma integrity_check"), QString("ok"));
        QCOMPARE(qv::test::sqliteTool(made, "select count(*) from 合同"),
                 QString::number(CurrentDb().OpenRecordset("select count(*) from 合同")->value(0).toInt()));
        // With two kept, only 3 December and the new file remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"Data-20261203-090000.mdb", "Data-20261214-085510.mdb"}));

        // Later logins the same day: nothing more, also when the record of today's check is lost (today's
        // backup is in the folder).
        QVERIFY(!startDailyBackup(t.settings(), monday.addSecs(3600), done));
        // With the record of today's check cleared, today's file in the folder still stops a
        // second backup.
        WriteIni("AutoBackupChecked", "");
        QVERIFY(!startDailyBackup(t.settings(), monday.addSecs(7200), done));
        // The next day: one more.
        QVERIFY(startDailyBackup(t.settings(), monday.addDays(1), done));
        // The next day a backup starts again and its run is awaited here.
        finishDailyBackup();
        // A later login that same day starts nothing.
        QVERIFY(!startDailyBackup(t.settings(), monday.addDays(1).addSecs(60), done));
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"Data-20261214-085510.mdb", "Data-20261215-085510.mdb"}));
        // Both automatic runs reported success.
        QCOMPARE(failures, (QStringList{QString(), QString()}));
    }

    void dailyRule_data()
    {
        // lastCheck is the recorded day of the last check, as ISO text.
        QTest::addColumn<QString>("lastCheck");
        QTest::addColumn<QString>("newest");   // the newest dated backup in the folder, "" for none
        QTest::addColumn<bool>("due");
        const QString now = "2026-12-14 08:00:00";
        QTest::newRow("never checked, no backup") << "" << "" << true;
        QTest::newRow("checked yesterday, backup yesterday evening") << "2026-12-13" << "2026-12-13 23:59:59" << true;
        QTest::newRow("checked today") << "2026-12-14" << "2026-12-01 09:00:00" << false;
        QTest::newRow("backup made today elsewhere") << "2026-12-13" << "2026-12-14 07:59:00" << false;
        // A recorded check on a later day than now counts as checked.
        QTest::newRow("clock set back: checked on a later day") << "2026-12-20" << "" << false;
        // A check date that is not ISO text parses as an invalid date and counts as no check; the
        // newest backup, 10 December, is older than today.
        QTest::newRow("damaged check date") << "14/12/2026" << "2026-12-10 10:00:00" << true;
    }
    void dailyRule()
    {
        QFETCH(QString, lastCheck);
        QFETCH(QString, newest);
        QFETCH(bool, due);
        QTemporaryDir dir;
        if (!newest.isEmpty()) {
            QFile f(dir.filePath(defaultBackupName(QDateTime::fromString(newest, "yyyy-MM-dd HH:mm:ss"))));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // An older backup next to the newest one, so only the newest decides.
            QFile older(dir.filePath("Data-20261101-090000.mdb"));
            QVERIFY(older.open(QIODevice::WriteOnly));
        }
        const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
        // An empty or unparsable lastCheck gives an invalid QDate.
        QCOMPARE(dailyBackupDue(dir.path(), QDate::fromString(lastCheck, Qt::ISODate), now), due);
    }

    void dailyFailureIsShownOnce()
    {
        TestDb t;
        QTemporaryDir dir;
        // The folder cannot be made: a file has its name.
        const QString blocked = dir.filePath("blocked");
        { QFile f(blocked); QVERIFY(f.open(QIODevice::WriteOnly)); }
        // A file already holds the folder's name, so every daily backup fails.
        WriteIni("BackupFolder", blocked);
        QStringList failures;
        auto done = [&](const QString& f) { failures << f; };
        QDateTime day(QDate(2026, 12, 14), QTime(9, 0));
        QVector<bool> shown;
        for (int i = 0; i < 3; ++i) {
            // Each loop pass is a new day, so a backup is started every time.
            QVERIFY(startDailyBackup(t.settings(), day.addDays(i), done));
            finishDailyBackup();
            QCOMPARE(failures.size(), i + 1);
            // Every failure reaches done with this prefix and no backup file.
            QVERIFY2(failures.last().startsWith("数据库备份失败，没有生成备份文件："), qPrintable(failures.last()));
            shown << dailyFailureToShow(failures.last());
        }
        // Of three failures in a row only the first is to be shown.
        QCOMPARE(shown, (QVector<bool>{true, false, false}));
        // Once a backup works again, the next failure is news again.
        WriteIni("BackupFolder", dir.filePath("fine"));
        // A working folder: the run succeeds and done gets an empty text.
        QVERIFY(startDailyBackup(t.settings(), day.addDays(3), done));
        finishDailyBackup();
        QCOMPARE(failures.last(), QString());
        // Success is never shown as a failure.
        QVERIFY(!dailyFailureToShow(failures.last()));
        // After a success, the next failure is to be shown again.
        QVERIFY(dailyFailureToShow("数据库备份失败，没有生成备份文件：磁盘已满"));
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
