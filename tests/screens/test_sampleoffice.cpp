// The sample office (--sample-data) holds only rows the screens themselves would store: each rule
// below is a query for the rows that break it, which must find none; the fault that follows each
// rule shows that its query does find such a row.
#include "core/db/currentdb.h"
#include "screens/payment/collectionregistration.h"
#include "model/choicelists.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;

namespace {
// "?, ?, ?" for a list, and the list, so allowed values travel as bound parameters.
QString marks(const QStringList& values)
{
    // Emits one "?" per value, joined by comma and space, so the three pay modes give "?, ?, ?";
    // bound() must be called on the same list so that placeholders and values match one to one.
    QStringList m;
    for (int i = 0; i < values.size(); ++i) m << "?";
    return m.join(", ");
}
QVariantList bound(const QStringList& values)
{
    // Keeps the list's order, so the value at each position fills the placeholder at that position
    // in the SQL from marks().
    QVariantList out;
    for (const QString& v : values) out << v;
    return out;
}
const QStringList kPayModes = {"贷款", "一次付清", "分期付款"};   // the contract screen's list
const QStringList kSexes = {"男", "女"};

QStringList offending(const QString& sql, const QVariantList& params)
{
    // Collects column 0 of each returned row as text. Every rule query selects a key first, so the
    // list names the offending rows, and an empty list means the rule holds.
    auto rs = CurrentDb().OpenRecordset(sql, params);
    QStringList keys;
    for (int i = 0; i < rs->RecordCount(); ++i) keys << rs->row(i).value(0).toString();
    rs->Close();
    return keys;
}
}  // namespace

class TestSampleOffice : public QObject {
    Q_OBJECT
private slots:
    void rowsTheScreensWouldStore_data();
    void rowsTheScreensWouldStore();
};

