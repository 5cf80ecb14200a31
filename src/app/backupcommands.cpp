/*
 * Runs a backup or a restore from the command line with no window and no questions. databaseFor
 * picks the database from the arguments or the configuration, and the backup or restore service in
 * services/backup does the work. Both commands print one line per table with its row count and end
 * with a summary line. Any exception is printed on standard error through the service's failure
 * message and gives exit status 1; a missing FILE gives 2, as does the usage text.
 */
#include "app/backupcommands.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "services/backup.h"
#include <QFileInfo>
#include <cstdio>

namespace {

// The database named after FILE, else the configured one, found without asking anything: the server
// of the configuration, "Data.mdb" beside the program, or the file "DataBaseFilePath" names.
bool databaseFor(const QStringList& args, int at, qv::ConnectionSettings& out)
{
    // args[at] is the option, args[at + 1] is FILE, and args[at + 2] is the optional DATABASE. A
    // following word that starts with "--" is taken as another option, so "--backup out.bak --x"
    // falls through to the configured database.
    if (at + 2 < args.size() && !args[at + 2].startsWith("--")) {
        out = qv::connectionSettingsFor(args[at + 2]);
        return true;
    }
    // The engine name is compared without regard to case, so "postgresql" also selects the
    // configured server.
    if (qv::ReadIni("DataBaseEngine").compare("PostgreSQL", Qt::CaseInsensitive) == 0) {
        out = qv::settingsFromConfiguration();
        return true;
    }
    // The file beside the program is tried first; an empty or non-file DataBaseFilePath is
    // skipped, and the first existing file wins.
    for (const QString& path : {qv::AppFolder() + "Data.mdb", qv::ReadIni("DataBaseFilePath")}) {
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            out.sqlitePath = path;
            return true;
        }
    }
    // Only the path beside the program is named, even when a DataBaseFilePath was also tried.
    std::fprintf(stderr, "%s\n", qPrintable("找不到数据库文件：" + qv::AppFolder() + "Data.mdb"));
    return false;
}

void printCounts(const qv::TableCounts& counts)
{
    // Each line is the table name, a tab, and its row count.
    for (const auto& [table, rows] : counts) std::printf("%s\t%lld\n", qPrintable(table), rows);
}

}  // namespace

int backupCommand(const QStringList& args)
{
    const int at = args.indexOf("--backup");
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: quvela --backup FILE [DATABASE]   (DATABASE: a Data.mdb path or postgresql://USER@HOST:PORT/DBNAME)\n");
        return 2;
    }
    qv::ConnectionSettings source;
    // databaseFor has already printed why it found no database.
    if (!databaseFor(args, at, source)) return 1;
    try {
        const qv::BackupResult r = qv::backupDatabase(source, args[at + 1]);
        printCounts(r.counts);
        std::printf("backed up %s to %s\n", qPrintable(qv::describeTarget(source)), qPrintable(r.file));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::backupFailedMessage(qv::describe(e))));
        return 1;
    }
    return 0;
}

int restoreCommand(const QStringList& args)
{
    const int at = args.indexOf("--restore");
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: quvela --restore FILE [DATABASE]   (a safety backup of DATABASE is made first)\n");
        return 2;
    }
    qv::ConnectionSettings target;
    if (!databaseFor(args, at, target)) return 1;
    try {
        qv::clsCurrentDb db(target);
        // As the program opens it: an older database gets this version's tables, a newer one is refused.
        qv::applyMigrations(db);
        qv::RestoreOptions options;
        // restoreDatabase writes the current data into this folder before replacing it; the file
        // it made comes back in r.safetyBackup and is printed.
        options.safetyFolder = qv::backupFolder(target);
        options.screen = "quvela --restore";
        const qv::RestoreResult r = qv::restoreDatabase(db, args[at + 1], options);
        printCounts(r.counts);
        std::printf("restored %s from %s; the data before is in %s\n", qPrintable(qv::describeTarget(target)),
                    qPrintable(QFileInfo(args[at + 1]).absoluteFilePath()), qPrintable(r.safetyBackup));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::restoreFailedMessage(qv::describe(e))));
        return 1;
    }
    return 0;
}
