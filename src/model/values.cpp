#include "model/values.h"

#include <QDateTime>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace qv {

namespace {

constexpr qint64 kUnitsPerWhole = 10000;
using uint128 = unsigned __int128;

// Round half to even without depending on the floating-point rounding mode that some other code
// might have changed. v - floor(v) is exact for every finite double.
double roundHalfEven(double v)
{
    const double fl = std::floor(v);
    const double diff = v - fl;
    if (diff < 0.5)
        return fl;
    if (diff > 0.5)
        return fl + 1.0;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

// The decimal-number grammar shared by the strict and the lenient readers:
// [+-]? (digits ('.' digits?)? | '.' digits) ([eE] [+-]? digits)?
struct ScannedNumber {
    qsizetype length = 0;  // characters matched; 0 when the text does not start with a number
    bool negative = false;
    std::string digits;    // significant digits, leading zeros stripped; empty means zero
    qint64 scale = 0;      // value = digits * 10^scale
};

ScannedNumber scanNumber(const QString& s)
{
    ScannedNumber r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };

    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        r.negative = s[i] == u'-';
        ++i;
    }
    bool anyDigit = false;
    qint64 fracDigits = 0;
    auto takeDigit = [&](QChar c) {
        if (r.digits.empty() && c == u'0')
            return; // leading zero carries no value
        r.digits.push_back(char(c.unicode()));
    };
    while (isDigit(i)) {
        takeDigit(s[i]);
        anyDigit = true;
        ++i;
    }
    if (i < n && s[i] == u'.') {
        qsizetype k = i + 1;
        while (isDigit(k)) {
            takeDigit(s[k]);
            ++fracDigits;
            anyDigit = true;
            ++k;
        }
        if (anyDigit)
            i = k;
    }
    if (!anyDigit)
        return {};

    qint64 exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype k = i + 1;
        bool expNegative = false;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) {
            expNegative = s[k] == u'-';
            ++k;
        }
        if (isDigit(k)) {
            while (isDigit(k)) {
                // Far beyond any double or currency range already; clamping keeps the arithmetic safe.
                if (exponent < 1000000)
                    exponent = exponent * 10 + (s[k].unicode() - u'0');
                ++k;
            }
            if (expNegative)
                exponent = -exponent;
            i = k;
        }
    }
    r.length = i;
    r.scale = exponent - fracDigits;
    return r;
}

// Converts a scanned number to double; nullopt when its magnitude is beyond the double range.
// A value too small for a double becomes zero.
std::optional<double> scannedToDouble(const ScannedNumber& sc)
{
    if (sc.digits.empty())
        return 0.0;
    // Digits beyond the 800th cannot change a double (its exact decimal expansions are at most 767
    // significant digits long); a trailing nonzero stands in for them so a tie is still broken upwards.
    std::string mantissa = sc.digits;
    qint64 scale = sc.scale;
    if (mantissa.size() > 800) {
        const bool restNonZero = mantissa.find_first_not_of('0', 800) != std::string::npos;
        scale += qint64(mantissa.size()) - 801;
        mantissa.resize(800);
        mantissa.push_back(restNonZero ? '1' : '0');
    }
    const qint64 order = qint64(mantissa.size()) + scale; // decimal digits before the point
    if (order > 400)
        return std::nullopt;
    if (order < -400)
        return 0.0;
    const std::string text = (sc.negative ? "-" : "") + mantissa + "e" + std::to_string(scale);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range)
        return order > 0 ? std::nullopt : std::optional<double>(0.0);
    if (res.ec != std::errc())
        return std::nullopt;
    return value == 0.0 ? 0.0 : value; // no negative zero
}

// Classic BASIC number text: printf's %G with the given precision, which already drops trailing zeros and
// picks the E form when the exponent is below -4 or not below the precision.
template <typename T>
QString basicNumberText(T v, int precision)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Formatted in place, one string made at the end: grids format hundreds of thousands of these.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    const char* begin = buf;
    bool onlyZero = buf[0] == '-';
    for (char* p = buf; p < res.ptr; ++p) {
        if (*p == 'e')
            *p = 'E';
        if (p > buf && *p != '0' && *p != '.')
            onlyZero = false;
    }
    if (onlyZero)
        ++begin; // negative zero shows as "0"
    return QString::fromLatin1(begin, res.ptr - begin);
}

