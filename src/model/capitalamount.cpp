#include "model/capitalamount.h"

namespace qv {

namespace {

const QChar kDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

// 1..9999: leading zeros unread, one "零" for a run of zeros between two non-zero digits,
// nothing for zeros at the end.
QString readSection(quint64 n)
{
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString s;
    bool pendingZero = false;
    for (int place = 3; place >= 0; --place) {
        quint64 p = 1;
        for (int i = 0; i < place; ++i) p *= 10;
        const int d = int(n / p % 10);
        if (d == 0) {
            if (!s.isEmpty()) pendingZero = true;
            continue;
        }
        if (pendingZero) s += kDigits[0];
        pendingZero = false;
        s += kDigits[d];
        s += units[place];
    }
    return s;
}

// n > 0. Above 亿 the count of 亿 is itself read as a number (with its 万), so the largest
// currency value reads "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万...".
QString readWhole(quint64 n)
{
    constexpr quint64 kYi = 100000000, kWan = 10000;
    if (n >= kYi) {
        const quint64 lower = n % kYi;
        QString s = readWhole(n / kYi) + QStringLiteral("亿");
        if (lower == 0) return s;
        // The lower eight digits start with a zero: one "零", however many zeros there are.
        if (lower < kYi / 10) s += kDigits[0];
        return s + readWhole(lower);
    }
    if (n >= kWan) {
        const quint64 lower = n % kWan;
        QString s = readSection(n / kWan) + QStringLiteral("万");
        if (lower == 0) return s;
        if (lower < kWan / 10) s += kDigits[0];
        return s + readSection(lower);
    }
    return readSection(n);
}

}  // namespace

QString capitalAmount(Currency amount)
{
    const bool negative = amount.units < 0;
    // The magnitude as unsigned, so that the most negative amount has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(amount.units) : quint64(amount.units);
    const quint64 fen = (magnitude + 50) / 100;   // ten-thousandths -> fen, half away from zero
    const quint64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int cent = int(fen % 10);

    QString s;
    if (negative && fen != 0) s = QStringLiteral("负");
    if (yuan == 0 && fen == 0) return QStringLiteral("零元整");
    if (yuan > 0) {
        s += readWhole(yuan) + QStringLiteral("元");
        if (jiao == 0 && cent == 0) return s + QStringLiteral("整");
        if ((yuan % 10 == 0 && jiao != 0) || (jiao == 0 && cent != 0)) s += kDigits[0];
    }
    if (jiao != 0) s += kDigits[jiao] + QStringLiteral("角");
    if (cent != 0) s += kDigits[cent] + QStringLiteral("分");
    return s;
}

}  // namespace qv
