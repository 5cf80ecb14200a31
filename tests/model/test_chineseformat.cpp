/*
 * Checks ChineseFormat, which writes an amount in capital numerals with a unit after every place
 * from the highest non-zero one down to the fen, zeros included, and returns an empty optional
 * when the amount cannot be formatted.
 */
#include "model/chineseformat.h"

#include <QTest>
#include <limits>

using qv::ChineseFormat;
using qv::Currency;

class TestChineseFormat : public QObject {
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void outsideTheRange();
};

void TestChineseFormat::amounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("100: zeros keep their units") << "100" << "壹佰零拾零元零角零分";
    QTest::newRow("0") << "0" << "零分";
    QTest::newRow("0.05") << "0.05" << "伍分";
    // Digits below the fen are cut, not rounded: 12.345 keeps 4 fen, 0.125 keeps 2 fen, and 0.0099
    // has no fen at all.
    QTest::newRow("12.345: below one fen dropped") << "12.345" << "壹拾贰元叁角肆分";
    QTest::newRow("0.125") << "0.125" << "壹角贰分";
    QTest::newRow("0.0099 is no fen") << "0.0099" << "零分";
    QTest::newRow("0.5") << "0.5" << "伍角零分";
    QTest::newRow("10000 reaches 万") << "10000" << "壹万零仟零佰零拾零元零角零分";
    QTest::newRow("100000000 reaches 亿") << "100000000"
                                         << "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
    QTest::newRow("fifteen places at the largest amount") << "9223372036854.7758"
                                                          << "玖万贰仟贰佰叁拾叁亿柒仟贰佰零拾叁万陆仟捌佰伍拾肆元柒角柒分";
    // Negative totals: the fen value is rounded toward minus infinity and the sign reads as zero.
    QTest::newRow("-0.05") << "-0.05" << "零角伍分";
    QTest::newRow("-12.3") << "-12.3" << "零佰壹拾贰元叁角零分";
    QTest::newRow("-0.001 floors to -1 fen") << "-0.001" << "零角壹分";
}

void TestChineseFormat::amounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    const auto c = Currency::parse(amount);
    QVERIFY(c);
    const auto text = ChineseFormat(*c);
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

// 9223372036854.7758 is 922337203685477.58 fen, which is under the top currency value
// 922337203685477.5807. One ten-thousandth more gives .59 fen, which is over it, so that amount
// and both ends of the unit range are refused, while the negative bound is still accepted.
void TestChineseFormat::outsideTheRange()
{
    // One ten-thousandth above the largest amount whose value in fen is a currency amount.
    QVERIFY(!ChineseFormat(*Currency::parse("9223372036854.7759")));
    QVERIFY(!ChineseFormat(Currency::fromUnits(std::numeric_limits<qint64>::max())));
    QVERIFY(!ChineseFormat(Currency::fromUnits(std::numeric_limits<qint64>::min())));
    QVERIFY(ChineseFormat(*Currency::parse("-9223372036854.7758")));
}

QTEST_APPLESS_MAIN(TestChineseFormat)
#include "test_chineseformat.moc"
