// The server's reading path through libpq gives the values, types and failures the driver's path gives.
// Runs on the server only (the _pg run); the file engine has no second path to compare with.
#include "core/db/currentdb.h"
#include "core/db/pgnative.h"
#include "core/db/dberror.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using qv::test::TestDb;

namespace {

struct Read {
    QStringList names;
    QList<int> types;
    QList<QVariant> values;
    QStringList texts;
};

Read readAll(const QString& sql, const QVariantList& params, bool native)
{
    setPgNativeReads(native);
    auto rs = CurrentDb().OpenRecordset(sql, params);
    setPgNativeReads(true);
    Read out;
    out.names = rs->fieldNames();
    for (int i = 0; i < rs->fieldCount(); ++i) out.types << int(rs->fieldType(i));
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->fieldCount(); ++i) {
            out.values << rs->value(i);
            out.texts << rs->text(i);
        }
    return out;
}

}  // namespace

class TestPgNative : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestDb::engine() != TestDb::Engine::PostgreSQL) QSKIP("the libpq reading path is the server's");
    }

    void placeholdersOutsideQuotesAreNumbered_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "select 1" << "select 1";
        QTest::newRow("two") << "select * from t where a = ? and b = ?" << "select * from t where a = $1 and b = $2";
        QTest::newRow("in a text") << "select '?', ? from t where c = 'it''s ?'" << "select '?', $1 from t where c = 'it''s ?'";
        QTest::newRow("in a name") << "select \"a?\" from t where x = ?" << "select \"a?\" from t where x = $1";
    }
    void placeholdersOutsideQuotesAreNumbered()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromUtf8(pgNumberedPlaceholders(sql)), expected);
    }

    void readsAgreeWithTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("keyless table, every type") << "select * from 预计付款" << QVariantList{};
        QTest::newRow("bound text, ? in a literal")
            << "select * from 预计付款 where Add_paid = ? or Add_paid = 'a?b'" << QVariantList{"是"};
        QTest::newRow("bound number and date")
            << "select * from 预计付款 where Add_pactid = ? and Add_date >= ?" << QVariantList{1, QDate(2021, 1, 1)};
        QTest::newRow("computed: count, sum, max, min")
            << "select Add_pactid, count(*) as n, sum(Add_money) as total, max(Add_date) as last, min(Add_paid) as p "
               "from 预计付款 group by Add_pactid order by Add_pactid"
            << QVariantList{};
        QTest::newRow("singles, null memo") << "select *, null as nothing from 户型" << QVariantList{};
        QTest::newRow("computed single and double")
            << "select Hst_buildarea - Hst_usearea as shared, cast(Hst_buildarea as double precision) * 2 as twice, "
               "Hst_buildarea > 50 as big from 户型"
            << QVariantList{};
        QTest::newRow("amount with the highest digits")
            << "select * from 楼盘 where hos_price > ?" << QVariantList{QVariant::fromValue(Currency::fromUnits(0))};
    }
    void readsAgreeWithTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        TestDb t;
        auto& db = CurrentDb();
        Transaction tr(db);
        const QString plan = "insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)";
        db.ExeSql(plan, 1, QDate(2021, 3, 4), Currency::parse("1234567.8912").value(), QString("是"));
        db.ExeSql(plan, QVariantList{1, QDate(1999, 12, 31), QVariant::fromValue(Currency::parse("-0.0001").value()), QString("O'Neil?;")});
        db.ExeSql(plan, 2, QDate(2000, 2, 29), Currency::parse("98765432109.5").value(), QString("否"));
        db.ExeSql(plan, QVariantList{3, QDate(2026, 12, 31), QVariant::fromValue(Currency::parse("0").value()), QString("a?b")});
        db.ExeSql("insert into 户型 (Hst_ID, Hst_buildarea, Hst_usearea, Hst_type, Hst_picture) values (?, ?, ?, ?, ?)",
                  QVariantList{"A1", 89.9f, 70.3f, "复    式", ""});
        // The memo stays null.
        db.ExeSql("insert into 户型 (Hst_ID, Hst_buildarea, Hst_usearea, Hst_type, Hst_picture) values (?, ?, ?, ?, ?)",
                  QVariantList{"A2", 0.1f, 0.05f, "一室", "x"});
        db.ExeSql("insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)",
                  QVariantList{"01", "A1", QVariant::fromValue(Currency::parse("922337203685477.5807").value())});
        db.ExeSql("insert into 楼盘 (hos_id, hos_hstid, hos_price) values (?, ?, ?)",
                  QVariantList{"02", "A1", QVariant::fromValue(Currency::parse("5000").value())});
        tr.commit();

        const Read native = readAll(sql, params, true), driver = readAll(sql, params, false);
        QVERIFY(!native.values.isEmpty());
        QCOMPARE(native.names, driver.names);
        QCOMPARE(native.types, driver.types);
        QCOMPARE(native.texts, driver.texts);
        QCOMPARE(native.values.size(), driver.values.size());
        for (int i = 0; i < native.values.size(); ++i) {
            // The driver hands a count over as unsigned when it is not negative; the native path keeps
            // every whole number signed, as the file engine's path does.
            // A computed null comes from the driver typed (a null text); here, as on the file engine, a
            // null is an invalid value.
            if (driver.values[i].isNull()) {
                QVERIFY(!native.values[i].isValid());
                continue;
            }
            if (driver.values[i].typeId() == QMetaType::ULongLong)
                QCOMPARE(native.values[i].typeId(), int(QMetaType::LongLong));
            else
                QCOMPARE(native.values[i].metaType(), driver.values[i].metaType());
            QCOMPARE(native.values[i], driver.values[i]);
        }
    }

    void textColumnsAgreeWithTheDriver()
    {
        TestDb t;
        auto& db = CurrentDb();
        db.ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)",
                  QVariantList{7, QDate(2021, 3, 4), QVariant::fromValue(Currency::parse("12.5").value()), "是"});
        for (const char* column : {"Add_pactid", "Add_date", "Add_money", "Add_paid"}) {
            const QString sql = QString("select ") + column + " from 预计付款";
            setPgNativeReads(false);
            const TextColumn driver = db.ReadTextColumn(sql);
            setPgNativeReads(true);
            const TextColumn native = db.ReadTextColumn(sql);
            QCOMPARE(native.size(), 1);
            QCOMPARE(native.at(0), driver.at(0));
        }
    }

    void failuresAgreeWithTheDriver()
    {
        TestDb t;
        auto failure = [](bool native) {
            setPgNativeReads(native);
            try {
                CurrentDb().OpenRecordset("select * from 预计付款 where Add_pactid = ?", QString("不是数字"));
            } catch (const DbError& e) {
                setPgNativeReads(true);
                return std::make_pair(int(e.kind()), e.description());
            }
            setPgNativeReads(true);
            return std::make_pair(-1, QString());
        };
        const auto native = failure(true), driver = failure(false);
        QVERIFY(native.first >= 0);
        QCOMPARE(native, driver);
        // The session is usable after the failure.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 预计付款")->value(0).toLongLong(), 0LL);
    }
};

QTEST_MAIN(TestPgNative)
#include "test_pgnative.moc"
