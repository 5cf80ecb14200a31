// Capital numerals of the payment letters, the standard way for money.
#include "model/capitalamount.h"

#include <QTest>
#include <limits>

using qv::capitalAmount;
using qv::Currency;

class TestCapitalAmount : public QObject {
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
};

void TestCapitalAmount::amounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    // Zeros inside a section, at the start of a lower section, at the end of a section.
    QTest::newRow("1409.50") << "1409.50" << "壹仟肆佰零玖元伍角";
    QTest::newRow("6007.14") << "6007.14" << "陆仟零柒元壹角肆分";
    QTest::newRow("1680.32 yuan ends in 0") << "1680.32" << "壹仟陆佰捌拾元零叁角贰分";
    QTest::newRow("107000.53") << "107000.53" << "壹拾万柒仟元零伍角叁分";
    QTest::newRow("100500 lower section starts with 0") << "100500" << "壹拾万零伍佰元整";
    QTest::newRow("16409.02 jiao 0") << "16409.02" << "壹万陆仟肆佰零玖元零贰分";
    QTest::newRow("325.04") << "325.04" << "叁佰贰拾伍元零肆分";
    QTest::newRow("100") << "100" << "壹佰元整";
    QTest::newRow("100.01") << "100.01" << "壹佰元零壹分";
    QTest::newRow("1") << "1" << "壹元整";
    QTest::newRow("10 reads 壹拾") << "10" << "壹拾元整";
    QTest::newRow("10.05 one 零 for yuan 0 and jiao 0") << "10.05" << "壹拾元零伍分";
    QTest::newRow("1000000") << "1000000" << "壹佰万元整";
    QTest::newRow("1010010.10") << "1010010.10" << "壹佰零壹万零壹拾元零壹角";
    QTest::newRow("10500000 zeros at the end of the 万 section") << "10500000" << "壹仟零伍拾万元整";
    // A whole zero section between two others gives one 零.
    QTest::newRow("100000000") << "100000000" << "壹亿元整";
    QTest::newRow("100000500") << "100000500" << "壹亿零伍佰元整";
    QTest::newRow("100010000") << "100010000" << "壹亿零壹万元整";
    QTest::newRow("110000000") << "110000000" << "壹亿壹仟万元整";
    QTest::newRow("largest currency value") << "922337203685477.5807"
                                            << "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分";
    // Under one yuan: from the first non-zero place.
    QTest::newRow("0.05") << "0.05" << "伍分";
    QTest::newRow("0.50") << "0.50" << "伍角";
    QTest::newRow("0.15") << "0.15" << "壹角伍分";
    QTest::newRow("0") << "0" << "零元整";
    // Ten-thousandths round to the fen, half away from zero.
    QTest::newRow("0.005 rounds up") << "0.005" << "壹分";
    QTest::newRow("0.0049 rounds down") << "0.0049" << "零元整";
    QTest::newRow("9.995 carries into the yuan") << "9.995" << "壹拾元整";
    QTest::newRow("-325.04") << "-325.04" << "负叁佰贰拾伍元零肆分";
    QTest::newRow("-0.004 is no amount") << "-0.004" << "零元整";
    QTest::newRow("smallest currency value") << "-922337203685477.5808"
                                             << "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分";
}

void TestCapitalAmount::amounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    const auto c = Currency::parse(amount);
    QVERIFY(c.has_value());
    QCOMPARE(capitalAmount(*c), expected);
}

QTEST_APPLESS_MAIN(TestCapitalAmount)
#include "test_capitalamount.moc"
