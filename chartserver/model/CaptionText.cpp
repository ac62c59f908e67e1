// Text helpers of the chart model.
#include "chartserver/model/CaptionText.h"

#include <cctype>
#include <cmath>

#include "platform/runtime/DateFormat.h"

namespace kyd::chart {

namespace {

// Counts ASCII letters, digits, underscore and every byte of a multi-byte UTF-8 character as part
// of a word, so a non-ASCII letter next to a match blocks a whole-word hit.
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

}  // namespace

// Replaces at most maxCount non-overlapping matches, left to right. Scanning resumes after each
// inserted replacement, so replaced text is never searched again: replaceText("a.a.a", "a", "b",
// false, 2) gives "b.b.a".
std::string replaceText(std::string_view text, std::string_view find, std::string_view with,
                        bool wholeWord, int maxCount) {
    // An empty find would match at every position, so the text comes back unchanged.
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    int done = 0;
    while (done < maxCount) {
        std::size_t at = text.find(find, pos);
        // In whole-word mode, a hit with a word character on either side is skipped. For "x" in
        // "ax x", the hit at 1 is skipped and the one at 3 is taken.
        while (at != std::string_view::npos && wholeWord) {
            const bool before = at > 0 && isWordChar(static_cast<unsigned char>(text[at - 1]));
            const std::size_t end = at + find.size();
            const bool after =
                end < text.size() && isWordChar(static_cast<unsigned char>(text[end]));
            if (!before && !after) break;
            // Searches from at + 1, not past the match, so a whole-word candidate that overlaps a
            // rejected one is still found.
            at = text.find(find, at + 1);
        }
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(with);
        pos = at + find.size();
        ++done;
    }
    // Appends everything after the last replacement, or the whole text when nothing matched.
    out.append(text.substr(pos));
    return out;
}

std::string replaceFirst(std::string_view text, std::string_view find, std::string_view with) {
    return replaceText(text, find, with, false, 1);
}

bool containsText(std::string_view text, std::string_view find) {
    // An empty find counts as not contained, although find would report it at 0.
    return !find.empty() && text.find(find) != std::string_view::npos;
}

// Compares byte by byte with ASCII case folding only; texts of different length never match.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(std::string_view text) {
    // Trims only blanks and tabs; a text made only of these gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The quantity is the trimmed text before the first bracket of any kind. The unit is the trimmed
// text after the first opening bracket, up to the next closing bracket of either kind, or to the
// end if none follows: "Flow (m3/s)" gives "Flow" and "m3/s", "T [degC" gives "T" and "degC", and
// "Level ] x" gives "Level" with no unit.
QuantityUnit splitQuantityUnit(std::string_view name) {
    QuantityUnit r;
    const auto open = name.find_first_of("([");
    const auto anyBracket = name.find_first_of("()[]");
    if (anyBracket == std::string_view::npos) {
        r.quantity = trimmed(name);
        return r;
    }
    r.quantity = trimmed(name.substr(0, anyBracket));
    if (open != std::string_view::npos) {
        const auto close = name.find_first_of(")]", open + 1);
        r.unit = trimmed(name.substr(
            open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    }
    return r;
}

// The range test is written negated so that NaN also falls outside and yields an empty string.
std::string formatDate(double serial, const std::string& format) {
    // Outside the years 100 to 9999 (a missing time, a broken list) there is no date to show.
    if (!(serial >= -657434.0 && serial < 2958466.0)) return {};
    return platform::runtime::formatDate(serial, format);
}

// Keeps ASCII letters and digits and turns every other byte, or each whole UTF-8 character, into
// one "_". A leading digit gets a "_" prefix: "2 Flow-m" gives "_2_Flow_m".
std::string seriesControlName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // One "_" for a whole multi-byte character.
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80)
                ++i;
            out += '_';
        } else if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '_';
        }
    }
    if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0])))
        out.insert(out.begin(), '_');
    return out;
}

// Reads the first number in a name, starting at its first digit or sign. Blanks inside the number
// are dropped, so "Km 12 5.3" gives 125.3. An exponent marker (e, E, d or D) counts only when
// digits follow it directly: "3d2" gives 300. With no digit or sign the result is MissingPosition,
// and a sign or point without digits gives 0.
double numberInName(std::string_view name) {
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
            start = i;
            break;
        }
    }
    if (start == std::string_view::npos) return MissingPosition;
    // Collect the number without blanks, as a leading-number reader does.
    std::string digits;
    std::size_t i = start;
    auto skipBlanks = [&] {
        while (i < name.size() && (name[i] == ' ' || name[i] == '\t')) ++i;
    };
    if (name[i] == '-' || name[i] == '+') digits += name[i++];
    bool any = false;
    for (skipBlanks(); i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]));
         skipBlanks())
        digits += name[i++], any = true;
    if (i < name.size() && name[i] == '.') {
        digits += name[i++];
        for (skipBlanks(); i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]));
             skipBlanks())
            digits += name[i++], any = true;
    }
    if (!any) return 0.0;
    if (i < name.size() && (name[i] == 'e' || name[i] == 'E' || name[i] == 'd' || name[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < name.size() && (name[j] == '-' || name[j] == '+')) exponent += name[j++];
        bool expDigits = false;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j])))
            exponent += name[j++], expDigits = true;
        if (expDigits) digits += exponent;
    }
    try {
        const double v = std::stod(digits);
        // Infinite values, or ones std::stod rejects as out of range, become MissingPosition.
        return std::isfinite(v) ? v : MissingPosition;
    } catch (...) {
        return MissingPosition;
    }
}

// Returns the names' numbers as positions only if they rise steadily. Each step must lie strictly
// between span/n/1000 and span/n*1000. Names "1", "2", "4" give span 3 and limits 0.001 and 1000,
// so {1, 2, 4} is returned. A falling list fails because its low limit exceeds its high limit, and
// a repeated number fails because a step of 0 is not above the low limit.
std::optional<std::vector<float>> positionsFromNames(const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    if (n == 0) return std::nullopt;
    std::vector<double> numbers(n);
    for (std::size_t i = 0; i < n; ++i) numbers[i] = numberInName(names[i]);
    const double first = numbers.front();
    const double last = numbers.back();
    // One name, equal first and last numbers, or an end number at or below -1e30 leaves no spacing
    // to judge.
    if (first == last || first <= -1e30 || last <= -1e30) return std::nullopt;
    const float span = static_cast<float>(last - first);
    const float perName = span / static_cast<float>(n);
    const float low = perName / 1000.0f;
    const float high = perName * 1000.0f;
    for (std::size_t i = 1; i < n; ++i) {
        const float d = static_cast<float>(numbers[i] - numbers[i - 1]);
        if (!(low < d && d < high)) return std::nullopt;
    }
    std::vector<float> result(n);
    for (std::size_t i = 0; i < n; ++i) result[i] = static_cast<float>(numbers[i]);
    return result;
}

}  // namespace kyd::chart
