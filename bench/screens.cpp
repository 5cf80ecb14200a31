// Times every registration and query screen of the program on a large office database, against the
// engines' own tools running the same statements (sqlite3, psql) and against a floor: the same
// statements sent through the engine's C library on a connection already open, every value read,
// nothing printed (sqlite3_prepare_v2/step, libpq's PQexec).
//
//   bench_screens [--runs N] [--only NAME,...] [--show-sql] [--server CONNINFO [--server-only]] [--generic-reads] DBFILE
//                                                                   the tables of screens and criteria: the
//                                                                   SQLite file, then the server if given
//   bench_screens --memory SCREEN [--server CONNINFO] DBFILE        peak memory of one screen (fresh process)
//   bench_screens --startup DBFILE                                  start to splash and login window (fresh process)
//
// Besides the screens, the table has rows for exporting the two longest query grids (collections and
// customers) to .xlsx and .csv and for a backup of the office (and of the server with --server), each against a
// reference of its own, named in the row: for an export, /usr/bin/python3 writing the same rows with openpyxl
// (write-only mode) or the csv module (bench/export_reference.py, its writing alone); for a backup,
// `sqlite3 FILE ".backup OUT"` or `pg_dump -Fc`. `--only export,backup` runs those rows alone. Their outputs are
// checked once, by outside readers (bench/export_check.py; the sqlite3 tool for a backup).
//
// Each case is run once to warm up (and to capture its SQL and count its round trips to the server),
// then N times; the medians are printed. In-process figures are CPU time of the process
// (CLOCK_PROCESS_CPUTIME_ID) and wall time; the tools' figures are the child's user+sys time (wait4) and
// its wall time, process start included. --generic-reads: the server's results through Qt's driver, as
// before the native reading path (for comparison).
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/pgnative.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "app/startup/startup.h"
#include "screens/admin/useradministration.h"
#include "screens/customer/customerquery.h"
#include "screens/customer/customerregistration.h"
#include "screens/payment/feequery.h"
#include "screens/payment/feeregistration.h"
#include "screens/payment/collectionquery.h"
#include "screens/payment/collectionregistration.h"
#include "screens/property/unitquery.h"
#include "screens/property/unittypequery.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/reports/salesstatisticsscreen.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/overduequery.h"
#include "screens/sales/contractregistration.h"
#include "screens/sales/salespersonquery.h"
#include "screens/sales/salespersonregistration.h"
#include "screens/property/salesboard.h"
#include "services/board.h"
#include "model/schema.h"
#include "services/backup.h"
#include "benchtools.h"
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
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <libpq-fe.h>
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

PGconn* serverHandle()
{
    const QVariant h = CurrentDb().connection().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// A value as an SQL literal of the server's dialect (standard strings: quotes doubled).
QString literal(const QVariant& raw)
{
    const QVariant v = CurrentDb().dialect().bindValue(raw);
    if (!v.isValid() || v.isNull()) return "NULL";
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? "true" : "false";
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: {
        QString t = v.toString();
        t.replace("'", "''");
        return "'" + t + "'";
    }
    }
}

QString withLiterals(const QString& sql, const QVariantList& params)
{
    QString out;
    int next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?' && next < params.size()) {
            out += literal(params[next++]);
        } else {
            out += c;
        }
    }
    return out;
}

bool sessionStatement(const QString& s)
{
    // The transaction and pragma statements of the session are not a screen's work.
    return s.startsWith("PRAGMA", Qt::CaseInsensitive) || s.startsWith("BEGIN", Qt::CaseInsensitive) ||
           s.startsWith("COMMIT", Qt::CaseInsensitive) || s.startsWith("ROLLBACK", Qt::CaseInsensitive) ||
           s.startsWith("set ", Qt::CaseInsensitive);
}

struct Capture {
    QStringList sql;
    int roundTrips = -1;   // server only: requests that waited for the server's answer
};

