#include "core/appservices.h"
#include "core/db/copydb.h"
#include "core/db/createdb.h"
#include "core/dberror.h"
#include "core/startup/startup.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

namespace {
// A password on the command line is visible to every user of the machine in the process list.
bool refusePassword(const qv::ConnectionSettings& target)
{
    if (!target.passwordGiven) return false;
    std::fprintf(stderr, "%s\n",
                 "不接受命令行中的数据库密码（本机的其他用户可以在进程列表中看到它），没有做任何操作。\n"
                 "请把密码放在环境变量 PGPASSWORD 中，或写入 PostgreSQL 的密码文件（~/.pgpass，"
                 "Windows 为 %APPDATA%\\postgresql\\pgpass.conf），然后去掉命令中的密码再运行。");
    return true;
}

int createDatabaseCommand(const QStringList& args)
{
    const int at = args.indexOf("--create-database");
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: quvela --create-database PATH|postgresql://USER@HOST:PORT/DBNAME [--sample-data]\n");
        return 2;
    }
    const qv::ConnectionSettings target = qv::connectionSettingsFor(args[at + 1]);
    if (refusePassword(target)) return 2;
    const QString name = qv::describeTarget(target);
    try {
        if (target.engine == qv::ConnectionSettings::Engine::SQLite) {
            if (QFileInfo::exists(target.sqlitePath)) {
                std::fprintf(stderr, "%s already exists; nothing was changed\n", qPrintable(name));
                return 1;
            }
            qv::ConnectionSettings s = target;
            s.createIfMissing = true;
            qv::clsCurrentDb db(s);
            qv::createDatabase(db, args.contains("--sample-data"));
        } else {
            qv::ensureServerDatabase(target);
            qv::clsCurrentDb db(target);
            if (qv::programTableCount(db) > 0) {
                std::fprintf(stderr, "%s already holds the program's tables; nothing was changed\n", qPrintable(name));
                return 1;
            }
            qv::createDatabase(db, args.contains("--sample-data"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::describe(e)));
        return 1;
    }
    std::printf("created %s\n", qPrintable(name));
    return 0;
}

// Copies every row from one database into another (a file into a server, or back), all or nothing.
int copyDatabaseCommand(const QStringList& args)
{
    const int at = args.indexOf("--copy-database");
    if (at + 2 >= args.size()) {
        std::fprintf(stderr, "usage: quvela --copy-database FROM TO   (each a Data.mdb path or postgresql://USER@HOST:PORT/DBNAME)\n");
        return 2;
    }
    const qv::ConnectionSettings from = qv::connectionSettingsFor(args[at + 1]);
    qv::ConnectionSettings to = qv::connectionSettingsFor(args[at + 2]);
    if (refusePassword(from) || refusePassword(to)) return 2;
    try {
        if (from.engine == qv::ConnectionSettings::Engine::SQLite && !QFileInfo(from.sqlitePath).isFile()) {
            std::fprintf(stderr, "%s does not exist; nothing was changed\n", qPrintable(qv::describeTarget(from)));
            return 1;
        }
        const bool newFile = to.engine == qv::ConnectionSettings::Engine::SQLite && !QFileInfo::exists(to.sqlitePath);
        to.createIfMissing = newFile;
        qv::ensureServerDatabase(to);
        qv::clsCurrentDb source(from);
        QVector<QPair<QString, qint64>> counts;
        try {
            qv::clsCurrentDb target(to);
            counts = qv::copyDatabase(source, target);
        } catch (...) {
            if (newFile) QFile::remove(to.sqlitePath);   // a file this command made stays no half-made file
            throw;
        }
        for (const auto& [table, rows] : counts) std::printf("%s\t%lld\n", qPrintable(table), rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::describe(e)));
        return 1;
    }
    std::printf("copied %s to %s\n", qPrintable(qv::describeTarget(from)), qPrintable(qv::describeTarget(to)));
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // Dates and numbers read the same on every machine.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Command-line work needs no display.
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == "--create-database") {
            QCoreApplication core(argc, argv);
            return createDatabaseCommand(core.arguments());
        }
        if (QString::fromLocal8Bit(argv[i]) == "--copy-database") {
            QCoreApplication core(argc, argv);
            return copyDatabaseCommand(core.arguments());
        }
    }
    QApplication app(argc, argv);
    app.setApplicationName("Quvela");
    app.setApplicationVersion(qv::AppVersion());
    return qv::startProgram(app);
}
