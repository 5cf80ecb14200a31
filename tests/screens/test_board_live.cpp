// The sales board across workstations: another process signs a contract or holds a unit, and the
// board open here shows it within 2 seconds without anyone pressing anything; a hold and a signing of
// the same unit at the same moment never both land. Both engines: the file's change counter, the
// server's notices.
//
// The test program starts copies of itself as the other workstations:
//   --sign FOLDER START UNITS...   signs each unit through the contract screen
//   --hold FOLDER START UNITS...   holds each unit
// START is the moment (ms since the epoch) at which both begin.
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "core/db/session.h"
#include "model/schema.h"
#include "screens/property/salesboard.h"
#include "screens/sales/contractregistration.h"
#include "services/board.h"
#include "services/holds.h"
#include "support/testdb.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QtTest>
#include <cstdio>

using namespace qv;
using qv::test::TestDb;

namespace {

// Prompt service that records every message instead of showing it and answers each one with OK. It
// turns a program end into an ERROR line and exit code 3, so a worker's failure reaches the parent
// through its output and exit code.
class RecordingPrompt : public PromptService {
public:
    QStringList messages;
    int message(const QString& text, int, const std::optional<QString>&) override
    {
        messages << text;
        return vbOK;
    }
    // input always declines and printImage always fails, so any screen path that needs them takes
    // its no-input branch.
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    bool printImage(const QImage&, const QString&) override { return false; }
    QDate today() override { return QDate(2026, 12, 12); }
    [[noreturn]] void endProgram(int code) override
    {
        std::printf("ERROR program ended (%d): %s\n", code, qPrintable(messages.join(" / ")));
        std::fflush(stdout);
        std::exit(3);
    }
};

// Runs one worker process. It reads the folder, the start moment and the units after the mode
// flag, waits for the shared start moment, then signs or holds each unit in order. It prints one
// result line per unit on stdout for the parent to parse, and returns 0 even when units fail,
// which show only as ERROR lines.
int worker(int argc, char** argv, bool sign)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QStringList args = app.arguments();
    // The flag may sit anywhere in argv, and the other arguments are read from its position:
    // "--sign F 1700 A B" gives folder F, start 1700 and units A and B.
    const int at = args.indexOf(sign ? "--sign" : "--hold");
    setAppFolderForTests(args[at + 1]);
    const qint64 start = args[at + 2].toLongLong();
    const QStringList units = args.mid(at + 3);
    RecordingPrompt prompt;
    setPromptService(&prompt);
    CurrentUserName = "另一台";
    CurrentUserLevel = "2";
    std::unique_ptr<ContractRegistration> screen;
    // In hold mode CurrentDb() is called here only for its effect, before the wait loop, so its
    // first call does not fall after START.
    if (sign) screen = std::make_unique<ContractRegistration>();
    else CurrentDb();
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(2);
    for (const QString& unit : units) {
        if (sign) {
            // The same button is clicked twice: first to open a new contract, then, after the
            // fields and the first payment row are filled, to sign it.
            screen->cmdadd->click();   // 新合同
            screen->combolounum->setEditText(unit);
            screen->combobuyerid->setEditText("110108197600001075");
            screen->combosaleid->setEditText("S001");
            screen->gridhetong->setTextMatrix(1, 0, "2027/3/1");
            screen->gridhetong->setTextMatrix(1, 1, "1000");
            screen->gridhetong->setRow(2);
            // Messages are cleared before the signing click so that only that click's messages are
            // matched. Exactly "签订成功！" counts as signed and the held-unit refusal text as refused;
            // anything else, including several joined messages, prints as ERROR.
            prompt.messages.clear();
            screen->cmdadd->click();   // 签订合同
            const QString said = prompt.messages.join(" / ");
            if (said == "签订成功！") std::printf("SIGNED %s\n", qPrintable(unit));
            else if (said == kHeldUnitRefusal) std::printf("REFUSED-HELD %s\n", qPrintable(unit));
            else std::printf("ERROR %s: %s\n", qPrintable(unit), qPrintable(said));
        } else {
            try {
                // Outcomes other than Done and Sold print as ERROR with their number, and
                // exceptions are caught so the loop still reaches the remaining units.
                const HoldOutcome o = holdUnit(CurrentDb(), unit, "另一台保留", CurrentUserName, "销控表");
                if (o == HoldOutcome::Done) std::printf("HELD %s\n", qPrintable(unit));
                else if (o == HoldOutcome::Sold) std::printf("REFUSED-SOLD %s\n", qPrintable(unit));
                else std::printf("ERROR %s: outcome %d\n", qPrintable(unit), int(o));
            } catch (const std::exception& e) {
                std::printf("ERROR %s: %s\n", qPrintable(unit), e.what());
            }
        }
        // Flushing after each unit keeps every finished result in the output even if the process
        // ends mid-loop.
        std::fflush(stdout);
    }
    // The screen is destroyed before the prompt service is cleared and the database released.
    screen.reset();
    setPromptService(nullptr);
    ReleaseCurrentDb();
    return 0;
}

// Starts this same executable with the mode flag first, so main sends it to worker. Its stderr is
// forwarded to the test's own stderr while its stdout stays captured for reading.
std::unique_ptr<QProcess> startWorker(const QString& mode, const QString& folder, qint64 start, const QStringList& units)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), QStringList{mode, folder, QString::number(start)} + units);
    return p;
}

