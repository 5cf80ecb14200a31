// Times every registration and query screen of the program on a large office database, against the
// sqlite3 command-line tool running the same statements on the same file.
//
//   bench_screens [--runs N] [--only NAME] [--show-sql] DBFILE     the table of screens and criteria
//   bench_screens --memory SCREEN DBFILE                            peak memory of one screen (fresh process)
//   bench_screens --startup DBFILE                                  start to splash and login window (fresh process)
//
// Each case is run once to warm up (and to capture its SQL), then N times; the medians are printed.
// In-process figures are CPU time of the process (CLOCK_PROCESS_CPUTIME_ID) and wall time; the tool's
// figures are the child's user+sys time (wait4) and its wall time, process start included.
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "core/startup/startup.h"
#include "screens/admin/frmUser.h"
#include "screens/customer/Frmkehufind.h"
#include "screens/customer/Frmkehulogin.h"
#include "screens/payment/frmshoufeifind.h"
#include "screens/payment/frmshoufeilogin.h"
#include "screens/payment/frmshoukuanfind.h"
#include "screens/payment/frmshoukuanlogin.h"
#include "screens/property/Frmbuildingfind.h"
#include "screens/property/Frmbuildingstylefind.h"
#include "screens/property/frmbuildinglogin.h"
#include "screens/property/frmhuxinglogin.h"
#include "screens/reports/salesstatisticsscreen.h"
#include "screens/sales/frmhetongfind.h"
#include "screens/sales/frmyuqifind.h"
#include "screens/sales/frmhetonglogin.h"
#include "screens/sales/frmsalemanfind.h"
#include "screens/sales/frmsalemanlogin.h"
#include "screens/property/salesboard.h"
#include "services/board.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

double nowMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double cpuMs() { return nowMs(CLOCK_PROCESS_CPUTIME_ID); }
double wallMs() { return nowMs(CLOCK_MONOTONIC); }

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Answers every prompt without waiting and reports it, so a failing screen shows up in the output.
class BenchPrompt : public PromptService {
public:
    int message(const QString& text, int, const std::optional<QString>&) override
    {
        std::fprintf(stderr, "  [message] %s\n", qPrintable(text));
        ++messages;
        return vbOK;
    }
    std::optional<QString> input(const QString& text, const QString&, const QString&) override
    {
        std::fprintf(stderr, "  [input] %s\n", qPrintable(text));
        return std::nullopt;
    }
    bool printImage(const QImage&, const QString&) override { return false; }
    QDate today() override { return QDate(2026, 12, 12); }
    [[noreturn]] void endProgram(int code) override
    {
        std::fprintf(stderr, "  [endProgram %d]\n", code);
        std::exit(code);
    }
    int messages = 0;
};

sqlite3* nativeHandle()
{
    const QVariant h = CurrentDb().connection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

// The statements a piece of work sends to the engine, with their bound values as literals.
QStringList* captured = nullptr;
int traceStatement(unsigned, void*, void* p, void*)
{
    if (!captured) return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) {
        const QString s = QString::fromUtf8(sql).trimmed();
        // The transaction and pragma statements of the session are not a screen's work.
        if (!s.startsWith("PRAGMA", Qt::CaseInsensitive) && !s.startsWith("BEGIN", Qt::CaseInsensitive) &&
            !s.startsWith("COMMIT", Qt::CaseInsensitive) && !s.startsWith("ROLLBACK", Qt::CaseInsensitive))
            *captured << s;
    }
    sqlite3_free(sql);
    return 0;
}

QStringList captureSql(const std::function<void()>& work)
{
    QStringList out;
    sqlite3* db = nativeHandle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    captured = &out;
    work();
    captured = nullptr;
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return out;
}

struct Timing {
    double cpu = 0, wall = 0;
};

// One run of the sqlite3 tool: `sqlite3 FILE "<statements>" > /dev/null`.
Timing runCli(const QString& file, const QString& sql)
{
    const QByteArray f = QFile::encodeName(file), s = sql.toUtf8();
    // posix_spawn (vfork-like) rather than fork: a fork marks every page of this large process
    // copy-on-write, and the next measured run would pay a page fault for each page it writes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>(f.constData()),
                          const_cast<char*>(s.constData()), nullptr};
    const double start = wallMs();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "  cannot start sqlite3\n");
        return {};
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Timing t;
    t.wall = wallMs() - start;
    t.cpu = ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "  sqlite3 failed on: %s\n", s.constData());
    return t;
}

