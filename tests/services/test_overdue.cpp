// The overdue query: which plan rows are overdue, the per-contract figures in exact currency, the
// criteria, rows that cannot be read, and the plan and collections of one contract.
#include <QtTest>

#include "core/db/currentdb.h"
#include "services/overdue.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

// The as-of date used throughout; days overdue are counted from a due date up to this day.
const QDate kAsOf(2026, 12, 13);

// The defaults match the buyer inserted by insertPeople and salesperson S001. Other columns are
// fixed values that the tests do not examine.
void insertContract(int id, const QString& unit = "01010101", const QString& buyer = "110101198001010011",
                    const QString& seller = "S001")
{
    CurrentDb().ExeSql("insert into 合同 values (?, ?, ?, ?, 5000, null, 0, null, null, null, null, '贷款', null, "
                       "'2026-01-01', '2026-01-01', null)",
                       id, unit, buyer, seller);
}

// Values are QVariants, so tests can put text or integers where a date or amount is expected.
void insertPlan(int contract, const QVariant& date, const QVariant& money, const QVariant& paid)
{
    CurrentDb().ExeSql("insert into 预计付款 values (?, ?, ?, ?)", QVariantList{contract, date, money, paid});
}

void insertCollection(const QString& no, int contract, const QVariant& money)
{
    CurrentDb().ExeSql("insert into 收款登记 values (?, ?, '01010101', '2026-06-01', ?, '现金', '周倩', '张三')",
                       QVariantList{no, contract, money});
}

// Seeds one layout (area 89.9), two units priced 4000 and 5000.5, one buyer, and salespeople S001
// (赵敏) and S002 (孙立), whose number and name the criteria tests search by.
void insertPeople()
{
    auto& db = CurrentDb();
    db.ExeSql("insert into 户型 values ('T01', 89.9, 70.3, '三室二厅', null, 'T01')");
    db.ExeSql("insert into 楼盘 values ('01010101', 'T01', 4000)");
    db.ExeSql("insert into 楼盘 values ('02010101', 'T01', 5000.5)");
    db.ExeSql("insert into 客户资料 values ('110101198001010011', '张三', '男', '010-1234', '13800000001', null, "
              "'1980-01-01', null, null, null, '北京市海淀区1号', null)");
    db.ExeSql("insert into 售楼人员 values ('S001', '110101198501010011', '赵敏', '女', '1985-01-01', null, null, "
              "null, null, null)");
    db.ExeSql("insert into 售楼人员 values ('S002', '110101198501010022', '孙立', '男', '1985-01-01', null, null, "
              "null, null, null)");
}

// The table of a program-made database refuses a null paid text; one copied from elsewhere may hold
// them, so the rule is tried on a plan table that allows nulls.
void allowNullPaid()
{
    if (TestDb::engine() == TestDb::Engine::SQLite) {
        CurrentDb().ExeSql("drop table 预计付款");
        CurrentDb().ExeSql("create table 预计付款 (Add_pactid INTEGER, Add_date DATE, Add_money NUMERIC, Add_paid TEXT)");
    } else {
        // Rows of a keyless table live in "<name>_rows" behind a view of the table's name.
        CurrentDb().ExeSql("alter table 预计付款_rows alter column Add_paid drop not null");
    }
}

// Dereferences the parse result, so it is only for literals that are known to parse.
Currency money(const char* text) { return *Currency::parse(text); }

QList<qint64> ids(const OverdueResult& r)
{
    QList<qint64> out;
    for (const auto& c : r.contracts) out << c.contractId;
    return out;
}

OverdueCriteria asOf(const QDate& d)
{
    OverdueCriteria c;
    c.asOf = d;
    return c;
}

}  // namespace

class TestOverdue : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void figuresPerContract();
    void criteria_data();
    void criteria();
    void unreadableRows();
    void planAndCollectionsOfOneContract();
    void sampleOffice();
};

// A row is overdue when its due date is strictly before the as-of date and its paid text is not
// exactly 是. Surrounding blanks, tabs, line breaks and U+3000 are ignored in that comparison;
// empty or null counts as not paid.
void TestOverdue::rule_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QVariant>("paid");
    QTest::addColumn<bool>("overdue");

    const QDate before = kAsOf.addDays(-1);
    QTest::newRow("before, 否") << before << QVariant("否") << true;
    QTest::newRow("on the as-of date") << kAsOf << QVariant("否") << false;
    QTest::newRow("after") << kAsOf.addDays(1) << QVariant("否") << false;
    QTest::newRow("long before") << QDate(2001, 2, 3) << QVariant("否") << true;
    QTest::newRow("before, 是") << before << QVariant("是") << false;
    QTest::newRow("before, ' 是 '") << before << QVariant(" 是 ") << false;
    QTest::newRow("before, 是 with tab and line break") << before << QVariant("\t是\r\n") << false;
    QTest::newRow("before, 是 with full-width blank") << before << QVariant(QString(QChar(0x3000)) + "是") << false;
    QTest::newRow("before, empty") << before << QVariant("") << true;
    QTest::newRow("before, null") << before << QVariant() << true;
    // Text that merely contains 是 ("是否", "是 是") is not 是, so the row stays overdue.
    QTest::newRow("before, 是否 is not 是") << before << QVariant("是否") << true;
    QTest::newRow("before, 是 是 is not 是") << before << QVariant("是 是") << true;
}

