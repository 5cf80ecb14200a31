// Engine faults as the user meets them: each known fault is told in Chinese from the engine's codes,
// a database lacking tables or columns is refused at open with their names, a file that vanishes
// under the open program reads as a lost connection with 重试, a lock wait shows the waiting dialog
// whose 取消 stores nothing, and a lock during the login offers 重试 and 取消.
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "core/db/engineerror.h"
#include "core/db/currentdb.h"
#include "core/db/statementwait.h"
#include "core/db/dberror.h"
#include "core/db/session.h"
#include "app/startup/loginwindow.h"
#include "core/waitdialog.h"
#include "model/schema.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace qv;
using test::ProgramEnded;
using test::ScriptedPrompt;
using test::TestDb;
using test::ShownMessage;

namespace {
bool onServer() { return TestDb::engine() == TestDb::Engine::PostgreSQL; }

// A prompt whose answers a test decides as the messages come (releasing a lock, putting a file back).
class AnsweringPrompt : public ScriptedPrompt {
public:
    std::function<int(const QString& text, int flags)> answer;
    int message(const QString& text, int flags, const std::optional<QString>& title) override
    {
        seen << ShownMessage{text, flags, title};
        return answer ? answer(text, flags) : vbOK;
    }
    QVector<ShownMessage> seen;
};

// A waiter without windows: it counts what the data layer asked for and presses 取消 when told.
class CountingWaiter : public StatementWaiter {
public:
    int begins = 0, dialogs = 0, ends = 0;
    qint64 cancelAfterMs = -1;
    QElapsedTimer clock;
    void begin() override
    {
        ++begins;
        clock.start();
    }
    void showDialog() override { ++dialogs; }
    bool poll() override { return cancelAfterMs < 0 || clock.elapsed() < cancelAfterMs; }
    void end() override { ++ends; }
};

struct WaiterInstalled {
    explicit WaiterInstalled(StatementWaiter* w) { setStatementWaiter(w); }
    ~WaiterInstalled() { setStatementWaiter(nullptr); }
};

int rowCount(clsCurrentDb& db, const QString& table)
{
    return db.OpenRecordset("select count(*) from " + table)->value(0).toInt();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}  // namespace

class TestDbFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Faults the engine reports during work, each decided from its code.
    void sessionFaultsAreToldInChinese_data()
    {
        QTest::addColumn<QString>("setup");       // run first, on the session
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("fileOnly");
        QTest::newRow("key clash") << "insert into 户型 values ('A1', 1, 1, 't', null, 'p')"
                                   << "insert into 户型 values ('A1', 2, 2, 't', null, 'p')"
                                   << int(DbErrorKind::KeyClash) << kKeyClash << false;
        QTest::newRow("read-only file") << "PRAGMA query_only = 1"
                                        << "insert into 户型 values ('A2', 1, 1, 't', null, 'p')"
                                        << int(DbErrorKind::ReadOnly) << "数据库文件是只读的" << true;
        QTest::newRow("read-only session") << "SET default_transaction_read_only = on"
                                           << "insert into 户型 values ('A2', 1, 1, 't', null, 'p')"
                                           << int(DbErrorKind::ReadOnly) << "没有在数据库服务器上修改数据的权限" << false;
    }
    void sessionFaultsAreToldInChinese()
    {
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(bool, fileOnly);
        if (fileOnly && onServer()) QSKIP("a fault of the file engine");
        if (!fileOnly && setup.startsWith("SET") && !onServer()) QSKIP("a fault of the server engine");
        TestDb t;
        CurrentDb().ExeSql(setup);
        try {
            CurrentDb().ExeSql(statement);
            QFAIL("the statement was accepted");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.description().startsWith(expected), qPrintable(e.description()));
        }
    }

    // A damaged file: the first read of a damaged table says so and what to do.
    void damagedFileIsTold()
    {
        if (onServer()) QSKIP("a fault of the file engine");
        TestDb t(true);
        const int page = CurrentDb().OpenRecordset("select rootpage from sqlite_master where name = 'tblUser'")
                             ->value(0).toInt();
        const int pageSize = CurrentDb().OpenRecordset("PRAGMA page_size")->value(0).toInt();
        ReleaseCurrentDb();
        {
            QFile f(t.path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(qint64(page - 1) * pageSize);
            f.write(QByteArray(pageSize, '\xff'));
        }
        ScriptedPrompt p;
        try {
            CurrentDb().OpenRecordset("select * from tblUser");
            QFAIL("the damaged table was read");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbErrorKind::Corrupt));
            QVERIFY2(e.description().startsWith("数据库文件已损坏"), qPrintable(e.description()));
            QVERIFY(e.description().contains("详细信息："));
        }
        QV_VERIFY_PROMPTS(p);
    }

    // Tables and columns the program needs are compared with the catalogue once, at open; a database
    // lacking any is refused naming them, before anything is written into it.
    void incompleteSchemaIsRefusedAtOpen_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("notNamed");
        QTest::newRow("renamed column") << QStringList{"ALTER TABLE 楼盘 RENAME COLUMN hos_price TO hos_cost"}
                                        << QStringList{"表 楼盘 的列 hos_price"} << QStringList{"表 户型"};
        QTest::newRow("dropped table") << QStringList{"DROP TABLE 收款登记"} << QStringList{"表 收款登记"}
                                       << QStringList{"的列"};
        QTest::newRow("dropped migrated table") << QStringList{"DROP TABLE 房源保留"} << QStringList{"表 房源保留"}
                                                << QStringList{"表 收款登记"};
        QTest::newRow("both") << QStringList{"DROP TABLE 收款登记", "ALTER TABLE 户型 RENAME COLUMN Hst_type TO Hst_kind"}
                              << QStringList{"表 收款登记", "表 户型 的列 Hst_type"} << QStringList{"表 楼盘"};
    }
    void incompleteSchemaIsRefusedAtOpen()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, named);
        QFETCH(QStringList, notNamed);
        TestDb t;
        for (const QString& c : changes) CurrentDb().ExeSql(c);
        ReleaseCurrentDb();
        ScriptedPrompt p;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        QCOMPARE(p.shown().size(), 1);
        const QString text = p.shown()[0].text;
        QVERIFY2(text.startsWith("数据库的结构与本程序版本不符"), qPrintable(text));
        for (const QString& n : named) QVERIFY2(text.contains(n), qPrintable(text));
        for (const QString& n : notNamed) QVERIFY2(!text.contains(n), qPrintable(text));
        QVERIFY(!CurrentDbExists());
    }

    // An empty file (or an empty server database) is no database of this program: refused, and left
    // as it was.
    void emptyDatabaseIsRefusedUntouched()
    {
        TestDb t;
        if (onServer()) {
            // A keyless table is a view over its rows table on the server.
            for (const TableDef& table : schemaTables())
                CurrentDb().ExeSql(table.key.isEmpty() ? "DROP TABLE " + table.name + "_rows CASCADE"
                                                       : "DROP TABLE " + table.name + " CASCADE");
            CurrentDb().ExeSql("DROP TABLE IF EXISTS SchemaVersion");
            ReleaseCurrentDb();
        } else {
            ReleaseCurrentDb();
            writeFile(t.path(), QByteArray());
        }
        ScriptedPrompt p;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        QCOMPARE(p.shown().size(), 1);
        QVERIFY2(p.shown()[0].text.startsWith("这个数据库中没有本程序的任何表"), qPrintable(p.shown()[0].text));
        if (!onServer()) QCOMPARE(QFileInfo(t.path()).size(), 0);
    }

    // The file is moved away (a network folder gone) under the open program: a save says the
    // connection is lost and nothing was saved; the next action reconnects once the file is back,
    // asking 重试 or 退出 meanwhile.
    void vanishedFileReadsAsLostConnection()
    {
        if (onServer()) QSKIP("a fault of the file engine");
        TestDb t;
        CurrentDb().ExeSql("insert into 户型 values ('B1', 1, 1, 't', null, 'p')");
        const QString away = t.path() + ".away";
        QVERIFY(QFile::rename(t.path(), away));
        AnsweringPrompt p;
        try {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 户型 values ('B2', 1, 1, 't', null, 'p')");
            tx.commit();
            QFAIL("saved into a file that is gone");
        } catch (const DbError& e) {
            QVERIFY2(e.connectionGone(), qPrintable(e.description()));
            QVERIFY2(e.description().startsWith(kFileConnectionLost), qPrintable(e.description()));
        }
        // The next read finds no file: 重试 (the file is put back meanwhile) reconnects and reads.
        p.answer = [&](const QString&, int flags) {
            if (flags != (vbRetryExit | vbCritical)) return int(vbOK);
            QFile::rename(away, t.path());
            return int(vbRetry);
        };
        QCOMPARE(rowCount(CurrentDb(), "户型"), 1);
        QCOMPARE(p.seen.size(), 1);
        QVERIFY2(p.seen[0].text.startsWith(kFileConnectionLost), qPrintable(p.seen[0].text));
        QVERIFY(p.seen[0].text.contains("重试"));
        QCOMPARE(CurrentDb().reconnections(), 1);
        // And the next save works without restarting the program.
        CurrentDb().ExeSql("insert into 户型 values ('B3', 1, 1, 't', null, 'p')");
        QCOMPARE(rowCount(CurrentDb(), "户型"), 2);
    }

    // 退出 on that message ends the program.
    void lostFileAndExitEndsTheProgram()
    {
        if (onServer()) QSKIP("a fault of the file engine");
        TestDb t;
        CurrentDb();
        QVERIFY(QFile::rename(t.path(), t.path() + ".away"));
        QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().ExeSql("insert into 户型 values ('C1', 1, 1, 't', null, 'p')"));
        AnsweringPrompt p;
        p.answer = [](const QString&, int) { return int(vbCancel); };
        try {
            CurrentDb().OpenRecordset("select * from 户型");
            QFAIL("read without a file");
        } catch (const ProgramEnded& e) {
            QCOMPARE(e.code, 1);
        }
        QCOMPARE(p.seen.size(), 1);
        QCOMPARE(p.seen[0].flags, int(vbRetryExit | vbCritical));
    }

    // Another workstation holds the write lock: the busy cursor at once, after a second the waiting
    // dialog; 取消 gives up the save at once and stores nothing.
    void lockWaitShowsDialogAndCancelStoresNothing()
    {
        TestDb t;
        CurrentDb();
        auto other = t.otherWorkstation();
        Transaction held(*other);
        other->ExeSql("insert into 户型 values ('D0', 1, 1, 't', null, 'p')");

        WaitDialogWaiter waiter;
        WaiterInstalled installed(&waiter);
        QElapsedTimer clock;
        qint64 shownAt = -1;
        bool busyCursor = false;
        QString label;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            busyCursor = busyCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            QDialog* d = waiter.dialog();
            if (!d || !d->isVisible() || shownAt >= 0) return;
            shownAt = clock.elapsed();
            label = d->findChild<QLabel*>("lblWaiting")->text();
            QTimer::singleShot(300, d, [d] { d->findChild<QPushButton*>("cmdCancel")->click(); });
        });
        watch.start();
        clock.start();
        try {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 户型 values ('D1', 1, 1, 't', null, 'p')");
            tx.commit();
            QFAIL("saved while another workstation held the lock");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbErrorKind::Cancelled));
            QVERIFY2(e.description().contains("没有保存"), qPrintable(e.description()));
        }
        const qint64 answered = clock.elapsed();
        watch.stop();
        QVERIFY(busyCursor);
        QVERIFY2(shownAt >= 1000, qPrintable(QString::number(shownAt)));
        QCOMPARE(label, QString("正在等待其他工作站完成操作..."));
        // Given up on 取消, well before the 10 s lock wait would have ended.
        QVERIFY2(answered < 6000, qPrintable(QString::number(answered)));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!waiter.dialog());
        held.commit();
        QCOMPARE(rowCount(CurrentDb(), "户型"), 1);   // only the other workstation's row
        CurrentDb().ExeSql("insert into 户型 values ('D2', 1, 1, 't', null, 'p')");   // the next save works
        QCOMPARE(rowCount(CurrentDb(), "户型"), 2);
    }

    // A quick statement shows neither the dialog nor leaves the cursor busy; one that waits long
    // without 取消 ends after the lock wait with the busy message.
    void lockWaitRunsOutWithoutCancel()
    {
        TestDb t;
        CurrentDb();
        CountingWaiter waiter;
        WaiterInstalled installed(&waiter);
        QCOMPARE(rowCount(CurrentDb(), "户型"), 0);
        QCOMPARE(waiter.dialogs, 0);
        QCOMPARE(waiter.begins, waiter.ends);

        auto other = t.otherWorkstation();
        Transaction held(*other);
        const int dialogsBefore = waiter.dialogs;
        try {
            Transaction tx(CurrentDb());
            QFAIL("took the lock another workstation holds");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbErrorKind::Busy));
        }
        QCOMPARE(waiter.dialogs, dialogsBefore + 1);
        QCOMPARE(waiter.ends, waiter.begins);
    }

    // A lock held by another program during the login: 重试 waits again, 取消 returns to the login
    // window; neither ends the program, and the login works once the lock is gone.
    void lockAtLoginOffersRetryAndCancel()
    {
        if (onServer()) QSKIP("a whole-file lock is the file engine's");
        TestDb t;
        const ConnectionSettings s = t.settings();
        auto other = std::make_unique<clsCurrentDb>(s);
        other->ExeSql("BEGIN EXCLUSIVE");
        other->ExeSql("insert into 户型 values ('E1', 1, 1, 't', null, 'p')");
        ReleaseCurrentDb();

        AnsweringPrompt p;
        int asked = 0;
        p.answer = [&](const QString& text, int flags) {
            if (!text.startsWith(LoginWindow::kLoginBusyText) || flags != (vbRetryCancel | vbExclamation)) return int(vbOK);
            return ++asked == 1 ? int(vbRetry) : int(vbCancel);
        };
        LoginWindow login;
        login.txtUser->setText("admin");
        login.txtPws->setText("pelix");
        login.IsBOK_Click();            // busy, 重试, busy again, 取消
        QCOMPARE(asked, 2);
        QVERIFY(!LoginSucceeded);
        QCOMPARE(login.failedAttempts(), 0);

        other->ExeSql("ROLLBACK");
        login.IsBOK_Click();
        QVERIFY(LoginSucceeded);
        QCOMPARE(asked, 2);
        LoginSucceeded = false;
    }

    // The attachment folder beside the database cannot be made: a clear message and a clean end,
    // under the splash's timer where nothing else would catch it.
    void attachmentFolderFailureEndsCleanly()
    {
        if (onServer()) QSKIP("the file engine keeps attachments beside the database file");
        TestDb t;
        ReleaseCurrentDb();
        writeFile(t.folder() + "Attachment", "in the way");
        ScriptedPrompt p;
        try {
            LoginWindow login;
            QFAIL("the login opened without its attachment folder");
        } catch (const ProgramEnded& e) {
            QCOMPARE(e.code, 1);
        }
        QCOMPARE(p.shown().size(), 1);
        QVERIFY(p.shown()[0].text.startsWith("无法创建附件文件夹："));
        QVERIFY2(p.shown()[0].text.contains("同名的文件"), qPrintable(p.shown()[0].text));
        QCOMPARE(p.shown()[0].flags, int(vbCritical));
    }

    // On the server engine the attachments are the workstation's own: a program folder where the
    // folder cannot be made (an installed program) uses the user's data folder instead.
    void serverAttachmentsFallBackToUserFolder()
    {
        if (!onServer()) QSKIP("the server engine's case");
        TestDb t;
        writeFile(t.folder() + "Attachment", "in the way");
        LocateDatabase();
        const QString own = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        QCOMPARE(AttachmentFolder, own + QDir::separator() + "Attachment" + QDir::separator());
        QVERIFY(QFileInfo(own + "/Attachment").isDir());
    }
};

QTEST_MAIN(TestDbFaults)
#include "test_dbfaults.moc"
