#include "app/exportcommand.h"
#include "app/backupcommands.h"
#include "core/afterlogin.h"
#include "core/appservices.h"
#include "core/db/copydb.h"
#include "core/sessionanswers.h"
#include "core/db/createdb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "services/dataimport.h"
#include "app/startup/startup.h"
#include "screens/admin/backupscreen.h"
#include "services/backup.h"
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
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
// Imports a spreadsheet into the configured database; the exit status is 0 only when every row was accepted.
int importCommand(const QStringList& args)
{
    const int at = args.indexOf("--import");
    const auto target = at + 2 < args.size() ? qv::importTargetByName(args[at + 1]) : std::nullopt;
    if (!target) {
        std::fprintf(stderr, "usage: quvela --import unittypes|units|customers FILE [--update]\n");
        return 2;
    }
    try {
        qv::clsCurrentDb db(qv::settingsFromConfiguration());
        qv::applyMigrations(db);
        qv::ImportOptions o;
        o.target = *target;
        o.path = args[at + 2];
        o.updateExisting = args.contains("--update");
        const qv::ImportPlan plan = qv::planImport(db, o);
        const qv::ImportResult done = qv::applyImport(db, plan, "命令行导入");
        for (const qv::ImportRow& r : plan.rows)
            if (r.outcome == qv::ImportRow::Outcome::Refused)
                std::printf("第%d行：%s\n", r.rowNumber, qPrintable(r.reason));
        std::printf("%s\n", qPrintable(qv::importSummary(plan)));
        std::printf("已写入：新增 %d 行，更新 %d 行\n", done.added, done.updated);
        return plan.count(qv::ImportRow::Outcome::Refused) == 0 ? 0 : 1;
    } catch (const qv::SheetFileError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.reason));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(qv::describe(e)));
    }
    return 1;
}

// The command-line modes. Each runs without a display; the first of these names among the arguments picks the
// mode, and the usage lines below are what --help and the manual page quvela(1) show.
struct CommandLineOption {
    const char* name;
    const char* arguments;            // after the name, as shown in the usage
    const char* description;          // one line of Chinese
    QStringList modifiers;            // further options this mode accepts (each with its value, if any)
    int (*run)(const QStringList& args);   // null: listed, but not built into this program yet
    bool widgets = false;             // runs screens offscreen (a QApplication, no display)
};

const QVector<CommandLineOption>& commandLineOptions()
{
    static const QVector<CommandLineOption> options = {
        {"--create-database", "路径|postgresql://用户@主机:端口/数据库 [--sample-data]",
         "建立一个新数据库及首个登录用户 admin；加 --sample-data 时另含一个小的示例售楼处",
         {"--sample-data"}, createDatabaseCommand},
        {"--copy-database", "源 目标",
         "把一个数据库的全部记录复制到另一个数据库（各为 Data.mdb 路径或 postgresql://…），全部成功或不作改动",
         {}, copyDatabaseCommand},
        {"--export", "列表 --format xlsx|csv --output 文件",
         "把一个查询列表导出为 Excel 工作簿（xlsx）或 CSV 文件", {"--format", "--output"}, qv::exportListCommand, true},
        {"--backup", "文件 [数据库]", "把设置所指的（或给出的）数据库完整备份到一个文件", {}, backupCommand},
        {"--restore", "文件 [数据库]", "用备份文件恢复设置所指的（或给出的）数据库（替换其中的全部数据，先自动做安全备份）",
         {}, restoreCommand},
        {"--import", "unittypes|units|customers 文件 [--update]",
         "从 xlsx 或 csv 表格导入户型、房源或客户到设置所指的数据库；加 --update 时更新已有的记录",
         {"--update"}, importCommand},
    };
    return options;
}

// Lines of the usage text for the options handled here and in the other command-line modes.
QString usageText()
{
    QString text = "用法：quvela [选项]\n"
                   "不带选项时启动" + qv::AppTitle() + "的图形界面。\n\n"
                   "选项：\n"
                   "  -h, --help\n      显示本帮助并退出\n"
                   "  -v, --version\n      显示版本并退出\n";
    for (const CommandLineOption& o : commandLineOptions())
        text += QString("  %1 %2\n      %3\n").arg(o.name, QString::fromUtf8(o.arguments), QString::fromUtf8(o.description));
    text += "\n也接受 Qt 的标准界面选项（如 -platform、-style、-reverse）。\n"
            "数据位置：程序所在文件夹可写并已有 UserDefault.ini 或 Data.mdb 时用该文件夹，"
            "否则用 " + QDir::toNativeSeparators(qv::UserDataFolder()) + "。\n"
            "退出状态：0 成功，1 操作失败，2 选项错误。详见 man quvela。\n";
    return text;
}

