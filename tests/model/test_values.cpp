/*
 * Table-driven checks of the value helpers: Currency, a 64-bit count of ten-thousandths, with its
 * text form, parsing, conversion from double and checked arithmetic; the fixed-digit text of
 * single and double numbers and of dates; the lenient and the strict number readers; the rounding
 * narrowing conversions; and cellText, which turns a driver's variant into display text by column
 * type. Each _data slot fills a table, and Qt Test runs the matching slot once per row, so a new
 * case is one newRow line with its columns in the declared order. The stored-double slot ties
 * currencyOf to Currency::parse of a 15-digit text, so those two must keep agreeing.
 */
#include "model/values.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

using qv::Currency;
using qv::ValueType;

namespace {
// The whole qint64 range is the Currency range: as text these are 922337203685477.5807 and
// -922337203685477.5808, as the text rows show.
constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 kMinUnits = std::numeric_limits<qint64>::min();
// The NaN and infinity rows check that the converters refuse non-finite input instead of producing
// a value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data, so renaming one without the
// other leaves the test without rows.
class TestValues : public QObject {
    Q_OBJECT

private slots:
    void currencyText_data();
    void currencyText();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyParse_data();
    void currencyParse();
    void currencyArithmetic();
    void currencyOfStoredDouble_data();
    void currencyOfStoredDouble();

    void singleText_data();
    void singleText();
    void doubleText_data();
    void doubleText();
    void dateText_data();
    void dateText();

    void leadingNumber_data();
    void leadingNumber();
    void parseNumber_data();
    void parseNumber();
    void toShort_data();
    void toShort();
    void toInteger_data();
    void toInteger();

    void cellText_data();
    void cellText();
};

// Units are ten-thousandths: 30005000 is 3000.5000, printed with the trailing fraction zeros
// dropped and with no grouping, while 10203 keeps its inner zero as 1.0203.
void TestValues::currencyText_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("whole") << qint64(120000) << "12";
    QTest::newRow("one decimal") << qint64(30005000) << "3000.5";
    QTest::newRow("negative fraction") << qint64(-500) << "-0.05";
    QTest::newRow("negative whole") << qint64(-10000) << "-1";
    QTest::newRow("smallest step") << qint64(1) << "0.0001";
    QTest::newRow("inner zero kept") << qint64(10203) << "1.0203";
    QTest::newRow("thousandth") << qint64(10) << "0.001";
    QTest::newRow("ten thousand, no grouping") << qint64(100000000) << "10000";
    QTest::newRow("largest") << kMaxUnits << "922337203685477.5807";
    QTest::newRow("most negative") << kMinUnits << "-922337203685477.5808";
}

void TestValues::currencyText()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromUnits(units).toString(), text);
    // The text form must read back to the same amount: SQL texts are built from it.
    const auto back = Currency::parse(text);
    QVERIFY(back.has_value());
    QCOMPARE(back->units, units);
}

void TestValues::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("price") << 3000.5 << true << qint64(30005000);
    QTest::newRow("tenth") << 0.1 << true << qint64(1000);
    QTest::newRow("fifth decimal rounds up") << 1.23456 << true << qint64(12346);
    QTest::newRow("negative rounds away") << -1.23456 << true << qint64(-12346);
    QTest::newRow("exact half to even down") << 0.00025 << true << qint64(2);
    QTest::newRow("exact half to even up") << 0.00035 << true << qint64(4);
    QTest::newRow("half of smallest step") << 0.00005 << true << qint64(0);
    QTest::newRow("negative half to even") << -0.00125 << true << qint64(-12);
    QTest::newRow("just above half") << 1.00005 << true << qint64(10001);
    QTest::newRow("cash discount") << 12.0 * 1000 << true << qint64(120000000);
    QTest::newRow("near the top") << 900000000000000.0 << true << qint64(9000000000000000000);
    // 1e15 scales to 1e19 units, which is above the qint64 top of about 9.22e18, while 9e14 gives
    // 9e18 and still fits.
    QTest::newRow("too large") << 1e15 << false << qint64(0);
    QTest::newRow("too negative") << -1e15 << false << qint64(0);
    QTest::newRow("NaN") << kNaN << false << qint64(0);
    QTest::newRow("infinity") << kInf << false << qint64(0);
}