void TestOverdue::rule()
{
    QFETCH(QDate, due);
    QFETCH(QVariant, paid);
    QFETCH(bool, overdue);
    TestDb db;
    // Called so that the null paid row can be inserted at all.
    allowNullPaid();
    insertContract(1);
    insertPlan(1, due, 1000.5, paid);

    const OverdueResult r = findOverdue(CurrentDb(), asOf(kAsOf));
    QCOMPARE(r.contracts.size(), overdue ? 1 : 0);
    QCOMPARE(r.unreadableRows, 0);
    if (overdue) {
        QCOMPARE(r.contracts[0].overdueRows, 1);
        QCOMPARE(r.contracts[0].overdueAmount, money("1000.5"));
        QCOMPARE(r.contracts[0].earliestDue, due);
        QCOMPARE(r.contracts[0].days, int(due.daysTo(kAsOf)));
    }
    // With nothing overdue, the total is a default Currency, not an absent value.
    QCOMPARE(r.total, overdue ? money("1000.5") : Currency{});
    // The detail of the contract marks the same row.
    const QVector<OverduePlanLine> lines = planLines(CurrentDb(), 1, kAsOf);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].overdue, overdue);
}

void TestOverdue::figuresPerContract()
{
    TestDb db;
    allowNullPaid();
    insertPeople();
    // 1: two overdue rows (one paid row and one future row beside them), two collections.
    insertContract(1, "01010101");
    insertPlan(1, QDate(2026, 9, 1), 500, "是");
    insertPlan(1, QDate(2026, 11, 1), 200.5, QVariant());
    insertPlan(1, QDate(2026, 10, 1), 100.25, "否");
    insertPlan(1, QDate(2026, 12, 20), 300, "否");
    insertCollection("SK1", 1, 50.1);
    insertCollection("SK2", 1, 0.2);
    // 2: no plan rows at all.
    insertContract(2, "02010101");
    // 3: amounts whose floating-point sum is not exact; no collections; buyer and unit rows missing.
    insertContract(3, "09090909", "999999999999999999", "S404");
    insertPlan(3, QDate(2026, 12, 1), 0.1, "否");
    insertPlan(3, QDate(2026, 12, 2), 0.2, "否");
    // 4: every row paid.
    insertContract(4, "02010101");
    insertPlan(4, QDate(2026, 1, 1), 1, "是");
    // Collections of a contract that has none overdue do not leak into another's.
    insertCollection("SK3", 4, 7);

    // Traced for contract 1: 2026/9/1 is paid and 12/20 is after the as-of date. The overdue rows
    // are 10/1 (100.25) and 11/1 (200.5, null paid), giving 300.75. Its collections are 50.1 + 0.2
    // = 50.3.
    const OverdueResult r = findOverdue(CurrentDb(), asOf(kAsOf));
    // Longest overdue first.
    QCOMPARE(ids(r), (QList<qint64>{1, 3}));
    const OverdueContract& a = r.contracts[0];
    QCOMPARE(a.unit, QString("01010101"));
    QCOMPARE(a.buyerName, QString("张三"));
    QCOMPARE(a.buyerMobile, QString("13800000001"));
    QCOMPARE(a.buyerPhone, QString("010-1234"));
    QCOMPARE(a.buyerAddress, QString("北京市海淀区1号"));
    QCOMPARE(a.salesId, QString("S001"));
    QCOMPARE(a.salesName, QString("赵敏"));
    QCOMPARE(a.overdueRows, 2);
    QCOMPARE(a.earliestDue, QDate(2026, 10, 1));
    // From 2026-10-01 to 2026-12-13: 31 + 30 + 12 = 73 days.
    QCOMPARE(a.days, 73);
    QCOMPARE(a.overdueAmount, money("300.75"));
    QCOMPARE(a.collected, money("50.3"));
    // As the contract screen shows it: the single area times the asking price.
    QCOMPARE(a.totalPrice, doubleText(double(89.9f) * 4000.0));

    const OverdueContract& c = r.contracts[1];
    QCOMPARE(c.overdueRows, 2);
    // Contract 3's earliest due date is 12/1, 12 days back. 0.1 + 0.2 comes out exactly 0.3.
    // Missing buyer, unit and seller rows give empty strings; the contract is still listed.
    QCOMPARE(c.days, 12);
    QCOMPARE(c.overdueAmount, money("0.3"));
    QCOMPARE(c.collected, Currency{});
    QCOMPARE(c.buyerName, QString());
    QCOMPARE(c.buyerAddress, QString());
    QCOMPARE(c.salesName, QString());
    QCOMPARE(c.totalPrice, QString());
    // 300.75 + 0.3 = 301.05. Contracts 2 and 4 add nothing, and contract 4's collection SK3 is not
    // counted anywhere.
    QCOMPARE(r.total, money("301.05"));

    // Ties in days keep contract number order.
    insertContract(5, "02010101");
    insertPlan(5, QDate(2026, 10, 1), 1, "否");
    // Contract 5's earliest due date, 10/1, also gives 73 days, so it sits between 1 and 3 by
    // contract number.
    QCOMPARE(ids(findOverdue(CurrentDb(), asOf(kAsOf))), (QList<qint64>{1, 5, 3}));
    QCOMPARE(countOverdueContracts(CurrentDb(), kAsOf), 3);
}

