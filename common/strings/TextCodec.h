// Conversions between the UTF-8 text the program holds, UTF-16 (wide
// characters) and the one-byte "ANSI" code page of narrow character fields
// (Windows-1252: files and external libraries written on Windows use it).
#pragma once

#include <string>
#include <string_view>

namespace kyd::vitrum::text {

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// Characters without a place in the code page become '?'.
std::string toAnsi(std::string_view utf8);
std::string fromAnsi(std::string_view ansi);

// One UTF-16 unit to and from the code page (for per-character work).
char16_t ansiToWide(unsigned char c);
unsigned char wideToAnsi(char16_t c);

// Blanks (spaces only, as the classic Trim) removed at both ends / the right.
std::string_view trim(std::string_view s);
std::string_view trimRight(std::string_view s);
std::u16string_view trim(std::u16string_view s);

// Case folding of one character for case-insensitive comparison (ASCII and
// Latin-1 letters).
char16_t foldCase(char16_t c);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace kyd::vitrum::text
