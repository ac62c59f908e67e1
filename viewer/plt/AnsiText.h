// Text conversions of the history/map binding: the I/O library and its files
// hold names in the Windows-1252 ("ANSI") code page, the program holds UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kyd::plt {

// UTF-8 to Windows-1252; characters without a code in that page become '?'.
// Bytes that are not valid UTF-8 are taken over unchanged.
std::string utf8ToAnsi(std::string_view utf8);

// Windows-1252 to UTF-8.
std::string ansiToUtf8(std::string_view ansi);

// Text read from a file of unknown origin as UTF-8: kept when it is valid
// UTF-8, else taken as Windows-1252 (files written on Windows).
std::string textToUtf8(std::string_view text);

// The text without leading and trailing blanks (spaces only).
std::string trimBlanks(std::string_view text);

// Names match when they have the same number of characters and are equal
// ignoring case (ASCII and the letters of the Windows-1252 page).
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kyd::plt
