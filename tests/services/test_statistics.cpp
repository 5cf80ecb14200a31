// The sales statistics on a small office whose every figure is known.
#include "core/db/currentdb.h"
#include "model/schema.h"
#include "services/statistics.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using qv::test::TestDb;

namespace {
// Runs one statement on the current database; the fixture and the thousand-row test build all
// their data through it.
void exec(const QString& sql) { CurrentDb().ExeSql(sql); }

// Two unit types, six units in two buildings, four contracts (one signed the year before, one voided),
// plan rows paid, unpaid and blank, collections in other months than their plan rows, one unit held.
void fixtureOffice()
{
    // Each contract's amount is its unit price times the type's second column, so T1 gives 5000 ×
    // 100 = 500000 and T2 gives 4500 × 80 = 360000, which is where the expected totals come from.
    exec("insert into 户型 values ('T1', 100, 80, '二室二厅', null, 'T1')");
    exec("insert into 户型 values ('T2', 80, 60, '一室二厅', null, 'T2')");
    for (const char* u : {"01010101", "01010102"}) exec(QString("insert into 楼盘 values ('%1', 'T1', 5000)").arg(u));
    // Building "02" holds only 02010101, so the building row of the headline test sees just the
    // 2025 contract and its June plan row.
    for (const char* u : {"01010201", "01010202", "01010203", "02010101"})
        exec(QString("insert into 楼盘 values ('%1', 'T2', 4000)").arg(u));
    exec("insert into 售楼人员 values ('S1', '110', '张三', '男', '1980-01-01', null, null, null, null, null)");
    exec("insert into 售楼人员 values ('S2', '111', '李四', '女', '1981-01-01', null, null, null, null, null)");
    // Every contract uses the same date for both signing columns, so the month a contract falls in
    // is fixed by the one date passed here.
    auto contract = [](int id, const char* unit, const char* staff, const char* price, const char* date) {
        exec(QString("insert into 合同 (Pct_ID, Pct_houseID, pct_buyerid, Pct_salesID, Pct_price, Pct_cashdiscount, "
                     "Pct_paymode, Pct_presigndate, Pct_pactdate) values (%1, '%2', 'B1', '%3', %4, 0, '贷款', '%5', '%5')")
                 .arg(id).arg(unit, staff, price, date));
    };
    contract(1, "01010101", "S1", "5000", "2026-01-31");    // the last day of January
    contract(2, "01010102", "S1", "5000", "2026-02-01");    // the first day of February
    contract(3, "01010201", "S2", "4500", "2026-02-28");    // no plan rows
    contract(4, "02010101", "S2", "4000.5", "2025-12-31");  // before the range
    contract(5, "01010203", "S2", "4000", "2026-04-01");    // voided below
    auto planRow = [](int pact, const char* date, const char* money, const char* paid) {
        exec(QString("insert into 预计付款 values (%1, '%2', %3, %4)").arg(pact).arg(date, money, paid));
    };
    planRow(1, "2026-01-15", "100000", "'是'");
    planRow(1, "2026-03-10", "200000", "'否'");
    // Plan rows dated after the as-of date of 2026-12-12 count neither as due nor as overdue.
    planRow(1, "2026-12-20", "100000", "''");      // after the as-of date: not yet due
    // The paid flag carries blanks around it and still counts as paid, since this row stays out of
    // the 230000 overdue figure.
    planRow(2, "2026-02-10", "50000.5", "' 是 '");
    planRow(4, "2026-06-01", "30000", "''");
    planRow(5, "2026-04-10", "99999", "''");
    exec("insert into 收款登记 values ('R1', 1, '01010101', '2026-01-20', 100000, '现金', 'a', 'b')");
    exec("insert into 收款登记 values ('R2', 2, '01010102', '2026-03-05', 50000.5, '现金', 'a', 'b')");
    // The held unit counts as held in the stock figures but as unsold in the unit-type figures.
    exec("insert into " + kHoldTable + " values ('01010202', '样板间', 'admin', '2026-12-01 09:00:00')");
    // Voiding removes the contract with its plan rows.
    exec("delete from 预计付款 where Add_pactid = 5");
    exec("delete from 合同 where Pct_ID = 5");
}

StatisticsCriteria year2026(const QString& building = QString())
{
    // The fields are the range start, the range end, the building (empty for the whole
    // development) and the as-of date that decides what is due.
    return {QDate(2026, 1, 1), QDate(2026, 12, 31), building, QDate(2026, 12, 12)};
}

// Dereferences the parse result unchecked, so only well-formed amount text may be passed.
Currency money(const char* text) { return *Currency::parse(text); }
}  // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void headlineFigures_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<QList<int>>("stock");        // units, sold, held, for sale
        QTest::addColumn<int>("contracts");
        QTest::addColumn<QString>("signed");
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("overdue");
        // Signed counts contracts 1 to 3 only: 500000 + 500000 + 360000 = 1360000. Collected is
        // 100000 + 50000.5. Overdue is the unpaid March row of 200000 plus the blank-flag June row
        // of 30000. Sold is 4, because the 2025 contract still counts as a sale.
        QTest::newRow("whole development") << "" << QList<int>{6, 4, 1, 1} << 3 << "1360000" << "150000.5" << "230000";
        QTest::newRow("building 02") << "02" << QList<int>{1, 1, 0, 0} << 0 << "0" << "0" << "30000";
    }
    void headlineFigures()
    {
        QFETCH(QString, building);
        QFETCH(QList<int>, stock);
        TestDb t;
        fixtureOffice();
        const SalesStatistics s = computeStatistics(CurrentDb(), year2026(building));
        QCOMPARE((QList<int>{s.units, s.sold, s.held, s.forSale}), stock);
        QTEST(s.contractsSigned, "contracts");
        QTEST(s.amountSigned.toString(), "signed");
        QTEST(s.amountCollected.toString(), "collected");
        QTEST(s.amountOverdue.toString(), "overdue");
    }

    void monthsSplitAtTheirBoundaries()
    {
        TestDb t;
        fixtureOffice();
        const SalesStatistics s = computeStatistics(CurrentDb(), year2026());
        QCOMPARE(s.months.size(), 12);
        struct Expected { int month, contracts; const char *amount, *cumulative, *due, *collected; };
        const Expected rows[] = {
            {1, 1, "500000", "500000", "100000", "100000"},
            {2, 2, "860000", "1360000", "50000.5", "0"},
            {3, 0, "0", "1360000", "200000", "50000.5"},
            {4, 0, "0", "1360000", "0", "0"},          // the voided contract and its plan row are gone
            {6, 0, "0", "1360000", "30000", "0"},      // the 2025 contract's row falls due in June
            {12, 0, "0", "1360000", "0", "0"},         // a row after the as-of date is not yet due
        };
        for (const Expected& e : rows) {
            const MonthFigures& m = s.months[e.month - 1];
            QCOMPARE(m.month, QDate(2026, e.month, 1));
            QCOMPARE(m.contracts, e.contracts);
            QCOMPARE(m.amount, money(e.amount));
            QCOMPARE(m.cumulative, money(e.cumulative));
            QCOMPARE(m.due, money(e.due));
            QCOMPARE(m.collected, money(e.collected));
        }
        QCOMPARE(s.months[0].rate(), 1.0);
        // March collects R2's 50000.5 against a due amount of 200000, and 50000.5 / 200000 =
        // 0.2500025.
        QCOMPARE(s.months[2].rate(), 0.2500025);
        // April has nothing due, and the rate is 0 rather than a division by zero.
        QCOMPARE(s.months[3].rate(), 0.0);
    }

    void salespeopleBestFirstAndUnitTypes()
    {
        TestDb t;
        fixtureOffice();
        const SalesStatistics s = computeStatistics(CurrentDb(), year2026());
        QCOMPARE(s.salespeople.size(), 2);
        QCOMPARE(s.salespeople[0].name, QString("张三"));
        QCOMPARE(s.salespeople[0].contracts, 2);
        // S2's 2025 contract lies outside the range, so S2 has only contract 3 at 360000 and ranks
        // after S1's 1000000.
        QCOMPARE(s.salespeople[0].amount, money("1000000"));
        QCOMPARE(s.salespeople[1].id, QString("S2"));
        QCOMPARE(s.salespeople[1].amount, money("360000"));
        QCOMPARE(s.unitTypes.size(), 2);
        QCOMPARE((QList<int>{s.unitTypes[0].sold, s.unitTypes[0].unsold}), (QList<int>{2, 0}));
        // Both units of the second type were sold, 01010201 and 02010101. The held unit and the
        // unit freed by the voided contract make the 2 unsold.
        QCOMPARE((QList<int>{s.unitTypes[1].sold, s.unitTypes[1].unsold}), (QList<int>{2, 2}));
    }

    void amountsAreExactWhereAFloatingSumWouldDrift()
    {
        TestDb t;
        fixtureOffice();
        // The thousand inserts are committed before the statistics run, so the computation reads
        // them.
        Transaction tx(CurrentDb());
        for (int i = 0; i < 1000; ++i)
            exec(QString("insert into 收款登记 values ('X%1', 1, '01010101', '2026-05-05', 0.1, '现金', 'a', 'b')").arg(i));
        tx.commit();
        const SalesStatistics s = computeStatistics(CurrentDb(), year2026());
        // A thousand payments of 0.1 must add up to exactly 100. Summing binary doubles would miss
        // this total slightly.
        QCOMPARE(s.months[4].collected, money("100"));
        // 4500.5 × 89.9 = 404594.95 exactly.
        QCOMPARE(contractAmount(money("4500.5"), 89.9), money("404594.95"));
    }
};

QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
