// A PostgreSQL password given on the command line (in the URL or as password=) is refused before
// anything is done: every user of the machine sees a command line in the process list.
#include <QProcess>
#include <QtTest>

class TestCommandLinePassword : public QObject {
    Q_OBJECT
private slots:
    void passwordIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Port 1 on the loopback address: nothing listens, so a command that is not refused fails to
        // connect (exit 1) instead of doing anything.
        QTest::newRow("create, URL") << QStringList{"--create-database", "postgresql://sales:secret@127.0.0.1:1/quvela"} << 2;
        QTest::newRow("create, URL, empty password") << QStringList{"--create-database", "postgresql://sales:@127.0.0.1:1/quvela"} << 2;
        QTest::newRow("create, URL query") << QStringList{"--create-database", "postgres://sales@127.0.0.1:1/quvela?password=secret"} << 2;
        QTest::newRow("create, keywords") << QStringList{"--create-database", "host=127.0.0.1 port=1 user=sales dbname=quvela password=secret"} << 2;
        QTest::newRow("copy, target") << QStringList{"--copy-database", "/nonexistent/Data.mdb", "postgresql://sales:secret@127.0.0.1:1/quvela"} << 2;
        QTest::newRow("copy, source") << QStringList{"--copy-database", "host=127.0.0.1 port=1 user=sales dbname=q password='secret'", "/tmp/x.mdb"} << 2;
        QTest::newRow("no password") << QStringList{"--create-database", "postgresql://sales@127.0.0.1:1/quvela"} << 1;
    }
    void passwordIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PGPASSWORD");
        p.setProcessEnvironment(env);
        p.start(QUVELA_EXE, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(!err.contains("secret"), qPrintable(err));
        if (exitCode != 2) return;
        QVERIFY2(err.startsWith("不接受命令行中的数据库密码"), qPrintable(err));
        QVERIFY2(err.contains("PGPASSWORD") && err.contains("密码文件"), qPrintable(err));
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(TestCommandLinePassword)
#include "test_commandlinepassword.moc"
