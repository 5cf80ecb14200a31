// Amounts are exact from the text box to the database and back, on both engines: every amount the
// engine can hold is stored and read back digit for digit; one it cannot hold (the file engine keeps
// 15 significant digits of an amount with decimals) is refused with a message, never rounded.
#include "registrationfixture.h"
#include "core/db/dialect.h"
#include "screens/property/unitregistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QSqlQuery>

using namespace qv;
using namespace qv::test;

namespace {

// Unit whose price the screen test rewrites: it is found by its text in grid column 0 and read
// back by hos_id.
const QString kUnit = QStringLiteral("01010102");

// Any engine other than PostgreSQL is treated as the file engine, whose limit of 15 significant
// digits decides which rows are refused.
bool onServer() { return TestDb::engine() == TestDb::Engine::PostgreSQL; }

// The stored value as the engine itself renders it.
QString engineText(const QString& unit)
{
    QSqlQuery q(CurrentDb().connection());
    q.prepare(onServer() ? "select hos_price::text from 楼盘 where hos_id = ?"
                         : "select cast(hos_price as text) from 楼盘 where hos_id = ?");
    q.addBindValue(unit);
    if (!q.exec() || !q.next()) return "<none>";
    return q.value(0).toString();
}

// Reads through the program's recordset. The sentinels -1 units (not exactly one row) and -2 units
// (column 2 not already a Currency) make a missing row or an untyped value fail the comparison
// instead of being converted.
Currency readBack(const QString& unit)
{
    auto rs = CurrentDb().OpenRecordset("select * from 楼盘 where hos_id = ?", unit);
    if (rs->RecordCount() != 1) return Currency::fromUnits(-1);
    const QVariant v = rs->value(2);
    if (v.metaType() != QMetaType::fromType<Currency>()) return Currency::fromUnits(-2);
    return v.value<Currency>();
}

}  // namespace

