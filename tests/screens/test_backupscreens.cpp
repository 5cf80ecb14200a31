// 数据库备份 and 数据库恢复 as a user drives them: the file name, the messages, the question, the refusals.
#include "screens/admin/backupscreen.h"
#include "screens/admin/restorescreen.h"
#include "core/db/password.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/prompt.h"
#include "services/backup.h"
#include "services/backupfixture.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

namespace {

// Lets through the one message whose text holds a name made at run time (the safety backup's).
class Prompt : public ScriptedPrompt {
public:
    // When non-empty, any message whose text begins with this prefix is recorded and answered OK
    // instead of being matched against the script; left empty, every message goes to the script.
    QString openPrefix;
    // Every message let through by openPrefix, in the order shown, so a test can read the run-time
    // name back out of its text.
    QStringList openShown;
    // A prefix match returns vbOK without using up a scripted expectation; all other messages go
    // to ScriptedPrompt::message, so its checks still apply to them.
    int message(const QString& text, int flags, const std::optional<QString>& title) override
    {
        if (!openPrefix.isEmpty() && text.startsWith(openPrefix)) {
            openShown << text;
            return vbOK;
        }
        return ScriptedPrompt::message(text, flags, title);
    }
};

// Row counts of the current database, one pair per table in schemaTables() order, taken with a
// fresh count(*) on each call. The expected backup-done message is built from these, so call it
// after any insert the backup should include.
TableCounts countsNow()
{
    TableCounts counts;
    for (const TableDef& t : schemaTables())
        counts << qMakePair(t.name, CurrentDb().OpenRecordset("select count(*) from " + t.name)->value(0).toLongLong());
    return counts;
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal here.
QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestBackupScreens : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, so each one starts with the test password-hash mode
    // switched on.
    void init() { qv::setCheapPasswordHashForTests(true); }

    void backupWritesTheNamedFile()
    {
        TestDb t(true);
        BackupScreen w;
        // The default: the Backup folder beside the database, named by the time.
        const QString shown = QDir::fromNativeSeparators(w.txtFile->text());
        // The default path must lie inside the folder that backupFolder gives for these settings.
        QVERIFY2(shown.startsWith(backupFolder(t.settings())), qPrintable(shown));
        // Eight digits, a dash and six digits: the time stamp the existing comment mentions,
        // followed by .mdb.
        QVERIFY2(QRegularExpression(R"(/Backup/Data-\d{8}-\d{6}\.mdb$)").match(shown).hasMatch(), qPrintable(shown));

        QTemporaryDir dir;
        // Both the subfolder and the file are new inside a fresh temporary folder, so the backup
        // must create the folder; the name has non-ASCII characters and a space.
        const QString file = dir.filePath("办公室/备份 1.mdb");
        {
            ScriptedPrompt p;
            // Typed with native separators as a user would; the done message carries the absolute
            // path, as the expectation on the next line shows.
            w.txtFile->setText(QDir::toNativeSeparators(file));
            // The expectation is set before the click because the scripted prompt checks each
            // message as it is shown.
            p.expectMessage(backupDoneMessage({QFileInfo(file).absoluteFilePath(), countsNow()}), vbInformation, std::nullopt);
            QTest::mouseClick(w.cmdBackup, Qt::LeftButton);
            QV_VERIFY_PROMPTS(p);
        }
        // A successful backup closes the dialog as accepted.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The copy opens as a sound SQLite file, not just a file of the right name.
        QCOMPARE(qv::test::sqliteTool(file, "pragma integrity_check"), QString("ok"));
        // Index 1 is read as the 楼盘 entry of schemaTables(), so reordering that list changes which
        // count this compares.
        QCOMPARE(qv::test::sqliteTool(file, "select count(*) from 楼盘"), QString::number(countsNow()[1].second));

        // An existing file is replaced only when the user says so.
        CurrentDb().ExeSql("insert into 房源保留 (hold_houseID, hold_user, hold_time) values ('H9', 'admin', 't')");
        // Taken before the refused replace, so the file can be shown to be untouched.
        const QByteArray before = bytes(file);
        // The question quotes the path with native separators as typed, not the absolute form used
        // in the done message.
        const QString replace = "文件 " + QDir::toNativeSeparators(file) + " 已存在，要替换它吗？";
        {
            ScriptedPrompt p;
            p.expectMessage(replace, vbYesNo | vbQuestion, std::nullopt, vbNo);
            w.cmdBackup_Click();
            QV_VERIFY_PROMPTS(p);
        }
        // Declining leaves the file byte for byte as it was, so the hold row inserted after the
        // first backup is not in it.
        QCOMPARE(bytes(file), before);
        {
            ScriptedPrompt p;
            p.expectMessage(replace, vbYesNo | vbQuestion, std::nullopt, vbYes);
            // After Yes the done message is built from the counts at this point, which now include
            // the inserted hold row.
            p.expectMessage(backupDoneMessage({QFileInfo(file).absoluteFilePath(), countsNow()}), vbInformation, std::nullopt);
            w.cmdBackup_Click();
            QV_VERIFY_PROMPTS(p);
        }
        // The new row is in the file, so it was rewritten rather than kept.
        QCOMPARE(qv::test::sqliteTool(file, "select hold_houseID from 房源保留"), QString("H9"));

        // No name; a folder's name; a folder that cannot be made.
        QFile blocker(dir.filePath("blocker"));
        // An ordinary file named blocker: a path that uses it as a folder cannot be created.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            ScriptedPrompt p;
            // Blanks alone count as no name, so the text is trimmed before the empty check.
            w.txtFile->setText("  ");
            p.expectMessage("请输入备份文件名！", vbExclamation, std::nullopt);
            w.cmdBackup_Click();
            w.txtFile->setText(QDir::toNativeSeparators(dir.path()));
            // A path naming an existing folder is refused with a critical message rather than
            // written over.
            p.expectMessage(backupFailedMessage(QDir::toNativeSeparators(dir.path()) + " 是一个文件夹。"), vbCritical,
                            std::nullopt);
            w.cmdBackup_Click();
            w.txtFile->setText(QDir::toNativeSeparators(dir.filePath("blocker/x.mdb")));
            // The refusal names the folder that could not be made, not the file path that was
            // asked for.
            p.expectMessage(backupFailedMessage("无法创建文件夹 " + QDir::toNativeSeparators(dir.filePath("blocker")) + "。"),
                            vbCritical, std::nullopt);
            w.cmdBackup_Click();
            QV_VERIFY_PROMPTS(p);
        }
    }

