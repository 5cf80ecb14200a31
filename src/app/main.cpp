#include "core/appservices.h"
#include "core/db/createdb.h"
#include "core/dberror.h"
#include "core/startup/startup.h"
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

namespace {
int createDatabaseCommand(const QStringList& args)
{
    const int at = args.indexOf("--create-database");
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: quvela --create-database PATH [--sample-data]\n");
        return 2;
    }
    const QString path = args[at + 1];
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists; nothing was changed\n", qPrintable(path));
        return 1;
    }
    try {
        qv::ConnectionSettings s;
        s.sqlitePath = path;
        s.createIfMissing = true;
        qv::clsCurrentDb db(s);
        qv::createDatabase(db, args.contains("--sample-data"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::describe(e)));
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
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
    }
    QApplication app(argc, argv);
    app.setApplicationName("Quvela");
    app.setApplicationVersion(qv::AppVersion());
    return qv::startProgram(app);
}
