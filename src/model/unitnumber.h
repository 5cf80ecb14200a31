#pragma once
// The eight-character unit number (building, entrance, floor, room: two digits each).
#include <QString>

namespace qv {

// A number text as the unit screen shows it: rounded to a whole number and written with at least
// eight digits ("1010101" -> "01010101"); any other text unchanged.
QString formatUnitNumber(const QString& text);

}  // namespace qv