    void restoreShowsAsksAndReplaces()
    {
        TestDb t(true);
        // Every row of every table, keyed by table name, taken before any backup or change.
        const auto saved = qv::test::allRows(CurrentDb());
        const QString folder = backupFolder(t.settings());
        // Two backups in the default folder; the second is later both in its name's stamp and in
        // when it was written, and the screen must choose it.
        const BackupResult older = backupDatabase(t.settings(), folder + "Data-20261201-090000.mdb");
        const BackupResult newest = backupDatabase(t.settings(), folder + "Data-20261212-090000.mdb");
        // Present only so the screen has an older backup to pass over.
        Q_UNUSED(older);
        // Deleting the payment rows makes the live data differ from both backups, so a restore can
        // be seen.
        CurrentDb().ExeSql("delete from 收款登记");
        const auto changed = qv::test::allRows(CurrentDb());

        RestoreScreen w;
        // The newest backup of the folder, what it holds and when it was written.
        QCOMPARE(QDir::fromNativeSeparators(w.txtFile->text()), newest.file);
        // The information line begins with the backup file's modification time, to the second.
        QVERIFY2(w.lblInfo->text().startsWith("备份时间：" + QFileInfo(newest.file).lastModified().toString("yyyy-MM-dd HH:mm:ss")),
                 qPrintable(w.lblInfo->text()));
        // One grid row per schema table, each showing that table's row count inside the backup,
        // which equals the saved count.
        QCOMPARE(w.grdCounts->rowCount(), int(schemaTables().size()));
        for (int r = 0; r < w.grdCounts->rowCount(); ++r) {
            const QString table = w.grdCounts->item(r, 0)->text();
            QCOMPARE(w.grdCounts->item(r, 1)->text(), QString::number(saved.value(table).size()));
        }
        QVERIFY(w.cmdRestore->isEnabled());

        {
            ScriptedPrompt p;
            p.expectMessage(kRestoreConfirm, vbYesNo | vbQuestion, std::nullopt, vbNo);
            QTest::mouseClick(w.cmdRestore, Qt::LeftButton);
            QV_VERIFY_PROMPTS(p);
        }
        // Declining leaves the changed data exactly as it was.
        QCOMPARE(qv::test::allRows(CurrentDb()), changed);
        {
            Prompt p;
            // The restore-done message carries the safety backup's path on its second line, a name
            // made at run time, so this prompt lets that message through by its prefix.
            p.openPrefix = "数据库已恢复。恢复前的数据已备份到：\n";
            p.expectMessage(kRestoreConfirm, vbYesNo | vbQuestion, std::nullopt, vbYes);
            QTest::mouseClick(w.cmdRestore, Qt::LeftButton);
            QV_VERIFY_PROMPTS(p);
            // The done message is shown exactly once.
            QCOMPARE(p.openShown.size(), 1);
            // section('\n', 1, 1) takes the second line, which holds the safety backup's path.
            const QString safety = p.openShown[0].section('\n', 1, 1);
            QVERIFY2(QFileInfo(QDir::fromNativeSeparators(safety)).fileName().startsWith("恢复前-Data-"), qPrintable(safety));
            // The safety backup holds the data as it stood just before the restore: no payment
            // rows.
            QCOMPARE(qv::test::sqliteTool(QDir::fromNativeSeparators(safety), "select count(*) from 收款登记"), QString("0"));
            // The message reports the restored counts; for the payment table that is the count
            // saved before the delete.
            QVERIFY(p.openShown[0].contains(QString("收款登记：%1 行").arg(saved["收款登记"].size())));
        }
        QCOMPARE(w.result(), int(QDialog::Accepted));
        auto after = qv::test::allRows(CurrentDb());
        // The audit table is left out on both sides because the restore writes its own entry
        // there, read below.
        after.remove(kAuditTable);
        auto expected = saved;
        expected.remove(kAuditTable);
        QCOMPARE(after, expected);
        // The first row returned names this screen and the restore action.
        auto entry = CurrentDb().OpenRecordset("select log_screen, log_action from 操作日志");
        QCOMPARE(entry->text("log_screen"), QString("数据库恢复"));
        QCOMPARE(entry->text("log_action"), QString("恢复数据库"));
    }

