#pragma once
// An amount written in Chinese capital numerals, as printed on the receipts.
#include <QString>
#include <optional>
#include "model/values.h"

namespace qv {

// Every position of the amount in fen (fractions of a fen dropped, rounding toward minus infinity) gives
// its digit and its unit, zeros included: 1234.56 -> "壹仟贰佰叁拾肆元伍角陆分", 100 -> "壹佰零拾零元零角零分",
// 0 -> "零分". A minus sign counts as the digit zero in its place (-0.05 -> "零角伍分").
// nullopt when the amount in fen lies outside the currency range (above 9,223,372,036,854.7758 yuan).
std::optional<QString> ChineseFormat(Currency amount);

}  // namespace qv