void TestOverdue::criteria_data()
{
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("salesperson");
    QTest::addColumn<int>("minDays");
    QTest::addColumn<QList<qint64>>("expected");

    QTest::newRow("everything") << "" << "" << 0 << QList<qint64>{1, 2, 3};
    // "01" matches 01010101 and 01010201 but not 02010101, even though that unit also contains
    // "01". The match is therefore at the start of the unit number.
    QTest::newRow("building 01") << "01" << "" << 0 << QList<qint64>{1, 3};
    // The building text is trimmed before matching.
    QTest::newRow("building with blanks") << " 02 " << "" << 0 << QList<qint64>{2};
    // A "%" is matched as itself, so no unit matches.
    QTest::newRow("building wildcard taken literally") << "0%" << "" << 0 << QList<qint64>{};
    QTest::newRow("salesperson by number") << "" << "S002" << 0 << QList<qint64>{2};
    QTest::newRow("salesperson by name") << "" << "赵敏" << 0 << QList<qint64>{1, 3};
    QTest::newRow("salesperson unknown") << "" << "王五" << 0 << QList<qint64>{};
    // A quote in the name finds nothing and raises no error.
    QTest::newRow("quote in the name") << "" << "赵'敏" << 0 << QList<qint64>{};
    QTest::newRow("at least 30 days") << "" << "" << 30 << QList<qint64>{1, 2};
    // The minimum is inclusive: contract 2 is exactly 43 days overdue and is kept; at 44 it drops
    // out.
    QTest::newRow("exactly the days of the latest") << "" << "" << 43 << QList<qint64>{1, 2};
    QTest::newRow("one day more") << "" << "" << 44 << QList<qint64>{1};
    QTest::newRow("all three together") << "01" << "S001" << 50 << QList<qint64>{1};
}

void TestOverdue::criteria()
{
    QFETCH(QString, building);
    QFETCH(QString, salesperson);
    QFETCH(int, minDays);
    QFETCH(QList<qint64>, expected);
    TestDb db;
    insertPeople();
    insertContract(1, "01010101", "110101198001010011", "S001");
    // Days from 2026-09-01: 30 + 31 + 30 + 12 = 103.
    insertPlan(1, QDate(2026, 9, 1), 10, "否");          // 103 days
    insertContract(2, "02010101", "110101198001010011", "S002");
    insertPlan(2, QDate(2026, 10, 31), 20, "否");        // 43 days
    insertContract(3, "01010201", "110101198001010011", "S001");
    insertPlan(3, QDate(2026, 12, 1), 30, "否");         // 12 days

    OverdueCriteria c = asOf(kAsOf);
    c.building = building;
    c.salesperson = salesperson;
    c.minDays = minDays;
    // A whole-development search means no building, no salesperson and a zero minimum; any one
    // criterion clears it.
    QCOMPARE(c.isWholeDevelopment(), building.isEmpty() && salesperson.isEmpty() && minDays == 0);
    const OverdueResult r = findOverdue(CurrentDb(), c);
    QCOMPARE(ids(r), expected);
    Currency total;
    // The result's total must equal the sum over the contracts the criteria kept, not over all
    // contracts.
    for (const auto& o : r.contracts) total = total + o.overdueAmount;
    QCOMPARE(r.total, total);
}

