// The server's reading path through libpq gives the values, types and failures the driver's path gives.
// Runs on the server only (the _pg run); the file engine has no second path to compare with.
#include "core/db/currentdb.h"
#include "core/db/pgnative.h"
#include "core/db/dberror.h"
#include "support/testdb.h"
#include <QSqlDriver>
#include <QtTest>
#include <libpq-fe.h>
#include <optional>

using namespace qv;
using qv::test::TestDb;

namespace {

// Holds one read's result: column names, each column's type as an int, and the cells row after row
// in both value and text form, so values and texts each hold fieldCount entries per row.
struct Read {
    QStringList names;
    QList<int> types;
    QList<QVariant> values;
    QStringList texts;
};

// Opens sql with params on the chosen path, then walks every row from the first, collecting each
// field's value and text. The path switch goes back to true right after the open, before any row
// is read, so the rest of the test runs with native reads on.
Read readAll(const QString& sql, const QVariantList& params, bool native)
{
    setPgNativeReads(native);
    auto rs = CurrentDb().OpenRecordset(sql, params);
    setPgNativeReads(true);
    Read out;
    out.names = rs->fieldNames();
    for (int i = 0; i < rs->fieldCount(); ++i) out.types << int(rs->fieldType(i));
    // Row-major order: with 2 rows of 3 fields, values runs row 0 fields 0..2, then row 1 fields
    // 0..2, six entries in all.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->fieldCount(); ++i) {
            out.values << rs->value(i);
            out.texts << rs->text(i);
        }
    return out;
}

// Every query read through a cursor in chunks of this many rows while it lives.
struct ChunkRows {
    explicit ChunkRows(int rows)
    {
        setPgFetchChunkRows(rows);
        setPgCursorTableRows(0);
    }
    // Both settings are global, so the destructor puts back 4096 and 10000. Because the object
    // lives on the test's stack, it does so even when a failed QCOMPARE returns from the test
    // early.
    ~ChunkRows()
    {
        setPgFetchChunkRows(4096);
        setPgCursorTableRows(10000);
    }
};

// The driver's handle is a QVariant holding the PGconn pointer. data() points at that stored
// pointer, which is read out so that libpq's status calls can inspect the session the recordsets
// use.
PGconn* sessionConnection()
{
    const QVariant h = CurrentDb().connection().driver()->handle();
    return *static_cast<PGconn* const*>(h.data());
}

// Ten plan rows: contract numbers 1..10, every third paid text "无", amounts with four decimals.
void insertTenPlanRows()
{
    auto& db = CurrentDb();
    // All ten inserts run in one transaction and commit together at the end, so every read that
    // follows sees the whole set.
    Transaction tr(db);
    // Worked values for k = 4: contract 4, a date 160 days after 2020-01-01 (2020-06-09), an
    // amount from 493827151 units and paid text 第4期. k = 3, 6 and 9 get 无, which the computed
    // chunk query turns into null.
    for (int k = 1; k <= 10; ++k)
        db.ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)",
                  QVariantList{k, QDate(2020, 1, 1).addDays(k * 40),
                               QVariant::fromValue(Currency::fromUnits(qint64(k) * 123456789 - 5)),
                               k % 3 == 0 ? QString("无") : QString("第%1期").arg(k)});
    tr.commit();
}

// Opens sql on the chosen path and returns the DbError's kind as an int with its description. A
// statement that opens without throwing gives -1 and an empty text, which callers reject by
// checking that the kind is not negative. The path flag goes back to true on both exits.
std::pair<int, QString> failureOf(const QString& sql, bool native)
{
    setPgNativeReads(native);
    try {
        CurrentDb().OpenRecordset(sql);
    } catch (const DbError& e) {
        setPgNativeReads(true);
        return {int(e.kind()), e.description()};
    }
    setPgNativeReads(true);
    return {-1, QString()};
}

// Names, types and texts must match exactly. The values are compared one by one so that the two
// allowances below can apply per cell.
void compareReads(const Read& native, const Read& driver)
{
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
            // A null from the driver must be an invalid QVariant here. The continue skips the type
            // and value checks, since the two are meant to differ in type.
            QVERIFY(!native.values[i].isValid());
            continue;
        }
        // Only the type check is relaxed: a driver qulonglong must be a qlonglong on the native
        // path, and any other type must match exactly.
        if (driver.values[i].typeId() == QMetaType::ULongLong)
            QCOMPARE(native.values[i].typeId(), int(QMetaType::LongLong));
        else
            QCOMPARE(native.values[i].metaType(), driver.values[i].metaType());
        // Equality still holds across qlonglong and qulonglong because Qt 6's QVariant compares
        // numeric types by value.
        QCOMPARE(native.values[i], driver.values[i]);
    }
}

}  // namespace

