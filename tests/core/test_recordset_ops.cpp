// Find, sort, filter, clone and bookmarks of the client-side recordset.
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qv;
using C = Recordset::Compare;

namespace {
// Collects one field of every visible row as display text, walking positions 0 to RecordCount()-1
// through row(r), so the list follows the recordset's current sort and filter. The field's type is
// passed to cellText along with the value, so the text is formatted by that type.
QStringList column(Recordset& rs, const QString& field)
{
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) out << cellText(rs.row(r)[rs.fieldIndex(field)], rs.fieldType(rs.fieldIndex(field)));
    return out;
}
// Opens a new recordset over the whole customer table on each call. Tests use it as the unsorted,
// unfiltered reference, and to see what the database holds after changes.
RecordsetPtr customers() { return CurrentDb().OpenRecordset("select * from 客户资料"); }
}  // namespace

class TestRecordsetOps : public QObject {
    Q_OBJECT
private slots:
    // Find takes a criterion, a skip count, a direction and an optional start bookmark. Skip 0
    // tests the current row first, skip 1 starts at the next row in the search direction, and a
    // failed search leaves the cursor at Bof or Eof rather than where it was.
    void findMovesOrEndsPastTheRows()
    {
        test::TestDb db(true);
        auto rs = customers();   // 王建国 李秀英 张伟 刘洋 陈静 杨帆
        // The criterion names the field in lower case while the reads below use "Hon_name", so the
        // test also expects criterion field names to match regardless of case.
        const Recordset::Criterion women{"hon_sex", C::Equal, "女"};
        QVERIFY(rs->Find(women, 0));
        QCOMPARE(rs->text("Hon_name"), QString("李秀英"));
        // Skipping one starts after the current row.
        QVERIFY(rs->Find(women, 1));
        QCOMPARE(rs->text("Hon_name"), QString("刘洋"));
        QVERIFY(rs->Find(women, 1, Recordset::adSearchBackward));
        QCOMPARE(rs->text("Hon_name"), QString("李秀英"));
        // From the second row, a backward search that skips one has only the first row left to
        // test, and it does not match. The search fails and the cursor ends before the first row.
        QVERIFY(!rs->Find(women, 1, Recordset::adSearchBackward));
        QVERIFY(rs->Bof());
        // No current row and no start: the search cannot begin.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Find(women, 1));
        // From the last row, skipping one forward leaves no row to test, so even a name that
        // exists is not found, and the cursor ends past the last row.
        rs->MoveLast();
        QVERIFY(!rs->Find({"Hon_name", C::Contains, "王"}, 1));
        QVERIFY(rs->Eof());
        // A start bookmark replaces the current row.
        rs->MoveFirst();
        // This bookmark makes the search start on the first row although the cursor is on the last
        // row. With skip 0 that row is tested itself and matches.
        const auto first = rs->bookmark();
        rs->MoveLast();
        QVERIFY(rs->Find({"Hon_name", C::Contains, "建"}, 0, Recordset::adSearchForward, first));
        QCOMPARE(rs->text("Hon_name"), QString("王建国"));
        // An unknown field name raises DbError instead of matching nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Find({"nosuchfield", C::Equal, 1}, 0));
    }

