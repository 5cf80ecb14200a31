// Collections without a screen: the checks in their order, the numbering, the stored row with an exact
// amount, reading one back, deleting one, and the audit record landing with the change or not at all.
#include <QtTest>

#include "auditrows.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "services/collections.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::test;

namespace {

// Screen name passed to every record and delete call and expected in each audit row.
const QString kScreen = "收款管理";
// The unit that insertContract gives a contract in most tests, and the unit every inserted
// collection carries.
const QString kSold = "01020302";

// Inserts a contract by column position: only the id and the unit vary, and every other column is
// fixed.
void insertContract(clsCurrentDb& db, int id, const QString& unit)
{
    db.ExeSql("insert into 合同 values (?, ?, '110101198001010011', 'S001', 5000, null, 0, null, null, null, null, "
              "'贷款', null, '2026-01-01', '2026-01-01', null)",
              QVariantList{id, unit});
}

void insertCollection(const QString& number)
{
    // Inserts a collection for contract 7 and kSold directly, without audit; only the number
    // varies.
    CurrentDb().ExeSql("insert into 收款登记 values (?, 7, ?, '2026-06-01', 1, '现金', '周倩', '张三')",
                       QVariantList{number, kSold});
}

int collections() { return CurrentDb().OpenRecordset("select icm_ID from 收款登记")->RecordCount(); }

// Only the unit and amount vary; the amount keeps whatever Currency::parse returns, so text that
// does not parse reaches recordCollection to be refused there.
CollectionDraft draft(const QString& unit, const QString& amount)
{
    CollectionDraft d;
    d.unit = unit;
    d.amount = Currency::parse(amount);
    d.manner = "转账";
    d.collector = "周倩";
    d.payer = "张伟";
    d.date = QDate(2026, 4, 2);
    return d;
}

}  // namespace

// Registers the two enums with Qt's type system so they can serve as QTest data columns.
Q_DECLARE_METATYPE(CollectionOutcome)
Q_DECLARE_METATYPE(CollectionField)

class TestCollections : public QObject {
    Q_OBJECT

private slots:
    void refused_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<CollectionOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<CollectionField>("focus");

