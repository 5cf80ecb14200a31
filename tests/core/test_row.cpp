// The compact result row: every value reads back exactly as it was given (type included), nulls stay
// apart from empty texts, copies share one identity, and equality compares values.
#include "core/db/row.h"
#include <QtTest>

using qv::Row;
using qv::RowBuilder;

class TestRow : public QObject {
    Q_OBJECT
private slots:
    void valuesReadBack_data();
    void valuesReadBack();
    void builderFieldsAndReuse();
    void sharingAndEquality();
};

void TestRow::valuesReadBack_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("null") << QVariant();
    QTest::newRow("integer") << QVariant(qlonglong(-9007199254740993LL));
    QTest::newRow("double") << QVariant(1234.5678);
    QTest::newRow("negative zero") << QVariant(-0.0);
    QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("chinese text") << QVariant(QStringLiteral("复    式 “王伟”"));
    QTest::newRow("int (other type)") << QVariant(int(7));
    QTest::newRow("bytes (other type)") << QVariant(QByteArray("\0\1\2", 3));
    QTest::newRow("invalid date") << QVariant(QDate());
    QTest::newRow("amount") << QVariant::fromValue(qv::Currency::fromUnits(-922337203685477LL));
    QTest::newRow("amount text") << QVariant(QStringLiteral("12.3456"));
}

void TestRow::valuesReadBack()
{
    QFETCH(QVariant, value);
    const Row row(QVector<QVariant>{QVariant(qlonglong(1)), value, QVariant(QStringLiteral("x"))});
    QCOMPARE(row.size(), 3);
    const QVariant back = row.value(1);
    QCOMPARE(back.isValid(), value.isValid());
    QCOMPARE(back.typeId(), value.typeId());
    QCOMPARE(back, value);
    if (value.typeId() == QMetaType::QString) QCOMPARE(back.toString().isNull(), value.toString().isNull());
    if (value.typeId() == QMetaType::Double) QCOMPARE(std::signbit(back.toDouble()), std::signbit(value.toDouble()));
    QCOMPARE(row.isNull(1), !value.isValid() || value.isNull());
    // Neighbours are untouched; out of range reads as null.
    QCOMPARE(row.value(0), QVariant(qlonglong(1)));
    QCOMPARE(row.value(2), QVariant(QStringLiteral("x")));
    QVERIFY(!row.value(3).isValid());
    QVERIFY(!row.value(-1).isValid());
    QCOMPARE(row.toVector().value(1), value);
    // Read as an amount, every kind gives what the general conversion gives.
    QVERIFY(row.currency(1) == qv::currencyOf(value));
    QVERIFY(!row.currency(3));
}

void TestRow::builderFieldsAndReuse()
{
    RowBuilder b(4);
    b.setText(0, "甲乙", qsizetype(strlen("甲乙")));
    b.setDate(1, QDate(2021, 3, 1));
    b.setInt(3, 5);
    const Row first = b.take();
    // The next row starts with every field null, and the first keeps its own texts.
    b.setText(2, "", 0);
    const Row second = b.take();
    QCOMPARE(first.value(0), QVariant(QStringLiteral("甲乙")));
    QCOMPARE(first.value(1), QVariant(QDate(2021, 3, 1)));
    QVERIFY(first.isNull(2));
    QCOMPARE(first.value(3), QVariant(qlonglong(5)));
    for (int i : {0, 1, 3}) QVERIFY(second.isNull(i));
    QVERIFY(!second.isNull(2));
    QCOMPARE(second.value(2).toString(), QString());
    QVERIFY(!second.value(2).toString().isNull());
}

void TestRow::sharingAndEquality()
{
    const QVector<QVariant> values{QVariant(QStringLiteral("A")), QVariant(2.5), QVariant()};
    const Row a(values);
    Row copy = a;
    QCOMPARE(copy.identity(), a.identity());
    const Row same(values);
    QVERIFY(same.identity() != a.identity());
    QVERIFY(same == a);
    // Text differing only in length, in a byte, null against empty, number of equal value.
    QVERIFY(Row(QVector<QVariant>{QStringLiteral("AB"), 2.5, QVariant()}) != a);
    QVERIFY(Row(QVector<QVariant>{QStringLiteral("a"), 2.5, QVariant()}) != a);
    QVERIFY(Row(QVector<QVariant>{QStringLiteral("A"), 2.5, QStringLiteral("")}) != a);
    QVERIFY(Row(QVector<QVariant>{QStringLiteral("A"), 2.5}) != a);
    QVERIFY(Row(QVector<QVariant>{QVariant(qlonglong(2))}) == Row(QVector<QVariant>{QVariant(2.0)}));
    // Assignment releases the old row and keeps the new one alive after its source goes.
    {
        const Row temp(QVector<QVariant>{QStringLiteral("临时")});
        copy = temp;
    }
    QCOMPARE(copy.value(0), QVariant(QStringLiteral("临时")));
    QCOMPARE(a.value(0), QVariant(QStringLiteral("A")));
    QVERIFY(Row().isEmpty());
    QCOMPARE(Row(3).size(), 3);
    QVERIFY(Row(3).isNull(2));
}

QTEST_MAIN(TestRow)
#include "test_row.moc"