Capture captureSql(const std::function<void()>& work)
{
    Capture out;
    if (sqlite3* db = nativeHandle()) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
        captured = &out.sql;
        work();
        captured = nullptr;
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return out;
    }
    // The server: the statements as the data layer sends them, and libpq's own trace of the protocol
    // messages, where every round trip ends with the server's ReadyForQuery.
    PGconn* conn = serverHandle();
    std::mutex lock;
    setServerStatementObserver([&](const QString& sql, const QVariantList& params) {
        const QString s = withLiterals(sql.trimmed(), params);
        std::lock_guard<std::mutex> l(lock);
        if (!sessionStatement(s)) out.sql << s;
    });
    FILE* trace = std::tmpfile();
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    work();
    PQuntrace(conn);
    setServerStatementObserver({});
    std::rewind(trace);
    out.roundTrips = 0;
    char line[512];
    while (std::fgets(line, sizeof line, trace))
        if (line[0] == 'B' && std::strstr(line, "\tReadyForQuery")) ++out.roundTrips;
    std::fclose(trace);
    return out;
}

struct Timing {
    double cpu = 0, wall = 0;
};

// The server the second table runs on ("" for none), as libpq's connection string.
QByteArray serverTarget;

// One run of the engine's tool: `sqlite3 FILE "<statements>" > /dev/null`, or
// `psql -X -q -d CONNINFO -c "<statements>" > /dev/null` (the password from the password file).
Timing runCli(const QString& file, const QString& sql)
{
    const bench::ToolRun run =
        nativeHandle() ? bench::runTool("sqlite3", {file, sql})
                       : bench::runTool("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", QString::fromUtf8(serverTarget),
                                                 "-c", sql});
    if (!run.ok()) std::fprintf(stderr, "  the tool failed on: %s\n", qPrintable(sql));
    return {run.cpuMs, run.wallMs};
}

// The floors: connections of the bench's own, opened once, on the same database.
sqlite3* fileFloor = nullptr;
PGconn* serverFloor = nullptr;
volatile long long floorSink = 0;   // every value read goes into it, so no read is left out