template <typename W>
W* child(QWidget* w, const char* name)
{
    W* c = w->findChild<W*>(name);
    if (!c) {
        std::fprintf(stderr, "no control %s in %s\n", name, qPrintable(w->objectName()));
        std::exit(3);
    }
    return c;
}

void settle() { QApplication::processEvents(); }

// After a screen is deleted: what its deletion left for the event loop (deferred deletions of its
// parts) is done before the next measurement, which would otherwise be charged with it.
void drain()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// A screen: how to open it, and its criteria (each sets the option and the typed values).
struct Criterion {
    QString label;
    std::function<void(QWidget*)> set;   // option and values; the bench then presses `button`
    const char* button = "cmdfind";
    std::function<void(QWidget*)> press;  // instead of a button (a grid click)
};
struct Screen {
    QString name;
    std::function<QWidget*()> open;
    QVector<Criterion> criteria;
};

std::function<void(QWidget*)> option(const char* opt, QVector<QPair<const char*, QString>> texts)
{
    return [=](QWidget* w) {
        child<QRadioButton>(w, opt)->setChecked(true);
        for (const auto& [edit, text] : texts) {
            if (auto* e = w->findChild<QLineEdit*>(edit); e && !qobject_cast<QComboBox*>(e->parent()))
                e->setText(text);
            else if (auto* combo = child<QComboBox>(w, edit); combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
        }
    };
}
std::function<void(QWidget*)> dates(const char* opt, QDate from, QDate to)
{
    return [=](QWidget* w) {
        child<QRadioButton>(w, opt)->setChecked(true);
        child<QDateEdit>(w, "DTPicker1")->setDate(from);
        child<QDateEdit>(w, "DTPicker2")->setDate(to);
    };
}

QString firstValue(const QString& sql)
{
    auto rs = CurrentDb().OpenRecordset(sql, 1, 3);
    return rs->RecordCount() ? rs->text(0) : QString();
}

QVector<Screen> screens()
{
    // Typed values that exist in the generated office.
    const QString customerId = firstValue("select Hon_ID from 客户资料 where Hon_ID like '%0000050000'");
    const QString handset = firstValue("select Hon_handset from 客户资料 where Hon_ID like '%0000050001'");
    const QString staffName = firstValue("select Sal_name from 售楼人员 where Sal_ID = 'S0500'");
    const QString buyer = firstValue("select Pct_buyerID from 合同 where Pct_ID = 25000");
    const QDate y2021(2021, 1, 1), e2021(2021, 12, 31);

    QVector<Screen> list;
    list.push_back({"frmhuxinglogin", [] { return new frmhuxinglogin; }, {}});
    list.push_back({"frmbuildinglogin", [] { return new frmbuildinglogin; }, {}});
    list.push_back({"Frmkehulogin", [] { return new Frmkehulogin; }, {}});
    list.push_back({"frmsalemanlogin", [] { return new frmsalemanlogin; }, {}});
    list.push_back({"frmhetonglogin", [] { return new frmhetonglogin; }, {}});
    list.push_back({"frmshoufeilogin", [] { return new frmshoufeilogin; }, {}});
    list.push_back({"frmshoukuanlogin", [] { return new frmshoukuanlogin; }, {}});
    list.push_back({"frmUser", [] { return new frmUser; }, {}});
    list.push_back({"Frmbuildingstylefind", [] { return new Frmbuildingstylefind; },
                    {{"户型编号 T0042", option("Option1", {{"txthuxingnum", "T0042"}})},
                     {"建筑面积 100-120", option("Option2", {{"txtmianji1", "100"}, {"txtmianji2", "120"}})},
                     {"户型结构 一室二厅", option("Option3", {{"Combo1", "一室二厅"}})},
                     {"所有", [](QWidget*) {}, "cmdall"}}});
    list.push_back({"Frmbuildingfind", [] { return new Frmbuildingfind; },
                    {{"楼盘编号 01010101", option("Optionnum", {{"txtnum", "01010101"}})},
                     {"楼号 01", option("Optionlouhao", {{"txtlouhao", "01"}})},
                     {"楼层 05", option("Optionlouceng", {{"txtlouceng", "05"}})},
                     {"单位报价 5000-8000", option("Optionpri", {{"txtpri1", "5000"}, {"txtpri2", "8000"}})},
                     {"户型 三室二厅", option("Optionhuxing", {{"Combo1", "三室二厅"}})}}});
    list.push_back({"Frmkehufind", [] { return new Frmkehufind; },
                    {{"身份证号", option("OptionID", {{"txtID", customerId}}), "Command1"},
                     {"客户姓名 王伟", option("Optionname", {{"txtname", "王伟"}}), "Command1"},
                     {"手机号", option("Optioncell", {{"txtcell", handset}}), "Command1"},
                     {"车牌号 京A12345", option("Optioncar", {{"txtcard", "京A12345"}}), "Command1"}}});
    list.push_back({"frmsalemanfind", [] { return new frmsalemanfind; },
                    {{"编号 S0500", option("Option1", {{"txtnum", "S0500"}})},
                     {"姓名 " + staffName, option("Option2", {{"txtname", staffName}})}}});
    list.push_back({"frmshoufeifind", [] { return new frmshoufeifind; },
                    {{"收费单号 42", option("optionid", {{"txtshoufeinum", "42"}})},
                     {"楼盘编号 01010101", option("optionloupan", {{"txtloupannum", "01010101"}})},
                     {"交款人 (every row)", option("Optionjkr", {{"txtjkr", "交款人"}})},
                     {"交款时间 2021", dates("optionjkt", y2021, e2021)}}});
    list.push_back({"frmhetongfind", [] { return new frmhetongfind; },
                    {{"合同编号 42", option("Option1", {{"txtnum", "42"}})},
                     {"楼盘编号 01010101", option("Option2", {{"txtloupannum", "01010101"}})},
                     {"客户身份证号", option("Option3", {{"txtID", buyer}})},
                     {"签订时间 2021", dates("Option4", y2021, e2021)},
                     {"明细 (grid click, contract 42)", option("Option1", {{"txtnum", "42"}}), "cmdfind",
                      [](QWidget* w) {
                          auto* g = child<FlexGrid>(w, "gridhetong");
                          g->setRow(1);
                          emit g->Click();
                      }}}});
    list.push_back({"frmshoukuanfind", [] { return new frmshoukuanfind; },
                    {{"收款单号 SK0000042", option("Option1", {{"txtnum", "SK0000042"}})},
                     {"楼盘编号 01010101", option("Option2", {{"txtloupannum", "01010101"}})},
                     {"交款人 (every row)", option("Option3", {{"txtjkr", "交款人"}})},
                     {"收款时间 2021", dates("Option4", y2021, e2021)},
                     {"明细 (grid click)", option("Option1", {{"txtnum", "SK0000042"}}), "cmdfind",
                      [](QWidget* w) {
                          auto* g = child<FlexGrid>(w, "MSHFlexGrid1");
                          g->setRow(1);
                          emit g->Click();
                      }}}});
    list.push_back({"SalesStatisticsScreen", [] { return new SalesStatisticsScreen; },
                    {{"2021 全部楼号 (统计)",
                      [=](QWidget* w) {
                          child<QDateEdit>(w, "DTPicker1")->setDate(y2021);
                          child<QDateEdit>(w, "DTPicker2")->setDate(e2021);
                      },
                      "cmdstat"}}});
    // The overdue query: its opening lists the whole development as of today; then the same again by
    // 查询, and one salesperson's contracts.
    list.push_back({"frmyuqifind", [] { return new frmyuqifind; },
                    {{"全部 (whole development)", [](QWidget*) {}},
                     {"销售员 S0500", [](QWidget* w) { child<QLineEdit>(w, "txtsaleman")->setText("S0500"); }}}});
    return list;
}

struct Row {
    QString screen, what;
    int rows = -1;
    double rsCpu = 0, cpu = 0, wall = 0, cliCpu = 0, cliWall = 0;
    QStringList sql;
};

// The in-process time of the statements alone: each opened as a recordset and closed.
double recordsetCpu(const QStringList& sql)
{
    const double c0 = cpuMs();
    for (const QString& s : sql) CurrentDb().OpenRecordset(s, 1, 3)->Close();
    return cpuMs() - c0;
}

int gridRows(QWidget* w)
{
    int n = 0;
    for (FlexGrid* g : w->findChildren<FlexGrid*>()) n = std::max(n, g->Rows() - 1);
    return n;
}

// prepare: untimed set-up (returns the screen or nullptr); act: the timed work, returning the screen.
// sameSql: for a screen that reads through a connection of its own, the same statements run on the
// session's connection, where they are captured.
Row measure(const QString& file, const QString& screen, const QString& what, int runs,
            const std::function<QWidget*()>& prepare, const std::function<QWidget*(QWidget*)>& act,
            const std::function<void()>& sameSql = {})
{
    Row row{screen, what};
    // Warm-up, capturing the statements.
    {
        QWidget* w = prepare();
        if (sameSql) {
            w = act(w);
            settle();
            row.sql = captureSql(sameSql);
        } else {
            row.sql = captureSql([&] { w = act(w); settle(); });
        }
        row.rows = gridRows(w);
        delete w;
        drain();
    }
    std::vector<double> cpu, wall, rsCpu, cliCpu, cliWall;
    const QString joined = row.sql.join(";\n");
    for (int i = 0; i < runs; ++i) {
        QWidget* w = prepare();
        settle();
        const double c0 = cpuMs(), w0 = wallMs();
        w = act(w);
        settle();
        cpu.push_back(cpuMs() - c0);
        wall.push_back(wallMs() - w0);
        delete w;
        drain();
        rsCpu.push_back(recordsetCpu(row.sql));
        if (!joined.isEmpty()) {
            const Timing t = runCli(file, joined);
            cliCpu.push_back(t.cpu);
            cliWall.push_back(t.wall);
        }
    }
    row.cpu = median(cpu);
    row.wall = median(wall);
    row.rsCpu = median(rsCpu);
    row.cliCpu = median(cliCpu);
    row.cliWall = median(cliWall);
    return row;
}

void setupProgramFolder(QTemporaryDir& dir, const QString& dbFile)
{
    setAppFolderForTests(dir.path());
    WriteIni("DataBaseFilePath", QDir::toNativeSeparators(QFileInfo(dbFile).absoluteFilePath()));
}

long vmKb(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

int memoryMode(const QString& name)
{
    CurrentDb();   // the session is open before the screen, as in the program
    for (const Screen& s : screens()) {
        if (s.name != name) continue;
        settle();
        const long before = vmKb("VmHWM:"), rssBefore = vmKb("VmRSS:");
        QWidget* w = s.open();
        w->show();
        settle();
        const long after = vmKb("VmHWM:"), rssAfter = vmKb("VmRSS:");
        std::printf("%s\t%d\t%.1f\t%.1f\t%.1f\t%.1f\n", qPrintable(name), gridRows(w), before / 1024.0,
                    after / 1024.0, (after - before) / 1024.0, (rssAfter - rssBefore) / 1024.0);
        std::fflush(stdout);
        _exit(0);
    }
    std::fprintf(stderr, "unknown screen %s\n", qPrintable(name));
    return 2;
}

// The program's own start (splash, then the login window after the splash's second), in a fresh
// process; times are from the parent's fork, on the shared monotonic clock.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(double t0) : t0_(t0) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && o->objectName() == "frmLogo" && splashGone_ < 0) splashGone_ = wallMs() - t0_;
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            if (o->objectName() == "frmLogo" && splash_ < 0) splash_ = wallMs() - t0_;
            if (o->objectName() == "frmLogin") {
                const double login = wallMs() - t0_;
                std::printf("%.1f\t%.1f\t%.1f\t%.1f\n", splash_, login, cpuMs(), login - splashGone_);
                std::fflush(stdout);
                _exit(0);
            }
        }
        return false;
    }

