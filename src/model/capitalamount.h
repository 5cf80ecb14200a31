#pragma once
// An amount in capital numerals written the standard way for money (as on cheques and payment
// letters): sections of four digits read as numbers are read aloud, "零" only where a reader would
// say it, "整" after a whole number of yuan. The receipts keep their own digit-per-place form
// (chineseformat.h); this one is for letters.
#include <QString>
#include "model/values.h"

namespace qv {

// Rounded to the fen, half away from zero: 1680.32 -> "壹仟陆佰捌拾元零叁角贰分", 107000.53 ->
// "壹拾万柒仟元零伍角叁分", 100 -> "壹佰元整", 0.5 -> "伍角", 0 -> "零元整". A negative amount reads
// with "负" in front. Every currency value has a text.
QString capitalAmount(Currency amount);

}  // namespace qv
