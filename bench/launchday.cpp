// Launch day: many workstations signing contracts on one database at the same moment.
//
//   bench_launchday [--workstations N] [--contracts M] [--plan-rows R] [--race K] [--think MS] [--keep] DATABASE
//
// DATABASE is an SQLite file (copied into a temporary folder first; the copy is the shared file all
// workstations open, the file given is never changed) or a server database ("host=... port=... user=...
// dbname=..." or postgresql://...; the password from PGPASSFILE or PGPASSWORD) that already holds the
// program's tables, e.g. the large office of bench_generate. The bench adds fresh units for the run (the
// generated office has every unit sold), named after the run so that runs can follow one another.
//
// N workstation processes (default 10) each sign M contracts (default 15) with R plan rows (default 12)
// on units of their own, and a pair of processes races for the same K units (default 15), all started
// together. Every process drives the real contract screen (新合同, the unit, buyer, salesperson and the
// plan rows filled in, 签订合同 clicked), as a workstation does; the time of one signing is from the
// click to the end of its handling (the message shown), as the user waits for it. A signing whose
// number another workstation took meanwhile is stored under the next free number (the message says
// so): it is counted.
//
// Afterwards the database is checked with outside readers (sqlite3, psql): no unit sold twice, every
// contract of the run has its R plan rows and its audit record, no plan row without its contract, and
// every unit of the run sold exactly once.
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/migrations.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "screens/sales/contractregistration.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qv;

namespace {

double nowMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

class Prompt : public PromptService {
public:
    QStringList messages;
    int message(const QString& text, int, const std::optional<QString>&) override
    {
        messages << text;
        return vbOK;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    bool printImage(const QImage&, const QString&) override { return false; }
    QDate today() override { return QDate::currentDate(); }
    [[noreturn]] void endProgram(int code) override
    {
        std::printf("F - program ended: %s\n", qPrintable(messages.join(" / ")));
        std::fflush(stdout);
        std::_Exit(code ? code : 1);
    }
};

// ---- one workstation ---------------------------------------------------------------------------

struct Signing {
    QString unit, buyer, seller;
    std::vector<std::pair<QString, QString>> plan;   // date text, amount text, as typed into the grid
};

enum class Outcome { Signed, Sold, Failed };

struct SigningResult {
    Outcome outcome = Outcome::Failed;
    QString message;        // the last message shown
    QString contract;       // the number it was signed under
    double waitMs = 0, cpuMs = 0;
    bool renumbered = false;   // stored under the next free number: another workstation took the one shown
};

// The one place that knows how a signing is done: through the contract screen, as a workstation does.
// When signing becomes a service call, this function is what changes (the outcome enum and the
// message come back from the service instead of from the prompt).
class Workstation {
public:
    explicit Workstation(Prompt& prompt) : prompt_(prompt) {}

    double newContract()
    {
        const double w0 = nowMs(CLOCK_MONOTONIC);
        screen_->cmdadd->click();   // 新合同: the screen picks the next contract number
        return nowMs(CLOCK_MONOTONIC) - w0;
    }

    // After a signing given up, the user closes the window and opens it again.
    void reopen()
    {
        screen_.reset();
        screen_ = std::make_unique<ContractRegistration>();
    }

