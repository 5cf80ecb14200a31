// The contract operations without a screen: signing, amending and voiding with their refusals,
// each landing with its plan rows and its one audit record or not at all; reading a contract back;
// amounts kept exact on the way in and out.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/db/currentdb.h"
#include "services/contracts.h"
#include "services/holds.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::ContractOutcome)
Q_DECLARE_METATYPE(qv::ContractField)

namespace {

// Screen name passed to every operation; signing stores it in the audit record's log_screen field.
const QString kScreen = QStringLiteral("售楼合同登记");
const QString kBuyer = QStringLiteral("110108197600001075");   // sample buyer 张伟
// The fixture's contracts do not use this unit, so signing with it succeeds, and its asking price
// is copied into the contract's Pct_price.
const QString kUnsold = QStringLiteral("01010102");             // unit type A2, asking price 4430.5
const QString kSoldBy1 = QStringLiteral("01010101");            // contract 1's unit
const QString kSoldBy2 = QStringLiteral("01010201");            // contract 2's unit

// Returns how many rows the query yields, not the value of a count(*), so callers pass a plain
// select.
int count(const QString& sql, const QVariantList& params = {})
{
    return CurrentDb().OpenRecordset(sql, params)->RecordCount();
}

// Opens all rows of the contract table with this Pct_ID; RecordCount() is 0 when the contract is
// absent.
RecordsetPtr contract(int id) { return CurrentDb().OpenRecordset("select * from 合同 where Pct_ID = ?", id); }
// The plan rows are tied to their contract only through Add_pactid, so this returns every
// expected-payment row of one contract.
RecordsetPtr plan(int id) { return CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", id); }
RecordsetPtr audit(const QString& action)
{
    // The audit rows are picked by action name only; each test starts from a fresh database, so
    // counts can be compared directly.
    return CurrentDb().OpenRecordset("select * from 操作日志 where log_action = ?", action);
}

// Everything a refused or failed operation must leave as it was.
struct Snapshot {
    // Each table row becomes its field texts joined by '|', and the list is sorted so the order
    // the engine returns rows in does not matter; audit rows are only counted.
    QStringList contracts, plans;
    int auditRows = 0;
    static Snapshot take()
    {
        Snapshot s;
        auto rows = [](const QString& sql) {
            QStringList out;
            auto rs = CurrentDb().OpenRecordset(sql);
            // Walks the whole recordset from the first row; an empty table gives an empty list.
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                QStringList fields;
                for (int i = 0; i < rs->fieldCount(); ++i) fields << rs->text(i);
                out << fields.join('|');
            }
            out.sort();
            return out;
        };
        s.contracts = rows("select * from 合同");
        s.plans = rows("select * from 预计付款");
        s.auditRows = count("select * from 操作日志");
        return s;
    }
    // The defaulted comparison checks all three members, so any added, removed or altered contract
    // or plan row, or any extra audit row, makes two snapshots unequal.
    bool operator==(const Snapshot&) const = default;
};

// Builds a grid row from typed text through the same entry parsers the screen uses; paid stays
// empty unless given, which the amend tests rely on.
PlanRowDraft planRow(const QString& date, const QString& amount, std::optional<QString> paid = std::nullopt)
{
    return {enteredDate(date), enteredAmount(amount), paid};
}

// A minimal signable draft: fixed buyer and salesperson, instalment payment, no discount, parking,
// base or plan rows; each test adds what it checks.
ContractDraft newDraft(const QString& number, const QString& unit)
{
    ContractDraft d;
    d.number = number;
    d.unit = unit;
    d.buyer = kBuyer;
    d.salesperson = "S003";
    d.payMode = "分期付款";
    d.presignDate = QDate(2026, 10, 1);
    d.signDate = QDate(2026, 10, 11);
    return d;
}

// A stored contract as the screen copies it into a draft for amending.
ContractDraft draftOf(const ContractRecord& r)
{
    // Only the fields the screen can edit are copied; the price is not, so amending leaves the
    // price stored at signing untouched.
    ContractDraft d;
    d.number = r.number;
    d.unit = r.unit;
    d.buyer = r.buyer;
    d.salesperson = r.salesperson;
    d.discountRate = r.discountRate;
    d.parkNo = r.parkNo;
    // The stored parking price comes back as text and is re-entered through enteredAmount, so a
    // round trip tests the parser as well.
    d.parkPrice = enteredAmount(r.parkPrice);
    d.baseNo = r.baseNo;
    d.basePrice = r.basePrice;
    d.payMode = r.payMode;
    d.bank = r.bank;
    d.presignDate = r.presignDate;
    d.signDate = r.signDate;
    // Plan rows keep their stored paid value; clearing it makes the amendment fail, as
    // amend_fewerPlanRowsThanStoredChangesNothing shows.
    for (const auto& p : r.plan) d.plan.push_back(planRow(p.date, p.amount, p.paid));
    return d;
}

}  // namespace