// The statements through the engine's C library, every value of every row read, nothing printed.
Timing runFloor(const QList<QByteArray>& sql)
{
    long long sink = 0;
    const double c0 = cpuMs(), w0 = wallMs();
    for (const QByteArray& s : sql) {
        if (serverFloor) {
            PGresult* r = PQexec(serverFloor, s.constData());
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
                std::fprintf(stderr, "  floor failed: %s\n", PQerrorMessage(serverFloor));
            const int rows = PQntuples(r), cols = PQnfields(r);
            for (int k = 0; k < rows; ++k)
                for (int i = 0; i < cols; ++i) sink += PQgetvalue(r, k, i)[0] + PQgetlength(r, k, i);
            PQclear(r);
        } else {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(fileFloor, s.constData(), int(s.size()), &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "  floor failed: %s\n", sqlite3_errmsg(fileFloor));
                continue;
            }
            const int cols = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < cols; ++i) {
                    switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER: sink += sqlite3_column_int64(st, i); break;
                    case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(st, i); break;
                    case SQLITE_NULL: break;
                    case SQLITE_BLOB: sink += sqlite3_column_bytes(st, i) + (sqlite3_column_blob(st, i) != nullptr); break;
                    default: {
                        const unsigned char* t = sqlite3_column_text(st, i);
                        sink += t[0] + sqlite3_column_bytes(st, i);
                    }
                    }
                }
            sqlite3_finalize(st);
        }
    }
    Timing t;
    t.cpu = cpuMs() - c0;
    t.wall = wallMs() - w0;
    floorSink = floorSink + sink;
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
    std::function<void(QWidget*)> press = {};  // instead of a button (a grid click)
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
    auto rs = CurrentDb().OpenRecordset(sql);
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
    list.push_back({"frmhuxinglogin", [] { return new UnitTypeRegistration; }, {}});
    list.push_back({"frmbuildinglogin", [] { return new UnitRegistration; }, {}});
    list.push_back({"Frmkehulogin", [] { return new CustomerRegistration; }, {}});
    list.push_back({"frmsalemanlogin", [] { return new SalespersonRegistration; }, {}});
    list.push_back({"frmhetonglogin", [] { return new ContractRegistration; }, {}});
    list.push_back({"frmshoufeilogin", [] { return new FeeRegistration; }, {}});
    list.push_back({"frmshoukuanlogin", [] { return new CollectionRegistration; }, {}});
    list.push_back({"frmUser", [] { return new UserAdministration; }, {}});
    list.push_back({"Frmbuildingstylefind", [] { return new UnitTypeQuery; },
                    {{"户型编号 T0042", option("Option1", {{"txthuxingnum", "T0042"}})},
                     {"建筑面积 100-120", option("Option2", {{"txtmianji1", "100"}, {"txtmianji2", "120"}})},
                     {"户型结构 一室二厅", option("Option3", {{"Combo1", "一室二厅"}})},
                     {"所有", [](QWidget*) {}, "cmdall"}}});
    list.push_back({"Frmbuildingfind", [] { return new UnitQuery; },
                    {{"楼盘编号 01010101", option("Optionnum", {{"txtnum", "01010101"}})},
                     {"楼号 01", option("Optionlouhao", {{"txtlouhao", "01"}})},
                     {"楼层 05", option("Optionlouceng", {{"txtlouceng", "05"}})},
                     {"单位报价 5000-8000", option("Optionpri", {{"txtpri1", "5000"}, {"txtpri2", "8000"}})},
                     {"户型 三室二厅", option("Optionhuxing", {{"Combo1", "三室二厅"}})}}});
    list.push_back({"Frmkehufind", [] { return new CustomerQuery; },
                    {{"身份证号", option("OptionID", {{"txtID", customerId}}), "Command1"},
                     {"客户姓名 王伟", option("Optionname", {{"txtname", "王伟"}}), "Command1"},
                     {"手机号", option("Optioncell", {{"txtcell", handset}}), "Command1"},
                     {"车牌号 京A12345", option("Optioncar", {{"txtcard", "京A12345"}}), "Command1"}}});
    list.push_back({"frmsalemanfind", [] { return new SalespersonQuery; },
                    {{"编号 S0500", option("Option1", {{"txtnum", "S0500"}})},
                     {"姓名 " + staffName, option("Option2", {{"txtname", staffName}})}}});
    list.push_back({"frmshoufeifind", [] { return new FeeQuery; },
                    {{"收费单号 42", option("optionid", {{"txtshoufeinum", "42"}})},
                     {"楼盘编号 01010101", option("optionloupan", {{"txtloupannum", "01010101"}})},
                     {"交款人 (every row)", option("Optionjkr", {{"txtjkr", "交款人"}})},
                     {"交款时间 2021", dates("optionjkt", y2021, e2021)}}});
    list.push_back({"frmhetongfind", [] { return new ContractQuery; },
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
    list.push_back({"frmshoukuanfind", [] { return new CollectionQuery; },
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
    list.push_back({"frmyuqifind", [] { return new OverdueQuery; },
                    {{"全部 (whole development)", [](QWidget*) {}},
                     {"销售员 S0500", [](QWidget* w) { child<QLineEdit>(w, "txtsaleman")->setText("S0500"); }}}});
    return list;
}

struct CaseRow {
    QString screen, what;
    int rows = -1;
    int roundTrips = -1;
    double rsCpu = 0, rsWall = 0, cpu = 0, wall = 0, cliCpu = 0, cliWall = 0, floorCpu = 0, floorWall = 0;
    QStringList sql = {};
    bool ownReference = false;   // an export or backup: the tool columns hold the reference named in `what`
};

// The in-process time of the statements alone: each opened as a recordset and closed.
Timing recordsetTime(const QStringList& sql)
{
    const double c0 = cpuMs(), w0 = wallMs();
    for (const QString& s : sql) CurrentDb().OpenRecordset(s)->Close();
    return {cpuMs() - c0, wallMs() - w0};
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
CaseRow measure(const QString& file, const QString& screen, const QString& what, int runs,
            const std::function<QWidget*()>& prepare, const std::function<QWidget*(QWidget*)>& act,
            const std::function<void()>& sameSql = {})
{
    CaseRow row{screen, what};
    // Warm-up, capturing the statements.
    {
        QWidget* w = prepare();
        Capture cap;
        if (sameSql) {
            w = act(w);
            settle();
            cap = captureSql(sameSql);
        } else {
            cap = captureSql([&] { w = act(w); settle(); });
        }
        row.sql = cap.sql;
        row.roundTrips = cap.roundTrips;
        row.rows = gridRows(w);
        delete w;
        drain();
    }
    std::vector<double> cpu, wall, rsCpu, rsWall, cliCpu, cliWall, floorCpu, floorWall;
    const QString joined = row.sql.join(";\n");
    QList<QByteArray> floorSql;
    for (const QString& s : row.sql) floorSql << s.toUtf8();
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
        const Timing rs = recordsetTime(row.sql);
        rsCpu.push_back(rs.cpu);
        rsWall.push_back(rs.wall);
        if (!joined.isEmpty()) {
            const Timing t = runCli(file, joined);
            cliCpu.push_back(t.cpu);
            cliWall.push_back(t.wall);
            const Timing f = runFloor(floorSql);
            floorCpu.push_back(f.cpu);
            floorWall.push_back(f.wall);
        }
    }
    row.cpu = median(cpu);
    row.wall = median(wall);
    row.rsCpu = median(rsCpu);
    row.rsWall = median(rsWall);
    row.cliCpu = median(cliCpu);
    row.cliWall = median(cliWall);
    row.floorCpu = median(floorCpu);
    row.floorWall = median(floorWall);
    return row;
}

void setupProgramFolder(QTemporaryDir& dir, const QString& dbFile)
{
    setAppFolderForTests(dir.path());
    WriteIni("DataBaseFilePath", QDir::toNativeSeparators(QFileInfo(dbFile).absoluteFilePath()));
}

using bench::vmKb;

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
QVector<CaseRow> benchBoard(const QString& file, int runs)
{
    std::fprintf(stderr, "SalesBoard ...\n");
    QVector<CaseRow> rows;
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

// The longest query grids written to a file by their context menu's export, against the reference writing
// the same rows (read with Python's sqlite3 module from the same file, untimed) with openpyxl or csv.
// The grid is loaded once (untimed); each run writes the whole listing again.
QVector<CaseRow> benchExports(const QString& file, int runs)
{
    struct Listing {
        QString screen;
        std::function<QWidget*()> open;
        const char* grid;
        QString sql;   // the screen's own listing statement, for the reference
    };
    const QVector<Listing> listings{
        {"frmshoukuanfind", [] { return new CollectionQuery; }, "MSHFlexGrid1", "select * from 收款登记"},
        {"Frmkehufind", [] { return new CustomerQuery; }, "gridkehu", "select * from 客户资料"},
    };
    QVector<CaseRow> rows;
    QTemporaryDir out;
    for (const Listing& l : listings) {
        std::fprintf(stderr, "%s export ...\n", qPrintable(l.screen));
        QWidget* w = nullptr;
        const Capture opening = captureSql([&] {
            w = l.open();
            w->show();
            settle();
        });
        const FlexGrid& grid = *child<FlexGrid>(w, l.grid);
        // The statement as the data layer sent it (it may add an order), so the reference lists the same rows
        // in the same order.
        QString sql = l.sql;
        for (const QString& s : opening.sql)
            if (s.startsWith(l.sql, Qt::CaseInsensitive)) sql = s;
        const bench::ExportListing listing = bench::listingOf(grid, sql);
        for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
            const QString suffix = exportSuffix(format);
            CaseRow row{l.screen, QString("导出 .%1 (reference: %2)")
                                      .arg(suffix, format == ExportFormat::Xlsx ? "openpyxl write-only" : "Python csv")};
            row.rows = grid.Rows() - 1;
            row.ownReference = true;
            const QString ours = out.filePath("ours." + suffix), theirs = out.filePath("reference." + suffix);
            // Warm-up, and the check of both files by outside readers.
            try {
                bench::exportGrid(grid, ours, format);
            } catch (const ExportError& e) {
                std::fprintf(stderr, "  export failed: %s\n", qPrintable(e.message()));
                std::exit(1);
            }
            const bench::ReferenceExport warm = bench::runReferenceExport(format, file, theirs, listing);
            if (warm.rows != row.rows)
                std::fprintf(stderr, "  the reference wrote %lld rows, the grid has %d\n", warm.rows, row.rows);
            const QString differs = bench::checkExport(format, ours, theirs, row.rows);
            if (!differs.isEmpty()) {
                std::fprintf(stderr, "  [check] %s\n", qPrintable(differs));
                row.what += " CHECK FAILED";
            } else {
                std::fprintf(stderr, "  [check] .%s: %d rows, header and first/last rows agree with the reference\n",
                             qPrintable(suffix), row.rows);
            }
            std::vector<double> cpu, wall, refCpu, refWall;
            for (int i = 0; i < runs; ++i) {
                QFile::remove(ours);
                QFile::remove(theirs);
                const double c0 = cpuMs(), w0 = wallMs();
                bench::exportGrid(grid, ours, format);
                cpu.push_back(cpuMs() - c0);
                wall.push_back(wallMs() - w0);
                const bench::ReferenceExport ref = bench::runReferenceExport(format, file, theirs, listing);
                refCpu.push_back(ref.cpuMs);
                refWall.push_back(ref.wallMs);
            }
            QFile::remove(ours);
            QFile::remove(theirs);
            row.cpu = median(cpu);
            row.wall = median(wall);
            row.cliCpu = median(refCpu);
            row.cliWall = median(refWall);
            rows << row;
        }
        delete w;
        drain();
    }
    return rows;
}

// A backup of the whole office by the program (backupDatabase: the engine's online copy, or every table
// within one snapshot for a server, then the copy's check) against the engine's tool making its own copy.
QVector<CaseRow> benchBackup(const QString& file, int runs, bool server)
{
    std::fprintf(stderr, "backup ...\n");
    ConnectionSettings source;
    if (server) source = connectionSettingsFor(QString::fromUtf8(serverTarget));
    else source.sqlitePath = file;
    CaseRow row{"frmbackup", server ? "备份 (reference: pg_dump -Fc)" : "备份 (reference: sqlite3 .backup)"};
    row.ownReference = true;
    QTemporaryDir out;
    const QString ours = out.filePath("ours.mdb"), theirs = out.filePath(server ? "reference.dump" : "reference.mdb");
    auto reference = [&] {
        QFile::remove(theirs);
        return server ? bench::runToolOrExit("pg_dump", {"-Fc", "-f", theirs, "-d", QString::fromUtf8(serverTarget)})
                      : bench::runToolOrExit("sqlite3", {file, ".backup '" + theirs + "'"});
    };
    // Warm-up, and the check of the copy by the engine's own tool: intact, and as many collections as the
    // office holds.
    QFile::remove(ours);
    backupDatabase(source, ours);
    reference();
    const QString copied = QString::fromUtf8(
        bench::runToolOrExit("sqlite3", {ours, "pragma quick_check; select count(*) from 收款登记"}, true).output).trimmed();
    const QString expected = "ok\n" + firstValue("select count(*) from 收款登记");
    if (copied != expected) {
        std::fprintf(stderr, "  [check] the backup reads as %s, expected %s\n", qPrintable(copied), qPrintable(expected));
        row.what += " CHECK FAILED";
    } else {
        std::fprintf(stderr, "  [check] sqlite3: the backup is intact and has the office's %s collections\n",
                     qPrintable(expected.mid(3)));
    }
    // The same work by the tool (SQLite): the program's backup also counts every table in the copy's
    // snapshot and reads the copy back (quick_check, the counts again), so a copy of a damaged office or of
    // a different moment is never reported as a good backup. The plain copy above is the reference the
    // backup's own goal names; this one does what the program does.
    QStringList counts;
    for (const TableDef& t : schemaTables())
        if (t.sinceVersion == 0) counts << "select count(*) from \"" + t.name + "\";";
    const QString checked = out.filePath("checked.mdb");
    auto sameWork = [&] {
        QFile::remove(checked);
        bench::ToolRun copy =
            bench::runToolOrExit("sqlite3", {file, "begin; " + counts.join(' '), ".backup '" + checked + "'", "commit;"});
        const bench::ToolRun check = bench::runToolOrExit("sqlite3", {checked, "pragma quick_check; " + counts.join(' ')});
        copy.cpuMs += check.cpuMs;
        copy.wallMs += check.wallMs;
        return copy;
    };
    CaseRow same{"frmbackup", "备份 (reference: sqlite3 .backup with the same counts and quick_check)"};
    same.ownReference = true;
    if (!server) sameWork();
    std::vector<double> cpu, wall, refCpu, refWall, sameCpu, sameWall;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(ours);
        const double c0 = cpuMs(), w0 = wallMs();
        backupDatabase(source, ours);
        cpu.push_back(cpuMs() - c0);
        wall.push_back(wallMs() - w0);
        const bench::ToolRun t = reference();
        refCpu.push_back(t.cpuMs);
        refWall.push_back(t.wallMs);
        if (server) continue;
        const bench::ToolRun w = sameWork();
        sameCpu.push_back(w.cpuMs);
        sameWall.push_back(w.wallMs);
    }
    row.cpu = median(cpu);
    row.wall = median(wall);
    row.cliCpu = median(refCpu);
    row.cliWall = median(refWall);
    row.floorWall = row.cliWall;   // the server table's ratio column is against its reference too
    if (server) return {row};
    same.cpu = row.cpu;
    same.wall = row.wall;
    same.cliCpu = median(sameCpu);
    same.cliWall = median(sameWall);
    same.floorWall = same.cliWall;
    return {row, same};
}

QVector<CaseRow> benchTable(const QString& file, int runs, const QString& only)
{
    QVector<CaseRow> rows;
    for (const Screen& s : screens()) {
        if (!only.isEmpty() && !only.split(',').contains(s.name)) continue;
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
    if (only.isEmpty() || only.split(',').contains("SalesBoard")) rows << benchBoard(file, runs);
    // The exports read the grid as loaded, whichever engine it came from: on the file only.
    if ((only.isEmpty() || only.split(',').contains("export")) && nativeHandle()) rows << benchExports(file, runs);
    if (only.isEmpty() || only.split(',').contains("backup")) rows << benchBackup(file, runs, !nativeHandle());
    return rows;
}

// Cases the reference finishes in under 10 ms (wall) measure process start and painting more than work:
// their target is the screen's work within one frame (16 ms) at the median. The work is the process's
// CPU time: on a machine shared with other builds the wall time of a few milliseconds is mostly waiting
// for a core.
constexpr double kSmallCaseMs = 10, kFrameMs = 16, kRatio = 1.5;

QString verdict(double reference, double screenCpu, double ratio)
{
    if (reference < kSmallCaseMs) return screenCpu <= kFrameMs ? "met (≤16 ms)" : "**over** (>16 ms)";
    return ratio <= kRatio ? "met" : "**over**";
}

void printFileTable(const QVector<CaseRow>& rows)
{
    std::printf("| screen | what | grid rows | recordset CPU ms | screen CPU ms | screen wall ms | sqlite3 CPU ms | "
                "sqlite3 wall ms | C API floor CPU ms | ratio to sqlite3 (CPU) | ratio to floor (CPU) | target |\n"
                "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const CaseRow& r : rows) {
        const double ratio = r.cliCpu > 0 ? r.cpu / r.cliCpu : 0;
        const double floorRatio = r.floorCpu > 0 ? r.cpu / r.floorCpu : 0;
        if (r.ownReference) {
            // No statements of its own: the recordset and floor columns do not apply.
            std::printf("| %s | %s | %s | – | %.1f | %.1f | %.1f | %.1f | – | %.2f | – | %s |\n", qPrintable(r.screen),
                        qPrintable(r.what), r.rows < 0 ? "–" : qPrintable(QString::number(r.rows)), r.cpu, r.wall, r.cliCpu, r.cliWall, ratio,
                        qPrintable(verdict(r.cliWall, r.cpu, ratio)));
            continue;
        }
        std::printf("| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n",
                    qPrintable(r.screen), qPrintable(r.what), r.rows, r.rsCpu, r.cpu, r.wall, r.cliCpu, r.cliWall,
                    r.floorCpu, ratio, floorRatio, qPrintable(verdict(r.cliWall, r.cpu, ratio)));
    }
}

void printServerTable(const QVector<CaseRow>& rows)
{
    std::printf("| screen | what | grid rows | round trips | recordset wall ms | screen CPU ms | screen wall ms | "
                "psql wall ms | libpq floor wall ms | ratio to psql (wall) | ratio to floor (wall) | target |\n"
                "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const CaseRow& r : rows) {
        const double cliRatio = r.cliWall > 0 ? r.wall / r.cliWall : 0;
        const double ratio = r.floorWall > 0 ? r.wall / r.floorWall : 0;
        if (r.ownReference) {
            // The reference (named in `what`) stands in the tool's columns; no round trips counted.
            std::printf("| %s | %s | %s | – | – | %.1f | %.1f | %.1f | – | %.2f | – | %s |\n", qPrintable(r.screen),
                        qPrintable(r.what), r.rows < 0 ? "–" : qPrintable(QString::number(r.rows)), r.cpu, r.wall, r.cliWall, cliRatio,
                        qPrintable(verdict(r.cliWall, r.cpu, cliRatio)));
            continue;
        }
        std::printf("| %s | %s | %d | %d in %lld | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n",
                    qPrintable(r.screen), qPrintable(r.what), r.rows, r.roundTrips, (long long)r.sql.size(), r.rsWall,
                    r.cpu, r.wall, r.cliWall, r.floorWall, cliRatio, ratio,
                    qPrintable(verdict(r.floorWall, r.cpu, ratio)));
    }
}

void printSql(const QVector<CaseRow>& rows)
{
    std::printf("\nStatements per case:\n");
    for (const CaseRow& r : rows) {
        std::printf("\n%s / %s:\n", qPrintable(r.screen), qPrintable(r.what));
        for (const QString& s : r.sql) std::printf("    %s;\n", qPrintable(s));
    }
}

// The program's session on the server instead of the file (the password from the password file).
void useServer(const QByteArray& target)
{
    ReleaseCurrentDb();
    const ConnectionSettings s = connectionSettingsFor(QString::fromUtf8(target));
    WriteIni("DataBaseEngine", "PostgreSQL");
    WriteIni("PgHost", s.pgHost);
    WriteIni("PgPort", QString::number(s.pgPort));
    WriteIni("PgDatabase", s.pgDatabase);
    WriteIni("PgUser", s.pgUser);
    CurrentDb();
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
    bool showSql = false, startup = false, genericReads = false, serverOnly = false;
    for (int i = 0; i < args.size();) {
        if (args[i] == "--runs" && i + 1 < args.size()) { runs = args[i + 1].toInt(); args.remove(i, 2); }
        else if (args[i] == "--only" && i + 1 < args.size()) { only = args[i + 1]; args.remove(i, 2); }
        else if (args[i] == "--memory" && i + 1 < args.size()) { memory = args[i + 1]; args.remove(i, 2); }
        else if (args[i] == "--server" && i + 1 < args.size()) { serverTarget = args[i + 1].toUtf8(); args.remove(i, 2); }
        else if (args[i] == "--show-sql") { showSql = true; args.removeAt(i); }
        else if (args[i] == "--startup") { startup = true; args.removeAt(i); }
        else if (args[i] == "--generic-reads") { genericReads = true; args.removeAt(i); }
        else if (args[i] == "--server-only") { serverOnly = true; args.removeAt(i); }
        else ++i;
    }
    if (args.size() != 1 || !QFileInfo(args[0]).isFile()) {
        std::fprintf(stderr,
                     "usage: bench_screens [--runs N] [--only SCREEN[,SCREEN...]] [--show-sql] [--server CONNINFO [--server-only]]\n"
                     "                     [--generic-reads] DBFILE\n"
                     "       bench_screens --memory SCREEN [--server CONNINFO] DBFILE\n"
                     "       bench_screens --startup DBFILE\n");
        return 2;
    }
    if (genericReads) setPgNativeReads(false);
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
    if (!memory.isEmpty()) {
        if (!serverTarget.isEmpty()) useServer(serverTarget);
        return memoryMode(memory);
    }
    if (!nativeHandle()) {
        std::fprintf(stderr, "the bench compares against the sqlite3 tool: DBFILE must be an SQLite database\n");
        return 2;
    }
    // The file's floor connection reads with the program's page cache (64 MB), as the session does.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &fileFloor, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the floor connection on %s\n", qPrintable(file));
        return 1;
    }
    sqlite3_exec(fileFloor, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    if (!serverOnly || serverTarget.isEmpty()) {
        const QVector<CaseRow> fileRows = benchTable(file, runs, only);
        std::printf("SQLite (%s)\n\n", qPrintable(file));
        printFileTable(fileRows);
        std::fflush(stdout);
        if (showSql) printSql(fileRows);
    }
    sqlite3_close(fileFloor);
    fileFloor = nullptr;
    int rc = 0;
    if (!serverTarget.isEmpty()) {
        useServer(serverTarget);
        serverFloor = PQconnectdb(serverTarget.constData());
        if (PQstatus(serverFloor) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot open the floor connection: %s\n", PQerrorMessage(serverFloor));
            return 1;
        }
        const QVector<CaseRow> serverRows = benchTable(file, runs, only);
        PQfinish(serverFloor);
        serverFloor = nullptr;
        std::printf("\nPostgreSQL (%s%s)\n\n", serverTarget.constData(), genericReads ? ", reads through Qt's driver" : "");
        printServerTable(serverRows);
        if (showSql) printSql(serverRows);
    }
    ReleaseCurrentDb();
    setPromptService(nullptr);
    return rc;
}
