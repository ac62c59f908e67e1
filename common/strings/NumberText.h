// The numeric-text test and the leading-number reading used wherever text is
// stored into numeric elements or settings values are read as numbers.
#pragma once

#include <string_view>

namespace kyd::vitrum::text {

// Non-empty after trimming blanks and made only of the characters 0-9, "-",
// "+", "h", "H", "E", "e" and ".".
bool isNumericText(std::string_view text);

// The leading number of the text (0 when there is none), read with a decimal
// point whatever the locale.
double leadingNumber(std::string_view text);

}  // namespace kyd::vitrum::text
