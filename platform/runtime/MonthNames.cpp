// English month and weekday names (see MonthNames.h).
#include "platform/runtime/MonthNames.h"

#include <array>

namespace kyd::platform::runtime {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// An out-of-range month gives the empty view from monthName, whose prefix is empty too.
std::string_view monthAbbreviation(int month) { return monthName(month).substr(0, 3); }

std::string_view monthName(int month) {
    // Months are 1-based; the range check keeps the array index within 0..11.
    return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)]
                                     : std::string_view();
}

std::string_view weekdayName(int weekday) {
    return weekday >= 1 && weekday <= 7 ? kWeekdays[static_cast<std::size_t>(weekday - 1)]
                                        : std::string_view();
}

std::optional<int> monthFromWord(std::string_view word) {
    // Words shorter than three letters, such as "Ma" or "Ju", are refused.
    if (word.size() < 3) return std::nullopt;
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        const std::string_view name = kMonths[m];
        // A word longer than the name cannot be a beginning of it, so "Mayday" matches no month.
        if (word.size() > name.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < word.size() && match; ++i) {
            // The comparison is ASCII case-insensitive through lower, so "DEC", "Dec" and "dec"
            // all give 12.
            match = lower(word[i]) == lower(name[i]);
        }
        if (match) return static_cast<int>(m) + 1;
    }
    return std::nullopt;
}

}  // namespace kyd::platform::runtime
