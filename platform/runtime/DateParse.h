// Reading dates and times from text, as the classic date conversion did.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kyd::platform::runtime {

// The order of day, month and year in numeric dates.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order in which a date pattern (formatDate codes) names day, month and year;
// YearMonthDay when it cannot be told.
DateOrder dateOrderOf(std::string_view pattern);

// The date value of a date and/or time text, or nullopt. Accepted, with blanks
// around the text ignored:
// - numeric dates of three fields separated by one kind of separator ("-", "/",
//   "." or blanks): a first field of three or four digits makes it year-month-day
//   ("2023-01-31", "2023/01/31", "2023.01.31"); otherwise the fields follow
//   `order`, and when that gives no valid date the day and month are swapped;
// - dates with an English month name or abbreviation ("2023 Jan 31",
//   "31 January 2023", "Jan 31, 2023");
// - a time "h:mm" or "h:mm:ss" (optionally with AM/PM) alone, or after the date
//   separated by blanks or "T" ("2023-01-31T10:15:00").
// Two-digit years mean 1930 to 2029. Dates that do not exist (2023-02-30, month
// 13), times beyond 23:59:59, and any other text give nullopt.
std::optional<double> parseDate(std::string_view text, DateOrder order);

// parseDate with the order of the locale's short date pattern (shortDateFormat()).
std::optional<double> parseDate(std::string_view text);
bool isDate(std::string_view text);

}  // namespace kyd::platform::runtime
