// The text of a 32-bit float in exports: its shortest decimal digits that read
// back as the same float, laid out as the program's general number format lays
// out a double ("%.15g" with a capital E: fixed notation from 1E-4 up to below
// 1E+15, else mantissa and exponent of at least two digits). Written straight
// into a caller's buffer, without allocation, stream or locale.
#pragma once

#include <cstddef>

namespace kyd::dataset {

// At most this many characters are written for any float.
inline constexpr std::size_t kFloatTextMax = 24;

// Writes the text of value at out (room for kFloatTextMax characters, the
// decimal point written as '.') and returns the end. NaN gives "NaN", the
// infinities "Inf" and "-Inf".
char* writeFloatText(char* out, float value);

}  // namespace kyd::dataset
