// Blank trimming and case-blind comparison of the common objects' text. The
// conversions between UTF-8, UTF-16 and the one-byte code page of narrow
// character fields are in platform/text/Cp1252.h.
#pragma once

#include <string>
#include <string_view>

namespace kyd::vitrum::text {

// Blanks (spaces only, as the classic Trim) removed at both ends / the right.
std::string_view trim(std::string_view s);
std::string_view trimRight(std::string_view s);
std::u16string_view trim(std::u16string_view s);

// Case folding of one character for case-insensitive comparison (ASCII and
// Latin-1 letters).
char16_t foldCase(char16_t c);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace kyd::vitrum::text
