// Windows-1252 <-> UTF-8 and UTF-16.
#include "platform/text/Cp1252.h"

#include <array>
#include <cstddef>

namespace kyd::platform::text {

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned bytes keep their number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes one code point as 1 to 4 UTF-8 bytes, with the count chosen by range. For example, 0xE9
// lies below 0x800, so it becomes 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at pos (its code point in cp),
// or 0 when the bytes there are none.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
    // pos must be below s.size(). The first byte decides the length, and a continuation byte
    // (0x80..0xBF) or a byte of 0xF8..0xFF in the lead position is rejected.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not well-formed.
    if (s.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // Rejects overlong forms such as C0 80 (value 0, below the minimum 0x80), UTF-16 surrogate
    // values and anything above U+10FFFF.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    cp = value;
    return length;
}

// The next code point of UTF-8 text; a malformed byte is read as a code-page byte.
char32_t nextCodePoint(std::string_view s, std::size_t& pos) {
    char32_t cp = 0;
    const std::size_t length = decodeUtf8(s, pos, cp);
    // Only the one bad byte is consumed, so each byte after it is tried again as the start of a
    // sequence.
    if (length == 0) return cp1252ToUtf16(static_cast<unsigned char>(s[pos++]));
    pos += length;
    return cp;
}

}  // namespace

char16_t cp1252ToUtf16(unsigned char byte) {
    // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

unsigned char utf16ToCp1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<unsigned char>(unit);
    // Searches the 32 table entries in order. An unassigned byte's entry holds its own number, so
    // it round-trips, but 0x80 and any other unit absent from the table come back as '?'.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == unit) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each input byte yields 1 to 3 output bytes, so the input size is the least the result needs.
    out.reserve(bytes.size());
    for (const char c : bytes) appendUtf8(out, cp1252ToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(utf8, pos, cp);
        if (length == 0) {
            // Passing the byte through keeps code-page text that was never UTF-8 as it was.
            out += utf8[pos++];  // a stray byte: kept as it is
            continue;
        }
        pos += length;
        // Code points beyond U+FFFF have no code-page byte. The rest go through utf16ToCp1252,
        // which may also give '?'.
        out += static_cast<char>(cp > 0xFFFF ? '?' : utf16ToCp1252(static_cast<char16_t>(cp)));
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, pos, cp);
        if (length == 0) return false;
        pos += length;
    }
    // Empty text counts as valid.
    return true;
}

std::string textToUtf8(std::string_view text) {
    // The choice covers the whole text: one bad byte makes every byte be read as code page,
    // including valid UTF-8 sequences. So caf followed by byte 0xE9 becomes caf followed by C3 A9.
    return isValidUtf8(text) ? std::string(text) : cp1252ToUtf8(text);
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each input byte gives at most one unit (a four-byte sequence gives two), so the byte count
    // bounds the result.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, pos);
        if (cp >= 0x10000) {
            // Above U+FFFF a surrogate pair is written. For U+1F600, 0x1F600 - 0x10000 = 0xF600,
            // which gives the high half 0xD800 + 0x3D = 0xD83D and the low half 0xDC00 + 0x200 =
            // 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high half is combined only with a low half that follows it at once. The pair D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low half is then skipped.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate half
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace kyd::platform::text
