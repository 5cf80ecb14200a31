// Backup and restore of a large office against the engines' own tools:
//   bench_backup [--runs N] OFFICE.db [SERVER]
// OFFICE.db: the SQLite office of bench_generate; SERVER: a server database holding the same office
// ("host=... port=... user=... dbname=..." or postgresql://...), optional.
// SQLite: backupDatabase against `sqlite3 OFFICE ".backup FILE"`; restoreDatabase (inspection, safety
// backup, replacing, checks) against `sqlite3 TARGET ".restore FILE"`, and against the two tool commands a
// careful hand would run (.backup of the current data, then .restore). Server: against pg_dump -Fc and
// pg_restore --clean --single-transaction. Median of N runs after one warm-up.
#include "benchtools.h"
#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "services/backup.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qv;

namespace {

int runs = 5;

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double wall = 0, cpu = 0;
};

// Median wall ms and CPU ms (this process's threads and the tools it ran) of `work`, with `reset`
// (untimed) before each run; one warm-up run first.
Timing timeIt(const std::function<void()>& work, const std::function<void()>& reset = {})
{
    QVector<double> wall, cpu;
    for (int i = 0; i <= runs; ++i) {
        if (reset) reset();
        const double c0 = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        work();
        const double w = t.nsecsElapsed() / 1e6;
        const double c = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN) - c0;
        if (i > 0) {
            wall << w;
            cpu << c;
        }
    }
    return {median(wall), median(cpu)};
}

void tool(const QString& program, const QStringList& args) { bench::runToolOrExit(program, args); }

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
}

void row(const char* what, Timing ours, const char* reference, Timing theirs)
{
    std::printf("| %s | %.0f | %.0f | %s | %.0f | %.0f | %.2f | %.2f |\n", what, ours.cpu, ours.wall, reference, theirs.cpu,
                theirs.wall, theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0, theirs.wall > 0 ? ours.wall / theirs.wall : 0);
    std::fflush(stdout);
}

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const int at = args.indexOf("--runs"); at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    // --server-backup-only: the server's backup rows alone (its restore takes minutes per run).
    const bool serverBackupOnly = args.removeAll("--server-backup-only") > 0;
    if (args.isEmpty() || (serverBackupOnly && args.size() < 2)) {
        std::fprintf(stderr, "usage: bench_backup [--runs N] [--server-backup-only] OFFICE.db [SERVER]\n");
        return 2;
    }
    const QString office = QFileInfo(args[0]).absoluteFilePath();
    QTemporaryDir scratch(QFileInfo(office).absolutePath() + "/bench-backup-XXXXXX");
    const QString out = scratch.filePath("out.mdb");
    const QString target = scratch.filePath("target.mdb");
    const QString safety = scratch.filePath("safety");
    try {
        ConnectionSettings file;
        file.sqlitePath = office;
        RestoreOptions options;
        options.safetyFolder = safety;
        options.screen = "bench";
        options.user = "bench";
        std::printf("| step | ours CPU ms | ours wall ms | reference | reference CPU ms | reference wall ms | ratio CPU | ratio wall |\n"
                    "|---|---|---|---|---|---|---|---|\n");
        if (!serverBackupOnly) {
        const Timing ourBackup = timeIt([&] { backupDatabase(file, out); }, [&] { QFile::remove(out); });
        const Timing toolBackup =
            timeIt([&] { tool("sqlite3", {office, ".backup '" + out + "'"}); }, [&] { QFile::remove(out); });
        row("SQLite backup", ourBackup, "`sqlite3 .backup`", toolBackup);

        // The backup to restore: the office itself; the target: a copy with changes of a day.
        backupDatabase(file, out);
        auto freshTarget = [&] {
            copyFile(office, target);
            tool("sqlite3", {target, "delete from 收款登记 where rowid % 10 = 0"});
            emptyFolder(safety);
        };
        ConnectionSettings targetSettings;
        targetSettings.sqlitePath = target;
        const Timing ourRestore = timeIt(
            [&] {
                clsCurrentDb db(targetSettings);
                restoreDatabase(db, out, options);
            },
            freshTarget);
        const Timing toolRestore = timeIt([&] { tool("sqlite3", {target, ".restore '" + out + "'"}); }, freshTarget);
        const Timing toolBoth = timeIt(
            [&] {
                tool("sqlite3", {target, ".backup '" + safety + "/before.mdb'"});
                tool("sqlite3", {target, ".restore '" + out + "'"});
            },
            [&] {
                freshTarget();
                QDir().mkpath(safety);
            });
        row("SQLite restore", ourRestore, "`sqlite3 .restore`", toolRestore);
        row("SQLite restore", ourRestore, "`sqlite3 .backup` of the current data + `.restore`", toolBoth);
        }

        if (args.size() > 1) {
            const ConnectionSettings server = connectionSettingsFor(args[1]);
            const QString conninfo = QString("host=%1 port=%2 user=%3 dbname=%4")
                                         .arg(server.pgHost)
                                         .arg(server.pgPort)
                                         .arg(server.pgUser, server.pgDatabase);
            const QString dump = scratch.filePath("office.dump");
            const Timing ourServerBackup = timeIt([&] { backupDatabase(server, out); }, [&] { QFile::remove(out); });
            const Timing dumpTime =
                timeIt([&] { tool("pg_dump", {"-Fc", "-f", dump, "-d", conninfo}); }, [&] { QFile::remove(dump); });
            row("PostgreSQL backup", ourServerBackup, "`pg_dump -Fc`", dumpTime);

            if (serverBackupOnly) return 0;
            tool("pg_dump", {"-Fc", "-f", dump, "-d", conninfo});
            backupDatabase(server, out);
            clsCurrentDb db(server);
            const Timing ourServerRestore = timeIt([&] { restoreDatabase(db, out, options); }, [&] { emptyFolder(safety); });
            const Timing toolServerRestore = timeIt(
                [&] { tool("pg_restore", {"--clean", "--if-exists", "--single-transaction", "-d", conninfo, dump}); });
            row("PostgreSQL restore", ourServerRestore, "`pg_restore --clean --single-transaction`", toolServerRestore);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(describe(e)));
        return 1;
    }
    return 0;
}