class TestContractService : public QObject {
    Q_OBJECT

private slots:
    void sign_storesContractPlanAndOneAuditRecord();
    void sign_refusals_data();
    void sign_refusals();
    void sign_numberTakenMeanwhileTakesTheNextFree();
    void sign_waitsForARacingSaleThenRefuses();
    void amounts_roundTripExactly_data();
    void amounts_roundTripExactly();
    void cashDiscount_isAThousandTimesTheRateExactly_data();
    void cashDiscount_isAThousandTimesTheRateExactly();
    void amend_data();
    void amend();
    void amend_fewerPlanRowsThanStoredChangesNothing();
    void void_deletesContractAndPlanWithOneAuditRecord();
    void void_missingContractChangesNothing();
    void load_readsFieldsNamesUnitAndPlan();
    void load_missingContract();
    void total_matchesTheProductAlwaysShown_data();
    void total_matchesTheProductAlwaysShown();
};

void TestContractService::sign_storesContractPlanAndOneAuditRecord()
{
    // A fresh database with the sample rows, where the next free contract number is 5.
    TestDb db(true);
    ContractDraft d = newDraft(nextContractNumber(CurrentDb()), kUnsold);
    QCOMPARE(d.number, QString("5"));
    d.discountRate = "2.5";
    d.parkNo = "P-7";
    d.parkPrice = enteredAmount("60000.5");
    d.bank = "中国银行";
    // The second row's date is typed in another written form; it comes back in the slash form
    // below, and 0.0001 is the smallest amount kept.
    d.plan = {planRow("2026/10/11", "100000"), planRow("2026年11月1日", "0.0001")};
    const ContractResult r = signContract(CurrentDb(), d, kScreen);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(r.message.isEmpty());

    auto c = contract(5);
    QCOMPARE(c->RecordCount(), 1);
    QCOMPARE(c->text("Pct_houseID"), kUnsold);
    QCOMPARE(c->text("Pct_price"), QString("4430.5"));   // the unit's asking price
    QCOMPARE(c->text("Pct_discount"), QString("2.5"));
    // The cash discount is a thousand times the rate: 2.5 × 1000 = 2500.
    QCOMPARE(c->text("Pct_cashdiscount"), QString("2500"));
    QCOMPARE(c->text("Pct_parkprice"), QString("60000.5"));
    // No base price was entered, so the field is null rather than zero.
    QVERIFY(c->isNull(c->fieldIndex("Pct_baseprice")));
    QCOMPARE(c->value("Pct_pactdate").toDate(), QDate(2026, 10, 11));
    auto p = plan(5);
    QCOMPARE(p->RecordCount(), 2);
    QCOMPARE(p->text("Add_date"), QString("2026/10/11"));
    // A row signed without a paid value is stored as unpaid.
    QCOMPARE(p->text("Add_paid"), QString("否"));
    p->MoveNext();
    QCOMPARE(p->text("Add_date"), QString("2026/11/1"));
    QCOMPARE(p->text("Add_money"), QString("0.0001"));

    auto a = audit("签订合同");
    QCOMPARE(a->RecordCount(), 1);   // one record for the contract and its plan
    QCOMPARE(a->text("log_table"), QString("合同"));
    QCOMPARE(a->text("log_key"), QString("5"));
    QCOMPARE(a->text("log_screen"), kScreen);
    const QString changes = a->text("log_changes");
    // A single audit record carries both the contract's fields and each plan row, here up to the
    // second.
    QVERIFY2(changes.contains("Pct_houseID") && changes.contains("付款计划第2行"), qPrintable(changes));
    // Signing consumed number 5, so the next one offered is 6.
    QCOMPARE(nextContractNumber(CurrentDb()), QString("6"));
}

