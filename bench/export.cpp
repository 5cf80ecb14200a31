// The export of a long list: the collection query's whole listing (200,000 rows on the large
// office), written from the loaded grid to .xlsx and .csv. One process per measurement, so the peak
// resident set (VmHWM) belongs to that export alone:
//
//   bench_export [--rows N] xlsx|csv OFFICE.db OUTPUT
//
// prints: format, rows, seconds (wall), CPU seconds, RSS before the export (MB), peak during it (MB),
// peak growth (MB). The grid is loaded first (untimed) and written by the context menu's own path;
// --rows writes only its first N rows, to show that the export's memory does not grow with them.
#include "benchtools.h"
#include "core/appservices.h"
#include "core/flexgrid.h"
#include "core/gridexport.h"
#include "core/db/session.h"
#include "screens/payment/collectionquery.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace qv;

namespace {

using bench::vmKb;

double cpuSeconds() { return bench::processCpuMs() / 1e3; }

// The first `limit` rows of the grid, read as the context menu's export reads them (the view's model).
class FirstRows : public ExportRows {
public:
    FirstRows(const QAbstractItemModel& m, qint64 limit) : m_(m), n_(qMin<qint64>(limit, m.rowCount())) {}
    qint64 rowCount() const override { return n_; }
    QString cell(qint64 row, int column) const override
    {
        return m_.data(m_.index(int(row), column), Qt::DisplayRole).toString();
    }

private:
    const QAbstractItemModel& m_;
    qint64 n_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qint64 limit = -1;
    if (args.value(0) == "--rows") {
        limit = args.value(1).toLongLong();
        args = args.mid(2);
    }
    ExportFormat format;
    if (args.size() != 3 || !parseExportFormat(args[0], &format)) {
        std::fprintf(stderr, "usage: bench_export [--rows N] xlsx|csv OFFICE.db OUTPUT\n");
        return 2;
    }
    QTemporaryDir folder;
    setAppFolderForTests(folder.path());
    WriteIni("DataBaseFilePath", QDir::toNativeSeparators(QFileInfo(args[1]).absoluteFilePath()));
    CurrentUserName = "bench";

    std::unique_ptr<CollectionQuery> screen(new CollectionQuery);
    const FlexGrid& grid = *screen->MSHFlexGrid1;
    const FirstRows rows(*grid.model(), limit < 0 ? grid.Rows() : limit);
    if (limit < 0) {
        // The whole list goes the context menu's way.
        if (QFile refs("/proc/self/clear_refs"); refs.open(QIODevice::WriteOnly)) refs.write("5");
        const long rssBefore = vmKb("VmRSS:");
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        try {
            bench::exportGrid(grid, args[2], format);
        } catch (const ExportError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        const double seconds = wall.nsecsElapsed() / 1e9, cpu = cpuSeconds() - cpu0;
        const long peak = vmKb("VmHWM:");
        std::printf("%s\t%lld\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\n", qPrintable(exportSuffix(format)),
                    grid.listActions()->rowCount(), seconds, cpu, rssBefore / 1024.0, peak / 1024.0,
                    qMax(0L, peak - rssBefore) / 1024.0);
        std::fflush(stdout);
        _exit(0);
    }
    QVector<ExportColumn> columns = grid.listActions()->exportColumns();

    // The peak so far is the screen's loading; start counting afresh ("5": reset the peak RSS).
    if (QFile refs("/proc/self/clear_refs"); refs.open(QIODevice::WriteOnly)) refs.write("5");
    const long rssBefore = vmKb("VmRSS:");
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ExportRequest request;
    request.path = args[2];
    request.format = format;
    request.sheetName = grid.listActions()->caption();
    request.columns = columns;
    request.rows = &rows;
    try {
        writeExport(request);
    } catch (const ExportError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    const double seconds = wall.nsecsElapsed() / 1e9, cpu = cpuSeconds() - cpu0;
    const long peak = vmKb("VmHWM:");
    std::printf("%s\t%lld\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\n", qPrintable(exportSuffix(format)), rows.rowCount(), seconds,
                cpu, rssBefore / 1024.0, peak / 1024.0, qMax(0L, peak - rssBefore) / 1024.0);
    std::fflush(stdout);
    _exit(0);   // the 200,000-row screen is not taken down: that is not the export's time
}
