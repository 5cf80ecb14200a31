// Fee receipts without a screen: the checks and their order, the receipt numbers, the stored row with
// exact amounts, the number taken meanwhile, and the audit record landing with the row or not at all.
#include <QtTest>

#include "auditrows.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "services/feereceipts.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

// Passed as the screen name when saving and expected back in the audit record's screen field.
const QString kScreen = "收费登记";

// Inserts a raw 收费 row through plain SQL, bypassing the service. Only the id varies, so tests can
// seed the numbers that are already taken.
void insertFee(clsCurrentDb& db, qint64 id)
{
    db.ExeSql("insert into 收费 values (?,?,?,?,?,?,?,?,?,?,?)",
              QVariantList{id, "02010601", "2026-01-01", 1, 0, 0, 0, 0, 0, QVariant(), QVariant()});
}

int feeRows() { return CurrentDb().OpenRecordset("select fee_ID from 收费")->RecordCount(); }

// Amount items not given default to "0", so a short list fills all kFeeItems slots. The number is
// 1 and the date 2026-03-10 unless a test overrides them.
FeeReceipt receipt(const QString& unit, const QStringList& amounts)
{
    FeeReceipt r;
    r.number = 1;
    r.unit = unit;
    for (int i = 0; i < kFeeItems; ++i) r.amounts[i] = Currency::parse(amounts.value(i, "0"));
    r.date = QDate(2026, 3, 10);
    return r;
}

}  // namespace

// The two enums need metatype registration to be used as QTest data columns.
Q_DECLARE_METATYPE(FeeOutcome)
Q_DECLARE_METATYPE(FeeField)

class TestFeeReceipts : public QObject {
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<FeeOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<FeeField>("focus");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("total");     // when accepted
        QTest::addColumn<QString>("words");

