// Windows-1252 <-> UTF-8.
#include "platform/tabledb/Cp1252.h"

#include <cstdint>

namespace kyd::platform::tabledb::cp1252 {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes (kept as U+0080.. controls).
constexpr std::uint16_t high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Encodes one code point as UTF-8 in one to three bytes, which suffices because no value in high
// exceeds U+2122. Example: U+20AC gives E2 82 AC.
void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Bytes below 0x80 and from 0xA0 up equal their code points; 0x80 to 0x9F go through high, and a 0
// entry keeps the byte's own value, so every byte converts and fromUtf8 can map it back.
std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0) append(out, high[b - 0x80] ? high[b - 0x80] : b);
        else append(out, b);
    }
    return out;
}

// Decodes one sequence at a time; a bad lead byte, a cut-off sequence or a broken continuation
// byte gives one "?" and moves on by one byte only, so decoding resumes at the next byte.
std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        std::size_t len = 1;
        if (b < 0x80) cp = b;
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        bool valid = i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) { out += '?'; ++i; continue; }
        i += len;
        // Code points that are their own byte in Windows-1252 need no table lookup.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // Reverse lookup through high, where a 0 entry stands for its own value 0x80 + k;
        // four-byte code points never match and stay "?".
        for (int k = 0; k < 32; ++k)
            if ((high[k] && high[k] == cp) || (!high[k] && cp == 0x80u + k)) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

}  // namespace kyd::platform::tabledb::cp1252
