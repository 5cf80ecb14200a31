// The program's command line, run as a user runs it: help, version, wrong options, the modes it dispatches.
#include "model/schema.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The result of one run. When the run times out, exitCode stays -1, crashed stays false and err
// says so, so a test that compares the status or the standard error fails and shows why.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QString out, err;
};

// The program next to the tests' folder, with no display at all: a GUI start would fail, not wait for a user.
Run runQuvela(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables go, so neither an X nor a Wayland session can be reached. Forcing
    // xcb, which needs DISPLAY, keeps Qt from choosing another platform that could start without
    // one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    // The path is relative to the test binary's folder, so the program must sit one level above it
    // in the build tree; initTestCase checks this first.
    p.start(QCoreApplication::applicationDirPath() + "/../quvela", args);
    Run r;
    // Each run gets sixty seconds. On a timeout the process is killed and waited for, so no stray
    // program is left running.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish";
        return r;
    }
    // A crash makes exitCode meaningless, which is why the tests for wrong arguments check crashed
    // first.
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs the sqlite3 command-line tool, which must be on PATH. The output is trimmed, so a one-value
// query such as count(*) compares equal to "1". On failure the text starts with "sqlite3 failed:",
// which never equals an expected value, so the comparison shows the error.
QString sqlite3Rows(const QString& file, const QString& sql)
{
    QProcess p;
    p.start("sqlite3", {file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "sqlite3 failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Option names in a text, in the order they first appear.
QStringList optionNames(const QString& text)
{
    // The lookbehind refuses a dash or word character before the match. So "--create-database"
    // yields only itself, not "-database" or "-create". The first letter must be lowercase, so
    // "-1" or a bare "--" are not taken.
    static const QRegularExpression option(R"((?<![\w-])(--?[a-z][a-z-]*))");
    QStringList names;
    // A name seen twice in one text counts once.
    for (const auto& m : option.globalMatch(text)) {
        if (!names.contains(m.captured(1))) names << m.captured(1);
    }
    return names;
}
}  // namespace

// dir_ is the working folder for runs that might create files, so a file made by mistake can be
// seen there.
class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        // Without the built program every later test would fail on timeouts; this stops the run
        // with one clear message.
        QVERIFY2(QFileInfo(QCoreApplication::applicationDirPath() + "/../quvela").isExecutable(),
                 "build the quvela target first");
    }

    void helpWinsOverEverythingElse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("after a mode") << QStringList{"--create-database", "help.mdb", "--help"};
        QTest::newRow("after a wrong option") << QStringList{"--bogus", "--help"};
    }
    void helpWinsOverEverythingElse()
    {
        QFETCH(QStringList, args);
        const QDir cwd = QDir::current();
        // The working folder is restored before any check, because a failing QCOMPARE returns at
        // once and would leave the test process in dir_.
        QDir::setCurrent(dir_.path());
        const Run r = runQuvela(args);
        QDir::setCurrent(cwd.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("用法：quvela"));
        QCOMPARE(r.err, QString());
        // The mode given before --help was not carried out.
        QVERIFY(!QFileInfo::exists(dir_.filePath("help.mdb")));
    }

    // Every option the usage shows is in the manual page's option list, and the other way round.
    void helpAndManualPageListTheSameOptions()
    {
        const Run r = runQuvela({"--help"});
        QStringList helpOptions;
        // Only usage lines starting with two spaces and a dash are option lines, so options
        // mentioned in the usage's prose are not counted.
        for (const QString& line : r.out.split('\n')) {
            if (line.startsWith("  -")) helpOptions += optionNames(line);
        }
        // If QUVELA_SOURCE_DIR is unset, the path becomes "/packaging/quvela.1" and the failed
        // open names it.
        QFile page(qEnvironmentVariable("QUVELA_SOURCE_DIR") + "/packaging/quvela.1");
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QStringList lines = QString::fromUtf8(page.readAll()).split('\n');
        QStringList pageOptions;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            // A man-page option entry is a .TP line followed by a bold line starting with an
            // escaped dash. Stripping \fB, \fR, \fI and then backslashes turns "\fB\-\-output\fR
            // \fIfile\fR" into "--output file".
            if (lines[i] == ".TP" && lines[i + 1].startsWith("\\fB\\-"))
                pageOptions += optionNames(QString(lines[i + 1]).remove("\\fB").remove("\\fR").remove("\\fI").remove('\\'));
        }
        // The fixed list catches an option dropped from both places at once, which the comparison
        // alone would miss.
        for (const QString must : {"--help", "--version", "--create-database", "--sample-data", "--copy-database",
                                    "--export", "--format", "--output", "--backup", "--restore", "--import", "--update"})
            QVERIFY2(helpOptions.contains(must), qPrintable(must + " missing from --help"));
        // Sorted because the two may order options differently. Duplicates across lines remain, so
        // an option listed twice in one and once in the other still fails.
        helpOptions.sort();
        pageOptions.sort();
        QCOMPARE(pageOptions, helpOptions);
    }

    void versionNamesProgramAndVersion()
    {
        for (const QString form : {"--version", "-v"}) {
            const Run r = runQuvela({form});
            QCOMPARE(r.exitCode, 0);
            // The whole standard output must be exactly this one line, its newline included.
            QCOMPARE(r.out, QString("Quvela售楼管理系统 1.0.0\n"));
        }
    }

    // A wrong argument anywhere: the usage on standard error, status 2, no window tried (there is no display to
    // try it on), nothing made; the message names the first argument that is wrong.
    void wrongArgumentsGiveUsageAndStatus2_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown long option") << QStringList{"--bogus"} << "--bogus";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "-x";
        QTest::newRow("stray word") << QStringList{"Data.mdb"} << "Data.mdb";
        QTest::newRow("modifier without its mode") << QStringList{"--sample-data"} << "--sample-data";
        // "offscreen" is taken as the value of -platform, not as a stray word, so the first wrong
        // argument is --nope.
        QTest::newRow("Qt options pass, with their values") << QStringList{"-platform", "offscreen", "-reverse", "--nope"} << "--nope";
        QTest::newRow("Qt options with two dashes and =") << QStringList{"--style=fusion", "--nope"} << "--nope";
        // -platform comes last with no value, so it is the one named.
        QTest::newRow("Qt option lacking its value") << QStringList{"-reverse", "-platform"} << "-platform";
        QTest::newRow("mode with a misspelt modifier") << QStringList{"--create-database", "made.mdb", "--sample"} << "--sample";
        QTest::newRow("modifier of another mode") << QStringList{"--copy-database", "made.mdb", "b.mdb", "--sample-data"}
                                                  << "--sample-data";
    }
    void wrongArgumentsGiveUsageAndStatus2()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const QDir cwd = QDir::current();
        QDir::setCurrent(dir_.path());
        const Run r = runQuvela(args);
        QDir::setCurrent(cwd.path());
        // A crash is reported with its standard error text.
        QVERIFY2(!r.crashed, qPrintable(r.err));
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("无法识别的选项：" + named + "\n"), qPrintable(r.err));
        QVERIFY(r.err.contains("用法：quvela"));
        // made.mdb is the file the create-database rows would make; its absence shows that a mode
        // given first still did not run.
        QVERIFY(!QFileInfo::exists(dir_.filePath("made.mdb")));
    }

    // The modes still get their own arguments through the table.
    void createDatabaseThroughTheTable()
    {
        const QString path = dir_.filePath("office/Data.mdb");
        QVERIFY(QDir().mkpath(dir_.filePath("office")));
        Run r = runQuvela({"--create-database", path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // A new database holds exactly one user, admin, and the newest schema version.
        QCOMPARE(sqlite3Rows(path, "select UserName from tblUser"), QString("admin"));
        QCOMPARE(sqlite3Rows(path, "select max(sv_version) from SchemaVersion"), QString::number(qv::latestSchemaVersion()));
        r = runQuvela({"--create-database", path, "--sample-data"});
        QCOMPARE(r.exitCode, 1);   // an existing file is never overwritten
        // Still one user: the sample data was not added to the existing file.
        QCOMPARE(sqlite3Rows(path, "select count(*) from tblUser"), QString("1"));
        const QString sample = dir_.filePath("office/Sample.mdb");
        r = runQuvela({"--create-database", sample, "--sample-data"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(sqlite3Rows(sample, "select count(*) from tblUser").toInt() > 1);
        // A mode missing its file, and a copy missing its second file, are usage errors.
        r = runQuvela({"--create-database"});
        QCOMPARE(r.exitCode, 2);
        r = runQuvela({"--copy-database", path});
        QCOMPARE(r.exitCode, 2);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