void TestContractService::sign_refusals_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("amount2");   // of plan row 2
    QTest::addColumn<ContractOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ContractField>("focus");
    using O = ContractOutcome;
    using F = ContractField;
    // The rows fix the order of checks: blank unit before buyer, buyer before salesperson, sold
    // before the plan amounts are parsed, then held.
    QTest::newRow("all blank: unit first") << " " << "" << "" << "x" << O::MissingUnit << "楼盘编号不能为空！" << F::Unit;
    QTest::newRow("buyer before seller")
        << kUnsold << " " << "" << "x" << O::MissingBuyer << "购买人身份证号不能为空！" << F::Buyer;
    QTest::newRow("seller") << kUnsold << kBuyer << " " << "x" << O::MissingSalesperson << "销售人员编号不能为空！"
                            << F::Salesperson;
    QTest::newRow("sold before a bad amount") << kSoldBy2 << kBuyer << "S001" << "x" << O::UnitSold << "此房已售出！"
                                              << F::Unit;
    // The sold check trims the typed unit, so the padded number still finds contract 1's unit.
    QTest::newRow("sold, typed with blanks") << " " + kSoldBy1 + " " << kBuyer << "S001" << "5" << O::UnitSold
                                             << "此房已售出！" << F::Unit;
    // This unit is held by the test body before the snapshot, so only the refusal itself is
    // compared.
    QTest::newRow("held") << "01010202" << kBuyer << "S001" << "5" << O::UnitHeld << "此房已保留，不能签订合同！" << F::Unit;
    QTest::newRow("bad amount in plan row 2")
        << kUnsold << kBuyer << "S001" << "abc" << O::Failed << "第 2 行的预计付款金额“abc”不是有效的金额（类型不匹配）。"
        << F::None;
    // The asking-price look-up uses the untrimmed text, finds no unit and fails with the
    // recordset's no-current-record message.
    QTest::newRow("unit not found (the look-up does not trim)")
        << " " + kUnsold << kBuyer << "S001" << "5" << O::Failed
        << "BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。" << F::None;
}

void TestContractService::sign_refusals()
{
    QFETCH(QString, unit);
    QFETCH(QString, buyer);
    QFETCH(QString, seller);
    QFETCH(QString, amount2);
    QFETCH(ContractOutcome, outcome);
    QFETCH(QString, message);
    QFETCH(ContractField, focus);
    TestDb db(true);
    // The hold is made before the snapshot so its own rows are not part of what must stay
    // unchanged.
    QCOMPARE(holdUnit(CurrentDb(), "01010202", "领导留房", "admin", kScreen), HoldOutcome::Done);
    const Snapshot before = Snapshot::take();
    ContractDraft d = newDraft("5", unit);
    d.buyer = buyer;
    d.salesperson = seller;
    d.plan = {planRow("2026/10/11", "100000"), planRow("2026/12/1", amount2)};
    const ContractResult r = signContract(CurrentDb(), d, kScreen);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    // Every refusal must leave both tables and the audit log exactly as before.
    QVERIFY(Snapshot::take() == before);
}

void TestContractService::sign_numberTakenMeanwhileTakesTheNextFree()
{
    TestDb db(true);
    ContractDraft d = newDraft(nextContractNumber(CurrentDb()), kUnsold);
    d.plan = {planRow("2026/10/11", "100000")};
    // The other workstation takes number 5 after the draft read it and before signing, which
    // forces signContract to pick another number.
    db.otherWorkstation()->ExeSql("insert into 合同 values (5, '02020202', 'x', 'S001', 1000, null, 0, null, null, "
                                  "null, null, '贷款', null, '2026-01-01', '2026-01-02', null)");
    const ContractResult r = signContract(CurrentDb(), d, kScreen);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.number, QString("6"));
    // The success message names both the number that was taken and the one used.
    QCOMPARE(r.message, QString("签订成功！合同编号 5 已被其他合同使用，本合同改用合同编号 6。"));
    QCOMPARE(contract(6)->text("Pct_houseID"), kUnsold);
    QCOMPARE(plan(6)->RecordCount(), 1);
    QCOMPARE(contract(5)->text("Pct_houseID"), QString("02020202"));   // the other workstation's, untouched
    QCOMPARE(plan(5)->RecordCount(), 0);
    // The audit record names the number the contract was stored under.
    auto log = audit("签订合同");
    QCOMPARE(log->RecordCount(), 1);
    QCOMPARE(log->text("log_key"), QString("6"));

    // Nothing was taken meanwhile: the number shown is kept, with the plain message.
    d.number = nextContractNumber(CurrentDb());
    d.unit = "01010202";   // unsold, not held here
    const ContractResult plain = signContract(CurrentDb(), d, kScreen);
    QVERIFY2(plain.ok(), qPrintable(plain.message));
    QCOMPARE(plain.number, QString("7"));
    QVERIFY(plain.message.isEmpty());
}