void TestSampleOffice::rowsTheScreensWouldStore_data()
{
    QTest::addColumn<QString>("violations");   // the key of each row that breaks the rule
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("fault");        // a change that breaks it once

    // With rate 3 the cash discount must be 3000; the 0.01 tolerance absorbs floating-point error
    // in the product. The fault clears contract 2's rate but keeps 3000, which hits the first
    // branch.
    QTest::newRow("cash discount is the rate times 1000, 0 without a rate")
        << "select Pct_ID from 合同 where (Pct_discount is null and Pct_cashdiscount <> 0)"
           " or (Pct_discount is not null and abs(Pct_cashdiscount - Pct_discount * 1000) > 0.01)"
        << QVariantList{} << "update 合同 set Pct_discount = null, Pct_cashdiscount = 3000 where Pct_ID = 2";
    QTest::newRow("a rate is stored only when typed")
        << "select Pct_ID from 合同 where Pct_discount = 0" << QVariantList{}
        << "update 合同 set Pct_discount = 0, Pct_cashdiscount = 0 where Pct_ID = 1";
    // The left join also catches a contract whose unit row is missing: hos_id then comes back null
    // instead of the contract dropping out of the result.
    QTest::newRow("contract price is the unit's asking price")
        << "select Pct_ID from 合同 left join 楼盘 on 楼盘.hos_id = 合同.Pct_houseID"
           " where 楼盘.hos_id is null or 合同.Pct_price <> 楼盘.hos_price"
        << QVariantList{} << "update 合同 set Pct_price = Pct_price + 1 where Pct_ID = 4";
    QTest::newRow("contract names a unit with a unit type")
        << "select Pct_ID from 合同 where Pct_houseID not in"
           " (select hos_id from 楼盘, 户型 where 楼盘.hos_hstid = 户型.Hst_ID)"
        << QVariantList{} << "update 合同 set Pct_houseID = 'X0000000' where Pct_ID = 3";
    QTest::newRow("contract names a stored buyer and salesperson")
        << "select Pct_ID from 合同 where pct_buyerid not in (select Hon_ID from 客户资料)"
           " or Pct_salesID not in (select Sal_ID from 售楼人员)"
        << QVariantList{} << "update 合同 set Pct_salesID = 'S999' where Pct_ID = 1";
    // Groups by unit, so a violation reports the unit held by more than one contract, not the
    // contract numbers.
    QTest::newRow("a unit is sold once")
        << "select Pct_houseID from 合同 group by Pct_houseID having count(*) > 1" << QVariantList{}
        << "update 合同 set Pct_houseID = '01010101' where Pct_ID = 2";
    QTest::newRow("payment method from the contract screen's list")
        << "select Pct_ID from 合同 where Pct_paymode not in (" + marks(kPayModes) + ")" << bound(kPayModes)
        << "update 合同 set Pct_paymode = '现付' where Pct_ID = 1";
    // In an update, each right-hand side reads the row's old values, so these two assignments swap
    // the dates instead of copying one onto the other.
    QTest::newRow("subscribed before signing")
        << "select Pct_ID from 合同 where Pct_presigndate > Pct_pactdate" << QVariantList{}
        << "update 合同 set Pct_pactdate = Pct_presigndate, Pct_presigndate = Pct_pactdate where Pct_ID = 2";
    // Reports the contract number of each bad plan row, so one contract can appear once per row.
    QTest::newRow("plan rows belong to a contract, paid or not")
        << "select Add_pactid from 预计付款 where Add_pactid not in (select Pct_ID from 合同)"
           " or Add_paid not in ('是', '否')"
        << QVariantList{} << "update 预计付款 set Add_pactid = 99 where Add_pactid = 3";
    QTest::newRow("unit number of eight characters, stored unit type")
        << "select hos_id from 楼盘 where length(hos_id) <> 8 or hos_hstid not in (select Hst_ID from 户型)"
        << QVariantList{} << "update 楼盘 set hos_hstid = 'Z9' where hos_id = '01010102'";
    QTest::newRow("unit-type layout from the screen's list, picture named by the number")
        << "select Hst_ID from 户型 where Hst_picture <> Hst_ID or Hst_type not in ("
               + marks(unitLayoutChoices()) + ")"
        << bound(unitLayoutChoices()) << "update 户型 set Hst_type = '别墅' where Hst_ID = 'A2'";
    // Each half of the union has its own placeholders for the sex list, so the values are the list
    // twice: four values for four placeholders.
    QTest::newRow("customer and salesperson sex from the list")
        << "select Hon_ID from 客户资料 where Hon_sex not in (" + marks(kSexes) + ") union all "
               "select Sal_ID from 售楼人员 where Sal_sex not in (" + marks(kSexes) + ")"
        << bound(kSexes + kSexes) << "update 售楼人员 set Sal_sex = 'M' where Sal_ID = 'S002'";
    QTest::newRow("collection against the contract of its unit")
        << "select icm_ID from 收款登记 left join 合同 on 合同.Pct_ID = 收款登记.icm_pactid"
           " where 合同.Pct_ID is null or 合同.Pct_houseID <> 收款登记.icm_houseID"
        << QVariantList{} << "update 收款登记 set icm_houseID = '01010102' where icm_ID = 'SK00001'";
    QTest::newRow("collection way from the collection screen's list")
        << "select icm_ID from 收款登记 where icm_paymode not in (" + marks(CollectionRegistration::paymentManners()) + ")"
        << bound(CollectionRegistration::paymentManners()) << "update 收款登记 set icm_paymode = 'cash' where icm_ID = 'SK00002'";
    // Only catches numbers outside the range 1 to the row count. With three receipts, moving
    // number 3 to 7 exceeds the count of 3.
    QTest::newRow("fee receipts numbered 1, 2, 3 ... as the fee screen gives them")
        << "select fee_ID from 收费 where fee_ID < 1 or fee_ID > (select count(*) from 收费)" << QVariantList{}
        << "update 收费 set fee_ID = 7 where fee_ID = 3";
}

void TestSampleOffice::rowsTheScreensWouldStore()
{
    // Each data row runs on its own database object, so an earlier row's fault is not seen here.
    QFETCH(QString, violations);
    QFETCH(QVariantList, params);
    QFETCH(QString, fault);
    test::TestDb db(true);
    // First the untouched sample must pass the rule.
    QCOMPARE(offending(violations, params), QStringList());
    // The fault must change at least one row; otherwise the row it targets is absent from the
    // sample and the last check would prove nothing.
    QVERIFY(CurrentDb().ExeSql(fault) > 0);
    // After that one change, the query has to report at least one key.
    QVERIFY(!offending(violations, params).isEmpty());
}

QTEST_MAIN(TestSampleOffice)
#include "test_sampleoffice.moc"
