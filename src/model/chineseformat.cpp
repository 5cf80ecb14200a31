#include "model/chineseformat.h"
#include <limits>

namespace qv {

std::optional<QString> ChineseFormat(Currency amount)
{
    // The amount times 100 must itself be a currency amount, as on the receipts' original arithmetic.
    constexpr qint64 maxUnits = std::numeric_limits<qint64>::max() / 100;
    constexpr qint64 minUnits = std::numeric_limits<qint64>::min() / 100;
    if (amount.units > maxUnits || amount.units < minUnits)
        return std::nullopt;

    // units are ten-thousandths of a yuan, so 100 units make one fen; floor division toward minus infinity.
    qint64 fen = amount.units / 100;
    if (amount.units % 100 != 0 && amount.units < 0)
        --fen;

    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    const QString s = QString::number(fen);
    QString result;
    for (qsizetype k = s.size(); k >= 1; --k) {
        const QChar c = s.at(k - 1);
        const int d = c.isDigit() ? c.digitValue() : 0;
        const qsizetype place = s.size() - k;   // 0 for the last character
        const QString unit = place < units.size() ? QString(units.at(place)) : QString();
        result.prepend(digits.at(d) + unit);
    }
    return result;
}

}  // namespace qv