    SigningResult sign(const Signing& s)
    {
        screen_->combolounum->setEditText(s.unit);
        screen_->combobuyerid->setEditText(s.buyer);
        screen_->combosaleid->setEditText(s.seller);
        const int rows = int(s.plan.size());
        screen_->gridhetong->setRows(rows + 2);
        for (int r = 0; r < rows; ++r) {
            screen_->gridhetong->setTextMatrix(r + 1, 0, s.plan[size_t(r)].first);
            screen_->gridhetong->setTextMatrix(r + 1, 1, s.plan[size_t(r)].second);
        }
        screen_->gridhetong->setRow(rows + 1);
        SigningResult result;
        prompt_.messages.clear();
        const double w0 = nowMs(CLOCK_MONOTONIC), c0 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        const QString shown = screen_->Label22->text();
        screen_->cmdadd->click();   // 签订合同
        result.waitMs = nowMs(CLOCK_MONOTONIC) - w0;
        result.cpuMs = nowMs(CLOCK_PROCESS_CPUTIME_ID) - c0;
        result.message = prompt_.messages.join(" / ");
        const QString stored = screen_->Label22->text();
        if (prompt_.messages == QStringList{"签订成功！"} ||
            prompt_.messages == QStringList{QString("签订成功！合同编号 %1 已被其他合同使用，本合同改用合同编号 %2。").arg(shown, stored)}) {
            result.outcome = Outcome::Signed;
            result.contract = stored;
            result.renumbered = stored != shown;
        } else if (prompt_.messages == QStringList{"此房已售出！"}) {
            result.outcome = Outcome::Sold;
        } else {
            result.outcome = Outcome::Failed;
            if (result.message.isEmpty()) result.message = "(no message)";
        }
        return result;
    }

private:
    Prompt& prompt_;
    std::unique_ptr<ContractRegistration> screen_ = std::make_unique<ContractRegistration>();
};

int workstationMain(const QStringList& args)
{
    // args: folder-ini-lines... are written by the parent; here: NAME BUYER SELLER PLANROWS THINKMS UNIT...
    const QString name = args[0], buyer = args[1], seller = args[2];
    const int planRows = args[3].toInt(), thinkMs = args[4].toInt();
    const QStringList units = args.mid(5);
    Prompt prompt;
    setPromptService(&prompt);
    CurrentDb();   // the session opens as at the login, before the screen
    auto ws = std::make_unique<Workstation>(prompt);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go)) return 1;   // all workstations start together
    const QDate first = QDate::currentDate();
    int n = 0;
    for (const QString& unit : units) {
        ++n;
        Signing s{unit, buyer, seller, {}};
        for (int r = 0; r < planRows; ++r)
            s.plan.emplace_back(first.addMonths(r).toString("yyyy/M/d"), QString::number(10000 + 100 * r + n));
        const double newMs = ws->newContract();
        if (thinkMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(thinkMs));
        const SigningResult r = ws->sign(s);
        if (r.outcome == Outcome::Failed) ws->reopen();
        const char kind = r.outcome == Outcome::Signed ? 'S' : r.outcome == Outcome::Sold ? 'X' : 'F';
        std::printf("%c %s %s %.3f %.3f %d %.3f %s\n", kind, qPrintable(unit),
                    r.contract.isEmpty() ? "-" : qPrintable(r.contract), r.waitMs, r.cpuMs, r.renumbered ? 1 : 0, newMs,
                    qPrintable(QString(r.message).replace('\n', ' ')));
        std::fflush(stdout);
    }
    ws.reset();
    ReleaseCurrentDb();
    setPromptService(nullptr);
    std::printf("done %s\n", qPrintable(name));
    return 0;
}

// ---- the parent ---------------------------------------------------------------------------------

struct Line {
    QString process;
    char kind;
    QString unit, contract, message;
    double waitMs, cpuMs, newMs;
    int renumbered;
};

QString sqlQuote(const QString& s) { return "'" + QString(s).replace("'", "''") + "'"; }

