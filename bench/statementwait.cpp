// What the window's guard costs a statement: each statement runs on a helper thread while the window
// keeps answering (busy cursor, waiting dialog after a second). Measures small reads and single-row
// saves with and without the guard on a fresh file database.
//   bench_statementwait [--runs N] [--statements M]
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/waitdialog.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// Process CPU time counts every thread of the process, so work done on the guard's helper thread
// is included.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Result {
    double wall, cpu;
};

// Reads look up keys H0 to H(M-1) in 户型. Writes insert one 预计付款 row each, keyed by serial, which
// carries on across all runs and the warm-ups so no key repeats.
Result runOnce(qv::clsCurrentDb& db, bool writes, int statements, int& serial)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    for (int i = 0; i < statements; ++i) {
        if (!writes) db.OpenRecordset("select * from 户型 where Hst_ID = ?", QString("H%1").arg(i));
        else db.ExeSql("insert into 预计付款 values (?, '2026-01-01', 1, '否')", ++serial);
    }
    return {wall.nsecsElapsed() / 1e6, cpuMs() - cpu0};
}

// For an even count this takes the upper middle: with four values, index 2, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7, statements = 2000;
    const QStringList args = app.arguments();
    // Stops one before the end, so an option given last without a value is ignored; a value that
    // is not a number reads as 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs") runs = args[i + 1].toInt();
        if (args[i] == "--statements") statements = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    qv::ConnectionSettings s;
    s.sqlitePath = dir.path() + "/Data.mdb";
    s.createIfMissing = true;
    qv::clsCurrentDb db(s);
    // false creates the tables without sample data.
    qv::createDatabase(db, false);
    int serial = 0;
    std::printf("%d statements a run, median of %d runs after one warm-up\n", statements, runs);
    for (const bool writes : {false, true})
        for (const bool guarded : {false, true}) {
            // Cleared before each case, so an unguarded case never keeps the dialog installed for
            // the case before it.
            qv::setStatementWaiter(nullptr);
            if (guarded) qv::installWaitDialog();
            // Not timed; for writes it still advances serial.
            runOnce(db, writes, statements, serial);   // warm-up
            std::vector<double> wall, cpu;
            for (int r = 0; r < runs; ++r) {
                const Result res = runOnce(db, writes, statements, serial);
                wall.push_back(res.wall);
                cpu.push_back(res.cpu);
            }
            // The per-statement figure is median wall time over the statement count, e.g. 500 ms
            // for 2000 statements gives 250 us.
            std::printf("%-16s %-22s wall %8.1f ms  cpu %8.1f ms  (%.1f us a statement)\n",
                        writes ? "one-row inserts" : "reads by key", guarded ? "with the window guard" : "without",
                        median(wall), median(cpu), median(wall) * 1000.0 / statements);
        }
    // The program ends with no waiter installed.
    qv::setStatementWaiter(nullptr);
    return 0;
}