bool isFloatVariant(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isIntegerVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

QString currencyCellText(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    if (isIntegerVariant(v)) {
        bool ok = false;
        const qlonglong whole = v.toLongLong(&ok);
        qint64 units = 0;
        if (ok && !__builtin_mul_overflow(whole, kUnitsPerWhole, &units))
            return Currency::fromUnits(units).toString();
        return v.toString();
    }
    if (isFloatVariant(v)) {
        const double d = v.toDouble();
        if (const auto c = Currency::fromDouble(d))
            return c->toString();
        return doubleText(d);
    }
    if (isTextVariant(v)) {
        const QString s = v.toString();
        if (const auto c = Currency::parse(s))
            return c->toString();
        return s;
    }
    return v.toString();
}

QString singleCellText(const QVariant& v)
{
    if (isFloatVariant(v) || isIntegerVariant(v))
        return singleText(float(v.toDouble()));
    if (isTextVariant(v)) {
        const QString s = v.toString();
        if (const auto d = parseNumber(s))
            return singleText(float(*d));
        return s;
    }
    return v.toString();
}

QString doubleCellText(const QVariant& v)
{
    if (isFloatVariant(v) || isIntegerVariant(v))
        return doubleText(v.toDouble());
    if (isTextVariant(v)) {
        const QString s = v.toString();
        if (const auto d = parseNumber(s))
            return doubleText(*d);
        return s;
    }
    return v.toString();
}

QString integerCellText(const QVariant& v)
{
    if (isIntegerVariant(v))
        return v.toString();
    if (isFloatVariant(v))
        return doubleText(v.toDouble()); // whole values come out as plain digits anyway
    if (isTextVariant(v)) {
        const QString s = v.toString();
        bool ok = false;
        const qlonglong n = s.trimmed().toLongLong(&ok);
        if (ok)
            return QString::number(n);
        if (const auto d = parseNumber(s))
            return doubleText(*d);
        return s;
    }
    return v.toString();
}

QString dateCellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return dateText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return dateText(v.toDateTime().date());
    if (isTextVariant(v)) {
        // SQLite hands dates back as the text they were stored with, possibly followed by a time.
        const QString s = v.toString();
        const QDate d = QDate::fromString(s.trimmed().left(10), Qt::ISODate);
        return d.isValid() ? dateText(d) : s;
    }
    return v.toString();
}

} // namespace

namespace {
// A variant holding an amount converts like a number and a text wherever code asks it for one.
const bool currencyConversions = [] {
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    QMetaType::registerConverter<Currency, QString>(&Currency::toString);
    return true;
}();
}  // namespace

std::optional<Currency> currencyOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    if (isIntegerVariant(v)) {
        bool ok = false;
        const qlonglong whole = v.toLongLong(&ok);
        qint64 units = 0;
        if (!ok || __builtin_mul_overflow(whole, kUnitsPerWhole, &units)) return std::nullopt;
        return Currency::fromUnits(units);
    }
    if (isFloatVariant(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        // Most stored amounts are the double nearest to a whole number of ten-thousandths: then the
        // 15 significant digits below give back exactly that number, found here without the text.
        if (std::fabs(d) < 1e11) {
            const qint64 units = std::llround(d * double(kUnitsPerWhole));
            if (double(units) / double(kUnitsPerWhole) == d) return Currency::fromUnits(units);
        }
        char buf[40];
        const int n = std::snprintf(buf, sizeof buf, "%.15g", d);
        return Currency::parse(QString::fromLatin1(buf, n));
    }
    if (isTextVariant(v)) return Currency::parse(v.toString());
    return std::nullopt;
}

int significantDigits(Currency c)
{
    quint64 m = c.units < 0 ? quint64(0) - quint64(c.units) : quint64(c.units);
    if (m == 0) return 0;
    while (m % 10 == 0) m /= 10;
    int n = 0;
    for (; m != 0; m /= 10) ++n;
    return n;   // trailing zeros are places, not digits: 1200 has 2, 1200.5 has 5
}

Currency Currency::fromUnits(qint64 u)
{
    Currency c;
    c.units = u;
    return c;
}

std::optional<Currency> Currency::fromDouble(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double x = d * double(kUnitsPerWhole);
    if (std::fabs(x) < 4503599627370496.0) {
        // Below 2^52 the whole part fits and x - whole is exact: half to even without floor/fmod,
        // which grids of amounts call hundreds of thousands of times.
        qint64 whole = qint64(x); // towards zero
        const double rest = x - double(whole);
        if (rest > 0.5 || (rest == 0.5 && (whole & 1)))
            ++whole;
        else if (rest < -0.5 || (rest == -0.5 && (whole & 1)))
            --whole;
        return fromUnits(whole);
    }
    const double r = roundHalfEven(x);
    // 2^63 is exact as a double; the largest double below it fits a qint64.
    constexpr double limit = 9223372036854775808.0;
    if (!(r >= -limit && r < limit))
        return std::nullopt;
    return fromUnits(qint64(r));
}