void TestValues::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    const auto c = Currency::fromDouble(value);
    QCOMPARE(c.has_value(), ok);
    // For failing rows the units column is not checked.
    if (ok)
        QCOMPARE(c->units, units);
}

// parse reads the decimal digits exactly rather than through a double, so ties at the fifth
// decimal round half to even on the digits as written. 0.00025 and 0.00015 both give 2, and any
// non-zero digit after the 5, however far out, breaks the tie upward, so 0.000250000000000001
// gives 3.
void TestValues::currencyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("price") << "3000.5" << true << qint64(30005000);
    QTest::newRow("blanks around") << "  12 \t" << true << qint64(120000);
    QTest::newRow("plus sign") << "+7" << true << qint64(70000);
    QTest::newRow("minus") << "-0.05" << true << qint64(-500);
    QTest::newRow("no integer part") << ".5" << true << qint64(5000);
    QTest::newRow("no fraction digits") << "5." << true << qint64(50000);
    // Exponents shift the decimal point: 1.5E-2 is 0.015, which is 150 units.
    QTest::newRow("exponent") << "1e3" << true << qint64(10000000);
    QTest::newRow("negative exponent") << "1.5E-2" << true << qint64(150);
    QTest::newRow("exponent with plus") << "2.5e+1" << true << qint64(250000);
    QTest::newRow("tenth is exact") << "0.1" << true << qint64(1000);
    QTest::newRow("many leading zeros") << "000000000000000000000000012" << true << qint64(120000);
    QTest::newRow("many trailing zeros") << "1.000000000000000000000000" << true << qint64(10000);
    QTest::newRow("half to even down") << "0.00025" << true << qint64(2);
    QTest::newRow("half to even up") << "0.00015" << true << qint64(2);
    QTest::newRow("half of smallest step") << "0.00005" << true << qint64(0);
    QTest::newRow("above half far out") << "0.000250000000000001" << true << qint64(3);
    QTest::newRow("below half") << "0.000149999" << true << qint64(1);
    QTest::newRow("negative half to even") << "-0.00025" << true << qint64(-2);
    QTest::newRow("too small to show") << "0.000001" << true << qint64(0);
    QTest::newRow("negative zero") << "-0" << true << qint64(0);
    // A huge exponent neither fails nor overflows when the digits are zero or the value shrinks
    // below half a unit; only a result beyond the range fails.
    QTest::newRow("zero with huge exponent") << "0e99999999999" << true << qint64(0);
    QTest::newRow("tiny exponent") << "1e-99999999999" << true << qint64(0);
    QTest::newRow("largest") << "922337203685477.5807" << true << kMaxUnits;
    QTest::newRow("largest by exponent") << "9.223372036854775807e14" << true << kMaxUnits;
    // The fifth decimal decides the top. .58074 rounds down to the largest value, while .58075
    // rounds up to 5808 ten-thousandths, one past kMaxUnits, and fails.
    QTest::newRow("largest, extra digit rounds down") << "922337203685477.58074" << true << kMaxUnits;
    QTest::newRow("rounding up past largest") << "922337203685477.58075" << false << qint64(0);
    QTest::newRow("one step past largest") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("most negative") << "-922337203685477.5808" << true << kMinUnits;
    QTest::newRow("past most negative") << "-922337203685477.5809" << false << qint64(0);
    QTest::newRow("far too large") << "1e20" << false << qint64(0);
    QTest::newRow("huge exponent") << "1e99999999999" << false << qint64(0);
    QTest::newRow("30 digits") << "123456789012345678901234567890" << false << qint64(0);
    // Refused: empty or blank text, letters, grouping commas, inner blanks, a bare sign or point,
    // an exponent without digits, repeated points or signs, hex, and full-width digits.
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << "   " << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("trailing letters") << "12abc" << false << qint64(0);
    QTest::newRow("grouping") << "1,000" << false << qint64(0);
    QTest::newRow("inner blank") << "1 2" << false << qint64(0);
    QTest::newRow("bare sign") << "-" << false << qint64(0);
    QTest::newRow("bare point") << "." << false << qint64(0);
    QTest::newRow("exponent without digits") << "1e" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("two signs") << "--1" << false << qint64(0);
    QTest::newRow("hex") << "0x10" << false << qint64(0);
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << qint64(0);
}

void TestValues::currencyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    const auto c = Currency::parse(text);
    QCOMPARE(c.has_value(), ok);
    if (ok)
        QCOMPARE(c->units, units);
}