class TestPgNative : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test in the class, so on the file engine they are
        // all reported as skipped.
        if (TestDb::engine() != TestDb::Engine::PostgreSQL) QSKIP("the libpq reading path is the server's");
    }

    // Each row pairs a statement with its numbered form. A ? outside quotes becomes $1, $2 in
    // order of appearance. A ? inside a single-quoted literal, including after a doubled '' that
    // does not end it, or inside a double-quoted name is left alone.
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
        // The numbered statement comes back as bytes and is decoded as UTF-8 to compare with the
        // expected text.
        QCOMPARE(QString::fromUtf8(pgNumberedPlaceholders(sql)), expected);
    }

    void readsAgreeWithTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        // The rows cover reads with and without bound values; the rows inserted in the test body
        // feed all of them.
        QTest::newRow("keyless table, every type") << "select * from 预计付款" << QVariantList{};
        // With 是 bound, this matches the 2021-03-04 row by the parameter and the a?b row by the
        // literal, whose ? must not be numbered.
        QTest::newRow("bound text, ? in a literal")
            << "select * from 预计付款 where Add_paid = ? or Add_paid = 'a?b'" << QVariantList{"是"};
        // With 1 and 2021-01-01 bound, only contract 1's 2021-03-04 row matches; its 1999-12-31
        // row falls before the date.
        QTest::newRow("bound number and date")
            << "select * from 预计付款 where Add_pactid = ? and Add_date >= ?" << QVariantList{1, QDate(2021, 1, 1)};
        // Grouping the four plan rows by contract gives three rows: contract 1 with n = 2, and
        // contracts 2 and 3 with n = 1 each.
        QTest::newRow("computed: count, sum, max, min")
            << "select Add_pactid, count(*) as n, sum(Add_money) as total, max(Add_date) as last, min(Add_paid) as p "
               "from 预计付款 group by Add_pactid order by Add_pactid"
            << QVariantList{};
        // A computed null column sits beside the single-precision areas and the memo, which
        // neither insert sets, so it stays null in both rows.
        QTest::newRow("singles, null memo") << "select *, null as nothing from 户型" << QVariantList{};
        QTest::newRow("computed single and double")
            << "select Hst_buildarea - Hst_usearea as shared, cast(Hst_buildarea as double precision) * 2 as twice, "
               "Hst_buildarea > 50 as big from 户型"
            << QVariantList{};
        // Binding a zero amount returns both units, the 5000 one and the one with the most digits.
        QTest::newRow("amount with the highest digits")
            << "select * from 楼盘 where hos_price > ?" << QVariantList{QVariant::fromValue(Currency::fromUnits(0))};
    }
    void readsAgreeWithTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        // Each data row starts from a fresh TestDb; the counts expected in these tests assume the
        // tables start empty.
        TestDb t;
        auto& db = CurrentDb();
        Transaction tr(db);
        const QString plan = "insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)";
        // The plan rows hold edge values: four decimals, a negative amount of one unit in the last
        // decimal, a leap day, a text with a quote, ? and ;, and a text matching one query's a?b
        // literal.
        db.ExeSql(plan, 1, QDate(2021, 3, 4), Currency::parse("1234567.8912").value(), QString("是"));
        db.ExeSql(plan, QVariantList{1, QDate(1999, 12, 31), QVariant::fromValue(Currency::parse("-0.0001").value()), QString("O'Neil?;")});
        db.ExeSql(plan, 2, QDate(2000, 2, 29), Currency::parse("98765432109.5").value(), QString("否"));
        db.ExeSql(plan, QVariantList{3, QDate(2026, 12, 31), QVariant::fromValue(Currency::parse("0").value()), QString("a?b")});
        // The areas go in as single-precision floats. 复    式 keeps its inner spaces, and the
        // picture is an empty text, not null.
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

        // Both reads see the same committed rows, native first; the path flag is back on true
        // after each.
        const Read native = readAll(sql, params, true), driver = readAll(sql, params, false);
        // An empty read would let the comparison pass trivially, so at least one cell is required.
        QVERIFY(!native.values.isEmpty());
        compareReads(native, driver);
        if (QTest::currentTestFailed()) return;
    }

    void textColumnsAgreeWithTheDriver()
    {
        TestDb t;
        auto& db = CurrentDb();
        db.ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)",
                  QVariantList{7, QDate(2021, 3, 4), QVariant::fromValue(Currency::parse("12.5").value()), "是"});
        // ReadTextColumn gives one text per row, so with the single row inserted above, each
        // column yields one entry to compare across the two paths.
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
        // Binding a text that is not a number against the integer contract column makes the
        // statement fail on the server. Both paths must throw the same kind and the same
        // description.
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
        // The native run comes first on the same session, so the driver run's own failure also
        // shows the session survived the native one.
        const auto native = failure(true), driver = failure(false);
        // A kind of -1 would mean the native open did not throw.
        QVERIFY(native.first >= 0);
        QCOMPARE(native, driver);
        // The session is usable after the failure.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 预计付款")->value(0).toLongLong(), 0LL);
    }
    // A listing crosses chunk boundaries (a chunk of one row, chunks that end exactly at the last row so
    // the next FETCH comes back empty, a partial last chunk, one chunk larger than the result), with and
    // without the caller's open write transaction; the rows are the driver's, in order.
    void chunkedReadsAgreeWithTheDriver_data()
    {
        // Each row gives the chunk size, the statement, whether a caller's transaction is open,
        // and the row count expected.
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("rows");
        const QString all = "select * from 预计付款";
        // The computed listing keeps contracts 3 to 10, 8 rows, in descending order. count(*) over
        // () is 8 on each row, and paid is null for 3, 6 and 9.
        const QString computed = "select Add_pactid, Add_money * 2 as twice, count(*) over () as n, "
                                 "case when Add_paid = '无' then null else Add_paid end as paid from 预计付款 "
                                 "where Add_pactid > 2 order by Add_pactid desc";
        // Worked chunking over 10 rows: size 1 takes ten fetches, size 5 takes two full ones, size
        // 3 gives 3, 3, 3 and 1, and size 50 takes one fetch.
        QTest::newRow("chunks of one row") << 1 << all << false << 10;
        QTest::newRow("chunks ending at the last row") << 5 << all << false << 10;
        QTest::newRow("partial last chunk") << 3 << all << false << 10;
        QTest::newRow("one chunk larger than the result") << 50 << all << false << 10;
        QTest::newRow("computed fields across chunks") << 3 << computed << false << 8;
        QTest::newRow("empty result") << 3 << all + " where Add_pactid > 100" << false << 0;
        // 11 rows: the ten committed ones plus the one inserted inside the transaction.
        QTest::newRow("in a transaction, across chunks") << 3 << all << true << 11;
        QTest::newRow("in a transaction, empty") << 3 << all + " where Add_pactid > 100" << true << 0;
    }
    void chunkedReadsAgreeWithTheDriver()
    {
        QFETCH(int, chunk);
        QFETCH(QString, sql);
        QFETCH(bool, inTransaction);
        QFETCH(int, rows);
        TestDb t;
        insertTenPlanRows();
        ChunkRows c(chunk);
        auto& db = CurrentDb();
        // The transaction exists only for the in-transaction rows; std::optional lets the same
        // body run with and without one.
        std::optional<Transaction> tr;
        if (inTransaction) {
            tr.emplace(db);
            // Seen only inside the transaction: the cursor reads in the caller's transaction.
            db.ExeSql("insert into 预计付款 (Add_pactid, Add_date, Add_money, Add_paid) values (?, ?, ?, ?)",
                      QVariantList{11, QDate(2030, 1, 1), QVariant::fromValue(Currency::fromUnits(1)), "末期"});
        }
        const Read native = readAll(sql, {}, true), driver = readAll(sql, {}, false);
        // The cell count is rows times columns: ten plan rows of four columns give 40.
        QCOMPARE(native.values.size(), rows * native.names.size());
        QVERIFY(!native.names.isEmpty());
        compareReads(native, driver);
        if (QTest::currentTestFailed()) return;
        if (inTransaction) {
            // Still the caller's transaction, and its cursor closed: the same read runs again, and the
            // write commits.
            QCOMPARE(PQtransactionStatus(sessionConnection()), PQTRANS_INTRANS);
            compareReads(readAll(sql, {}, true), driver);
            if (QTest::currentTestFailed()) return;
            tr->commit();
            QCOMPARE(db.OpenRecordset("select count(*) from 预计付款")->value(0).toLongLong(), 11LL);
        }
        // Whichever row ran, the session ends idle with pipeline mode off, so the chunked reads
        // leave no transaction or pipeline open behind them.
        QCOMPARE(PQtransactionStatus(sessionConnection()), PQTRANS_IDLE);
        QCOMPARE(PQpipelineStatus(sessionConnection()), PQ_PIPELINE_OFF);
    }

    // A statement that fails after some chunks were read (a division by zero on a late row), in its
    // first chunk, or before any row: the driver's failure, no rows, and the session free again.
    void failuresInChunksAgreeWithTheDriver_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("sql");
        // Add_pactid - 8 is zero on contract 8. With chunks of 3, rows 1 to 6 arrive in two chunks
        // before the third chunk (7, 8, 9) fails. With chunks of 50, the whole result is one
        // chunk.
        const QString late = "select Add_pactid, 100 / (Add_pactid - 8) as share from 预计付款 order by Add_pactid";
        QTest::newRow("late row, third chunk") << 3 << late;
        QTest::newRow("late row, first chunk") << 50 << late;
        // An unknown column fails before any row is fetched.
        QTest::newRow("unknown column") << 3 << QString("select no_such_column from 预计付款");
    }
    void failuresInChunksAgreeWithTheDriver()
    {
        QFETCH(int, chunk);
        QFETCH(QString, sql);
        TestDb t;
        insertTenPlanRows();
        ChunkRows c(chunk);
        const auto native = failureOf(sql, true);
        // Checked right after the native failure, before the driver run can touch the session.
        QCOMPARE(PQtransactionStatus(sessionConnection()), PQTRANS_IDLE);
        QCOMPARE(PQpipelineStatus(sessionConnection()), PQ_PIPELINE_OFF);
        const auto driver = failureOf(sql, false);
        // A kind of -1 would mean nothing failed.
        QVERIFY(native.first >= 0);
        QCOMPARE(native, driver);
        // Usable again: a read through a cursor and a write.
        QCOMPARE(readAll("select * from 预计付款", {}, true).values.size(), 40);
        Transaction tr(CurrentDb());
        CurrentDb().ExeSql("delete from 预计付款 where Add_pactid = ?", 8);
        tr.commit();
        // Deleting contract 8 leaves 9 of the ten rows.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 预计付款")->value(0).toLongLong(), 9LL);
    }

    // A failure inside the caller's transaction fails it as the driver's statement does; the caller's
    // rollback then leaves the session as before.
    void failureInATransactionAgreesWithTheDriver()
    {
        TestDb t;
        insertTenPlanRows();
        ChunkRows c(3);
        const QString sql = "select Add_pactid, 100 / (Add_pactid - 8) as share from 预计付款 order by Add_pactid";
        // outcome is indexed by the bool: [1] holds the native path's failure, [0] the driver's.
        std::pair<int, QString> outcome[2];
        for (const bool native : {true, false}) {
            // Each pass opens a transaction and deletes contract 1 first, so the failed read
            // happens with a write pending. The Transaction leaves scope uncommitted at the end of
            // the pass.
            Transaction tr(CurrentDb());
            CurrentDb().ExeSql("delete from 预计付款 where Add_pactid = ?", 1);
            outcome[native] = failureOf(sql, native);
            // INERROR means the server has marked the caller's transaction failed, and it stays
            // open until the Transaction is destroyed.
            QCOMPARE(PQtransactionStatus(sessionConnection()), PQTRANS_INERROR);
        }
        QVERIFY(outcome[1].first >= 0);
        QCOMPARE(outcome[1], outcome[0]);
        QCOMPARE(PQtransactionStatus(sessionConnection()), PQTRANS_IDLE);
        // Ten rows again: both passes' deletes were undone, and the session is idle.
        QCOMPARE(CurrentDb().OpenRecordset("select count(*) from 预计付款")->value(0).toLongLong(), 10LL);
    }

    void chunkedTextColumnsAgreeWithTheDriver()
    {
        TestDb t;
        insertTenPlanRows();
        // Chunks of 4 over ten rows give 4, 4 and 2. The order by keeps row positions the same on
        // both paths so they can be compared index by index.
        ChunkRows c(4);
        for (const char* column : {"Add_paid", "Add_money", "Add_date"}) {
            const QString sql = QString("select ") + column + " from 预计付款 order by Add_pactid";
            setPgNativeReads(false);
            const TextColumn driver = CurrentDb().ReadTextColumn(sql);
            setPgNativeReads(true);
            const TextColumn native = CurrentDb().ReadTextColumn(sql);
            QCOMPARE(native.size(), 10);
            for (int i = 0; i < 10; ++i) QCOMPARE(native.at(i), driver.at(i));
        }
    }
};

QTEST_MAIN(TestPgNative)
#include "test_pgnative.moc"