std::optional<Currency> Currency::parse(const QString& text)
{
    const QString s = text.trimmed();
    const ScannedNumber sc = scanNumber(s);
    if (sc.length == 0 || sc.length != s.size())
        return std::nullopt;
    if (sc.digits.empty())
        return fromUnits(0);

    const qint64 shift = sc.scale + 4; // units = digits * 10^shift
    const qint64 nDigits = qint64(sc.digits.size());
    const qint64 keep = nDigits + shift; // digits that land before the units point
    if (keep > 20)
        return std::nullopt; // more than 20 digits of units is beyond 2^63 for certain

    uint128 magnitude = 0;
    for (qint64 i = 0; i < keep; ++i) {
        const int digit = i < nDigits ? sc.digits[size_t(i)] - '0' : 0;
        magnitude = magnitude * 10 + unsigned(digit);
    }
    if (keep >= 0 && keep < nDigits) {
        const char first = sc.digits[size_t(keep)];
        const bool restNonZero = sc.digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
        const bool odd = magnitude % 2 == 1;
        if (first > '5' || (first == '5' && (restNonZero || odd)))
            ++magnitude;
    }
    // keep < 0: the first dropped digit is a zero, so the value rounds to zero units.

    const uint128 maxPositive = uint128(std::numeric_limits<qint64>::max());
    if (sc.negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return fromUnits(qint64(-static_cast<__int128>(magnitude)));
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return fromUnits(qint64(magnitude));
}

std::optional<Currency> Currency::checkedAdd(Currency a, Currency b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a.units, b.units, &r))
        return std::nullopt;
    return fromUnits(r);
}

std::optional<Currency> Currency::checkedSub(Currency a, Currency b)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(a.units, b.units, &r))
        return std::nullopt;
    return fromUnits(r);
}

double Currency::toDouble() const
{
    return double(units) / double(kUnitsPerWhole);
}

QString Currency::toString() const
{
    // Work on the unsigned magnitude so that the most negative amount has no overflow.
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    const quint64 whole = magnitude / kUnitsPerWhole;
    quint64 frac = magnitude % kUnitsPerWhole;
    // Formatted in place, one string made at the end: grids show hundreds of thousands of amounts.
    char buf[32];
    char* p = buf;
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, whole).ptr;
    if (frac != 0) {
        int width = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        *p++ = '.';
        for (int i = width - 1; i >= 0; --i) {
            p[i] = char('0' + frac % 10);
            frac /= 10;
        }
        p += width;
    }
    return QString::fromLatin1(buf, p - buf);
}

Currency Currency::operator+(Currency o) const
{
    return fromUnits(qint64(quint64(units) + quint64(o.units)));
}

Currency Currency::operator-(Currency o) const
{
    return fromUnits(qint64(quint64(units) - quint64(o.units)));
}

QString singleText(float v)
{
    return basicNumberText(v, 7);
}

QString doubleText(double v)
{
    return basicNumberText(v, 15);
}

QString dateText(const QDate& d)
{
    if (!d.isValid())
        return QString();
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 1 || y > 9999)
        return QStringLiteral("%1/%2/%3").arg(y, 4, 10, QLatin1Char('0')).arg(m).arg(day);
    // The common case formatted in place: one string, no argument parsing.
    char buf[16];
    char* p = buf;
    for (int div = 1000; div > 0; div /= 10)
        *p++ = char('0' + y / div % 10);
    // Month and day of a valid date have one or two digits.
    auto twoDigits = [&p](int v) {
        if (v >= 10) *p++ = char('0' + v / 10);
        *p++ = char('0' + v % 10);
    };
    *p++ = '/';
    twoDigits(m);
    *p++ = '/';
    twoDigits(day);
    return QString::fromLatin1(buf, p - buf);
}

double leadingNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            s += c;
    }
    const ScannedNumber sc = scanNumber(s);
    if (sc.length == 0)
        return 0.0;
    if (const auto d = scannedToDouble(sc))
        return *d;
    return sc.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

std::optional<qint16> toShort(double v)
{
    if (std::isnan(v))
        return std::nullopt;
    const double r = roundHalfEven(v);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return qint16(r);
}

std::optional<qint32> toInteger(double v)
{
    if (std::isnan(v))
        return std::nullopt;
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return qint32(r);
}

std::optional<double> parseNumber(const QString& text)
{
    const QString s = text.trimmed();
    const ScannedNumber sc = scanNumber(s);
    if (sc.length == 0 || sc.length != s.size())
        return std::nullopt;
    return scannedToDouble(sc);
}

QString cellText(const QVariant& v, ValueType t)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (t) {
    case ValueType::Text:
        return isFloatVariant(v) ? doubleText(v.toDouble()) : v.toString();
    case ValueType::Single:
        return singleCellText(v);
    case ValueType::Double:
        return doubleCellText(v);
    case ValueType::Currency:
        return currencyCellText(v);
    case ValueType::Date:
        return dateCellText(v);
    case ValueType::Integer:
    case ValueType::Short:
    case ValueType::AutoNumber:
        return integerCellText(v);
    }
    return v.toString();
}

} // namespace qv
