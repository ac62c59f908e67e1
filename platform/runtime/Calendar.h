// Proleptic Gregorian calendar arithmetic on day numbers counted from
// 1899-12-30 (day 0), shared by the date-value, formatting and parsing code.
#pragma once

#include <cstdint>

namespace kyd::platform::runtime::calendar {

// Plain year, month and day triple; civilFromDays always fills month 1..12 and a day valid in that
// month.
struct CivilDate {
    int year;
    int month;
    int day;
};

constexpr bool isLeapYear(std::int64_t year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is. Negative years still work, since a zero
    // remainder stays zero.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int daysInMonth(std::int64_t year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0 days, so any check of `day > daysInMonth` rejects it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Day number of a date (month 1..12, any day: it simply counts on).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, std::int64_t day) {
    // Counts years from March, so February's leap day falls at the end of the computed year.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Day of the March-based year: 1 March gives (0 + 2) / 5 = 0, 1 January gives (153 * 10 + 2) /
    // 5 = 306.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01, era * 146097 + dayOfEra equals 719468, so subtracting it and adding 25569
    // gives day 25569.
    return era * 146097 + dayOfEra - 719468 + 25569;  // 1970-01-01 is day 25569
}

constexpr CivilDate civilFromDays(std::int64_t days) {
    // Undoes the final shift of daysFromCivil, returning to the March-based count.
    days -= 25569 - 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

// Compile-time checks of the day-0 anchor used by all date values.
static_assert(daysFromCivil(1899, 12, 30) == 0);
static_assert(daysFromCivil(1900, 1, 1) == 2);
static_assert(civilFromDays(0).year == 1899 && civilFromDays(0).day == 30);

}  // namespace kyd::platform::runtime::calendar
