// Making text fit for the mail transport: SMTP carries 7-bit lines of at most
// 998 characters, so text with other bytes or longer lines is sent in the MIME
// encodings mail readers decode (RFC 2045 quoted-printable for the body,
// RFC 2047 encoded words for a header), declared as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kyd::smtp {

// The longest line the transport takes, without its CR LF.
inline constexpr std::size_t MaxMailLine = 998;

// Whether the text can travel as it is: only printable ASCII, blanks and tabs
// between line ends, and no line, once a leading period is doubled, longer
// than `maxLine`.
bool isPlainSevenBit(std::string_view text, std::size_t maxLine = MaxMailLine);

// The text in quoted-printable: CR LF line ends (from CR LF, LF or CR alone),
// encoded lines of at most 76 characters joined by soft breaks.
std::string quotedPrintable(std::string_view text);

// A header value (UTF-8) as "=?utf-8?B?...?=" words of at most 75 characters,
// folded onto continuation lines; a multi-byte character is never split.
std::string encodedWords(std::string_view text);

}  // namespace kyd::smtp