void TestContractService::sign_waitsForARacingSaleThenRefuses()
{
    // Another workstation is in the middle of selling the same unit: signing waits for the write
    // lock, then its sold check sees the other's contract.
    TestDb db(true);
    // The stage stays 0 until the other thread's insert sits in its open transaction; the catch
    // also sets it, so the main loop cannot spin forever.
    std::atomic<int> stage{0};
    QString otherError;
    std::thread other([&] {
        try {
            auto ws = db.otherWorkstation();
            Transaction t(*ws);
            ws->ExeSql("insert into 合同 values (40, ?, 'x', 'S001', 1000, null, 0, null, null, null, null, '贷款', "
                       "null, '2026-01-01', '2026-01-02', null)",
                       kUnsold);
            stage = 1;
            // The transaction is held open for 600 ms so signContract must wait for the write lock
            // before its sold check.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            t.commit();
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
            stage = 1;
        }
    });
    while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ContractDraft d = newDraft("5", kUnsold);
    d.plan = {planRow("2026/10/11", "100000")};
    const ContractResult r = signContract(CurrentDb(), d, kScreen);
    // Joined before any check so the other thread's error, if any, is reported first.
    other.join();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QCOMPARE(r.outcome, ContractOutcome::UnitSold);
    // Only the other workstation's contract 40 holds the unit; nothing of contract 5 was written.
    QCOMPARE(count("select * from 合同 where Pct_houseID = ?", {kUnsold}), 1);
    QCOMPARE(contract(5)->RecordCount(), 0);
    QCOMPARE(plan(5)->RecordCount(), 0);
    QCOMPARE(audit("签订合同")->RecordCount(), 0);
}

void TestContractService::amounts_roundTripExactly_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("eleven digits and four decimals") << "12345678901.2345";
    QTest::newRow("the largest amount (server only)") << "922337203685477.5807";
    QTest::newRow("one ten-thousandth") << "0.0001";
    QTest::newRow("negative (a refund row)") << "-98765432109.8765";
}