        const QString max = "922337203685477.5807";
        // A unit of only blanks counts as blank and is reported before the bad amount that follows
        // it.
        QTest::newRow("blank unit before a bad amount")
            << "  " << QStringList{"x"} << FeeOutcome::BlankUnit << "楼盘编号不能为空！" << FeeField::Unit << -1 << "" << "";
        // The third item (index 2) is the first that fails. The message names that item, and the
        // focus points at it by index, ignoring the later "x".
        QTest::newRow("first bad amount named")
            << "01010101" << QStringList{"1", "2", "abc", "x"} << FeeOutcome::NotANumber << "煤气管道费请输入数字！"
            << FeeField::Amount << 2 << "" << "";
        // The last item (index 5) is checked too; "5元" does not parse as a number.
        QTest::newRow("last item") << "01010101" << QStringList{"1", "2", "3", "4", "5", "5元"} << FeeOutcome::NotANumber
                                   << "押金请输入数字！" << FeeField::Amount << 5 << "" << "";
        // The sum runs item by item: the range is exceeded before the bad third item is reached.
        QTest::newRow("sum out of range before a later bad amount")
            << "01010101" << QStringList{max, "1", "abc"} << FeeOutcome::Overflow << "溢出" << FeeField::None << -1
            << "" << "";
        // This value is within Currency's range but too large for the total in words, so it is
        // refused as Overflow.
        QTest::newRow("total beyond the capital numerals")
            << "01010101" << QStringList{"9223372036854.7759"} << FeeOutcome::Overflow << "溢出" << FeeField::None
            << -1 << "" << "";
        // 0.1 + 0.2 sums exactly to 0.3 and is spelled in capital numerals as 叁角零分.
        QTest::newRow("exact sum") << "01010101" << QStringList{"0.1", "0.2", "0", "0", "0", "0"} << FeeOutcome::Saved
                                   << "" << FeeField::None << -1 << "0.3" << "叁角零分";
        // A negative item is accepted and subtracted: 100 − 0.5 = 99.5.
        QTest::newRow("negative item") << "01010101" << QStringList{"100", "-0.5"} << FeeOutcome::Saved << ""
                                       << FeeField::None << -1 << "99.5" << "玖拾玖元伍角零分";
    }

    void checks()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, amounts);
        const FeeResult r = checkFeeReceipt(receipt(unit, amounts));
        QTEST(r.outcome, "outcome");
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        QTEST(r.amountItem, "item");
        QFETCH(QString, total);
        // The total is present only for an accepted receipt; every refusal leaves it empty.
        QCOMPARE(r.total.has_value(), !total.isEmpty());
        if (r.total) QCOMPARE(r.total->toString(), total);
        QTEST(r.totalInWords, "words");
    }

    void numbers_data()
    {
        // first is the count of stored rows plus one, and nextFree is the highest number plus one.
        // With {1, 7}: first = 2 + 1 = 3 and nextFree = 7 + 1 = 8.
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<qint64>("first");      // count + 1
        QTest::addColumn<qint64>("nextFree");   // highest + 1
        QTest::newRow("none") << QList<qint64>{} << qint64(1) << qint64(1);
        QTest::newRow("gap") << QList<qint64>{1, 7} << qint64(3) << qint64(8);
        QTest::newRow("one below the 32-bit limit") << QList<qint64>{2147483646} << qint64(2) << qint64(2147483647);
    }

    void numbers()
    {
        QFETCH(QList<qint64>, stored);
        TestDb db;
        for (qint64 id : stored) insertFee(CurrentDb(), id);
        QTEST(firstFeeNumber(CurrentDb()), "first");
        QTEST(nextFreeFeeNumber(CurrentDb()), "nextFree");
        // Numbers are padded to six digits, and longer numbers are shown in full.
        QCOMPARE(feeNumberText(42), QString("000042"));
        QCOMPARE(feeNumberText(1234567), QString("1234567"));
    }

    // With 2147483647 stored, the next number would pass the 32-bit limit, so the lookup must
    // throw DbError instead of returning a number.
    void numberBeyondTheLimit()
    {
        TestDb db;
        insertFee(CurrentDb(), 2147483647);
        QVERIFY_THROWS_EXCEPTION(DbError, nextFreeFeeNumber(CurrentDb()));
    }

    void saveStoresTheRowAndItsRecord_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("collector");
        QTest::addColumn<QString>("payer");
        // The cases cover amounts up to four decimals, blank names, and a negative item beside a
        // whole one.
        QTest::newRow("fifteen digits") << QStringList{"12345678901.2345", "0", "0", "0", "0", "0.0001"} << "周倩"
                                        << "张伟";
        QTest::newRow("blank collector and payer") << QStringList{"1000", "200.5", "0.05", "0", "0", "34.01"} << ""
                                                   << "";
        QTest::newRow("negative and whole") << QStringList{"-12.5", "3", "0", "0", "99999999999", "0"} << "周倩" << "";
    }

    void saveStoresTheRowAndItsRecord()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, collector);
        QFETCH(QString, payer);
        TestDb db;
        FeeReceipt r = receipt("01010201", amounts);
        r.number = 3;
        r.collector = collector;
        r.payer = payer;
        const FeeResult result = saveFeeReceipt(CurrentDb(), r, kScreen);
        QCOMPARE(result.outcome, FeeOutcome::Saved);
        QCOMPARE(result.message, QString("保存成功！"));

        auto rs = CurrentDb().OpenRecordset("select * from 收费");
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->value("fee_ID").toLongLong(), 3);
        QCOMPARE(rs->text("fee_houseID"), QString("01010201"));
        QCOMPARE(rs->value("Fee_date").toDate(), QDate(2026, 3, 10));
        const QStringList columns{"fee_cabletv", "fee_phone", "fee_gas", "fee_public", "fee_other", "fee_deposit"};
        for (int i = 0; i < kFeeItems; ++i) {
            // Each stored amount is read back as a Currency and compared as text with the parsed
            // input, so any rounding on the way would show.
            const auto stored = currencyOf(rs->value(columns[i]));
            QVERIFY(stored);
            QCOMPARE(stored->toString(), Currency::parse(amounts[i])->toString());
        }
        // A blank collector or payer must be stored as NULL, not as an empty string.
        QCOMPARE(rs->isNull(rs->fieldIndex("fee_skr")), collector.isEmpty());
        QCOMPARE(rs->isNull(rs->fieldIndex("fee_jkr")), payer.isEmpty());
        QCOMPARE(rs->text("fee_skr"), collector);

        // Exactly one audit record is expected. Its key is the receipt number, and each change
        // reads "field: (空) -> value".
        const auto audit = auditRows();
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].action, QString("新增"));
        QCOMPARE(audit[0].screen, kScreen);
        QCOMPARE(audit[0].table, QString("收费"));
        QCOMPARE(audit[0].key, QString("3"));
        QVERIFY(audit[0].changes.contains("fee_cabletv: (空) -> " + Currency::parse(amounts[0])->toString()));
        QVERIFY(audit[0].changes.contains("fee_houseID: (空) -> 01010201"));
    }

    // The number stored meanwhile: by this screen (a second 保存) or by another workstation.
    void numberTaken_data()
    {
        QTest::addColumn<bool>("savedHere");
        QTest::addColumn<FeeOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("next");
        QTest::newRow("saved here") << true << FeeOutcome::AlreadySaved << "收费单号000004已经保存过，不能重复保存！"
                                    << qint64(0);
        QTest::newRow("another workstation")
            << false << FeeOutcome::NumberTaken
            << "收费单号000004已被其他收费单使用，本收费单没有保存。已改用新的收费单号000010，请核对后再按“保存”。"
            << qint64(10);
    }

    void numberTaken()
    {
        QFETCH(bool, savedHere);
        TestDb db;
        auto other = db.otherWorkstation();
        // The other workstation stores numbers 4 and 9. The receipt asks for 4, and the suggested
        // next number is 9 + 1 = 10.
        insertFee(*other, 4);
        insertFee(*other, 9);
        FeeReceipt r = receipt("01010101", {"300"});
        r.number = 4;
        r.savedHere = savedHere;
        const FeeResult result = saveFeeReceipt(CurrentDb(), r, kScreen);
        QTEST(result.outcome, "outcome");
        QTEST(result.message, "message");
        // nextNumber is 0 when the receipt was saved here, because no new number is offered then.
        QTEST(result.nextNumber, "next");
        QCOMPARE(result.total->toString(), QString("300"));   // the total is shown all the same
        // Two rows are the two seeded ones, so nothing was added in either case, and no audit
        // record was written.
        QCOMPARE(feeRows(), 2);
        QVERIFY(auditRows().isEmpty());
    }

    // A receipt refused by the checks writes neither a fee row nor an audit record.
    void refusalStoresNothing()
    {
        TestDb db;
        const FeeResult result = saveFeeReceipt(CurrentDb(), receipt("", {"1"}), kScreen);
        QCOMPARE(result.outcome, FeeOutcome::BlankUnit);
        QCOMPARE(feeRows(), 0);
        QVERIFY(auditRows().isEmpty());
    }

    // The row and its audit record share the transaction: when the record cannot be written, the
    // receipt is not stored either.
    void auditFailureStoresNothing()
    {
        TestDb db;
        breakAuditTable(db);
        QVERIFY_THROWS_EXCEPTION(DbError, saveFeeReceipt(CurrentDb(), receipt("01010101", {"5"}), kScreen));
        QCOMPARE(feeRows(), 0);
        // After the exception the transaction must not be left open.
        QVERIFY(!CurrentDb().inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestFeeReceipts)
#include "test_feereceipts.moc"