// Returns the state name of the unit as the board lists it, or an empty string if the board has no
// such unit, which then fails the comparisons.
QString stateOf(const SalesBoard& b, const QString& unit)
{
    for (const BoardUnit& u : b.units())
        if (u.id == unit) return stateName(u.state);
    return QString();
}

// Reads the first column of every row the query returns, as text, through the current connection.
QStringList column(const QString& sql)
{
    QStringList out;
    auto rs = CurrentDb().OpenRecordset(sql);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->text(0);
    return out;
}

}  // namespace

class TestBoardLive : public QObject {
    Q_OBJECT

private slots:
    // Every test runs once per engine, and init skips the PostgreSQL row when no server is
    // reachable.
    void initTestCase_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("sqlite") << int(TestDb::Engine::SQLite);
        QTest::newRow("postgresql") << int(TestDb::Engine::PostgreSQL);
    }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        TestDb::setEngine(TestDb::Engine(engine));
        if (TestDb::engine() == TestDb::Engine::PostgreSQL && !TestDb::serverAvailable())
            QSKIP(TestDb::noServerMessage());
    }

    void otherWorkstationsChangesShowWithinTwoSeconds()
    {
        TestDb t(true);
        RecordingPrompt prompts;
        setPromptService(&prompts);
        SalesBoard board;
        board.show();
        // Counts the watcher's change signals; each one carries the changed building as its first
        // argument.
        QSignalSpy notices(board.watcher(), &BoardWatcher::changed);
        QCOMPARE(stateOf(board, "01010102"), QString("可售"));
        QCOMPARE(stateOf(board, "01010202"), QString("可售"));

        const struct { const char* mode; const char* unit; const char* shown; const char* said; } steps[] = {
            {"--sign", "01010102", "已售", "SIGNED 01010102"},
            {"--hold", "01010202", "保留", "HELD 01010202"},
        };
        // Each step waits for the worker to end and checks its single output line. It then lets
        // events run for up to 2000 ms, timed from the process end, until the board shows the new
        // state.
        for (const auto& s : steps) {
            auto p = startWorker(s.mode, t.folder(), 0, {s.unit});
            QVERIFY(p->waitForStarted());
            // The board keeps running while the other workstation works.
            QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 60000);
            QElapsedTimer since;
            since.start();
            QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QString(s.said));
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(board, s.unit), QString(s.shown), 2000);
            qInfo("%s shown as %s %lld ms after the other process ended", s.unit, s.shown, since.elapsed());
            // The cell and the totals follow.
            QCOMPARE(board.buildingTotals().all().count, qint64(24));
        }
        // After both steps exactly one unit of the building is held.
        QCOMPARE(board.buildingTotals().byState[int(UnitState::Held)].count, qint64(1));
        // On the server each notice names the building that changed, so only that one is read again.
        if (TestDb::engine() == TestDb::Engine::PostgreSQL) {
            QVERIFY(notices.size() >= 2);
            for (const auto& n : notices) QCOMPARE(n.at(0).toString(), QString("01"));
        } else {
            // On SQLite at least one signal is required, and its argument is not checked.
            QVERIFY(notices.size() >= 1);
        }
        // Any message the board raised fails the test and is printed.
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(" / ")));
        setPromptService(nullptr);
    }

    // Races a signer and a holder over the same 8 unsold units in opposite orders, both starting
    // at the same moment.
    void holdAndSignTheSameUnitsAtOnce()
    {
        TestDb t(true);
        QStringList units;
        // Keeps the hos_id values that have no contract row; the first 8 are used, and fewer than
        // 8 fails the test.
        for (const QString& u : column("select hos_id from 楼盘"))
            if (!column("select Pct_houseID from 合同").contains(u)) units << u;
        units = units.mid(0, 8);
        QCOMPARE(units.size(), 8);
        // Releases this process's connection before the workers start. The start moment is 2.5 s
        // ahead so that both workers are running when it comes.
        ReleaseCurrentDb();
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2500;
        QStringList reversed(units.rbegin(), units.rend());
        auto signer = startWorker("--sign", t.folder(), start, units);
        auto holder = startWorker("--hold", t.folder(), start, reversed);
        QStringList lines;
        for (auto* p : {signer.get(), holder.get()}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            // Each worker must exit with 0, and the lines of both are pooled.
            lines << QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        }
        QStringList won, lost;
        for (const QString& line : lines) {
            const QStringList f = line.split(' ');
            // Any line other than the four result kinds, such as ERROR, fails the test at once.
            if (f[0] == "SIGNED" || f[0] == "HELD") won << f[1];
            else if (f[0] == "REFUSED-HELD" || f[0] == "REFUSED-SOLD") lost << f[1];
            else QFAIL(qPrintable(line));
        }
        won.sort();
        lost.sort();
        QStringList expected = units;
        expected.sort();
        // Every unit: exactly one winner, and the other workstation got the refusal.
        QCOMPARE(won, expected);
        QCOMPARE(lost, expected);
        const QStringList sold = column("select Pct_houseID from 合同");
        const QStringList held = column("select hold_houseID from " + kHoldTable);
        // In the database each unit must appear in exactly one of the contract table and the hold
        // table.
        for (const QString& u : units) QVERIFY2(sold.contains(u) != held.contains(u), qPrintable(u));
    }
};

// Worker mode is chosen by a flag anywhere in argv before QTest sees the arguments. Otherwise the
// test class runs, with the same locale the workers set.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--sign") == 0) return worker(argc, argv, true);
        if (qstrcmp(argv[i], "--hold") == 0) return worker(argc, argv, false);
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TestBoardLive t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_board_live.moc"