    void restoreRefuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another screen is open") << "open";
        QTest::newRow("not a backup") << "foreign";
        QTest::newRow("the file went away after it was shown") << "gone";
    }
    void restoreRefuses()
    {
        QFETCH(QString, kind);
        TestDb t(true);
        QTemporaryDir dir;
        const QString file = dir.filePath("b.mdb");
        // The backup goes to a temporary folder, not the default one, so the last check can show
        // that no safety backup folder was made.
        backupDatabase(t.settings(), file);
        // Removing contracts makes any restore visible in the row comparison at the end.
        CurrentDb().ExeSql("delete from 合同");
        const auto before = qv::test::allRows(CurrentDb());
        // A top-level widget with another screen's title; shown only in the "open" case, where
        // that title appears in the refusal.
        QWidget other;
        other.setWindowTitle("楼盘查询");

        RestoreScreen w;
        ScriptedPrompt p;
        if (kind == "foreign") {
            QFile text(dir.filePath("notes.mdb"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a database");
            text.close();
            w.txtFile->setText(QDir::toNativeSeparators(text.fileName()));
            // showBackup re-reads whatever file the text box names.
            w.showBackup();
            const QString why = "文件 " + QDir::toNativeSeparators(text.fileName()) +
                                " 不是本程序的备份文件：它不是 SQLite 数据库文件。";
            // The same reason fills the information line and is later shown as the refusal
            // message.
            QCOMPARE(w.lblInfo->text(), why);
            QVERIFY(!w.cmdRestore->isEnabled());
            // An unreadable file leaves the count grid empty and the restore button disabled.
            QCOMPARE(w.grdCounts->rowCount(), 0);
            p.expectMessage(why, vbExclamation, std::nullopt);
        } else {
            w.txtFile->setText(QDir::toNativeSeparators(file));
            w.showBackup();
            QVERIFY(w.cmdRestore->isEnabled());
            if (kind == "open") {
                other.show();
                p.expectMessage("请先关闭其他窗口（楼盘查询），再恢复数据库。", vbExclamation, std::nullopt);
            } else {
                // Removed after it was shown, so only the check made at restore time can find it
                // missing.
                QVERIFY(QFile::remove(file));
                p.expectMessage("找不到文件：" + QDir::toNativeSeparators(file), vbExclamation, std::nullopt);
            }
        }
        w.cmdRestore_Click();
        QV_VERIFY_PROMPTS(p);
        // Every refusal leaves every table as it was.
        QCOMPARE(qv::test::allRows(CurrentDb()), before);
        // No safety backup was attempted, since the default backup folder was never created.
        QVERIFY(!QDir(backupFolder(t.settings())).exists());
    }

    void dailyBackupFailureIsShownOnceAtLogin()
    {
        TestDb t;
        CurrentDb();   // the login has opened the session
        QTemporaryDir dir;
        const QString blocked = dir.filePath("blocked");
        {
            // An empty file stands where the backup folder should be, so the folder cannot be
            // created.
            QFile f(blocked);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        WriteIni("BackupFolder", blocked);
        // The daily-backup failure is the ordinary backup failure text behind a fixed prefix.
        const QString failure = "每日自动备份：" + backupFailedMessage("无法创建文件夹 " + QDir::toNativeSeparators(blocked) + "。");
        ScriptedPrompt p;
        // One expectation for three logins: the failure must be shown once, not on every login.
        p.expectMessage(failure, vbExclamation, std::nullopt);
        for (int login = 0; login < 3; ++login) {
            // Clearing this setting makes each pass behave as a new day's first login.
            WriteIni("AutoBackupChecked", "");   // as on the first login of another day
            runDailyBackupAtLogin();
            waitForDailyBackup();
            // Delivers anything queued by the finished backup before the next pass or the check.
            QCoreApplication::sendPostedEvents();
        }
        QV_VERIFY_PROMPTS(p);
        // A folder that works: the day's backup is there, and nothing is shown.
        WriteIni("BackupFolder", dir.filePath("ok"));
        WriteIni("AutoBackupChecked", "");
        runDailyBackupAtLogin();
        waitForDailyBackup();
        QCoreApplication::sendPostedEvents();
        // The working folder adds no message to the one already shown.
        QV_VERIFY_PROMPTS(p);
        // Exactly one dated backup now sits in the working folder.
        QCOMPARE(datedBackups(dir.filePath("ok")).size(), qsizetype(1));
    }
};

QTEST_MAIN(TestBackupScreens)
#include "test_backupscreens.moc"