void TestContractService::amounts_roundTripExactly()
{
    QFETCH(QString, amount);
    // The amount is parsed once as the exact value both stored fields are compared with.
    const Currency expected = *Currency::parse(amount);
    TestDb db(true);
    ContractDraft d = newDraft("5", kUnsold);
    // The parking price enters as a Currency and the plan amount as text, covering both entry
    // paths.
    d.parkPrice = enteredAmount(expected);
    d.plan = {planRow("2026/10/11", amount)};
    ContractResult r = signContract(CurrentDb(), d, kScreen);
    // Of the rows, only the largest amount has more than 15 significant digits (19), so only it is
    // refused on SQLite.
    if (TestDb::engine() == TestDb::Engine::SQLite && significantDigits(expected) > 15) {
        // The file keeps 15 significant digits: a longer amount is refused, never rounded.
        QCOMPARE(r.outcome, ContractOutcome::Failed);
        QVERIFY2(r.message.contains("15 位"), qPrintable(r.message));
        QCOMPARE(contract(5)->RecordCount(), 0);
        QCOMPARE(plan(5)->RecordCount(), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Compared as Currency, not text, so the stored value must be exact to the last
    // ten-thousandth.
    QCOMPARE(currencyOf(plan(5)->value("Add_money")), std::optional<Currency>(expected));
    QCOMPARE(currencyOf(contract(5)->value("Pct_parkprice")), std::optional<Currency>(expected));

    ContractRecord back = loadContract(CurrentDb(), "5");
    QVERIFY2(back.failure.isEmpty(), qPrintable(back.failure));
    // Loading gives back the same text that was entered.
    QCOMPARE(back.parkPrice, amount);
    QCOMPARE(back.plan.size(), 1);
    QCOMPARE(back.plan[0].amount, amount);

    // Amending writes back what was read: still the same amount.
    r = amendContract(CurrentDb(), draftOf(back), kScreen);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(currencyOf(plan(5)->value("Add_money")), std::optional<Currency>(expected));
}

void TestContractService::cashDiscount_isAThousandTimesTheRateExactly_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("cash");   // empty: refused with the overflow message
    QTest::newRow("blank") << " " << "0";
    QTest::newRow("2.5") << "2.5" << "2500";
    QTest::newRow("0.1") << "0.1" << "100";
    QTest::newRow("exponent") << "2.5E+1" << "25000";
    QTest::newRow("negative exponent") << "1e-2" << "10";
    // 0.00000005 × 1000 = 0.00005, halfway between 0 and 0.0001, so half-to-even gives 0.
    QTest::newRow("beyond four decimals, half to even") << "0.00000005" << "0";
    // 0.00000015 × 1000 = 0.00015, halfway, and half-to-even rounds up to 0.0002.
    QTest::newRow("beyond four decimals, up") << "0.00000015" << "0.0002";
    // 1e12 × 1000 = 1e15, above the largest amount 922337203685477.5807, so the rate overflows.
    QTest::newRow("too large for an amount") << "1e12" << "";
}

void TestContractService::cashDiscount_isAThousandTimesTheRateExactly()
{
    QFETCH(QString, rate);
    QFETCH(QString, cash);
    TestDb db(true);
    ContractDraft d = newDraft("5", kUnsold);
    d.discountRate = rate;
    const ContractResult r = signContract(CurrentDb(), d, kScreen);
    if (cash.isEmpty()) {
        QCOMPARE(r.outcome, ContractOutcome::Failed);
        // The overflow message quotes the rate as typed.
        QCOMPARE(r.message, "折扣率“" + rate + "”溢出。");
        QCOMPARE(contract(5)->RecordCount(), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(contract(5)->text("Pct_cashdiscount"), cash);
}

void TestContractService::amend_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("voidFirst");   // a contract removed before the amendment
    QTest::addColumn<ContractOutcome>("outcome");
    // Contract 2 keeping its own unit passes, so the sold check skips the contract being amended.
    QTest::newRow("its own unit") << kSoldBy2 << "" << ContractOutcome::Ok;
    QTest::newRow("an unsold unit") << kUnsold << "" << ContractOutcome::Ok;
    QTest::newRow("another contract's unit") << kSoldBy1 << "" << ContractOutcome::UnitSold;
    QTest::newRow("another contract's unit, with blanks") << " " + kSoldBy1 + " " << "" << ContractOutcome::UnitSold;
    // Voiding contract 1 first frees its unit for contract 2.
    QTest::newRow("a unit freed by voiding") << kSoldBy1 << "1" << ContractOutcome::Ok;
    QTest::newRow("a held unit") << "01010202" << "" << ContractOutcome::UnitHeld;
}

void TestContractService::amend()
{
    QFETCH(QString, unit);
    QFETCH(QString, voidFirst);
    QFETCH(ContractOutcome, outcome);
    TestDb db(true);
    QCOMPARE(holdUnit(CurrentDb(), "01010202", "领导留房", "admin", kScreen), HoldOutcome::Done);
    // The voided contract is gone before the snapshot, so the snapshot holds the database the
    // amendment starts from.
    if (!voidFirst.isEmpty()) QVERIFY(voidContract(CurrentDb(), voidFirst, kScreen).ok());
    const Snapshot before = Snapshot::take();
    // Counted here so the test can check that exactly one amend record is added.
    const int amendsBefore = audit("修改合同")->RecordCount();

    ContractDraft d = draftOf(loadContract(CurrentDb(), "2"));
    // Contract 2 has three stored plan rows in the fixture.
    QCOMPARE(d.plan.size(), 3);
    d.unit = unit;
    d.salesperson = "S003";
    d.plan[1].paid = "是";
    d.plan[2].amount = enteredAmount("131000.5");
    d.plan.push_back(planRow("2027/6/8", "1", "否"));   // beyond the stored rows: not stored
    const ContractResult r = amendContract(CurrentDb(), d, kScreen);
    QCOMPARE(r.outcome, outcome);
    if (outcome != ContractOutcome::Ok) {
        QCOMPARE(r.focus, ContractField::Unit);
        QVERIFY(Snapshot::take() == before);
        return;
    }
    QVERIFY(r.message.isEmpty());
    // The position reached in the plan grid is the third stored row; the extra fourth row is never
    // read.
    QCOMPARE(r.planRow, 3);
    QCOMPARE(r.planColumn, 2);
    auto c = contract(2);
    QCOMPARE(c->text("Pct_houseID"), unit);
    QCOMPARE(c->text("Pct_salesID"), QString("S003"));
    QCOMPARE(c->text("Pct_price"), QString("4580"));   // the price copied at signing stays
    // Afterwards exactly one contract holds the unit.
    QCOMPARE(count("select * from 合同 where Pct_houseID = ?", {unit.trimmed()}), 1);
    auto p = plan(2);
    QCOMPARE(p->RecordCount(), 3);
    // Row 1 is untouched, row 2 has its paid flag set and row 3 has its amount changed.
    const QStringList paid{"是", "是", "否"}, money{"120000", "125000", "131000.5"};
    for (int i = 0; i < 3; ++i, p->MoveNext()) {
        QCOMPARE(p->text("Add_paid"), paid[i]);
        QCOMPARE(p->text("Add_money"), money[i]);
    }
    auto a = audit("修改合同");
    QCOMPARE(a->RecordCount(), amendsBefore + 1);
    // The new record is read as the last row of the action's audit records.
    a->MoveLast();
    QCOMPARE(a->text("log_key"), QString("2"));
    QVERIFY2(a->text("log_changes").contains("付款计划第3行"), qPrintable(a->text("log_changes")));
}

void TestContractService::amend_fewerPlanRowsThanStoredChangesNothing()
{
    TestDb db(true);
    const Snapshot before = Snapshot::take();
    ContractDraft d = draftOf(loadContract(CurrentDb(), "2"));
    d.buyer = "changed";
    d.plan[0].amount = enteredAmount("1");
    // Dropping the third row makes the amendment fail before writing anything, including the buyer
    // and first-amount edits.
    d.plan.removeLast();
    ContractResult r = amendContract(CurrentDb(), d, kScreen);
    QCOMPARE(r.outcome, ContractOutcome::Failed);
    QCOMPARE(r.message,
             QString("付款计划表格中没有第 3 行的日期、金额和是否已付款（下标越界）。请从列表中重新选择该合同后再修改。"));
    // The failure reports row 2, the last row present before the missing third.
    QCOMPARE(r.planRow, 2);   // the last row reached
    QVERIFY(Snapshot::take() == before);

    // The entry layout of a new contract has no paid column: the first stored row is missing.
    d = draftOf(loadContract(CurrentDb(), "2"));
    // Without paid values even the first stored row counts as missing.
    for (auto& row : d.plan) row.paid.reset();
    r = amendContract(CurrentDb(), d, kScreen);
    QCOMPARE(r.outcome, ContractOutcome::Failed);
    QVERIFY2(r.message.startsWith("付款计划表格中没有第 1 行"), qPrintable(r.message));
    QVERIFY(Snapshot::take() == before);
}

void TestContractService::void_deletesContractAndPlanWithOneAuditRecord()
{
    TestDb db(true);
    // Contract 3 has three plan rows to delete with it.
    QCOMPARE(plan(3)->RecordCount(), 3);
    const ContractResult r = voidContract(CurrentDb(), "3", kScreen);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(contract(3)->RecordCount(), 0);
    QCOMPARE(plan(3)->RecordCount(), 0);
    // Another contract's plan rows are left untouched.
    QCOMPARE(plan(2)->RecordCount(), 3);
    auto a = audit("作废合同");
    QCOMPARE(a->RecordCount(), 1);
    QCOMPARE(a->text("log_key"), QString("3"));
    QVERIFY2(a->text("log_changes").contains("付款计划第3行"), qPrintable(a->text("log_changes")));
}

void TestContractService::void_missingContractChangesNothing()
{
    TestDb db(true);
    const Snapshot before = Snapshot::take();
    // Both an unknown number and an empty one fail the same way.
    for (const QString& number : {QString("99"), QString()}) {
        const ContractResult r = voidContract(CurrentDb(), number, kScreen);
        QCOMPARE(r.outcome, ContractOutcome::Failed);
        // A missing contract gives the recordset's no-current-record message.
        QCOMPARE(r.message, QString("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"));
    }
    QVERIFY(Snapshot::take() == before);
}

void TestContractService::load_readsFieldsNamesUnitAndPlan()
{
    TestDb db(true);
    const ContractRecord r = loadContract(CurrentDb(), "2");
    QVERIFY2(r.failure.isEmpty() && r.planFailure.isEmpty(), qPrintable(r.failure + r.planFailure));
    // Each flag marks a look-up that found its row: contract, names, unit and plan.
    QVERIFY(r.queried && r.hasContract && r.hasNames && r.hasUnit && r.hasPlan);
    QCOMPARE(r.unit, kSoldBy2);
    QCOMPARE(r.buyer, QString("110108197300001038"));
    QCOMPARE(r.price, QString("4580"));
    // No discount rate gives empty text, and its cash discount reads 0.
    QCOMPARE(r.discountRate, QString());
    QCOMPARE(r.cashDiscount, QString("0"));
    QCOMPARE(r.parkNo, QString("P-018"));
    QCOMPARE(r.parkPrice, QString("80000"));
    QCOMPARE(r.bank, QString("中国建设银行"));
    QCOMPARE(r.presignDate, QDate(2026, 8, 29));
    QCOMPARE(r.buyerName, QString("李秀英"));
    QCOMPARE(r.salespersonName, QString("孙立"));
    QCOMPARE(r.unitArea, QString("89.9"));
    QCOMPARE(r.unitType, QString("二室二厅"));
    QCOMPARE(r.unitPrice, QString("4580"));
    // The total is the float area 89.9 times 4580 as a double product, which shows digits beyond
    // the exact 411742.
    QCOMPARE(r.total, QString("411742.006988525"));
    QCOMPARE(r.plan.size(), 3);
    QCOMPARE(r.plan[0].date, QString("2026/9/8"));
    QCOMPARE(r.plan[0].paid, QString("是"));
    QCOMPARE(r.plan[2].amount, QString("130000"));
}

void TestContractService::load_missingContract()
{
    TestDb db(true);
    // queried is set even when nothing was found, so the caller can tell a failed look-up from one
    // never made.
    const ContractRecord r = loadContract(CurrentDb(), "99");
    QVERIFY(r.queried);
    QVERIFY(!r.hasContract && !r.hasNames && !r.hasUnit && !r.hasPlan);
    QCOMPARE(r.failure, QString("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"));
}

void TestContractService::total_matchesTheProductAlwaysShown_data()
{
    // The area is a float because the total multiplies the single-precision area.
    QTest::addColumn<float>("area");
    QTest::addColumn<QString>("price");
    QTest::newRow("sample unit") << 89.9f << "4580";
    QTest::newRow("price with decimals") << 70.3f << "12345.6789";
    QTest::newRow("whole product") << 100.0f << "5000";
    QTest::newRow("half area") << 0.5f << "0.0001";
    QTest::newRow("negative price") << 120.25f << "-3999.9999";
    QTest::newRow("E form, large") << 1e20f << "1";
    QTest::newRow("E form, small") << 1e-6f << "0.0001";
    // 999999999999999.9 to 15 significant digits carries into the next power of ten.
    QTest::newRow("fifteen nines carry") << 1.0f << "999999999999999.9";
    QTest::newRow("largest amount") << 12345.678f << "922337203685477.5807";
    // A zero area must give the same text as the double product of zero.
    QTest::newRow("zero area") << 0.0f << "4580";
}

void TestContractService::total_matchesTheProductAlwaysShown()
{
    // The screen always showed the Single area times the price as a double product to 15 digits;
    // the exact product gives the same text.
    QFETCH(float, area);
    QFETCH(QString, price);
    const Currency p = *Currency::parse(price);
    // The exact product must print the same text the double product printed.
    QCOMPARE(contractTotalText(area, p), doubleText(double(area) * p.toDouble()));
}

QTEST_GUILESS_MAIN(TestContractService)
#include "test_contracts.moc"