// One value from an outside reader (sqlite3 or psql), trimmed.
QString outside(const ConnectionSettings& s, const QString& target, const QString& sql)
{
    QProcess p;
    if (s.engine == ConnectionSettings::Engine::SQLite) {
        p.start("sqlite3", {s.sqlitePath, sql});
    } else {
        QString psql = QStandardPaths::findExecutable("psql");
        if (psql.isEmpty()) psql = "/usr/lib/postgresql/15/bin/psql";
        p.start(psql, {"-X", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d", target, "-c", sql});
    }
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return "ERROR " + QString::fromUtf8(p.readAllStandardError()).trimmed();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

int parentMain(QStringList args)
{
    int workstations = 10, contracts = 15, planRows = 12, race = 15, thinkMs = 0;
    bool keep = false;
    for (int i = 0; i < args.size();) {
        auto take = [&](const char* opt, int& v) {
            if (args[i] != opt || i + 1 >= args.size()) return false;
            v = args[i + 1].toInt();
            args.remove(i, 2);
            return true;
        };
        if (take("--workstations", workstations) || take("--contracts", contracts) || take("--plan-rows", planRows) ||
            take("--race", race) || take("--think", thinkMs))
            continue;
        if (args[i] == "--keep") { keep = true; args.removeAt(i); continue; }
        ++i;
    }
    if (args.size() != 1 || workstations < 1 || contracts < 1 || planRows < 1 || race < 0) {
        std::fprintf(stderr, "usage: bench_launchday [--workstations N] [--contracts M] [--plan-rows R] [--race K] "
                             "[--think MS] [--keep] SQLITEFILE|\"host=... port=... user=... dbname=...\"\n");
        return 2;
    }
    QString target = args[0];
    ConnectionSettings settings = connectionSettingsFor(target);
    const bool file = settings.engine == ConnectionSettings::Engine::SQLite;
    QTemporaryDir work;
    work.setAutoRemove(!keep);
    if (file) {
        if (!QFileInfo(target).isFile()) {
            std::fprintf(stderr, "%s is not a file\n", qPrintable(target));
            return 2;
        }
        const QString copy = work.filePath("Data.mdb");
        if (!QFile::copy(target, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(target));
            return 1;
        }
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        settings = connectionSettingsFor(copy);
        target = copy;
    }

    // The run's units: fresh ones, named after the run.
    const QString tag = "LD" + QDateTime::currentDateTimeUtc().toString("hhmmss");
    std::vector<QStringList> unitsOf;
    for (int w = 1; w <= workstations; ++w) {
        QStringList units;
        for (int c = 1; c <= contracts; ++c) units << QString("%1W%2N%3").arg(tag).arg(w, 2, 10, QChar('0')).arg(c, 2, 10, QChar('0'));
        unitsOf.push_back(units);
    }
    QStringList raceUnits;
    for (int c = 1; c <= race; ++c) raceUnits << QString("%1R%2").arg(tag).arg(c, 2, 10, QChar('0'));
    QString buyer, seller;
    try {
        clsCurrentDb db(settings);
        applyMigrations(db);   // once here, not twelve times at once in the workstations
        const QString type = db.OpenRecordset("select min(Hst_ID) from 户型")->text(0);
        buyer = db.OpenRecordset("select min(Hon_ID) from 客户资料")->text(0);
        seller = db.OpenRecordset("select min(Sal_ID) from 售楼人员")->text(0);
        if (type.isEmpty() || buyer.isEmpty() || seller.isEmpty()) throw DbError("the database needs a unit type, a customer and a salesperson");
        Transaction t(db);
        for (const QStringList& units : unitsOf)
            for (const QString& u : units) db.ExeSql("insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)", QVariantList{u, type, 4430});
        for (const QString& u : raceUnits) db.ExeSql("insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)", QVariantList{u, type, 4430});
        t.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setting up: %s\n", qPrintable(describe(e)));
        return 1;
    }

    // The processes: N workstations and the racing pair.
    struct Proc {
        QString name;
        std::unique_ptr<QTemporaryDir> folder;
        std::unique_ptr<QProcess> p;
        QByteArray out;
    };
    std::vector<Proc> procs;
    auto add = [&](const QString& name, const QStringList& units) {
        Proc pr{name, std::make_unique<QTemporaryDir>(), std::make_unique<QProcess>(), {}};
        setAppFolderForTests(pr.folder->path());
        if (file) {
            WriteIni("DataBaseFilePath", QDir::toNativeSeparators(settings.sqlitePath));
        } else {
            WriteIni("DataBaseEngine", "PostgreSQL");
            WriteIni("PgHost", settings.pgHost);
            WriteIni("PgPort", QString::number(settings.pgPort));
            WriteIni("PgDatabase", settings.pgDatabase);
            WriteIni("PgUser", settings.pgUser);
        }
        setAppFolderForTests(QString());
        pr.p->setProcessChannelMode(QProcess::SeparateChannels);
        pr.p->setReadChannel(QProcess::StandardOutput);
        pr.p->start(QCoreApplication::applicationFilePath(),
                    QStringList{"--workstation", pr.folder->path(), name, buyer, seller, QString::number(planRows),
                                QString::number(thinkMs)} + units);
        procs.push_back(std::move(pr));
    };
    for (int w = 0; w < workstations; ++w) add(QString("ws%1").arg(w + 1, 2, 10, QChar('0')), unitsOf[size_t(w)]);
    if (race > 0) {
        add("raceA", raceUnits);
        add("raceB", raceUnits);
    }
    for (Proc& pr : procs) {   // every process has opened the database and its screen
        while (!pr.out.contains("ready\n")) {
            if (!pr.p->waitForReadyRead(120000)) {
                std::fprintf(stderr, "%s did not start: %s\n", qPrintable(pr.name), pr.p->readAllStandardError().constData());
                return 1;
            }
            pr.out += pr.p->readAllStandardOutput();
        }
        pr.out.clear();
    }
    const double loadStart = [] {
        double l = 0;
        if (FILE* f = std::fopen("/proc/loadavg", "r")) { if (std::fscanf(f, "%lf", &l) != 1) l = 0; std::fclose(f); }
        return l;
    }();
    const double t0 = nowMs(CLOCK_MONOTONIC);
    for (Proc& pr : procs) pr.p->write("go\n");
    for (Proc& pr : procs) pr.p->waitForBytesWritten();
    std::map<QString, double> endOf;
    for (Proc& pr : procs) {
        if (!pr.p->waitForFinished(1800000) || pr.p->exitCode() != 0)
            std::fprintf(stderr, "%s ended badly: %s\n", qPrintable(pr.name), pr.p->readAllStandardError().constData());
        endOf[pr.name] = nowMs(CLOCK_MONOTONIC) - t0;   // an upper bound: processes are collected in order
        pr.out += pr.p->readAllStandardOutput();
    }
    const double wallAll = nowMs(CLOCK_MONOTONIC) - t0;

    std::vector<Line> lines;
    for (Proc& pr : procs)
        for (const QByteArray& raw : pr.out.split('\n')) {
            const QString l = QString::fromUtf8(raw);
            if (l.size() < 2 || l[1] != ' ' || !QString("SXF").contains(l[0])) continue;
            const QStringList f = l.split(' ');
            if (f.size() < 7) continue;
            lines.push_back({pr.name, char(l[0].unicode()), f[1], f[2], f.mid(7).join(' '), f[3].toDouble(),
                             f[4].toDouble(), f[6].toDouble(), f[5].toInt()});
        }

    // Figures.
    std::vector<double> wsWait, wsCpu, wsNew, raceWait;
    int wsSigned = 0, wsFailed = 0, renumbered = 0, raceSigned = 0, raceSold = 0, raceFailed = 0;
    std::map<QString, int> winners;
    QStringList failures, loserMessages;
    for (const Line& l : lines) {
        const bool racer = l.process.startsWith("race");
        if (l.renumbered) ++renumbered;
        if (!racer) {
            wsNew.push_back(l.newMs);
            if (l.kind == 'S') {
                ++wsSigned;
                wsWait.push_back(l.waitMs);
                wsCpu.push_back(l.cpuMs);
            } else {
                ++wsFailed;
                failures << l.process + " " + l.unit + ": " + l.message;
            }
        } else {
            raceWait.push_back(l.waitMs);
            if (l.kind == 'S') { ++raceSigned; ++winners[l.unit]; }
            else if (l.kind == 'X') { ++raceSold; loserMessages << l.message; }
            else { ++raceFailed; failures << l.process + " " + l.unit + ": " + l.message; }
        }
    }
    double wsEnd = 0;
    for (const auto& [name, end] : endOf)
        if (!name.startsWith("race")) wsEnd = std::max(wsEnd, end);
    int oneWinner = 0;
    for (const QString& u : raceUnits) oneWinner += winners[u] == 1 ? 1 : 0;
    loserMessages.removeDuplicates();

    std::printf("launch day on %s: %d workstations x %d contracts (%d plan rows each)%s, think time %d ms, tag %s\n",
                file ? "a shared SQLite file" : qPrintable(describeTarget(settings)), workstations, contracts, planRows,
                race > 0 ? qPrintable(QString(" + a racing pair on %1 units").arg(race)) : "", thinkMs, qPrintable(tag));
    std::printf("load average at the start: %.2f\n", loadStart);
    std::printf("workstations: %d signed, %d failed; %.1f contracts/s (%d in %.2f s, until the last workstation ended)\n",
                wsSigned, wsFailed, wsEnd > 0 ? wsSigned / (wsEnd / 1000.0) : 0.0, wsSigned, wsEnd / 1000.0);
    std::printf("one signing as the user waits (签订合同 click): median %.1f ms, p95 %.1f ms, max %.1f ms; CPU median %.1f ms, p95 %.1f ms\n",
                percentile(wsWait, 0.5), percentile(wsWait, 0.95), percentile(wsWait, 1.0), percentile(wsCpu, 0.5),
                percentile(wsCpu, 0.95));
    std::printf("新合同 (the next number, before the signing): median %.1f ms, p95 %.1f ms\n", percentile(wsNew, 0.5),
                percentile(wsNew, 0.95));
    std::printf("signings stored under the next free number (another workstation took the number shown): %d\n", renumbered);
    if (race > 0)
        std::printf("racing pair: %d signed, %d refused, %d failed; units with exactly one winner: %d of %d; loser's message: %s; wait median %.1f ms, p95 %.1f ms\n",
                    raceSigned, raceSold, raceFailed, oneWinner, race, qPrintable(loserMessages.join(" | ")),
                    percentile(raceWait, 0.5), percentile(raceWait, 0.95));
    std::printf("all %zu processes: %.1f contracts/s over %.2f s\n", procs.size(), (wsSigned + raceSigned) / (wallAll / 1000.0),
                wallAll / 1000.0);
    for (const QString& f : failures.mid(0, 10)) std::printf("  failed: %s\n", qPrintable(f));

    // The outside reader's view.
    const QString like = sqlQuote(tag + "%");
    const QString planCount = "(select count(*) from 预计付款 p where p.Add_pactid = c.Pct_ID)";
    const struct { QString what; QString sql; QString expect; } checks[] = {
        {"contracts of the run", "select count(*) from 合同 where Pct_houseID like " + like,
         QString::number(wsSigned + raceSigned)},
        {"units sold twice (whole database)",
         "select count(*) from (select Pct_houseID from 合同 group by Pct_houseID having count(*) > 1) d", "0"},
        {"units of the run not sold exactly once",
         "select count(*) from 楼盘 u where u.hos_id like " + like +
             " and (select count(*) from 合同 c where c.Pct_houseID = u.hos_id) <> 1",
         "0"},
        {QString("contracts of the run without exactly %1 plan rows").arg(planRows),
         "select count(*) from 合同 c where c.Pct_houseID like " + like + " and " + planCount + " <> " +
             QString::number(planRows),
         "0"},
        {"plan rows without a contract (whole database)",
         "select count(*) from 预计付款 p where not exists (select 1 from 合同 c where c.Pct_ID = p.Add_pactid)", "0"},
        {"contracts of the run without their audit record",
         "select count(*) from 合同 c where c.Pct_houseID like " + like +
             " and not exists (select 1 from 操作日志 l where l.log_table = '合同' and l.log_key = cast(c.Pct_ID as text) and l.log_action = '签订合同')",
         "0"},
    };
    bool ok = wsFailed == 0 && raceFailed == 0 && (race == 0 || oneWinner == race) && wsSigned == workstations * contracts;
    if (race > 0 && loserMessages != QStringList{"此房已售出！"}) ok = false;
    std::printf("checked with %s:\n", file ? "sqlite3" : "psql");
    for (const auto& c : checks) {
        const QString got = outside(settings, target, c.sql);
        const bool good = got == c.expect;
        ok = ok && good;
        std::printf("  %s: %s%s\n", qPrintable(c.what), qPrintable(got), good ? "" : qPrintable(" (expected " + c.expect + ")"));
    }
    if (keep && file) std::printf("the shared file is kept: %s\n", qPrintable(settings.sqlitePath));
    std::printf("%s\n", ok ? "nothing lost or doubled" : "PROBLEMS FOUND");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() >= 7 && args[0] == "--workstation") {
        setAppFolderForTests(args[1]);
        return workstationMain(args.mid(2));
    }
    return parentMain(args);
}
