#pragma once

// Value types of the sales-office tables and the text forms the screens show and put into SQL.
// Everything here is locale-independent on purpose: the stored data and the SQL texts must not change
// with the machine's regional settings.

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace qv {

enum class ValueType { Text, Single, Double, Currency, Date, Integer, Short, AutoNumber };

// 64-bit fixed point in ten-thousandths, so sums of prices and fees are exact.
struct Currency {
    qint64 units = 0; // value * 10000

    static Currency fromUnits(qint64 u);
    // Rounds to 4 decimals, half to even; nullopt when NaN, infinite or outside the 64-bit range.
    static std::optional<Currency> fromDouble(double d);
    // Exact decimal reading of a trimmed number text: optional sign, digits with an optional '.', optional
    // exponent (e/E, optional sign). Extra decimals are rounded half to even to 4 places.
    // nullopt when the text is not such a number or the value is out of range.
    static std::optional<Currency> parse(const QString& text);

    // Overflow-checked arithmetic, for sums of amounts typed by users.
    static std::optional<Currency> checkedAdd(Currency a, Currency b);
    static std::optional<Currency> checkedSub(Currency a, Currency b);

    double toDouble() const;
    // Plain decimal, at most 4 decimals, no trailing zeros, no grouping: "3000.5", "12", "-0.05".
    QString toString() const;

    // Wraps around on overflow instead of being undefined; use checkedAdd/checkedSub when that can happen.
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    auto operator<=>(const Currency&) const = default;
};

// An amount held in a variant as the engines and the rows give it: a Currency, a whole number, a
// text, or a double that came from a column keeping 15 significant digits (read back through its
// 15-digit text, so the decimal that was stored comes back exactly). nullopt for null, anything else,
// or a value outside the amount range.
std::optional<Currency> currencyOf(const QVariant& v);
// Significant decimal digits of an amount: 0 for zero, 8 for 1234.5678, 15 for 922337203685477.
int significantDigits(Currency c);

// Number texts follow the classic BASIC default conversion (C's "%.7G" / "%.15G" with the point always '.'):
// plain decimal while the decimal exponent is between -5 and the precision (exclusive), otherwise E form
// with a signed two-digit-minimum exponent ("1E-05", "1E+07" for a single, "1E+15" for a double).
// Trailing zeros are dropped and negative zero shows as "0".
QString singleText(float v);  // up to 7 significant digits: 89.9f - 70.3f -> "19.6"
QString doubleText(double v); // up to 15 significant digits: double(89.9f) - double(70.3f) -> "19.5999984741211"

// Short date "yyyy/M/d" (2003/8/17); an invalid date gives "".
QString dateText(const QDate& d);

// BASIC Val(): blanks, tabs, CR and LF are ignored wherever they stand, then the longest leading decimal
// number (sign, digits, '.', exponent e/E with optional sign) is read; no number gives 0. It never fails;
// a magnitude beyond the double range gives +/- infinity, which the integer conversions below reject.
double leadingNumber(const QString& text);

// CInt / CLng: round half to even, nullopt when NaN or out of range after rounding.
std::optional<qint16> toShort(double v);
std::optional<qint32> toInteger(double v);

// Strict number test for entry fields: the trimmed text must be entirely a decimal number (sign, digits,
// '.', exponent). Empty or blank text, trailing garbage and values beyond the double range give nullopt.
std::optional<double> parseNumber(const QString& text);

// Text of a stored value in a grid cell. Null/invalid gives "". The variant may hold what the SQL drivers
// return: numbers as double, qlonglong or int, numeric columns as text, dates as QDate, QDateTime or ISO
// text; a Currency variant is accepted as well. A value that does not fit the type is shown as it is.
QString cellText(const QVariant& v, ValueType t);

} // namespace qv

Q_DECLARE_METATYPE(qv::Currency)
Q_DECLARE_METATYPE(qv::ValueType)
