// Conversions between date values and calendar parts (see DateValue.h).
#include "platform/runtime/DateValue.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/runtime/Calendar.h"

namespace kyd::platform::runtime {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Linear day numbers of 0100-01-01 and of 9999-12-31 23:59:59.
const double kFirstDay = static_cast<double>(calendar::daysFromCivil(100, 1, 1));
// Includes 23:59:59 as a fraction of the last day; splitDate clamps values to these two ends.
const double kLastDay =
    static_cast<double>(calendar::daysFromCivil(9999, 12, 31)) + 86399.0 / 86400.0;

// Rounds toward minus infinity: floorDiv(-1, 12) is -1, where -1 / 12 is 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

double toLinearDays(double dateValue) {
    // Non-negative values and NaN, for which `< 0` is false, are already linear and returned as
    // they are.
    if (!(dateValue < 0)) return dateValue;
    const double days = std::ceil(dateValue);  // the whole part, counted back
    // For -1.25, ceil gives -1 and the result is -1 + 0.25 = -0.75: day -1 plus a quarter day on
    // the forward time line.
    return days + (days - dateValue);
}

double fromLinearDays(double linearDays) {
    if (!(linearDays < 0)) return linearDays;
    // Inverse of toLinearDays: -0.75 floors to -1 with fraction 0.25, giving -1.25.
    const double days = std::floor(linearDays);
    const double fraction = linearDays - days;
    return days - fraction;
}

double dateSerial(int year, int month, int day) {
    std::int64_t y = year;
    // Years 0..29 become 2000..2029 and 30..99 become 1930..1999; other years are left as given.
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    // Carries months over: month 13 gives m0 = 12, so the year goes up by one and m = 1. Month 0
    // gives m0 = -1, so the year goes down by one and m = 12.
    y += floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    // The day is an offset from the 1st, so day 0 is the last day of the previous month.
    return static_cast<double>(calendar::daysFromCivil(y, m, 1) +
                               (static_cast<std::int64_t>(day) - 1));
}

double timeSerial(int hour, int minute, int second) {
    const double seconds = static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 +
                           static_cast<double>(second);
    // Negative times are stored in date-value form: -6 hours is linear -0.25, which gives -1 -
    // 0.75 = -1.75.
    return fromLinearDays(seconds / kSecondsPerDay);
}

double dateTimeSerial(int year, int month, int day, int hour, int minute, double second) {
    const double seconds =
        static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 + second;
    return fromLinearDays(dateSerial(year, month, day) + seconds / kSecondsPerDay);
}

DateParts splitDate(double dateValue) {
    double linear = toLinearDays(dateValue);
    // NaN becomes day 0, 1899-12-30; infinities are clamped by the next two lines.
    if (std::isnan(linear)) linear = 0;
    if (linear < kFirstDay) linear = kFirstDay;
    if (linear > kLastDay) linear = kLastDay;
    // Rounding to the whole second comes before the split, so 23:59:59.6 carries into the next
    // day.
    const auto totalSeconds = static_cast<std::int64_t>(std::llround(linear * kSecondsPerDay));
    const std::int64_t days = floorDiv(totalSeconds, 86400);
    const auto secondOfDay = static_cast<int>(totalSeconds - days * 86400);
    const calendar::CivilDate date = calendar::civilFromDays(days);
    return {date.year,       date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
            secondOfDay % 60};
}

int weekDay(double dateValue) {
    const DateParts parts = splitDate(dateValue);
    const std::int64_t days = calendar::daysFromCivil(parts.year, parts.month, parts.day);
    // Day 0, 1899-12-30, was a Saturday.
    return static_cast<int>((days % 7 + 7 + 6) % 7) + 1;
}

double now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r converts to local time in a caller-supplied struct; if it fails, 0 is returned,
    // which is 1899-12-30.
    if (localtime_r(&t, &local) == nullptr) return 0;
    return dateTimeSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

}  // namespace kyd::platform::runtime