private:
    double t0_;
    double splash_ = -1;
    double splashGone_ = -1;
};

// The sales board: opening it (building 01), switching to building 25, and the two refreshes after
// another workstation's change: a notice naming the building (server) and the file's change counter.
QVector<Row> benchBoard(const QString& file, int runs)
{
    std::fprintf(stderr, "SalesBoard ...\n");
    QVector<Row> rows;
    const QDate asOf = prompt().today();
    auto& db = CurrentDb();
    auto open = [] { return static_cast<QWidget*>(nullptr); };
    auto openBoard = [] {
        auto* b = new SalesBoard;
        b->show();
        settle();
        return static_cast<QWidget*>(b);
    };
    rows << measure(file, "SalesBoard", "打开 (building 01)", runs, open,
                    [](QWidget*) {
                        auto* b = new SalesBoard;
                        b->show();
                        return static_cast<QWidget*>(b);
                    },
                    [&] {
                        boardBuildings(db);
                        readTotals(db, asOf);
                        readBuilding(db, "01", asOf);
                    });
    rows << measure(file, "SalesBoard", "换楼 25 (switch building)", runs, openBoard,
                    [](QWidget* w) {
                        auto* c = child<QComboBox>(w, "cboBuilding");
                        c->setCurrentIndex(c->findText("25"));
                        emit c->activated(c->currentIndex());
                        return w;
                    },
                    [&] { readBuilding(db, "25", asOf); });
    rows << measure(file, "SalesBoard", "刷新: notice for building 01", runs, openBoard,
                    [](QWidget* w) {
                        static_cast<SalesBoard*>(w)->refreshChanged("01");
                        return w;
                    },
                    [&] {
                        readTotals(db, asOf, "01");
                        readBuilding(db, "01", asOf);
                    });
    rows << measure(file, "SalesBoard", "刷新: change counter moved", runs, openBoard,
                    [](QWidget* w) {
                        static_cast<SalesBoard*>(w)->refreshChanged(QString());
                        return w;
                    },
                    [&] {
                        boardBuildings(db);
                        readTotals(db, asOf);
                        readBuilding(db, "01", asOf);
                    });
    return rows;
}

