// Times signing a contract through the contract screen: 新合同, the unit, buyer, salesperson and
// three plan rows filled in, then 签订合同 timed (the sold check, the contract, its plan rows and,
// where the program writes it, the audit-trail record, in one write transaction).
//
//   bench_signing [--runs N] DBFILE
//
// The database is copied to a temporary folder first, so the file given is never changed. Prints the
// median and the 95th percentile of N signings (wall and process CPU time).
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include "screens/sales/contractregistration.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace qv;

namespace {

double nowMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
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
    QDate today() override { return QDate(2026, 3, 1); }
    [[noreturn]] void endProgram(int code) override
    {
        std::fprintf(stderr, "program ended: %s\n", qPrintable(messages.join(" / ")));
        std::exit(code ? code : 1);
    }
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int runs = 50;
    if (args.size() >= 2 && args[0] == "--runs") {
        runs = args[1].toInt();
        args.remove(0, 2);
    }
    if (args.size() != 1 || !QFileInfo(args[0]).isFile() || runs < 1) {
        std::fprintf(stderr, "usage: bench_signing [--runs N] DBFILE\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath("Data.mdb");
    if (!QFile::copy(args[0], copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[0]));
        return 1;
    }
    setAppFolderForTests(dir.path());
    Prompt prompt;
    setPromptService(&prompt);

    auto& db = CurrentDb();
    // The generated office has every unit sold: the copy gets new units for the signings.
    {
        const QString type = db.OpenRecordset("select Hst_ID from 户型 order by Hst_ID")->text(0);
        Transaction t(db);
        for (int i = 0; i <= runs; ++i)
            db.ExeSql("insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)",
                      QVariantList{QString("B%1").arg(i, 7, 10, QChar('0')), type, 4430});
        t.commit();
    }
    QStringList units;
    {
        auto rs = db.OpenRecordset("select hos_id from 楼盘 where hos_id not in (select Pct_houseID from 合同) order by hos_id");
        for (rs->MoveFirst(); !rs->Eof() && units.size() < runs + 1; rs->MoveNext()) units << rs->text(0);
    }
    const QString buyer = db.OpenRecordset("select Hon_ID from 客户资料 order by Hon_ID")->text(0);
    const QString seller = db.OpenRecordset("select Sal_ID from 售楼人员 order by Sal_ID")->text(0);
    if (units.size() < runs + 1) {
        std::fprintf(stderr, "only %d unsold units\n", int(units.size()));
        ReleaseCurrentDb();
        return 1;
    }

    ContractRegistration screen;
    std::vector<double> wall, cpu;
    for (int i = 0; i <= runs; ++i) {   // the first signing warms up and is not counted
        screen.cmdadd->click();        // 新合同
        screen.combolounum->setEditText(units[i]);
        screen.combobuyerid->setEditText(buyer);
        screen.combosaleid->setEditText(seller);
        for (int r = 1; r <= 3; ++r) {
            screen.gridhetong->setTextMatrix(r, 0, QString("2026/%1/1").arg(r + 3));
            screen.gridhetong->setTextMatrix(r, 1, QString::number(100000 + r));
        }
        screen.gridhetong->setRow(4);
        prompt.messages.clear();
        const double w0 = nowMs(CLOCK_MONOTONIC), c0 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        screen.cmdadd->click();        // 签订合同
        const double w1 = nowMs(CLOCK_MONOTONIC), c1 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        if (prompt.messages != QStringList{"签订成功！"}) {
            std::fprintf(stderr, "signing %s: %s\n", qPrintable(units[i]), qPrintable(prompt.messages.join(" / ")));
            std::_Exit(1);
        }
        if (i == 0) continue;
        wall.push_back(w1 - w0);
        cpu.push_back(c1 - c0);
    }
    std::printf("signing (%d contracts): wall median %.2f ms, p95 %.2f ms; CPU median %.2f ms, p95 %.2f ms\n", runs,
                percentile(wall, 0.5), percentile(wall, 0.95), percentile(cpu, 0.5), percentile(cpu, 0.95));
    ReleaseCurrentDb();
    setPromptService(nullptr);
    return 0;
}
