// Wildcard matching with backtracking over the last "*" only (linear in
// practice, no recursion: hostile patterns cannot exhaust the stack).
#include "common/strings/Like.h"

#include <string>

#include "common/strings/TextCodec.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum::text {

namespace {

// Matches one pattern element at p against character c; advances `next` past
// the element. Returns false for a malformed bracket (taken literally then).
bool matchOne(const std::u16string& pat, std::size_t p, char16_t c, std::size_t& next) {
    const char16_t pc = pat[p];
    if (pc == u'?') {
        next = p + 1;
        return true;
    }
    if (pc == u'#') {
        next = p + 1;
        return c >= u'0' && c <= u'9';
    }
    if (pc == u'[') {
        const auto close = pat.find(u']', p + 1);
        if (close != std::u16string::npos) {
            std::size_t i = p + 1;
            bool negate = false;
            if (i < close && pat[i] == u'!') {
                negate = true;
                ++i;
            }
            bool hit = false;
            const char16_t fc = foldCase(c);
            while (i < close) {
                char16_t lo = foldCase(pat[i]);
                char16_t hi = lo;
                if (i + 2 < close && pat[i + 1] == u'-') {
                    hi = foldCase(pat[i + 2]);
                    i += 3;
                } else {
                    ++i;
                }
                if (fc >= lo && fc <= hi) hit = true;
            }
            next = close + 1;
            return hit != negate;
        }
    }
    next = p + 1;
    return foldCase(pc) == foldCase(c);
}

}  // namespace

bool like(std::string_view textUtf8, std::string_view patternUtf8) {
    const std::u16string text = platform::text::utf8ToUtf16(textUtf8);
    const std::u16string pat = platform::text::utf8ToUtf16(patternUtf8);
    std::size_t t = 0, p = 0;
    std::size_t starP = std::u16string::npos, starT = 0;
    while (t < text.size()) {
        std::size_t next = 0;
        if (p < pat.size() && pat[p] == u'*') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pat.size() && matchOne(pat, p, text[t], next)) {
            p = next;
            ++t;
            continue;
        }
        if (starP != std::u16string::npos) {
            p = starP;
            t = ++starT;
            continue;
        }
        return false;
    }
    while (p < pat.size() && pat[p] == u'*') ++p;
    return p == pat.size();
}

}  // namespace kyd::vitrum::text