int benchTable(const QString& file, int runs, const QString& only, bool showSql)
{

    QVector<Row> rows;
    for (const Screen& s : screens()) {
        if (!only.isEmpty() && s.name != only) continue;
        std::fprintf(stderr, "%s ...\n", qPrintable(s.name));
        // Opening: construct (the screens read their data in the constructor), show, let it paint.
        rows << measure(file, s.name, "打开 (opening)", runs, [] { return static_cast<QWidget*>(nullptr); },
                        [&](QWidget*) {
                            QWidget* w = s.open();
                            w->show();
                            return w;
                        });
        for (const Criterion& c : s.criteria) {
            rows << measure(
                file, s.name, c.label, runs,
                [&] {
                    QWidget* w = s.open();
                    w->show();
                    c.set(w);
                    if (c.press) child<QPushButton>(w, c.button)->click();   // list the contract first
                    return w;
                },
                [&](QWidget* w) {
                    if (c.press) c.press(w);
                    else child<QPushButton>(w, c.button)->click();
                    return w;
                });
        }
    }
    if (only.isEmpty() || only == "SalesBoard") rows << benchBoard(file, runs);
    std::printf("| screen | what | grid rows | recordset CPU ms | screen CPU ms | screen wall ms | sqlite3 CPU ms | "
                "sqlite3 wall ms | ratio (CPU) |\n|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        const double ratio = r.cliCpu > 0 ? r.cpu / r.cliCpu : 0;
        std::printf("| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f%s |\n", qPrintable(r.screen),
                    qPrintable(r.what), r.rows, r.rsCpu, r.cpu, r.wall, r.cliCpu, r.cliWall, ratio,
                    ratio > 1.5 ? " **over**" : "");
    }
    if (showSql) {
        std::printf("\nStatements per case:\n");
        for (const Row& r : rows) {
            std::printf("\n%s / %s:\n", qPrintable(r.screen), qPrintable(r.what));
            for (const QString& s : r.sql) std::printf("    %s;\n", qPrintable(s));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // --startup: the parent's clock at fork comes first, so the process start is part of the figure.
    if (argc >= 4 && qstrcmp(argv[1], "--startup-child") == 0) {
        const double t0 = QByteArray(argv[2]).toDouble();
        QTemporaryDir dir;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QApplication app(argc, argv);
        app.setApplicationName("Quvela");
        setupProgramFolder(dir, QString::fromLocal8Bit(argv[3]));
        ShowWatch watch(t0);
        app.installEventFilter(&watch);
        QTimer::singleShot(10000, [] { std::fprintf(stderr, "no login window within 10 s\n"); _exit(1); });
        return startProgram(app);
    }

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int runs = 5;
    QString only, memory;
    bool showSql = false, startup = false;
    for (int i = 0; i < args.size();) {
        if (args[i] == "--runs" && i + 1 < args.size()) { runs = args[i + 1].toInt(); args.remove(i, 2); }
        else if (args[i] == "--only" && i + 1 < args.size()) { only = args[i + 1]; args.remove(i, 2); }
        else if (args[i] == "--memory" && i + 1 < args.size()) { memory = args[i + 1]; args.remove(i, 2); }
        else if (args[i] == "--show-sql") { showSql = true; args.removeAt(i); }
        else if (args[i] == "--startup") { startup = true; args.removeAt(i); }
        else ++i;
    }
    if (args.size() != 1 || !QFileInfo(args[0]).isFile()) {
        std::fprintf(stderr,
                     "usage: bench_screens [--runs N] [--only SCREEN] [--show-sql] DBFILE\n"
                     "       bench_screens --memory SCREEN DBFILE\n"
                     "       bench_screens --startup DBFILE\n");
        return 2;
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();

    if (startup) {
        // Several fresh processes; medians of start -> splash shown, start -> login shown.
        std::vector<double> splash, login, cpu, loginOwn, afterSecond;
        for (int i = 0; i < std::max(1, runs); ++i) {
            int fds[2];
            if (pipe(fds) != 0) return 1;
            const double t0 = wallMs();
            const pid_t pid = fork();
            if (pid == 0) {
                dup2(fds[1], 1);
                const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
                const QByteArray start = QByteArray::number(t0, 'f', 3);
                execl(self.constData(), self.constData(), "--startup-child", start.constData(),
                      QFile::encodeName(file).constData(), static_cast<char*>(nullptr));
                _exit(127);
            }
            close(fds[1]);
            char buf[256] = {};
            const ssize_t n = read(fds[0], buf, sizeof buf - 1);
            close(fds[0]);
            int status = 0;
            waitpid(pid, &status, 0);
            double s = 0, l = 0, c = 0, own = 0;
            if (n <= 0 || std::sscanf(buf, "%lf %lf %lf %lf", &s, &l, &c, &own) != 4) {
                std::fprintf(stderr, "startup run failed\n");
                return 1;
            }
            splash.push_back(s);
            login.push_back(l);
            cpu.push_back(c);
            loginOwn.push_back(own);
            afterSecond.push_back(l - s - 1000.0);
        }
        std::printf("start -> splash shown: %.1f ms (median of %zu)\n", median(splash), splash.size());
        std::printf("start -> login window shown: %.1f ms (the splash is up first, for its 1000 ms timer)\n", median(login));
        std::printf("splash timer fired -> login window shown (making the login window): %.1f ms\n", median(loginOwn));
        std::printf("process CPU time until the login window: %.1f ms\n", median(cpu));
        std::printf("login window shown after the splash's second ended (splash shown + 1000 ms): median %.1f ms, "
                    "range %.1f to %.1f ms\n",
                    median(afterSecond), *std::min_element(afterSecond.begin(), afterSecond.end()),
                    *std::max_element(afterSecond.begin(), afterSecond.end()));
        return 0;
    }

    QTemporaryDir dir;
    setupProgramFolder(dir, file);
    BenchPrompt prompts;
    setPromptService(&prompts);
    if (!memory.isEmpty()) return memoryMode(memory);
    if (!nativeHandle()) {
        std::fprintf(stderr, "the bench compares against the sqlite3 tool: DBFILE must be an SQLite database\n");
        return 2;
    }
    const int rc = benchTable(file, runs, only, showSql);
    ReleaseCurrentDb();
    setPromptService(nullptr);
    return rc;
}