void TestValues::currencyArithmetic()
{
    const Currency a = Currency::fromUnits(30005000);
    const Currency b = Currency::fromUnits(-500);
    QCOMPARE((a + b).units, qint64(30004500));
    QCOMPARE((a - b).units, qint64(30005500));
    QVERIFY(b < a);
    QVERIFY(a == Currency::fromUnits(30005000));
    QCOMPARE(Currency::fromUnits(-500).toDouble(), -0.05);

    // Sums of fees are exact where doubles are not.
    Currency sum;
    // Currency() starts at zero units and each 0.1 parses to exactly 1000 units, so ten of them
    // make 10000 units, which prints as 1.
    for (int i = 0; i < 10; ++i)
        sum = sum + *Currency::parse("0.1");
    QCOMPARE(sum.toString(), QStringLiteral("1"));

    const Currency top = Currency::fromUnits(kMaxUnits);
    const Currency bottom = Currency::fromUnits(kMinUnits);
    const Currency one = Currency::fromUnits(1);
    // The checked forms return an empty optional on overflow. 0 minus the most negative value
    // would be 9223372036854775808, one past the top, so it fails like the other two edges.
    QVERIFY(!Currency::checkedAdd(top, one));
    QVERIFY(!Currency::checkedSub(bottom, one));
    QVERIFY(!Currency::checkedSub(Currency(), bottom));
    QCOMPARE(Currency::checkedAdd(top, Currency::fromUnits(-1))->units, kMaxUnits - 1);
    QCOMPARE(Currency::checkedSub(bottom, Currency::fromUnits(-1))->units, kMinUnits + 1);
}

// singleText prints a float with at most 7 significant digits, switching to an exponent of at
// least two digits (E+07, E-05) for 8 or more integer digits or values below 0.0001, as the rows
// show. The 7-digit rounding is what turns the float difference 89.9f - 70.3f into 19.6.
void TestValues::singleText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("shared area") << 89.9f - 70.3f << "19.6";
    QTest::newRow("area") << 89.5f << "89.5";
    QTest::newRow("stored 89.9") << 89.9f << "89.9";
    QTest::newRow("tenth") << 0.1f << "0.1";
    QTest::newRow("whole") << 100.0f << "100";
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("negative") << -2.5f << "-2.5";
    QTest::newRow("third") << 1.0f / 3.0f << "0.3333333";
    QTest::newRow("rounded last digit") << 2.0f / 3.0f << "0.6666667";
    QTest::newRow("seven digits") << 1234567.0f << "1234567";
    QTest::newRow("eight digits") << 12345678.0f << "1.234568E+07";
    QTest::newRow("ten million") << 1e7f << "1E+07";
    QTest::newRow("rounds up to ten million") << 9999999.6f << "1E+07";
    QTest::newRow("ten thousandth") << 0.0001f << "0.0001";
    QTest::newRow("hundred thousandth") << 0.00001f << "1E-05";
    QTest::newRow("large") << 1e20f << "1E+20";
    QTest::newRow("small negative") << -1.5e-7f << "-1.5E-07";
}

void TestValues::singleText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(qv::singleText(value), text);
}

// doubleText works the same way with 15 significant digits. A float widened to double shows its
// binary error (89.9f becomes 89.9000015258789), while 0.1 + 0.2 rounds back to 0.3 at 15 digits.
void TestValues::doubleText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("widened shared area") << double(89.9f) - double(70.3f) << "19.5999984741211";
    QTest::newRow("widened single") << double(89.9f) << "89.9000015258789";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("whole") << 42.0 << "42";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -1234.5 << "-1234.5";
    QTest::newRow("fifteen digits") << 999999999999999.0 << "999999999999999";
    // 1e15 has 16 integer digits, one more than 15, so it takes the exponent form; the exponent
    // grows to three digits when needed, as 1E-100 shows.
    QTest::newRow("sixteen digits") << 1e15 << "1E+15";
    QTest::newRow("rounded to fifteen") << 123456789012345678.0 << "1.23456789012346E+17";
    QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
    QTest::newRow("hundred thousandth") << 0.00001 << "1E-05";
    QTest::newRow("three-digit exponent") << 1e-100 << "1E-100";
}

void TestValues::doubleText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(qv::doubleText(value), text);
}

