// The server failing under the program, on a private cluster of its own that listens on the loopback
// address with scram passwords from a password file, as an office runs it: down at start-up, a wrong
// or missing password, an unknown database or host name, restarted under an open session, its
// processes stopped (a hung server, a pulled cable), and a database whose tables are not the
// program's. Each case checks the message, the time until the call returns and the rows on the server.
#include "core/appservices.h"
#include "core/db/password.h"
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/db/engineerror.h"
#include "core/db/statementwait.h"
#include "core/db/dberror.h"
#include "core/db/inifile.h"
#include "support/scriptedprompt.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qv;
using test::ProgramEnded;
using test::ScriptedPrompt;
using test::ShownMessage;

namespace {
// The login role, password and database that create() sets up. The same values go into the
// program's settings and the password file, so each case changes one of them to cause its fault.
const QString kUser = "sales";
const QString kPassword = "Kai-men 7";
const QString kDatabase = "quvela";
// The flags the retry/exit question must carry. The prompts use them to tell that question apart
// from other messages.
const int kAskFlags = vbRetryExit | vbCritical;

// Returns the first folder holding both an executable initdb and an executable pg_ctl. The two
// environment variables are tried first, then each folder under /usr/lib/postgresql in reverse
// name order. It returns empty when none qualifies, and create() turns that into its skip reason.
QString serverBinaries()
{
    QStringList candidates{qEnvironmentVariable("PG_CLUSTER_BINDIR"), qEnvironmentVariable("QUVELA_PG_BINDIR")};
    for (const QString& d : QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        candidates << "/usr/lib/postgresql/" + d + "/bin";
    for (const QString& c : candidates)
        if (!c.isEmpty() && QFileInfo(c + "/initdb").isExecutable() && QFileInfo(c + "/pg_ctl").isExecutable()) return c;
    return {};
}

// Binds a socket to port 0 on the loopback interface so the system picks an unused port, reads
// that port back and closes the socket. The port is only known to be free at that moment; create()
// starts the server on it straight away.
int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// A prompt whose answers the test decides as the messages come (starting the server meanwhile).
class AnsweringPrompt : public ScriptedPrompt {
public:
    // Decides what each message returns. Without it every message is answered vbCancel, which the
    // start-up cases expect to end the program.
    std::function<int(const QString& text, int flags)> answer;
    QVector<ShownMessage> seen;
    QElapsedTimer clock;
    // Milliseconds from the start of clock to the first message. It stays -1 until a message
    // comes, and also when clock was never started.
    qint64 firstAt = -1;
    int message(const QString& text, int flags, const std::optional<QString>& title) override
    {
        if (firstAt < 0 && clock.isValid()) firstAt = clock.elapsed();
        seen << ShownMessage{text, flags, title};
        return answer ? answer(text, flags) : int(vbCancel);
    }
};

// The window side in a test: nothing to show, never cancels.
class PatientWaiter : public StatementWaiter {
public:
    // poll() always returns true and the other calls do nothing. Only showDialog is counted, so a
    // test can see that a slow statement reached the dialog.
    void begin() override {}
    void showDialog() override { ++dialogs; }
    bool poll() override { return true; }
    void end() override {}
    int dialogs = 0;
};

// A private PostgreSQL server in a temporary folder. create() runs once; then start, stop, restart
// and signalAll change its state. psql and query connect as the superuser through the Unix socket
// in the folder. The destructor resumes any stopped processes before stopping the server.
class Cluster {
public:
    QTemporaryDir dir;
    QString bin, data, error;
    int port = 0;

    bool create()
    {
        bin = serverBinaries();
        if (bin.isEmpty()) return fail("no PostgreSQL server binaries");
        data = dir.path() + "/data";
        // initdb will not run as root, so under root the folder is given to the postgres user and
        // asOwner runs each server command through runuser.
        if (::geteuid() == 0 && !run({"chown", "postgres", dir.path()})) return false;
        // Socket connections are trusted, so the test's own psql needs no password. TCP requires
        // scram, which is the path the program takes.
        if (!asOwner({bin + "/initdb", "-D", data, "-U", "postgres", "--auth-local=trust",
                      "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}))
            return false;
        port = freeLoopbackPort();
        if (!start()) return false;
        // The role gets a password and owns the database, so the program connects as that role
        // over TCP with the password file.
        return psql("CREATE ROLE " + kUser + " LOGIN PASSWORD '" + kPassword + "'") &&
               psql("CREATE DATABASE " + kDatabase + " OWNER " + kUser);
    }
    bool start()
    {
        // -w waits up to 30 s until the server accepts connections. The -o options limit TCP to
        // loopback, put the socket in the temporary folder, use the chosen port, and turn fsync
        // off.
        return asOwner({bin + "/pg_ctl", "-D", data, "-l", dir.path() + "/server.log", "-w", "-t", "30", "-o",
                        QString("-c listen_addresses=127.0.0.1 -k %1 -p %2 -c fsync=off -c max_connections=40")
                            .arg(dir.path())
                            .arg(port),
                        "start"});
    }
    bool stop() { return asOwner({bin + "/pg_ctl", "-D", data, "-m", "fast", "-w", "stop"}); }
    // restart passes the same options, so the port and socket folder stay the same. Fast mode ends
    // open sessions, which restartUnderOpenSession depends on.
    bool restart()
    {
        return asOwner({bin + "/pg_ctl", "-D", data, "-m", "fast", "-w", "-t", "30", "-o",
                        QString("-c listen_addresses=127.0.0.1 -k %1 -p %2 -c fsync=off -c max_connections=40")
                            .arg(dir.path())
                            .arg(port),
                        "-l", dir.path() + "/server.log", "restart"});
    }
    // SIGSTOP / SIGCONT to the server and all its processes: a server that stays silent.
    void signalAll(int sig)
    {
        // The first line of postmaster.pid is the server's process id.
        QFile pidFile(data + "/postmaster.pid");
        if (!pidFile.open(QIODevice::ReadOnly)) return;
        const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
        QList<pid_t> all{postmaster};
        for (const QString& p : QDir("/proc").entryList(QDir::Dirs)) {
            QFile stat("/proc/" + p + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            // The command name in /proc/<pid>/stat is in parentheses and may contain spaces, so
            // fields are read after the last ')'. fields[0] is the state and fields[1] the parent
            // id, so this finds the server's direct children.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toInt() == postmaster) all << pid_t(p.toInt());
        }
        for (pid_t pid : all) ::kill(pid, sig);
    }
    bool psql(const QString& sql, const QString& database = "postgres")
    {
        return run({bin + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir.path(), "-p", QString::number(port),
                    "-U", "postgres", "-d", database, "-c", sql});
    }
    // -At prints bare values, so a count comes back as a plain number. Errors are only logged, and
    // a failed query returns empty text, which toInt() reads as 0.
    QString query(const QString& sql, const QString& database = kDatabase)
    {
        QProcess p;
        p.start(bin + "/psql", {"-X", "-At", "-h", dir.path(), "-p", QString::number(port), "-U", "postgres", "-d",
                                database, "-c", sql});
        p.waitForFinished(30000);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (!err.isEmpty()) qWarning("psql: %s", qPrintable(err));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The settings the program uses: TCP on the loopback address, the password from the password file.
    ConnectionSettings settings(const QString& database = kDatabase) const
    {
        // No password is set here; libpq finds it in the file named by PGPASSFILE.
        ConnectionSettings s;
        s.engine = ConnectionSettings::Engine::PostgreSQL;
        s.pgHost = "127.0.0.1";
        s.pgPort = port;
        s.pgDatabase = database;
        s.pgUser = kUser;
        return s;
    }
    ~Cluster()
    {
        // SIGCONT comes first, so a server left stopped by a failed case can still handle the fast
        // shutdown.
        if (!data.isEmpty() && QFileInfo::exists(data + "/postmaster.pid")) {
            signalAll(SIGCONT);
            stop();
        }
    }

private:
    bool fail(const QString& e)
    {
        error = e;
        return false;
    }
    bool run(const QStringList& cmd)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(cmd.first(), cmd.mid(1));
        // A command that does not finish within 60 s, or that exits non-zero, fails and keeps its
        // merged output in error; initTestCase shows that text when it skips.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return fail(cmd.join(' ') + ": " + QString::fromLocal8Bit(p.readAll()));
        return true;
    }
    bool asOwner(const QStringList& cmd)
    {
        return ::geteuid() == 0 ? run(QStringList{"runuser", "-u", "postgres", "--"} + cmd) : run(cmd);
    }
};
}  // namespace

class TestServerFaults : public QObject {
    Q_OBJECT
    Cluster* cluster_ = nullptr;
    QTemporaryDir programFolder_;
    QTemporaryDir passwords_;

    // Rewrites the password file with one line: host, this cluster's port, any database, the user
    // and the password. A null password leaves the file empty, which makes the "no password"
    // fault. Owner-only permissions are needed because libpq ignores a password file that others
    // can read.
    void usePasswordFile(const QString& password)
    {
        const QString file = passwords_.path() + "/pgpass";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!password.isNull()) f.write(QString("127.0.0.1:%1:*:%2:%3\n").arg(cluster_->port).arg(kUser, password).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", file.toLocal8Bit());
    }
    // Also sets SqlServer, so the start-up cases can check that a failure empties it and a success
    // keeps it.
    void configure(const QString& database = kDatabase, const QString& host = "127.0.0.1")
    {
        WriteIni("DataBaseEngine", "PostgreSQL");
        WriteIni("PgHost", host);
        WriteIni("PgPort", QString::number(cluster_->port));
        WriteIni("PgDatabase", database);
        WriteIni("PgUser", kUser);
        WriteIni("SqlServer", "db01");
    }
    // Counts through the cluster's superuser psql, apart from the program's session, so it shows
    // what the server really holds.
    int rows(const QString& where) { return cluster_->query("select count(*) from 户型 where " + where).toInt(); }

private slots:
    void initTestCase()
    {
        qv::setCheapPasswordHashForTests(true);
        // Unset so it cannot override the password file.
        qunsetenv("PGPASSWORD");
        // The child process started by unknownHostName runs only that case and needs no cluster.
        if (qEnvironmentVariableIsSet("QUVELA_IN_PRIVATE_RESOLVER")) return;   // the host-name case alone
        cluster_ = new Cluster;
        if (!cluster_->create()) QSKIP(qPrintable("no private server: " + cluster_->error));
        usePasswordFile(kPassword);
        clsCurrentDb creator(cluster_->settings());
        createDatabase(creator, true);
    }
    void cleanupTestCase()
    {
        ReleaseCurrentDb();
        delete cluster_;
    }
    // Each case starts with no session, an empty program folder with newly written settings, and
    // the right password.
    void init()
    {
        if (qEnvironmentVariableIsSet("QUVELA_IN_PRIVATE_RESOLVER")) return;
        ReleaseCurrentDb();
        setAppFolderForTests(programFolder_.path());
        configure();
        usePasswordFile(kPassword);
    }
    void cleanup()
    {
        // The waiter used in silentServerIsNoticed is a local of that function, so the pointer is
        // cleared here.
        setStatementWaiter(nullptr);
        ReleaseCurrentDb();
        setAppFolderForTests(QString());
    }

    // Start-up failures: a message saying what is wrong and what to do, 重试 and 退出; 退出 keeps the
    // ending (the three keys emptied, the program ended), within the connect timeout.
    void startupFailureIsToldWithRetry_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server down") << "down" << "无法连接数据库服务器 127.0.0.1（端口 %1）：服务器没有运行";
        QTest::newRow("wrong password") << "wrong password" << "数据库服务器拒绝了用户“sales”的密码。请在 PostgreSQL 的密码文件";
        QTest::newRow("no password") << "no password" << "数据库服务器要求用户“sales”的密码，但没有找到密码。";
        QTest::newRow("unknown database") << "unknown database" << "数据库服务器上没有名为“nodb”的数据库。";
        QTest::newRow("renamed column") << "renamed column" << "数据库的结构与本程序版本不符，缺少：表 楼盘 的列 hos_price。";
        QTest::newRow("dropped table") << "dropped table" << "数据库的结构与本程序版本不符，缺少：表 收费。";
    }
    void startupFailureIsToldWithRetry()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        // Only the server-down message contains the port.
        if (fault == "down") expected = expected.arg(cluster_->port);
        if (fault == "down") QVERIFY2(cluster_->stop(), qPrintable(cluster_->error));
        if (fault == "wrong password") usePasswordFile("not the password");
        if (fault == "no password") usePasswordFile(QString());
        if (fault == "unknown database") configure("nodb");
        // A schema fault needs a database that is otherwise the program's, so one is created whole
        // and then one table is dropped or one column renamed.
        if (fault == "renamed column" || fault == "dropped table") {
            // A scratch database: the program's tables, one of them changed.
            QVERIFY(cluster_->psql("CREATE DATABASE scratch OWNER " + kUser));
            {
                clsCurrentDb creator(cluster_->settings("scratch"));
                createDatabase(creator, false);
            }
            QVERIFY(cluster_->psql(fault == "dropped table" ? "DROP TABLE 收费" : "ALTER TABLE 楼盘 RENAME COLUMN hos_price TO hos_cost",
                                   "scratch"));
            configure("scratch");
        }
        // No answer is set, so the prompt returns vbCancel and CurrentDb is expected to end the
        // program with ProgramEnded.
        AnsweringPrompt p;
        p.clock.start();
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        const qint64 answered = p.clock.elapsed();
        // The server and scratch database are restored before the checks, because a failed
        // QCOMPARE returns at once and would leave them for the next case.
        if (fault == "down") QVERIFY2(cluster_->start(), qPrintable(cluster_->error));
        if (fault == "renamed column" || fault == "dropped table") QVERIFY(cluster_->psql("DROP DATABASE scratch"));
        QCOMPARE(p.seen.size(), 1);
        QVERIFY2(p.seen[0].text.startsWith(expected), qPrintable(p.seen[0].text));
        QVERIFY2(p.seen[0].text.endsWith("按“重试”再次连接；按“退出”结束程序。"), qPrintable(p.seen[0].text));
        QCOMPARE(p.seen[0].flags, kAskFlags);
        QVERIFY2(answered < 8000, qPrintable(QString::number(answered)));
        // The ending empties SqlServer but keeps the other keys, such as PgUser.
        IniFile ini(IniPath(), "UserDefault");
        QCOMPARE(ini.value("SqlServer"), QString());
        QCOMPARE(ini.value("PgUser"), kUser);
    }

    // The server is only restarting: 重试 once it runs again opens the session.
    void retryAtStartupConnectsOnceTheServerRuns()
    {
        QVERIFY2(cluster_->stop(), qPrintable(cluster_->error));
        AnsweringPrompt p;
        // The one retry/exit question starts the server and answers retry, so the session opens
        // after exactly one message.
        p.answer = [this](const QString&, int flags) {
            if (flags != kAskFlags) return int(vbOK);
            cluster_->start();
            return int(vbRetry);
        };
        const int units = CurrentDb().OpenRecordset("select count(*) from 楼盘")->value(0).toInt();
        QVERIFY(units > 0);
        QCOMPARE(units, cluster_->query("select count(*) from 楼盘").toInt());
        QCOMPARE(p.seen.size(), 1);
        QCOMPARE(ReadIni("SqlServer"), QString("db01"));
    }

    // A restart under an open session: a read is repeated on a new connection without a word; a
    // save in flight is reported as not saved and is absent; the next save works.
    void restartUnderOpenSession()
    {
        AnsweringPrompt p;
        const int units = CurrentDb().OpenRecordset("select * from 楼盘")->RecordCount();
        QVERIFY(units > 0);
        // The restart ends the session's connection. The next read reconnects and repeats, counted
        // in reconnections() and without a message.
        QVERIFY2(cluster_->restart(), qPrintable(cluster_->error));
        QCOMPARE(CurrentDb().OpenRecordset("select * from 楼盘")->RecordCount(), units);
        QCOMPARE(CurrentDb().reconnections(), 1);
        QCOMPARE(p.seen.size(), 0);

        try {
            Transaction tx(CurrentDb());
            // R1 is sent before the restart and R2 after it. The transaction's connection is gone,
            // so the whole save fails as NotSaved, and R1 is absent because it was never
            // committed.
            CurrentDb().ExeSql("insert into 户型 values ('R1', 1, 1, 't', null, 'p')");
            QVERIFY2(cluster_->restart(), qPrintable(cluster_->error));
            CurrentDb().ExeSql("insert into 户型 values ('R2', 1, 1, 't', null, 'p')");
            tx.commit();
            QFAIL("a save across a restart was reported as saved");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbErrorKind::NotSaved));
            QVERIFY2(e.description().startsWith(kServerConnectionLost + "，本次修改没有保存"), qPrintable(e.description()));
        }
        QCOMPARE(rows("Hst_ID in ('R1', 'R2')"), 0);
        {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 户型 values ('R1', 1, 1, 't', null, 'p')");
            CurrentDb().ExeSql("insert into 户型 values ('R2', 1, 1, 't', null, 'p')");
            tx.commit();
        }
        QCOMPARE(rows("Hst_ID in ('R1', 'R2')"), 2);
        QCOMPARE(p.seen.size(), 0);
    }

    // The server's processes stopped: a save in flight returns within about 15 s as not saved and
    // leaves nothing; a read asks 重试/退出 while the server stays silent and, once it answers again,
    // reads on a new connection.
    void silentServerIsNoticed()
    {
        PatientWaiter waiter;
        CurrentDb();
        setStatementWaiter(&waiter);
        AnsweringPrompt p;
        QElapsedTimer clock;
        try {
            Transaction tx(CurrentDb());
            CurrentDb().ExeSql("insert into 户型 values ('S1', 1, 1, 't', null, 'p')");
            // SIGSTOP freezes every server process while its sockets stay open, so the client sees
            // no error, only silence.
            cluster_->signalAll(SIGSTOP);
            clock.start();
            CurrentDb().ExeSql("insert into 户型 values ('S2', 1, 1, 't', null, 'p')");
            tx.commit();
            QFAIL("a save to a silent server was reported as saved");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbErrorKind::NotSaved));
        }
        const qint64 saveAnswered = clock.elapsed();
        qInfo("a save to the stopped server answered after %lld ms", saveAnswered);
        QVERIFY2(saveAnswered < 15000, qPrintable(QString::number(saveAnswered)));
        QVERIFY(waiter.dialogs >= 1);

