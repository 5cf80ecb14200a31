#include "model/unitnumber.h"
#include "model/values.h"
#include <cmath>

namespace qv {

QString formatUnitNumber(const QString& text)
{
    const auto d = parseNumber(text);
    if (!d) return text;
    // Whole number, half away from zero, as the number format rounds.
    const double whole = std::round(*d);
    QString digits = QString::number(std::fabs(whole), 'f', 0);
    if (digits.size() < 8) digits = QString(8 - digits.size(), QChar('0')) + digits;
    return (whole < 0 ? "-" : "") + digits;
}

}  // namespace qv