    // Each row gives a field of the unit-type table, an operator stored as int (cast back to
    // Compare in the test), a value and the Hst_ID of every row expected to pass, in table order.
    // The value's type often differs from the field's type on purpose.
    void criteriaCompareByTheFieldsType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("ids");
        // 89.9 given as a double must match the value stored in a single-precision field, so the
        // comparison has to be made at the field's own precision.
        QTest::newRow("single equal at its own precision") << "Hst_buildarea" << int(C::Equal) << QVariant(89.9) << QStringList{"A1"};
        QTest::newRow("single greater") << "Hst_buildarea" << int(C::Greater) << QVariant("100") << QStringList{"B1", "C1"};
        QTest::newRow("text ignores case") << "Hst_ID" << int(C::Equal) << QVariant("b1") << QStringList{"B1"};
        // "%" is taken as a literal character, not as a wildcard, so no type text containing it is
        // found.
        QTest::newRow("contains is literal") << "Hst_type" << int(C::Contains) << QVariant("%") << QStringList{};
        QTest::newRow("null matches nothing") << "Hst_memo" << int(C::NotContains) << QVariant("xyz") << QStringList{"A1", "B1", "C1"};
        // A text that cannot be read as a number matches no row under Less, and raises no error.
        QTest::newRow("number that is no number") << "Hst_usearea" << int(C::Less) << QVariant("abc") << QStringList{};
    }
    void criteriaCompareByTheFieldsType()
    {
        QFETCH(QString, field);
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(QStringList, ids);
        test::TestDb db(true);
        auto rs = CurrentDb().OpenRecordset("select * from 户型");
        rs->setFilter({{field, C(op), value}});
        QCOMPARE(column(*rs, "Hst_ID"), ids);
    }

    // A criterion value given as year/month/day text is compared as a date against the date field,
    // and a QDate value behaves the same way.
    void datesCompareAsDates()
    {
        test::TestDb db(true);
        auto rs = customers();
        rs->setFilter({{"Hon_birthday", C::GreaterEqual, "1979/4/13"}});
        QCOMPARE(column(*rs, "Hon_name"), (QStringList{"刘洋", "陈静", "杨帆"}));
        rs->setFilter({{"Hon_birthday", C::Equal, QDate(1970, 1, 10)}});
        QCOMPARE(column(*rs, "Hon_name"), QStringList{"王建国"});
    }

    void sortIsStableWithNullsFirstAndCanBeUndone()
    {
        test::TestDb db(true);
        auto rs = customers();
        // The cursor is moved to the last row first, so the position check after setSort shows
        // that sorting puts the cursor back on the first row.
        rs->MoveLast();
        rs->setSort({{"Hon_duty", false}});
        QCOMPARE(rs->AbsolutePosition(), 0);
        // Nulls first; equal keys keep the order in which they were read.
        QCOMPARE(column(*rs, "Hon_name"), (QStringList{"李秀英", "张伟", "陈静", "杨帆", "王建国", "刘洋"}));
        // Turning the flag on reverses the key's order, so the rows that came first as nulls now
        // come last. The second key orders the rows whose first key is equal.
        rs->setSort({{"Hon_duty", true}, {"Hon_birthday", true}});
        QCOMPARE(column(*rs, "Hon_name"), (QStringList{"刘洋", "王建国", "杨帆", "陈静", "张伟", "李秀英"}));
        rs->setSort({{"Hon_birthday", true}});
        QCOMPARE(column(*rs, "Hon_name").first(), QString("杨帆"));
        // An empty sort list brings back the order in which the rows were read.
        rs->setSort({});
        QCOMPARE(column(*rs, "Hon_name"), (QStringList{"王建国", "李秀英", "张伟", "刘洋", "陈静", "杨帆"}));
    }

    // A bookmark names a row, not a position. It stays valid across a re-sort, an edit of its row
    // and a filter that keeps the row. It cannot be used while a filter hides the row, and is lost
    // for good once the row is deleted.
    void bookmarksSurviveSortFilterAndEdits()
    {
        test::TestDb db(true);
        auto rs = customers();
        rs->setAbsolutePosition(2);   // 张伟
        const auto zhang = rs->bookmark();
        rs->MoveFirst();
        const auto wang = rs->bookmark();
        rs->setSort({{"Hon_name", true}});
        rs->moveToBookmark(zhang);
        QCOMPARE(rs->text("Hon_name"), QString("张伟"));
        // Changing the row keeps its identity.
        rs->setValue("Hon_tel", "010-1");
        rs->Update();
        QCOMPARE(rs->bookmark(), zhang);
        rs->setFilter({{"Hon_sex", C::Equal, "男"}});
        // Three of the six customers pass the filter, the edited row among them.
        QCOMPARE(rs->RecordCount(), 3);
        rs->moveToBookmark(zhang);
        QCOMPARE(rs->text("Hon_tel"), QString("010-1"));
        // A row hidden by the filter cannot be reached...
        rs->MoveFirst();
        const auto shown = rs->bookmark();
        rs->setFilter({{"Hon_sex", C::Equal, "女"}});
        // A hidden row's bookmark reports false and moveToBookmark throws DbError, yet clearing
        // the filter makes the same bookmark valid again.
        QVERIFY(!rs->hasBookmark(shown));
        QVERIFY_THROWS_EXCEPTION(DbError, rs->moveToBookmark(shown));
        rs->clearFilter();
        QVERIFY(rs->hasBookmark(shown));
        // ...and a deleted row is gone for good.
        rs->moveToBookmark(wang);
        // Deleting the row under the cursor removes only its bookmark; the others remain valid.
        rs->Delete();
        QVERIFY(!rs->hasBookmark(wang));
        QVERIFY(rs->hasBookmark(zhang));
    }

    // An edit, a deletion and an addition made through a filtered view all reach the full row set
    // and the database. The added row appears at the end once the filter is cleared.
    void changesMadeWhileFilteredStay()
    {
        test::TestDb db(true);
        auto rs = customers();
        rs->setFilter({{"Hon_sex", C::Equal, "女"}});   // 李秀英 刘洋 杨帆
        QCOMPARE(rs->RecordCount(), 3);
        rs->MoveFirst();
        rs->setValue("Hon_memo", "改过");
        rs->Update();
        rs->MoveNext();
        rs->Delete();                                      // 刘洋
        rs->AddNew();
        // setValue also accepts a field index, counted in the select's column order.
        rs->setValue(0, "110108199001010011");
        rs->setValue(1, "新客户");
        rs->setValue(2, "女");
        rs->setValue(6, QDate(1990, 1, 1));
        rs->Update();
        rs->clearFilter();
        QCOMPARE(column(*rs, "Hon_name"), (QStringList{"王建国", "李秀英", "张伟", "陈静", "杨帆", "新客户"}));
        QCOMPARE(column(*rs, "Hon_memo").at(1), QString("改过"));
        // The database agrees.
        QCOMPARE(customers()->RecordCount(), 6);
    }

    // AppendRows refuses both without a transaction and on an audited recordset, writing nothing
    // either way. With a transaction and auditing off it stores every row, and lastRowChanges gets
    // one change list per row.
    void appendRowsStoresEveryRowWithItsLines()
    {
        test::TestDb db(true);
        auto& session = CurrentDb();
        // More rows than one statement takes (8000 values, 4 fields): the second part must land too.
        constexpr int kRows = 2100;
        QVector<QVector<QVariant>> rows;
        // Row r has pact 77, the start date plus r days, and an amount in units. Row 0 has 1 unit,
        // shown as 0.0001. Row r has r*10000+2500 units, that is r + 0.25, so the last row (r =
        // 2099) holds 2099.25.
        for (int r = 0; r < kRows; ++r)
            rows << QVector<QVariant>{77, QDate(2026, 1, 1).addDays(r),
                                      QVariant::fromValue(Currency::fromUnits(r == 0 ? 1 : qint64(r) * 10000 + 2500)),
                                      "否"};
        {
            auto outside = session.OpenRecordset("select * from 预计付款 where Add_pactid = ?", 77);
            outside->setAudited(false);
            // Without the caller's transaction (and so its audit record) nothing is written.
            QVERIFY_THROWS_EXCEPTION(DbError, outside->AppendRows(rows));
            Transaction t(session);
            auto audited = session.OpenRecordset("select * from 预计付款 where Add_pactid = ?", 77);
            // Even inside a transaction, the refusal holds while the recordset is still audited.
            QVERIFY_THROWS_EXCEPTION(DbError, audited->AppendRows(rows));
        }
        // Neither refused call left a row behind.
        QCOMPARE(session.OpenRecordset("select * from 预计付款 where Add_pactid = ?", 77)->RecordCount(), 0);

        Transaction t(session);
        auto rs = session.OpenRecordset("select * from 预计付款 where Add_pactid = ?", 77);
        rs->setAudited(false);
        rs->AppendRows(rows);
        t.commit();
        QCOMPARE(rs->RecordCount(), kRows);
        QCOMPARE(rs->lastRowChanges().size(), kRows);
        // Each change line goes from (空) to the new value, formatted by the field's type: the
        // amount of 1 unit reads 0.0001.
        QCOMPARE(rs->lastRowChanges()[0], (QStringList{"Add_pactid: (空) -> 77", "Add_date: (空) -> 2026/1/1",
                                                       "Add_money: (空) -> 0.0001", "Add_paid: (空) -> 否"}));
        QCOMPARE(rs->lastRowChanges()[kRows - 1][2], QString("Add_money: (空) -> 2099.25"));
        auto stored = session.OpenRecordset("select count(*) as n, sum(Add_money) as total, max(Add_date) as last "
                                            "from 预计付款 where Add_pactid = ?", 77);
        QCOMPARE(stored->value("n").toLongLong(), qlonglong(kRows));
        // 0.0001 + sum of r + 0.25 for r = 1..2099: exact, no binary fraction on the way.
        QCOMPARE(stored->text("total"), QString("2204474.7501"));
        QCOMPARE(stored->value("last").toDate(), QDate(2026, 1, 1).addDays(kRows - 1));
    }

    void cloneIsAnIndependentCursorOverAllRows()
    {
        test::TestDb db(true);
        auto rs = customers();
        rs->setSort({{"Hon_name", false}});
        rs->setFilter({{"Hon_sex", C::Equal, "男"}});
        rs->setAbsolutePosition(1);
        const auto b = rs->bookmark();
        auto copy = rs->Clone();
        // The clone has all six rows: it drops the filter set on its source.
        QCOMPARE(copy->RecordCount(), 6);
        QVERIFY(!copy->isFiltered());
        QCOMPARE(copy->AbsolutePosition(), 0);
        QCOMPARE(rs->AbsolutePosition(), 1);
        auto all = customers();
        all->setSort({{"Hon_name", false}});
        // It keeps the sort, though: its rows come in the same order as a new recordset sorted the
        // same way.
        QCOMPARE(column(*copy, "Hon_name"), column(*all, "Hon_name"));
        // A bookmark taken on the source can be used on the clone, and it reaches the same row.
        copy->moveToBookmark(b);
        QCOMPARE(copy->text("Hon_name"), rs->text("Hon_name"));
        copy->MoveLast();
        // Moving the clone leaves the source's cursor where it was.
        QCOMPARE(rs->AbsolutePosition(), 1);
    }
};

QTEST_MAIN(TestRecordsetOps)
#include "test_recordset_ops.moc"
