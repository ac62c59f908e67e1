// Text helpers of the chart model: replacing placeholders (optionally as whole
// words), splitting "Quantity (unit)" names, formatting date values, the
// chart-control name of a series, and x positions read from location names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::chart {

// Replaces occurrences of `find` (case-sensitive) by `with`, at most
// `maxCount`; with `wholeWord` only where the match is not part of a longer
// word (letters, digits and "_" make words). An empty `find` changes nothing.
std::string replaceText(std::string_view text, std::string_view find, std::string_view with,
                        bool wholeWord = false, int maxCount = 100000);
// Replaces the first occurrence only.
std::string replaceFirst(std::string_view text, std::string_view find, std::string_view with);
bool containsText(std::string_view text, std::string_view find);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string trimmed(std::string_view text);

struct QuantityUnit {
    std::string quantity;
    std::string unit;
};
// "Oxygen (mg/l)" -> {"Oxygen", "mg/l"}: the text before the first of "()[]"
// (trimmed) and the trimmed text inside the brackets.
QuantityUnit splitQuantityUnit(std::string_view name);

// A date value (days since 1899-12-30) in the chart's format codes
// ("yyyy mmm dd hh:mm", "dd mmm yy" ...).
std::string formatDate(double serial, const std::string& format);

// The chart-control name of a series: every character other than an ASCII
// letter or digit becomes "_", and "_" goes in front of a leading digit.
std::string seriesControlName(std::string_view name);

// Number read from a location name: from its first digit, "-" or "+" on, the
// longest leading part that reads as a decimal number (blanks skipped, an
// exponent accepted); MissingPosition when the name has no such character.
inline constexpr double MissingPosition = -1e31;
double numberInName(std::string_view name);
// Positions along a profile from location names, or nothing when the names do
// not give a steadily increasing sequence without extreme jumps.
std::optional<std::vector<float>> positionsFromNames(const std::vector<std::string>& names);

}  // namespace kyd::chart
