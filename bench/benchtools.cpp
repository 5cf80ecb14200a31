/*
 * Runs outside programs for the benches and reads this process's own figures. runTool builds a
 * null-terminated argv, starts the program with posix_spawnp, optionally pipes its standard output
 * back, then reaps it with wait4 to get the child's user+sys time. Wall time comes from the
 * monotonic clock. runToolOrExit wraps runTool and ends the bench on any nonzero exit. vmKb parses
 * /proc/self/status, and processCpuMs and monotonicMs read POSIX clocks through one shared
 * converter.
 */
#include "benchtools.h"
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Reads the whole status file and takes the first line starting with `field`, then the first token
// after it. For example, "VmRSS:\t  12345 kB" gives "12345 kB" once trimmed, and the first token
// is 12345. Returns -1 when the file cannot be opened or no line matches.
long vmKb(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

namespace {
// Converts a timespec to milliseconds: 2 s and 500,000,000 ns give 2500 ms.
double clockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
}  // namespace

double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }
double monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

ToolRun runTool(const QString& program, const QStringList& args, bool captureOutput)
{
    ToolRun run;
    // argv points into these byte arrays, so they must outlive the spawn. posix_spawn needs the
    // closing nullptr.
    QList<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString& a : args) argBytes << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    // A failed pipe returns before spawning, with exitCode still -1.
    if (captureOutput && pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        // In the child, standard output becomes the pipe's write end, and both original
        // descriptors are closed. The reader then sees EOF once the child exits.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else {
        // Without capture, standard output is discarded and standard error stays inherited.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const double start = monotonicMs();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end at once. While any writer stays open, the read loop
    // below would never reach EOF.
    if (captureOutput) close(fds[1]);
    if (rc != 0) {
        if (captureOutput) close(fds[0]);
        std::fprintf(stderr, "  cannot start %s\n", argv[0]);
        return run;
    }
    // Output is drained before wait4. A child that fills the pipe would otherwise block forever
    // while the parent waits.
    if (captureOutput) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) run.output.append(buf, n);
        close(fds[0]);
    }
    int status = 0;
    rusage ru{};
    // wait4 yields this child's rusage alone, excluding the bench process's own CPU.
    wait4(pid, &status, 0, &ru);
    run.wallMs = monotonicMs() - start;
    run.cpuMs = ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3;
    // A death by signal maps to -1, so ok() is false.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// On failure, prints the program with its arguments joined by spaces and exits with status 1.
ToolRun runToolOrExit(const QString& program, const QStringList& args, bool captureOutput)
{
    const ToolRun run = runTool(program, args, captureOutput);
    if (!run.ok()) {
        std::fprintf(stderr, "%s %s failed (exit %d)\n", qPrintable(program), qPrintable(args.join(' ')), run.exitCode);
        std::exit(1);
    }
    return run;
}

QString benchSourceDir() { return QStringLiteral(QUVELA_BENCH_SOURCE_DIR); }

}  // namespace bench