// Year, month and day are joined by slashes, with month and day written without leading zeros and
// the year padded to four digits; an invalid date gives an empty text.
void TestValues::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("no leading zeros") << QDate(2003, 8, 17) << "2003/8/17";
    QTest::newRow("two-digit month, one-digit day") << QDate(2003, 12, 1) << "2003/12/1";
    QTest::newRow("leap day") << QDate(2004, 2, 29) << "2004/2/29";
    QTest::newRow("short year padded") << QDate(999, 1, 5) << "0999/1/5";
    QTest::newRow("invalid") << QDate() << "";
}

void TestValues::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(qv::dateText(date), text);
}

// leadingNumber reads the number at the start of the text, skipping spaces, tabs, CR and LF within
// it, and stops at the first other character. It has no failure result: with no digits it gives 0,
// overflow gives an infinity and underflow gives 0.
void TestValues::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "123" << 123.0;
    QTest::newRow("blanks inside") << "  1 2 3  " << 123.0;
    QTest::newRow("tabs and line breaks") << "\t1\r\n2" << 12.0;
    QTest::newRow("blank after sign") << "- 1 2" << -12.0;
    QTest::newRow("blanks in exponent") << "1 e 2" << 100.0;
    QTest::newRow("trailing text") << "12abc" << 12.0;
    QTest::newRow("decimal then text") << "-5.5x" << -5.5;
    QTest::newRow("signed fraction") << "+.5" << 0.5;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative exponent") << "1E-2" << 0.01;
    // An exponent marker with no digits after it is dropped and the mantissa kept, so 1e and 1e+x
    // both read as 1.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+x" << 1.0;
    QTest::newRow("leading zeros") << "0012" << 12.0;
    QTest::newRow("grouping stops") << "1,000" << 1.0;
    QTest::newRow("contract number") << "17" << 17.0;
    QTest::newRow("many digits") << "10000000000000000000000" << 1e22;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    QTest::newRow("negative zero") << "-0.0x" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters first") << "abc12" << 0.0;
    QTest::newRow("bare sign") << "-" << 0.0;
    QTest::newRow("bare point") << "." << 0.0;
    QTest::newRow("two signs") << "--5" << 0.0;
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << 0.0;
    // The ideographic space U+3000 is not skipped, so this text starts with a non-blank and reads
    // as 0.
    QTest::newRow("full-width blank is not a blank") << QString::fromUtf8("\u30001") << 0.0;
    QTest::newRow("overflow") << "1e400" << kInf;
    QTest::newRow("negative overflow") << "-1e400" << -kInf;
}

void TestValues::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const double got = qv::leadingNumber(text);
    QCOMPARE(got, value);
    // -0.0x must come back as +0. A set sign bit is allowed only when the expected value is
    // negative, so the -1e400 row still passes.
    QVERIFY(!std::signbit(got) || value < 0); // no negative zero leaks into SQL texts
}

// parseNumber is the strict reader: the whole text, apart from blanks at either end, must be one
// number, and an empty optional means refusal. Overflow to infinity is refused, but underflow to 0
// is accepted.
void TestValues::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("area") << "89.9" << true << 89.9;
    QTest::newRow("blanks around") << " 12 " << true << 12.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("signed fraction") << "-.5" << true << -0.5;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("trailing point") << "1." << true << 1.0;
    QTest::newRow("underflow to zero") << "1e-400" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("trailing letters") << "12abc" << false << 0.0;
    QTest::newRow("inner blank") << "1 2" << false << 0.0;
    QTest::newRow("bare point") << "." << false << 0.0;
    QTest::newRow("dangling exponent") << "1e" << false << 0.0;
    QTest::newRow("grouping") << "1,000" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("infinity word") << "inf" << false << 0.0;
    QTest::newRow("nan word") << "nan" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
}

void TestValues::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto got = qv::parseNumber(text);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, value);
}