void TestOverdue::unreadableRows()
{
    if (TestDb::engine() != TestDb::Engine::SQLite)
        QSKIP("a typed date and amount column of the server holds no unreadable value");
    TestDb db;
    insertContract(1);
    insertPlan(1, QDate(2026, 11, 1), 100, "否");
    insertPlan(1, "下个月", 100, "否");          // date text
    insertPlan(1, "2026/11/1", 100, "否");       // not the stored form
    insertPlan(1, "2026-02-30", 100, "否");      // no such day
    insertPlan(1, QDate(2026, 11, 2), "一百", "否");
    insertPlan(1, "乱码", "一百", "是");          // paid: no matter what it holds
    // 2: only unreadable rows: not listed, but counted.
    insertContract(2);
    insertPlan(2, 20261101, 5, "否");
    insertPlan(2, "", 5, "");

    const OverdueResult r = findOverdue(CurrentDb(), asOf(kAsOf));
    QCOMPARE(ids(r), QList<qint64>{1});
    QCOMPARE(r.contracts[0].overdueRows, 1);
    QCOMPARE(r.contracts[0].overdueAmount, money("100"));
    // Six unreadable rows: four from contract 1 and both rows of contract 2. The paid row with
    // garbage is not counted, since a paid row is never overdue.
    QCOMPARE(r.unreadableRows, 6);

    const QVector<OverduePlanLine> lines = planLines(CurrentDb(), 1, kAsOf);
    QCOMPARE(lines.size(), 6);
    // The detail view still marks that paid garbage row as unreadable. Only the first line is
    // readable, and only it is overdue.
    const QList<bool> readable{true, false, false, false, false, false};
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].readable, readable[i]);
        QCOMPARE(lines[i].overdue, i == 0);
    }
}

void TestOverdue::planAndCollectionsOfOneContract()
{
    TestDb db;
    insertContract(1);
    insertContract(2);
    insertPlan(1, QDate(2026, 12, 20), 3, "否");
    insertPlan(2, QDate(2026, 1, 1), 9, "否");
    insertPlan(1, QDate(2026, 1, 1), 1, "是");
    insertPlan(1, QDate(2026, 2, 1), 2, " 否");
    insertCollection("SK1", 1, 1);
    insertCollection("SK2", 2, 9);
    insertCollection("SK3", 1, 0.5);

    // Lines come in insertion order, not date order, and contract 2's rows are excluded.
    const QVector<OverduePlanLine> plan = planLines(CurrentDb(), 1, kAsOf);
    // In the order appended, each classified.
    QCOMPARE(plan.size(), 3);
    QCOMPARE(plan[0].date.toDate(), QDate(2026, 12, 20));
    QCOMPARE(plan[0].overdue, false);
    QCOMPARE(plan[1].paid, QString("是"));
    QCOMPARE(plan[1].overdue, false);
    QCOMPARE(plan[2].money.toDouble(), 2.0);
    QCOMPARE(plan[2].paid, QString(" 否"));
    // A leading blank before 否 does not change anything; only 是 counts as paid.
    QCOMPARE(plan[2].overdue, true);

    const QVector<CollectionLine> paid = collectionLines(CurrentDb(), 1);
    QCOMPARE(paid.size(), 2);
    QCOMPARE(paid[0].money.toDouble(), 1.0);
    QCOMPARE(paid[1].money.toDouble(), 0.5);
    // A contract with no collections gives an empty list.
    QCOMPARE(collectionLines(CurrentDb(), 3).size(), 0);
}

void TestOverdue::sampleOffice()
{
    // The true argument loads the sample data, and the contracts, dates and amounts below depend
    // on it.
    TestDb db(true);
    // Today: one contract has an instalment past its date (2026/12/8) and not paid.
    OverdueResult r = findOverdue(CurrentDb(), asOf(kAsOf));
    QCOMPARE(ids(r), QList<qint64>{2});
    QCOMPARE(r.contracts[0].earliestDue, QDate(2026, 12, 8));
    QCOMPARE(r.contracts[0].overdueAmount, money("125000"));
    QCOMPARE(r.contracts[0].collected, money("120000"));
    QCOMPARE(r.unreadableRows, 0);
    // Half a year on, every instalment plan has rows past due; the one-off payment was paid.
    r = findOverdue(CurrentDb(), asOf(QDate(2027, 6, 1)));
    // At 2027-06-01, contracts 2, 3 and 4 are all overdue, and contract 2 now has two overdue
    // rows.
    QCOMPARE(ids(r), (QList<qint64>{2, 3, 4}));
    QCOMPARE(r.contracts[0].overdueRows, 2);
    QCOMPARE(r.contracts[0].overdueAmount, money("255000"));
    QCOMPARE(r.total, money("765000"));
}

QTEST_GUILESS_MAIN(TestOverdue)
#include "test_overdue.moc"