        const QString none = "该楼盘还没有签订合同！";
        QTest::newRow("blank unit") << "   " << "100" << CollectionOutcome::BlankUnit << "楼盘编号不能为空！"
                                    << CollectionField::Unit;
        QTest::newRow("no contract") << "02020101" << "100" << CollectionOutcome::NoContract << none
                                     << CollectionField::Unit;
        // Blank input is trimmed and caught as BlankUnit, but a real unit with a trailing space is
        // looked up as typed and finds no contract.
        QTest::newRow("unit with a trailing blank") << kSold + " " << "100" << CollectionOutcome::NoContract << none
                                                    << CollectionField::Unit;
        // An amount that would fail as a number still yields NoContract, so the contract check
        // comes before the amount check.
        QTest::newRow("contract before the amount") << "02020101" << "abc" << CollectionOutcome::NoContract << none
                                                    << CollectionField::Unit;
        QTest::newRow("amount no number") << kSold << "12万" << CollectionOutcome::NotANumber << "收款金额请输入数字！"
                                          << CollectionField::Amount;
        QTest::newRow("amount empty") << kSold << "" << CollectionOutcome::NotANumber << "收款金额请输入数字！"
                                      << CollectionField::Amount;
        QTest::newRow("amount beyond the capital numerals") << kSold << "9223372036854.7759"
                                                            << CollectionOutcome::Overflow << "溢出"
                                                            << CollectionField::None;
    }

    // Every refusal must leave no number, no stored collection and no audit record.
    void refused()
    {
        QFETCH(QString, unit);
        QFETCH(QString, amount);
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        const CollectionResult r = recordCollection(CurrentDb(), draft(unit, amount), kScreen);
        QTEST(r.outcome, "outcome");
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        QVERIFY(r.number.isEmpty());
        QCOMPARE(collections(), 0);
        QVERIFY(auditRows().isEmpty());
    }

    void recorded_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("fifteen digits") << "12345678901.2345" << "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零拾壹元贰角叁分";
        // The 0.005 below one fen does not raise the words to 壹角叁分; only places down to the fen
        // are written.
        QTest::newRow("below one fen") << "0.125" << "壹角贰分";
        // Every place from the highest down to the fen is written, zero places as 零, so 5000
        // spells out each empty hundred, ten, yuan, jiao and fen.
        QTest::newRow("whole") << "5000" << "伍仟零佰零拾零元零角零分";
    }

    void recorded()
    {
        QFETCH(QString, amount);
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        const CollectionResult r = recordCollection(CurrentDb(), draft(kSold, amount), kScreen);
        QCOMPARE(r.outcome, CollectionOutcome::Saved);
        QCOMPARE(r.message, QString("保存成功！"));
        QCOMPARE(r.number, QString("SK00001"));
        QTEST(r.amountInWords, "words");

        const auto stored = findCollection(CurrentDb(), "SK00001");
        QVERIFY(stored);
        QCOMPARE(stored->number, QString("SK00001"));
        QCOMPARE(stored->contract, 7);
        QCOMPARE(stored->unit, kSold);
        QCOMPARE(stored->date, QDate(2026, 4, 2));
        // Comparing the string forms checks that all four decimals survive storage, as in
        // 12345678901.2345.
        QCOMPARE(stored->amount.toString(), Currency::parse(amount)->toString());
        QCOMPARE(stored->manner, QString("转账"));
        QCOMPARE(stored->collector, QString("周倩"));
        QCOMPARE(stored->payer, QString("张伟"));

        const auto audit = auditRows();
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].action, QString("新增"));
        QCOMPARE(audit[0].screen, kScreen);
        QCOMPARE(audit[0].table, QString("收款登记"));
        QCOMPARE(audit[0].key, QString("SK00001"));
        // A new row's audit lists each field as a change from (空) to the stored value.
        QVERIFY(audit[0].changes.contains("icm_money: (空) -> " + Currency::parse(amount)->toString()));
        QVERIFY(audit[0].changes.contains("icm_pactid: (空) -> 7"));
    }

    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "SK00001";
        // The next number follows the highest stored one, not the count: two rows, SK00002 and
        // SK00009, give SK00010.
        QTest::newRow("past the highest, not the count") << QStringList{"SK00002", "SK00009"} << "SK00010";
        // Only SK followed by digits counts; SKX99, X00050 and lowercase sk00070 are ignored, so
        // SK00003 gives SK00004.
        QTest::newRow("other numbers ignored") << QStringList{"SK00003", "SKX99", "X00050", "sk00070"} << "SK00004";
        // The numeric part may grow past five digits: SK123456 gives SK123457.
        QTest::newRow("beyond five digits") << QStringList{"SK123456"} << "SK123457";
    }

    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        for (const QString& n : stored) insertCollection(n);
        QCOMPARE(nextCollectionNumber(CurrentDb()), next);
        // Saving uses the same number that nextCollectionNumber reported.
        QCOMPARE(recordCollection(CurrentDb(), draft(kSold, "1"), kScreen).number, next);
    }

    // A contract voided by another workstation after the screen was filled in: nothing is recorded.
    void contractGoneMeanwhile()
    {
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        // The contract is found before another connection deletes it, so recordCollection must
        // check again when it saves.
        QVERIFY(contractOfUnit(CurrentDb(), kSold));
        db.otherWorkstation()->ExeSql("delete from 合同 where Pct_ID = 7");
        QCOMPARE(recordCollection(CurrentDb(), draft(kSold, "1"), kScreen).outcome, CollectionOutcome::NoContract);
        QCOMPARE(collections(), 0);
    }

    void deleted()
    {
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        insertCollection("SK00001");
        insertCollection("SK00002");
        QCOMPARE(deleteCollection(CurrentDb(), "SK00001", kScreen), CollectionDeleteOutcome::Deleted);
        QVERIFY(!findCollection(CurrentDb(), "SK00001"));
        QVERIFY(findCollection(CurrentDb(), "SK00002"));
        auto audit = auditRows();
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].action, QString("删除"));
        QCOMPARE(audit[0].key, QString("SK00001"));
        QCOMPARE(audit[0].table, QString("收款登记"));
        // A deletion's audit lists the key as a change from its value to (空).
        QVERIFY(audit[0].changes.contains("icm_ID: SK00001 -> (空)"));

        // Gone already (another workstation deleted it): nothing more is deleted or recorded.
        QCOMPARE(deleteCollection(CurrentDb(), "SK00001", kScreen), CollectionDeleteOutcome::AlreadyGone);
        // SK00002 remains untouched after both delete calls.
        QCOMPARE(collections(), 1);
        QCOMPARE(auditRows().size(), 1);
    }

    void auditFailureChangesNothing()
    {
        TestDb db;
        insertContract(CurrentDb(), 7, kSold);
        insertCollection("SK00001");
        // Audit writes now fail, so both the save and the delete must throw DbError and leave the
        // table as it was.
        breakAuditTable(db);
        QVERIFY_THROWS_EXCEPTION(DbError, recordCollection(CurrentDb(), draft(kSold, "1"), kScreen));
        QVERIFY_THROWS_EXCEPTION(DbError, deleteCollection(CurrentDb(), "SK00001", kScreen));
        QCOMPARE(collections(), 1);
        QVERIFY(findCollection(CurrentDb(), "SK00001"));
        // No transaction may stay open after the failure, so the partial change was rolled back.
        QVERIFY(!CurrentDb().inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestCollections)
#include "test_collections.moc"
