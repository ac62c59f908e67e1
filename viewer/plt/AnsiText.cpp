// Blank trimming and case-blind name comparison.
#include "viewer/plt/AnsiText.h"

#include <cstddef>
#include <type_traits>

#include "platform/text/Cp1252.h"

namespace kyd::plt {

namespace {

// Lower-cases ASCII and the Windows-1252 letters. The Latin-1 capitals 0xC0 to 0xDE move up by 32,
// except 0xD7, the multiplication sign. The four letters outside Latin-1 are mapped one by one,
// and anything else comes back unchanged.
char32_t foldCase(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    switch (cp) {
        case 0x0160:
            return 0x0161;  // S caron
        case 0x0152:
            return 0x0153;  // OE
        case 0x017D:
            return 0x017E;  // Z caron
        case 0x0178:
            return 0x00FF;  // Y diaeresis
        default:
            return cp;
    }
}

// Character by character; the units of narrow text are taken as unsigned.
template <class Text>
bool sameIgnoringCase(const Text& a, const Text& b) {
    using Unit = std::make_unsigned_t<typename Text::value_type>;
    // Texts of different lengths differ at once, so a name never matches one that only starts the
    // same.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<Unit>(a[i])) != foldCase(static_cast<Unit>(b[i]))) return false;
    return true;
}

bool plainAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// Only spaces count as blanks: "  ab " gives "ab", and an empty or all-blank text gives "".
std::string trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Pure ASCII is compared byte by byte. Otherwise both names go to UTF-16, so each letter is
    // compared and folded as one unit and not as separate UTF-8 bytes.
    if (plainAscii(a) && plainAscii(b)) return sameIgnoringCase(a, b);
    return sameIgnoringCase(platform::text::utf8ToUtf16(a), platform::text::utf8ToUtf16(b));
}

}  // namespace kyd::plt
