// The Windows-1252 ("ANSI") code page of files and libraries written on Windows,
// against the UTF-8 text the program holds and the UTF-16 units of wide text.
// Nothing is lost on the way: bytes that are not valid UTF-8 are taken as
// code-page bytes, and the five bytes the page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
#pragma once

#include <string>
#include <string_view>

namespace kyd::platform::text {

// One byte of the code page as a UTF-16 unit, and back; a unit the page has no
// byte for becomes '?'.
char16_t cp1252ToUtf16(unsigned char byte);
unsigned char utf16ToCp1252(char16_t unit);

// Code-page text to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);
// UTF-8 to the code page: a character the page lacks becomes '?', a byte that
// is not part of a valid UTF-8 sequence is kept as it is.
std::string utf8ToCp1252(std::string_view utf8);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool isValidUtf8(std::string_view text);
// Text of unknown origin: kept when it is valid UTF-8, else read as code page.
std::string textToUtf8(std::string_view text);

// UTF-8 to UTF-16; a byte that is not part of a valid UTF-8 sequence is read as
// a code-page byte.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate half becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace kyd::platform::text
