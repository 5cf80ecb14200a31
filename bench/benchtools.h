#pragma once
// Pieces the benches share: the outside programs they run (the engines' tools, the export reference
// and its checker) and the figures of this process.
#include "services/export/export.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {
class FlexGrid;
}

namespace bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 when unreadable.
long vmKb(const char* field);
// CPU time of this process, all its threads (CLOCK_PROCESS_CPUTIME_ID), and the monotonic clock.
double processCpuMs();
double monotonicMs();

// One run of an outside program, started with posix_spawn (vfork-like: a fork would mark every page of a
// large bench process copy-on-write, and the next measured run would pay a page fault for each page it
// writes). cpuMs is the child's user+sys time (wait4), wallMs the time from start to exit.
struct ToolRun {
    double cpuMs = 0;
    double wallMs = 0;
    int exitCode = -1;         // -1: not started or killed by a signal
    QByteArray output;         // standard output when captured, else empty (it goes to /dev/null)
    bool ok() const { return exitCode == 0; }
};
ToolRun runTool(const QString& program, const QStringList& args, bool captureOutput = false);

// The same, ending the bench with the program's name when it fails.
ToolRun runToolOrExit(const QString& program, const QStringList& args, bool captureOutput = false);

// ---- export ----

// Writes the grid's listing as its context menu does (GridListActions::writeTo); throws ExportError.
void exportGrid(const qv::FlexGrid& grid, const QString& path, qv::ExportFormat format);

// What the reference (bench/export_reference.py under /usr/bin/python3) writes: the rows of `sql` read from
// the SQLite file with Python's sqlite3 module, converted by the grid's column kinds, under its headers.
struct ExportListing {
    QString sql;
    QString sheet;
    QStringList headers;
    QString kinds;   // one letter a column: T text, I whole number, N number, A amount, D date
};
ExportListing listingOf(const qv::FlexGrid& grid, const QString& sql);

// Runs the reference; its figures are its writing alone (the reading is before, untimed), as it reports
// them. rows < 0 when it failed.
struct ReferenceExport {
    qint64 rows = -1;
    double cpuMs = 0;
    double wallMs = 0;
};
ReferenceExport runReferenceExport(qv::ExportFormat format, const QString& dbFile, const QString& out,
                                   const ExportListing& listing);

// Reads both files with outside readers (openpyxl read-only, Python's csv module: bench/export_check.py):
// the same header, `rows` data rows in each, and the same cells in the first and last rows. Empty when
// they agree, else what differs.
QString checkExport(qv::ExportFormat format, const QString& ours, const QString& reference, qint64 rows);

// Where the bench's Python scripts are (the source folder of the benches).
QString benchSourceDir();

}  // namespace bench