// toShort rounds half to even before the 16-bit range check. So 80.5 and 90.5 give 80 and 90,
// 32767.5 rounds to 32768 and fails, and -32768.5 rounds to -32768 and fits.
void TestValues::toShort_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::newRow("lower area bound") << 80.5 << true << 80;
    QTest::newRow("upper area bound") << 90.5 << true << 90;
    QTest::newRow("half to odd goes up") << 1.5 << true << 2;
    QTest::newRow("half of zero") << 0.5 << true << 0;
    QTest::newRow("negative half") << -2.5 << true << -2;
    QTest::newRow("negative half up") << -3.5 << true << -4;
    QTest::newRow("not a half") << 2.5000001 << true << 3;
    QTest::newRow("top") << 32767.4 << true << 32767;
    QTest::newRow("rounds past top") << 32767.5 << false << 0;
    QTest::newRow("bottom by rounding to even") << -32768.5 << true << -32768;
    QTest::newRow("below bottom") << -32768.6 << false << 0;
    QTest::newRow("large") << 1e10 << false << 0;
    QTest::newRow("NaN") << kNaN << false << 0;
    QTest::newRow("infinity") << kInf << false << 0;
}

void TestValues::toShort()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(int, result);
    const auto got = qv::toShort(value);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(int(*got), result);
}

// The same rounding applies with a 32-bit range: 2147483647.5 rounds to 2147483648 and fails,
// while -2147483648.5 rounds to -2147483648 and fits. 40000 shows the range is wider than
// toShort's.
void TestValues::toInteger_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("result");
    QTest::newRow("half to even") << 2.5 << true << qint64(2);
    QTest::newRow("negative half") << -3.5 << true << qint64(-4);
    QTest::newRow("beyond 16 bits") << 40000.0 << true << qint64(40000);
    QTest::newRow("top") << 2147483647.0 << true << qint64(2147483647);
    QTest::newRow("half below top") << 2147483646.5 << true << qint64(2147483646);
    QTest::newRow("rounds past top") << 2147483647.5 << false << qint64(0);
    QTest::newRow("bottom by rounding to even") << -2147483648.5 << true << qint64(-2147483648LL);
    QTest::newRow("below bottom") << -2147483649.0 << false << qint64(0);
    QTest::newRow("NaN") << kNaN << false << qint64(0);
    QTest::newRow("negative infinity") << -kInf << false << qint64(0);
}

void TestValues::toInteger()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(qint64, result);
    const auto got = qv::toInteger(value);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(qint64(*got), result);
}

// cellText formats a driver value by the column's ValueType. Null or invalid variants give an
// empty text, each numeric type goes through its own text form, and a text that does not convert
// comes back unchanged, as abc and soon show.
void TestValues::cellText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ValueType>("type");
    QTest::addColumn<QString>("text");

    // What the SQL drivers hand back for a database null: a typed but empty variant.
    QTest::newRow("null currency") << QVariant(QMetaType::fromType<double>()) << ValueType::Currency << "";
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QDate>()) << ValueType::Date << "";
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << ValueType::Text << "";
    QTest::newRow("invalid integer") << QVariant() << ValueType::Integer << "";

    QTest::newRow("text") << QVariant(QStringLiteral("三室二厅")) << ValueType::Text << "三室二厅";
    QTest::newRow("text kept with blanks") << QVariant(QStringLiteral(" a ")) << ValueType::Text << " a ";

    // Single columns print with 7 digits whatever the variant holds, so a widened float, a double,
    // the text 89.90 and the integer 90 all read as a float would, and 123.456789 shortens to
    // 123.4568.
    QTest::newRow("single from widened float") << QVariant(double(89.9f)) << ValueType::Single << "89.9";
    QTest::newRow("single from double") << QVariant(89.9) << ValueType::Single << "89.9";
    QTest::newRow("single from text") << QVariant(QStringLiteral("89.90")) << ValueType::Single << "89.9";
    QTest::newRow("single from integer") << QVariant(qlonglong(90)) << ValueType::Single << "90";
    QTest::newRow("single, 7 digits") << QVariant(123.456789) << ValueType::Single << "123.4568";

    QTest::newRow("double") << QVariant(double(89.9f) - double(70.3f)) << ValueType::Double << "19.5999984741211";
    QTest::newRow("double from text") << QVariant(QStringLiteral("0.5")) << ValueType::Double << "0.5";

    // A Currency read from a double is rounded to ten-thousandths, which hides the 0.1 + 0.2
    // noise, while numeric text is parsed exactly, so the largest value keeps all its digits.
    QTest::newRow("currency from double") << QVariant(3000.5) << ValueType::Currency << "3000.5";
    QTest::newRow("currency from double noise") << QVariant(0.1 + 0.2) << ValueType::Currency << "0.3";
    QTest::newRow("currency from qlonglong") << QVariant(qlonglong(12)) << ValueType::Currency << "12";
    QTest::newRow("currency from int") << QVariant(int(-7)) << ValueType::Currency << "-7";
    QTest::newRow("currency from numeric text") << QVariant(QStringLiteral("3000.5000")) << ValueType::Currency
                                                << "3000.5";
    QTest::newRow("currency from large numeric text")
        << QVariant(QStringLiteral("922337203685477.5807")) << ValueType::Currency << "922337203685477.5807";
    QTest::newRow("currency value") << QVariant::fromValue(Currency::fromUnits(5)) << ValueType::Currency
                                    << "0.0005";
    QTest::newRow("currency, not a number") << QVariant(QStringLiteral("abc")) << ValueType::Currency << "abc";

    // Dates accept QDate, QDateTime with its time dropped, and ISO texts with or without a time,
    // and print in the dateText form.
    QTest::newRow("date") << QVariant(QDate(2003, 8, 17)) << ValueType::Date << "2003/8/17";
    QTest::newRow("date from date-time") << QVariant(QDateTime(QDate(2003, 8, 17), QTime(23, 59)))
                                         << ValueType::Date << "2003/8/17";
    QTest::newRow("date from ISO text") << QVariant(QStringLiteral("2003-08-07")) << ValueType::Date
                                        << "2003/8/7";
    QTest::newRow("date from ISO text with time") << QVariant(QStringLiteral("2003-08-17 00:00:00"))
                                                  << ValueType::Date << "2003/8/17";
    QTest::newRow("date from ISO date-time") << QVariant(QStringLiteral("2003-12-01T10:20:30"))
                                             << ValueType::Date << "2003/12/1";
    QTest::newRow("date, unreadable text") << QVariant(QStringLiteral("soon")) << ValueType::Date << "soon";

    // Integer types accept whole doubles and numeric text, and 0012 loses its leading zeros.
    QTest::newRow("integer") << QVariant(qlonglong(42)) << ValueType::Integer << "42";
    QTest::newRow("integer from whole double") << QVariant(42.0) << ValueType::Integer << "42";
    QTest::newRow("integer from text") << QVariant(QStringLiteral("0012")) << ValueType::Integer << "12";
    QTest::newRow("short negative") << QVariant(int(-5)) << ValueType::Short << "-5";
    QTest::newRow("auto-number") << QVariant(qlonglong(1234567)) << ValueType::AutoNumber << "1234567";
}