void printUsage(FILE* to) { std::fputs(usageText().toUtf8().constData(), to); }

// Options of Qt itself that a GUI start may carry (QGuiApplication and QApplication read them); true for each
// that takes a value. Anything else is a mistake of the caller, answered with the usage instead of a window.
const QHash<QString, bool>& qtGuiOptions()
{
    static const QHash<QString, bool> options = {
        {"-platform", true}, {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
        {"-qwindowgeometry", true}, {"-qwindowicon", true}, {"-qwindowtitle", true}, {"-session", true},
        {"-display", true}, {"-geometry", true}, {"-style", true}, {"-stylesheet", true}, {"-reverse", false},
        {"-widgetcount", false}, {"-nograb", false}, {"-dograb", false}, {"-sync", false},
    };
    return options;
}

// The first argument a GUI start cannot take, or an empty text when all are Qt's own options.
QString firstUnknownGuiArgument(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        QString a = args[i];
        if (a.startsWith("--")) a.remove(0, 1);   // Qt takes its options with one dash or two
        const bool inlineValue = a.contains('=');
        if (inlineValue) a.truncate(a.indexOf('='));
        const auto known = qtGuiOptions().constFind(a);
        if (known == qtGuiOptions().constEnd()) return args[i];
        if (*known && !inlineValue) {
            if (i + 1 >= args.size()) return args[i];
            ++i;
        }
    }
    return QString();
}

// A mode's arguments: every option after its name must be one the mode takes.
QString firstUnknownModifier(const CommandLineOption& mode, const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == mode.name || !a.startsWith("-") || mode.modifiers.contains(a)) continue;
        return a;
    }
    return QString();
}

int unknownOption(const QString& option)
{
    std::fprintf(stderr, "%s\n\n", ("无法识别的选项：" + option).toUtf8().constData());
    printUsage(stderr);
    return 2;
}

// Arguments from the system's encoding, as QCoreApplication::arguments() would give them, before any application
// object exists (a GUI one would need a display).
QStringList argumentList(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}
}  // namespace

int main(int argc, char** argv)
{
    // Dates and numbers read the same on every machine.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication::setApplicationName("Quvela");
    QCoreApplication::setApplicationVersion(qv::AppVersion());
    const QStringList args = argumentList(argc, argv);
    // Command-line work needs no display.
    if (args.contains("--help") || args.contains("-h")) {
        printUsage(stdout);
        return 0;
    }
    if (args.contains("--version") || args.contains("-v")) {
        std::printf("%s %s\n", qPrintable(qv::AppTitle()), qPrintable(qv::AppVersion()));
        return 0;
    }
    for (const QString& a : args.mid(1)) {
        for (const CommandLineOption& mode : commandLineOptions()) {
            if (a != mode.name) continue;
            if (const QString wrong = firstUnknownModifier(mode, args); !wrong.isEmpty()) return unknownOption(wrong);
            if (!mode.run) {
                std::fprintf(stderr, "%s\n", ("此版本尚未包含该功能：" + a).toUtf8().constData());
                return 2;
            }
            if (mode.widgets) {
                // The list is read by its query screen, never shown: no display is needed.
                if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
                QApplication app(argc, argv);
                qv::installSessionAnswers();
                return mode.run(app.arguments());
            }
            QCoreApplication core(argc, argv);
            return mode.run(core.arguments());
        }
    }
    if (const QString wrong = firstUnknownGuiArgument(args); !wrong.isEmpty()) return unknownOption(wrong);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName("org.quvela.Quvela");   // the menu entry's icon and name for its windows
    app.setWindowIcon(QIcon::fromTheme("quvela"));                // the installed icon (hicolor); none in a build folder
    qv::setAfterLogin(qv::runDailyBackupAtLogin);
    const int code = qv::startProgram(app);
    qv::waitForDailyBackup();
    return code;
}
