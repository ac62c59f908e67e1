// The English month and weekday names the date formatter writes and the date
// parser reads; they do not depend on the user's language.
#pragma once

#include <optional>
#include <string_view>

namespace kyd::platform::runtime {

// "Jan" .. "Dec" and "January" .. "December" for months 1 to 12 (empty otherwise).
std::string_view monthAbbreviation(int month);
std::string_view monthName(int month);

// "Sunday" .. "Saturday" for weekdays 1 to 7 (empty otherwise).
std::string_view weekdayName(int weekday);

// The month of a word, in any case: a month name or a beginning of it of at
// least three letters ("Jan", "Sept", "december").
std::optional<int> monthFromWord(std::string_view word);

}  // namespace kyd::platform::runtime
