// Launch day: ten workstations sign contracts at the same moment for overlapping units, each through
// the contract screen itself, on one database. Afterwards no unit has two contracts, every accepted
// contract has all its plan rows, no contract is lost and every refusal was "此房已售出！" or a clear
// number clash. Runs on both engines: the file with its busy timeout, the server with its write lock.
//
// A second race: workstations amend their contracts onto the same few units while others void the
// contracts that hold two of those units. Afterwards still no unit has two contracts, every amendment
// that was accepted is stored, every voided contract is gone with its plan, and the audit trail has
// exactly one record for each accepted amendment and each voiding.
//
// The test program starts copies of itself as the workstations: "--sign-worker FOLDER START UNITS..."
// and "--amend-worker FOLDER START ACTIONS..." (an action is "amend:CONTRACT:UNIT,UNIT..." or
// "void:CONTRACT").
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "screens/sales/contractregistration.h"
#include "support/testdb.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QtTest>
#include "core/flexgrid.h"
#include <cstdio>

using namespace qv;
using qv::test::TestDb;

namespace {

constexpr int kWorkstations = 10;
constexpr int kPlanRows = 3;
const QStringList kBuyers{"110101199001011234", "110101198502023456"};

// A workstation's prompt service: every message is answered OK and remembered.
class RecordingPrompt : public PromptService {
public:
    QStringList messages;
    int message(const QString& text, int, const std::optional<QString>&) override
    {
        messages << text;
        return text == "确定要作废吗？" ? vbYes : vbOK;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    bool printImage(const QImage&, const QString&) override { return false; }
    QDate today() override { return QDate(2026, 3, 1); }
    [[noreturn]] void endProgram(int code) override
    {
        std::printf("ERROR program ended (%d): %s\n", code, qPrintable(messages.join(" / ")));
        std::fflush(stdout);
        std::exit(3);
    }
};

// One workstation: for each unit, 新合同, fill in the unit, buyer, salesperson and three plan rows,
// 签订合同; after a number clash the contract is stored under the next free number.
int signWorker(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QStringList args = app.arguments();
    const int at = args.indexOf("--sign-worker");
    setAppFolderForTests(args[at + 1]);
    const qint64 start = args[at + 2].toLongLong();
    const QStringList units = args.mid(at + 3);
    RecordingPrompt prompt;
    setPromptService(&prompt);
    ContractRegistration screen;
    auto* cmdadd = screen.findChild<QPushButton*>("cmdadd");
    auto* label22 = screen.findChild<QLabel*>("Label22");
    auto* unitBox = screen.findChild<QComboBox*>("combolounum");
    auto* buyerBox = screen.findChild<QComboBox*>("combobuyerid");
    auto* salesBox = screen.findChild<QComboBox*>("combosaleid");
    auto* grid = screen.findChild<FlexGrid*>("gridhetong");
    if (!cmdadd || !label22 || !unitBox || !buyerBox || !salesBox || !grid || !prompt.messages.isEmpty()) {
        std::printf("ERROR screen not ready: %s\n", qPrintable(prompt.messages.join(" / ")));
        return 2;
    }
    // Everyone presses at the same moment.
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(2);
    // Half the workstations keep numbers of their own, as if each had pressed 新合同 at a different
    // time: only the sold check inside the signing transaction stands between two of them and the same unit.
    const int base = qEnvironmentVariableIntValue("QUVELA_SIGN_NUMBER_BASE");
    int n = 0;
    for (const QString& unit : units) {
        ++n;
        cmdadd->click();   // 新合同
        if (base > 0) label22->setText(QString::number(base + n));
        unitBox->setEditText(unit);
        buyerBox->setEditText(kBuyers[n % kBuyers.size()]);
        salesBox->setEditText("S001");
        for (int r = 1; r <= kPlanRows; ++r) {
            grid->setTextMatrix(r, 0, QString("2026/%1/1").arg(r + 3));
            grid->setTextMatrix(r, 1, QString::number(r * 1000 + unit.right(2).toInt()));
        }
        grid->setRow(kPlanRows + 1);
        const QString shown = label22->text();
        prompt.messages.clear();
        cmdadd->click();   // 签订合同
        const QString said = prompt.messages.join(" / ");
        // Another workstation may have signed under the number shown: the contract then takes the
        // next free one, and the message and the label say which.
        const QString renumbered =
            QString("签订成功！合同编号 %1 已被其他合同使用，本合同改用合同编号 %2。").arg(shown, label22->text());
        if (said == "签订成功！" && label22->text() == shown)
            std::printf("SIGNED %s %s\n", qPrintable(shown), qPrintable(unit));
        else if (said == renumbered && label22->text() != shown)
            std::printf("SIGNED %s %s\nCLASH %s %s\n", qPrintable(label22->text()), qPrintable(unit), qPrintable(shown),
                        qPrintable(unit));
        else if (said == "此房已售出！")
            std::printf("SOLD %s\n", qPrintable(unit));
        else
            std::printf("ERROR %s: %s\n", qPrintable(unit), qPrintable(said));
        std::fflush(stdout);
    }
    setPromptService(nullptr);
    ReleaseCurrentDb();   // the exit command closes the connection before the program ends
    return 0;
}

void pickContract(ContractRegistration& screen, const QString& number)
{
    auto* list = screen.findChild<QComboBox*>("combofind");
    const int at = list->findText(number);
    if (at < 0) return;
    list->setCurrentIndex(at);
    emit list->activated(at);
}

// One workstation of the second race: amends its contract onto the first of the units that is
// free, or voids a contract.
int amendWorker(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QStringList args = app.arguments();
    const int at = args.indexOf("--amend-worker");
    setAppFolderForTests(args[at + 1]);
    const qint64 start = args[at + 2].toLongLong();
    const QStringList actions = args.mid(at + 3);
    RecordingPrompt prompt;
    setPromptService(&prompt);
    ContractRegistration screen;
    auto* modify = screen.findChild<QPushButton*>("cmdmodify");
    auto* voiding = screen.findChild<QPushButton*>("cmddel");
    auto* unitBox = screen.findChild<QComboBox*>("combolounum");
    if (!modify || !voiding || !unitBox || !prompt.messages.isEmpty()) {
        std::printf("ERROR screen not ready: %s\n", qPrintable(prompt.messages.join(" / ")));
        return 2;
    }
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(2);
    for (const QString& action : actions) {
        const QStringList f = action.split(':');
        pickContract(screen, f[1]);
        if (f[0] == "void") {
            prompt.messages.clear();
            voiding->click();
            const QString said = prompt.messages.join(" / ");
            if (said == "确定要作废吗？ / 删除成功！") std::printf("VOIDED %s\n", qPrintable(f[1]));
            else std::printf("ERROR void %s: %s\n", qPrintable(f[1]), qPrintable(said));
            continue;
        }
        bool amended = false;
        for (const QString& unit : f[2].split(',')) {
            unitBox->setEditText(unit);
            prompt.messages.clear();
            modify->click();
            const QString said = prompt.messages.join(" / ");
            if (said == "修改成功！") {
                std::printf("AMENDED %s %s\n", qPrintable(f[1]), qPrintable(unit));
                amended = true;
                break;
            }
            if (said == "此房已售出！") {
                std::printf("SOLD %s %s\n", qPrintable(f[1]), qPrintable(unit));
                continue;
            }
            std::printf("ERROR amend %s %s: %s\n", qPrintable(f[1]), qPrintable(unit), qPrintable(said));
            break;
        }
        if (!amended) std::printf("NONE %s\n", qPrintable(f[1]));
        std::fflush(stdout);
    }
    std::fflush(stdout);
    setPromptService(nullptr);
    ReleaseCurrentDb();
    return 0;
}

QStringList column(clsCurrentDb& db, const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    auto rs = db.OpenRecordset(sql, params);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->text(0);
    return out;
}

}  // namespace

class TestSigningConcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("sqlite") << int(TestDb::Engine::SQLite);
        QTest::newRow("postgresql") << int(TestDb::Engine::PostgreSQL);
    }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        TestDb::setEngine(TestDb::Engine(engine));
        if (TestDb::engine() == TestDb::Engine::PostgreSQL && !TestDb::serverAvailable())
            QSKIP(TestDb::noServerMessage());
    }

    void tenWorkstationsSignAtOnce()
    {
        TestDb t(true);
        auto& db = CurrentDb();
        const QStringList soldBefore = column(db, "select Pct_houseID from 合同");
        const int contractsBefore = soldBefore.size();
        const int planBefore = int(column(db, "select Add_pactid from 预计付款").size());
        // Twelve units, some already sold; every workstation tries all of them, each in its own order.
        QStringList units = column(db, "select hos_id from 楼盘").mid(0, 12);
        for (const QString& s : soldBefore)
            if (!units.contains(s)) units << s;
        QStringList free;
        for (const QString& u : units)
            if (!soldBefore.contains(u)) free << u;
        QVERIFY(free.size() >= 8);
        QVERIFY(free.size() < units.size());
        ReleaseCurrentDb();   // the workstations are the only writers

        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2500;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int w = 0; w < kWorkstations; ++w) {
            QStringList mine;
            for (int i = 0; i < units.size(); ++i) mine << units[(i + w * 5) % units.size()];
            if (w % 2) std::reverse(mine.begin(), mine.end());
            auto p = std::make_unique<QProcess>();
            if (w % 2) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("QUVELA_SIGN_NUMBER_BASE", QString::number(1000 * w));
                p->setProcessEnvironment(env);
            }
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{"--sign-worker", t.folder(), QString::number(start)} + mine);
            QVERIFY(p->waitForStarted());
            procs.push_back(std::move(p));
        }
        QStringList lines;
        for (auto& p : procs) {
            QVERIFY2(p->waitForFinished(180000), "a workstation did not finish");
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitCode() == 0, qPrintable(out));
            lines << out.split('\n', Qt::SkipEmptyParts);
        }

        QMap<QString, QString> signedUnitOf;   // contract number -> unit
        int sold = 0, clashes = 0;
        for (const QString& line : lines) {
            const QStringList f = line.split(' ');
            if (f[0] == "SIGNED") {
                QVERIFY2(!signedUnitOf.contains(f[1]), qPrintable("number given twice: " + line));
                signedUnitOf[f[1]] = f[2];
            } else if (f[0] == "SOLD") {
                ++sold;
            } else if (f[0] == "CLASH") {
                ++clashes;
            } else {
                QFAIL(qPrintable("refused otherwise: " + line));
            }
        }
        qInfo("%d signed, %d refused as sold, %d number clashes (stored under the next free number)",
              int(signedUnitOf.size()), sold, clashes);
        // Every free unit sold exactly once; every already sold unit refused everywhere.
        QStringList signedUnits = signedUnitOf.values();
        signedUnits.sort();
        QStringList expected = free;
        expected.sort();
        QCOMPARE(signedUnits, expected);
        QCOMPARE(sold, kWorkstations * units.size() - free.size());

        clsCurrentDb& check = CurrentDb();
        QCOMPARE(column(check, "select Pct_houseID from 合同 group by Pct_houseID having count(*) > 1"), QStringList());
        QCOMPARE(column(check, "select Pct_ID from 合同").size(), contractsBefore + signedUnitOf.size());
        for (auto it = signedUnitOf.cbegin(); it != signedUnitOf.cend(); ++it) {
            QCOMPARE(column(check, "select Pct_houseID from 合同 where Pct_ID = ?", {it.key().toLongLong()}),
                     QStringList{it.value()});
            QStringList plan;
            for (int r = 1; r <= kPlanRows; ++r) plan << QString::number(r * 1000 + it.value().right(2).toInt());
            QCOMPARE(column(check, "select Add_money from 预计付款 where Add_pactid = ?", {it.key().toLongLong()}), plan);
        }
        // No plan rows of a contract that was not stored.
        QCOMPARE(column(check, "select Add_pactid from 预计付款").size(), planBefore + kPlanRows * signedUnitOf.size());
    }

    void amendingAndVoidingRaceForUnits()
    {
        TestDb t(true);
        auto& db = CurrentDb();
        // Contracts 101.. for eight amending workstations, each on a unit of its own.
        const QStringList sold = column(db, "select Pct_houseID from 合同");
        QStringList free;
        for (const QString& u : column(db, "select hos_id from 楼盘"))
            if (!sold.contains(u)) free << u;
        QVERIFY(free.size() >= 11);
        const QStringList targets = free.mid(0, 3);   // free units everyone wants
        const QString voided1 = column(db, "select Pct_houseID from 合同 where Pct_ID = 1").value(0);
        const QString voided2 = column(db, "select Pct_houseID from 合同 where Pct_ID = 2").value(0);
        constexpr int kAmenders = kWorkstations - 2;
        // Buyers the screen finds when it shows the contract.
        const QStringList buyers = column(db, "select Hon_ID from 客户资料").mid(0, 2);
        QCOMPARE(buyers.size(), 2);
        {
            Transaction tx(db);
            for (int w = 0; w < kAmenders; ++w) {
                db.ExeSql("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount,"
                          " Pct_paymode, Pct_presigndate, Pct_pactdate) values (?, ?, ?, 'S001', 1000, 0, '贷款', ?, ?)",
                          QVariantList{101 + w, free[3 + w], buyers[w % 2], QDate(2026, 3, 1), QDate(2026, 3, 1)});
                for (int r = 1; r <= kPlanRows; ++r)
                    db.ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, '否')",
                              QVariantList{101 + w, QDate(2026, 3 + r, 1), r * 100});
            }
            tx.commit();
        }
        const int auditBefore = int(column(db, "select log_id from 操作日志").size());
        ReleaseCurrentDb();

        const QStringList wanted = targets + QStringList{voided1, voided2};
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2500;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int w = 0; w < kWorkstations; ++w) {
            QStringList actions;
            if (w >= kAmenders) {
                actions << QString("void:%1").arg(w - kAmenders + 1);
            } else {
                QStringList mine;
                for (int i = 0; i < wanted.size(); ++i) mine << wanted[(i + w) % wanted.size()];
                actions << QString("amend:%1:%2").arg(101 + w).arg(mine.join(','));
            }
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{"--amend-worker", t.folder(), QString::number(start)} + actions);
            QVERIFY(p->waitForStarted());
            procs.push_back(std::move(p));
        }
        QStringList lines;
        for (auto& p : procs) {
            QVERIFY2(p->waitForFinished(180000), "a workstation did not finish");
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitCode() == 0, qPrintable(out));
            lines << out.split('\n', Qt::SkipEmptyParts);
        }

        QMap<QString, QString> amendedTo;   // contract -> unit
        QStringList voided;
        int refusals = 0;
        for (const QString& line : lines) {
            const QStringList f = line.split(' ');
            if (f[0] == "AMENDED") amendedTo[f[1]] = f[2];
            else if (f[0] == "VOIDED") voided << f[1];
            else if (f[0] == "SOLD") ++refusals;
            else QVERIFY2(f[0] == "NONE", qPrintable("refused otherwise: " + line));
        }
        qInfo("%d amended, %d refused as sold, %d voided", int(amendedTo.size()), refusals, int(voided.size()));
        voided.sort();
        QCOMPARE(voided, (QStringList{"1", "2"}));

        clsCurrentDb& check = CurrentDb();
        QCOMPARE(column(check, "select Pct_houseID from 合同 group by Pct_houseID having count(*) > 1"), QStringList());
        // Every amending workstation tried the three free units, so each of them went to one contract.
        for (const QString& u : targets) QCOMPARE(column(check, "select Pct_ID from 合同 where Pct_houseID = ?", {u}).size(), 1);
        for (int w = 0; w < kAmenders; ++w) {
            const QString id = QString::number(101 + w);
            const QString unit = amendedTo.value(id, free[3 + w]);
            QCOMPARE(column(check, "select Pct_houseID from 合同 where Pct_ID = ?", {101 + w}), QStringList{unit});
            QCOMPARE(column(check, "select Add_pactid from 预计付款 where Add_pactid = ?", {101 + w}).size(), kPlanRows);
        }
        for (int id : {1, 2}) {
            QCOMPARE(column(check, "select Pct_ID from 合同 where Pct_ID = ?", {id}), QStringList());
            QCOMPARE(column(check, "select Add_pactid from 预计付款 where Add_pactid = ?", {id}), QStringList());
        }
        // One record per accepted amendment and per voiding; refusals leave none.
        QCOMPARE(int(column(check, "select log_id from 操作日志").size()), auditBefore + int(amendedTo.size()) + 2);
        QStringList recorded = column(check, "select log_key from 操作日志 where log_action = '修改合同' order by log_key");
        QStringList expected = amendedTo.keys();
        expected.sort();
        recorded.sort();
        QCOMPARE(recorded, expected);
        QCOMPARE(column(check, "select log_key from 操作日志 where log_action = '作废合同' order by log_key"),
                 (QStringList{"1", "2"}));
    }
};

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--sign-worker") == 0) return signWorker(argc, argv);
        else if (qstrcmp(argv[i], "--amend-worker") == 0) return amendWorker(argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TestSigningConcurrency t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_signing_concurrency.moc"