class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    void storedAndReadBackExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fileEngineHolds");
        QTest::addColumn<QString>("fileEngineText");   // how the file engine renders what it keeps
        QTest::newRow("four decimals, 15 digits") << "12345678901.2345" << true << "12345678901.2345";
        QTest::newRow("smallest step") << "0.0001" << true << "0.0001";
        QTest::newRow("negative, 15 digits") << "-98765432109.8765" << true << "-98765432109.8765";
        QTest::newRow("largest whole amount") << "922337203685477" << true << "922337203685477";
        // 900000000000001 has 15 significant digits, so the file engine holds it, although its
        // count of ten-thousandths exceeds 2^53.
        QTest::newRow("whole, beyond a double's 2^53 ten-thousandths") << "900000000000001" << true
                                                                       << "900000000000001";
        // This and the rows below all have more than 15 significant digits (19, 19, 16, 18), so
        // the file engine must refuse them and they have no file text.
        QTest::newRow("largest amount") << "922337203685477.5807" << false << "";
        QTest::newRow("smallest amount") << "-922337203685477.5808" << false << "";
        QTest::newRow("16 digits") << "100000000000000.5" << false << "";
        QTest::newRow("18 digits, all nines") << "99999999999999.9999" << false << "";
    }

    void storedAndReadBackExactly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, fileEngineHolds);
        QFETCH(QString, fileEngineText);
        TestDb db(true);
        // Every row parses, so the dereference holds; before is taken first so that a refused save
        // can be shown to leave the row untouched.
        const Currency amount = *Currency::parse(typed);
        const Currency before = readBack(kUnit);
        const bool holds = onServer() || fileEngineHolds;

        ScriptedPrompt p;
        UnitRegistration s;
        showScreen(&s);
        // Row 0 of the grid holds the headers, so the search for the unit starts at 1.
        int row = 1;
        while (row < s.gridloupan->Rows() && s.gridloupan->TextMatrix(row, 0) != kUnit) ++row;
        clickGrid(s.gridloupan, row);
        type(&s, "txtprice", typed);
        // Expectations are registered before the click: a held amount shows the success message
        // answered OK, an unheld one shows the refusal text built from the same amount.
        if (holds) p.expectMessage("修改成功！", vbExclamation, QString("OK"));
        else p.expectMessage(amountTooPreciseMessage(amount), vbOKOnly, std::nullopt);
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);

        if (!holds) {
            QCOMPARE(readBack(kUnit), before);   // nothing stored, nothing rounded
            return;
        }
        // The text and then the value are compared, so both the digits shown and the stored units
        // must match.
        QCOMPARE(readBack(kUnit).toString(), amount.toString());
        QCOMPARE(readBack(kUnit), amount);
        // The server's text is parsed back and compared in units, so only its value counts; the
        // file engine's text must match the data column digit for digit.
        if (onServer()) QCOMPARE(Currency::parse(engineText(kUnit))->units, amount.units);
        else QCOMPARE(engineText(kUnit), fileEngineText);

        // The same amount as a new row, then found again by its original values when changed.
        {
            // Adds row 99999999 with the same amount; the second Update finds the row by the
            // values read back, so an amount altered on the way would make it fail.
            auto rs = CurrentDb().OpenRecordset("select * from 楼盘");
            rs->AddNew();
            rs->setValue(0, QString("99999999"));
            rs->setValue(1, QString("A1"));
            rs->setValue(2, QVariant::fromValue(amount));
            rs->Update();
            QCOMPARE(readBack("99999999"), amount);
            rs->setValue(1, QString("A2"));
            rs->Update();   // matched by the stored amount: no "changed meanwhile"
        }
        QCOMPARE(readBack("99999999"), amount);
    }

    // The message names the amount, what the engine keeps and what to do.
    void refusalMessage()
    {
        // 99999999999999.9999 has 18 significant digits (14 before the point, 4 after), which the
        // message states beside the limit of 15.
        QCOMPARE(amountTooPreciseMessage(*Currency::parse("99999999999999.9999")),
                 QString("金额 99999999999999.9999 有 18 位有效数字，超出本数据库（SQLite）能准确保存的 15 位，本次没有保存。"
                         "请减少小数位数或金额位数后再保存（使用 PostgreSQL 数据库服务器可保存完整的金额）。"));
    }

    void significantDigits_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("digits");
        QTest::newRow("zero") << "0" << 0;
        // 1200 counts 2 because trailing zeros of a whole amount are places, while 1200.5 counts
        // all 5 digits and 0.0001 counts only its final 1.
        QTest::newRow("trailing zeros of a whole amount are places") << "1200" << 2;
        QTest::newRow("decimals") << "1200.5" << 5;
        QTest::newRow("one ten-thousandth") << "0.0001" << 1;
        QTest::newRow("largest") << "922337203685477.5807" << 19;
        QTest::newRow("most negative") << "-922337203685477.5808" << 19;
    }
    void significantDigits()
    {
        QFETCH(QString, amount);
        QFETCH(int, digits);
        QCOMPARE(qv::significantDigits(*Currency::parse(amount)), digits);
    }

    void currencyOfVariants_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");   // empty: no amount
        // A double keeps 12345678901.2345 within 15 digits; 922337203685478 lies one above the
        // largest whole amount, so it yields no amount, as do null and a date.
        QTest::newRow("a double kept to 15 digits") << QVariant(12345678901.2345) << "12345678901.2345";
        QTest::newRow("a whole number") << QVariant(qlonglong(900000000000001)) << "900000000000001";
        QTest::newRow("a whole number beyond the range") << QVariant(qlonglong(922337203685478)) << "";
        QTest::newRow("exact text") << QVariant(QString("922337203685477.5807")) << "922337203685477.5807";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("a date") << QVariant(QDate(2026, 1, 1)) << "";
    }
    void currencyOfVariants()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const auto c = currencyOf(value);
        // An empty expected text stands for currencyOf returning no amount.
        QCOMPARE(c ? c->toString() : QString(), expected);
    }
};

QTEST_MAIN(TestAmounts)
#include "test_amounts.moc"
