// Blank trimming and case-blind comparison.
#include "common/strings/TextCodec.h"

#include "platform/text/Cp1252.h"

namespace kyd::vitrum::text {

// Only the space character is removed, not tabs or line breaks; the result is a view of the
// caller's text, which must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
    return s;
}

// A–Z and the Latin-1 capitals U+00C0 to U+00DE, except the multiplication sign, map to lowercase
// by fixed offsets; every other character, ß and ÿ included, stays as it is.
char16_t foldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    return c;
}

// Lengths are compared in UTF-16 units after decoding, then each pair of characters after folding.
bool equalsNoCase(std::string_view a, std::string_view b) {
    const auto x = platform::text::utf8ToUtf16(a);
    const auto y = platform::text::utf8ToUtf16(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (foldCase(x[i]) != foldCase(y[i])) return false;
    return true;
}

}  // namespace kyd::vitrum::text