        p.clock.start();
        // Only the lost-connection question is answered retry, after the processes are resumed;
        // any other message gets vbOK.
        p.answer = [this](const QString& text, int flags) {
            if (flags != kAskFlags || !text.startsWith(kServerConnectionLost)) return int(vbOK);
            cluster_->signalAll(SIGCONT);
            return int(vbRetry);
        };
        const int units = CurrentDb().OpenRecordset("select * from 楼盘")->RecordCount();
        QVERIFY(units > 0);
        QCOMPARE(p.seen.size(), 1);
        QVERIFY2(p.firstAt < 15000, qPrintable(QString::number(p.firstAt)));
        // Neither insert of the failed save reached the server.
        QCOMPARE(rows("Hst_ID in ('S1', 'S2')"), 0);

        // A statement on a silent server that is only reading: noticed the same way.
        cluster_->signalAll(SIGSTOP);
        p.seen.clear();
        p.firstAt = -1;
        p.clock.restart();
        // The read is still answered after the retry, with the same row count as before.
        QCOMPARE(CurrentDb().OpenRecordset("select * from 楼盘")->RecordCount(), units);
        QCOMPARE(p.seen.size(), 1);
        qInfo("a read on the stopped server asked after %lld ms", p.firstAt);
        QVERIFY2(p.firstAt < 20000, qPrintable(QString::number(p.firstAt)));
    }

    // An unknown host name, resolved on this machine only: the test runs itself again in a private
    // mount namespace whose name service knows only its own hosts file, so no query leaves the machine.
    void unknownHostName()
    {
        // The child branch: a host name with the .invalid suffix is set, which its private hosts
        // file cannot resolve.
        if (qEnvironmentVariableIsSet("QUVELA_IN_PRIVATE_RESOLVER")) {
            QTemporaryDir folder;
            setAppFolderForTests(folder.path());
            WriteIni("DataBaseEngine", "PostgreSQL");
            WriteIni("PgHost", "quvela-office-db.invalid");
            WriteIni("PgPort", "5432");
            WriteIni("PgDatabase", kDatabase);
            WriteIni("PgUser", kUser);
            AnsweringPrompt p;
            QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
            QCOMPARE(p.seen.size(), 1);
            QVERIFY2(p.seen[0].text.startsWith("找不到数据库服务器“quvela-office-db.invalid”：这个主机名无法解析。"),
                     qPrintable(p.seen[0].text));
            QCOMPARE(p.seen[0].flags, kAskFlags);
            return;
        }
        // unshare --mount and the bind mounts need root.
        if (::geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty())
            QSKIP("a private mount namespace needs root and unshare");
        QTemporaryDir files;
        QFile hosts(files.path() + "/hosts"), nss(files.path() + "/nsswitch.conf");
        QVERIFY(hosts.open(QIODevice::WriteOnly) && nss.open(QIODevice::WriteOnly));
        // The hosts file knows only localhost, and name lookup uses files alone, so the lookup
        // fails without any network query.
        hosts.write("127.0.0.1 localhost\n");
        nss.write("hosts: files\n");
        hosts.close();
        nss.close();
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUVELA_IN_PRIVATE_RESOLVER", "1");
        child.setProcessEnvironment(env);
        // The bind mounts cover /etc/hosts and nsswitch.conf only inside the new mount namespace.
        // exec then runs this test binary with just this function, and the environment variable
        // sends it to the child branch.
        child.start("unshare", {"--mount", "sh", "-c",
                                "mount --bind \"$1\" /etc/hosts && mount --bind \"$2\" /etc/nsswitch.conf && exec \"$3\" unknownHostName",
                                "sh", hosts.fileName(), nss.fileName(), QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAll());
        // A failed mount or unshare, for example where the environment forbids it, skips the case
        // instead of failing it.
        if (out.contains("mount: ") || out.contains("unshare: ")) QSKIP(qPrintable("no private mount namespace: " + out));
        // The child passes only if it exits 0 and its output reports this case as passed.
        QVERIFY2(child.exitCode() == 0 && out.contains("PASS   : TestServerFaults::unknownHostName()"), qPrintable(out));
    }
};

QTEST_MAIN(TestServerFaults)
#include "test_serverfaults.moc"