void TestValues::cellText()
{
    QFETCH(QVariant, value);
    QFETCH(ValueType, type);
    QFETCH(QString, text);
    QCOMPARE(qv::cellText(value, type), text);
}

// A stored amount (a double column) reads as its 15 significant digits do; the short way taken for
// whole ten-thousandths must agree with that text everywhere, including where it must not be taken.
void TestValues::currencyOfStoredDouble_data()
{
    // For 0.00015 the text is 0.00015, a tie that parse rounds to 2 units, so currencyOf must give
    // 2 as well. 9007199254740992 prints as 9.00719925474099e+15, which is past the Currency
    // range, so both results must be empty.
    QTest::addColumn<double>("value");
    QTest::newRow("price") << 4430.0;
    QTest::newRow("half") << 3000.5;
    QTest::newRow("tenth") << 0.1;
    QTest::newRow("four decimals") << 1234.5678;
    QTest::newRow("smallest step, negative") << -0.0001;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("fifth decimal, half to even") << 0.00015;
    QTest::newRow("fifth decimal") << 12.34567;
    QTest::newRow("a third") << 1.0 / 3.0;
    QTest::newRow("largest of the short way") << 99999999999.9999;
    QTest::newRow("at the limit") << 1e11;
    QTest::newRow("beyond 15 digits") << 123456789012.3456;
    QTest::newRow("tiny") << 1e-300;
    QTest::newRow("large whole") << 9007199254740992.0;
}

void TestValues::currencyOfStoredDouble()
{
    QFETCH(double, value);
    const auto got = qv::currencyOf(QVariant(value));
    // %.15g keeps 15 significant digits and switches to an exponent for very large or very small
    // values; 1e-300 becomes the text 1e-300, which parse reads as 0 units.
    const auto viaText = qv::Currency::parse(QString::asprintf("%.15g", value));
    QCOMPARE(got.has_value(), viaText.has_value());
    if (got) QCOMPARE(got->units, viaText->units);
}

// No application object is created, since none of these checks needs one.
QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
