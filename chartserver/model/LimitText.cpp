// Reading typed axis limits.
#include "chartserver/model/LimitText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "chartserver/model/CaptionText.h"
#include "platform/runtime/DateParse.h"

namespace kyd::chart {

namespace {

std::optional<double> readNumber(std::string text) {
    // One kind of decimal separator: "9,5" as well as "9.5"; a text with both
    // ("1,234.5") keeps "," as thousands separator and is refused as ambiguous.
    const bool comma = text.find(',') != std::string::npos;
    const bool point = text.find('.') != std::string::npos;
    if (comma && point) return std::nullopt;
    if (comma) {
        if (text.find(',') != text.rfind(',')) return std::nullopt;
        text[text.find(',')] = '.';
    }
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> readLimitText(std::string_view text, bool dateAxis) {
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    if (!dateAxis) return readNumber(t);
    namespace rt = platform::runtime;
    if (auto d = rt::parseDate(t, rt::DateOrder::YearMonthDay)) return d;
    // A date value as a number (what the box shows for a date axis without dates).
    return readNumber(t);
}

}  // namespace kyd::chart
