// The export pieces of benchtools.h (they need the grid, so they live apart from the tool runner that the
// GUI-free benches link).
#include "benchtools.h"
#include "core/flexgrid.h"
#include "core/gridexport.h"
#include <cstdio>

using namespace qv;

namespace bench {

// Errors from writeTo are not caught here; they reach the caller.
void exportGrid(const FlexGrid& grid, const QString& path, ExportFormat format)
{
    grid.listActions()->writeTo(path, format);
}

// Appends one header and one kind letter per export column, in column order, so headers[i] and
// kinds[i] describe the same column. For example, Text, Amount and Date columns give "TAD".
ExportListing listingOf(const FlexGrid& grid, const QString& sql)
{
    ExportListing l;
    l.sql = sql;
    l.sheet = grid.listActions()->caption();
    for (const ExportColumn& c : grid.listActions()->exportColumns()) {
        l.headers << c.header;
        switch (c.kind) {
        case ExportKind::Text: l.kinds += 'T'; break;
        case ExportKind::Integer: l.kinds += 'I'; break;
        case ExportKind::Number: l.kinds += 'N'; break;
        case ExportKind::Amount: l.kinds += 'A'; break;
        case ExportKind::Date: l.kinds += 'D'; break;
        }
    }
    return l;
}

// The script prints one tab-separated line: format, rows, wall seconds, CPU seconds. For example,
// "xlsx\t200000\t3.5\t3.1" gives 200000 rows, wallMs 3500 and cpuMs 3100.
ReferenceExport runReferenceExport(ExportFormat format, const QString& dbFile, const QString& out,
                                   const ExportListing& listing)
{
    ReferenceExport r;
    // The headers travel as one argument joined with '|'. Output is captured so the figures can be
    // parsed.
    const ToolRun run = runTool("/usr/bin/python3",
                                {benchSourceDir() + "/export_reference.py", exportSuffix(format), dbFile, out, "--sql",
                                 listing.sql, "--sheet", listing.sheet, "--kinds", listing.kinds, "--headers",
                                 listing.headers.join('|')},
                                true);
    // format, rows, seconds (wall), CPU seconds, ...
    const QList<QByteArray> f = run.output.trimmed().split('\t');
    // A failed run or a line with fewer than four fields returns r unchanged, so rows stays -1.
    if (!run.ok() || f.size() < 4) {
        std::fprintf(stderr, "  the export reference failed (exit %d): %s\n", run.exitCode, run.output.constData());
        return r;
    }
    r.rows = f[1].toLongLong();
    r.wallMs = f[2].toDouble() * 1e3;
    r.cpuMs = f[3].toDouble() * 1e3;
    return r;
}

QString checkExport(ExportFormat format, const QString& ours, const QString& reference, qint64 rows)
{
    const ToolRun run = runTool("/usr/bin/python3",
                                {benchSourceDir() + "/export_check.py", exportSuffix(format), ours, reference,
                                 QString::number(rows)},
                                true);
    // Exit 0 means the files agree. Otherwise the script's trimmed output is the difference, or a
    // generic message with the exit code when it printed nothing.
    if (run.ok()) return {};
    const QString said = QString::fromUtf8(run.output).trimmed();
    return said.isEmpty() ? QStringLiteral("export_check.py failed (exit %1)").arg(run.exitCode) : said;
}

}  // namespace bench
