// Formatting numbers with the classic number patterns, and reading the leading
// number of a text. Both use a point as decimal separator whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace kyd::platform::runtime {

// Formats a number by a pattern:
//   0  a digit, padded with 0        #  a digit, left out when not needed
//   .  the decimal point (written as ".")
//   ,  between integer digits: group thousands with ","
//   %  writes "%" and multiplies the value by 100
// Text in double quotes and the character after a backslash are copied
// literally, as is every other character. Integer digits beyond the pattern's
// are written in full. The value is rounded half away from zero on its first
// 15 significant digits (1.005 with "0.00" gives "1.01"). A negative number
// gets a leading "-", unless it rounds to zero. An empty pattern gives the
// plain number with up to 15 significant digits ("1.5", "1E+20"). NaN gives
// "NaN", an infinite value "Inf" or "-Inf" (also one that only the percent
// scaling makes infinite); no pattern applies to them.
// Examples: "0.0", "#0", "0000", "##0.0 %", "000000000000.000000000000".
std::string formatNumber(double value, std::string_view pattern);

// The leading number of a text, like the classic Val: leading blanks skipped,
// an optional sign, digits with an optional "." and fraction, an optional
// exponent ("1.5E3", also "D" as exponent letter); reading stops at the first
// character that does not fit. Text without a number gives 0; a number too
// large for a double gives +/- infinity.
double val(std::string_view text);

}  // namespace kyd::platform::runtime
