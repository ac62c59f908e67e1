// Time reference of a history/map file: parsing and writing line 4, time conversions.
#include "platform/zevozuv/TimeReference.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/zevozuv/PltError.h"

namespace zevozuv {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 0000-03-01 (the start of the 400-year eras below) to 1899-12-30.
constexpr int64_t kDaysFromEpochShift = 693899;
// 0001-01-01 and 10000-01-01 as days since 1899-12-30.
constexpr int64_t kFirstDay = -693593;
// kEndDay is exclusive: secondsOfJulian accepts from kFirstDay days up to, but not including,
// kEndDay days, so the last second of year 9999 is the latest moment accepted.
constexpr int64_t kEndDay = 2958466;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `pos`; false when any is not a digit.
bool readNumber(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!isDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool isDateSeparator(char c) { return c == '.' || c == '-' || c == '/'; }

unsigned daysInMonth(int year, int month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 1900 gives February 28 days, 2000 gives 29. The month must be 1..12
    // because the table is indexed with month - 1.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// "YYYY.MM.DD HH:MM:SS" at the start of `text`.
bool parseDateTime(std::string_view text, int64_t& seconds) {
    int year, month, day, hour, minute, second;
    // The positions are fixed: separators at 4 and 7, a blank at 10 and colons at 13 and 16, so
    // the text must hold at least 19 characters. parse makes sure of this by requiring 23
    // characters before it passes the text from position 4.
    if (!readNumber(text, 0, 4, year) || !isDateSeparator(text[4]) ||
        !readNumber(text, 5, 2, month) || !isDateSeparator(text[7]) ||
        !readNumber(text, 8, 2, day) || text[10] != ' ' || !readNumber(text, 11, 2, hour) ||
        text[13] != ':' || !readNumber(text, 14, 2, minute) || text[16] != ':' ||
        !readNumber(text, 17, 2, second)) {
        return false;
    }
    // The month is range-checked before daysInMonth is called, and || short-circuits, so the month
    // table is never indexed out of range. Negative fields cannot occur because only digits were
    // read.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }
    seconds = daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return true;
}

// The unit after "scu=": blanks, digits; at least 1.
bool parseUnit(std::string_view text, int32_t& unit) {
    size_t at = text.find("scu=");
    if (at == std::string_view::npos) return false;
    size_t pos = at + 4;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    int64_t value = 0;
    size_t digits = 0;
    // At most 11 digits are taken, so the int64 cannot overflow, and a number too large for int32
    // is rejected below instead of wrapping.
    while (pos < text.size() && isDigit(text[pos]) && digits < 11) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0 || value < 1 || value > std::numeric_limits<int32_t>::max()) return false;
    unit = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before. Flooring
    // the era puts negative years into the right 400-year era of 146097 days.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - kDaysFromEpochShift;
}

void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // This is the inverse of daysFromCivil. It shifts to the March-based count, splits that into
    // era and day of era (0..146096), then recovers the year of era, the day of year and the month
    // index mp counted from March.
    days += kDaysFromEpochShift;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

int64_t secondsOfJulian(double julian) {
    // The range test runs on the double before the cast, so NaN, infinities and huge values throw
    // instead of overflowing the conversion.
    double seconds = std::nearbyint((julian - kJulianOfDateZero) * kSecondsPerDay);
    if (!std::isfinite(seconds) || seconds < static_cast<double>(kFirstDay * kSecondsPerDay) ||
        seconds >= static_cast<double>(kEndDay * kSecondsPerDay)) {
        throw PltError(kBadDateTime, "Julian day out of range: " + std::to_string(julian));
    }
    return static_cast<int64_t>(seconds);
}

double TimeReference::julianOf(int32_t t) const {
    const int64_t seconds = t0Seconds + static_cast<int64_t>(t) * unitSeconds;
    return kJulianOfDateZero + static_cast<double>(seconds) / kSecondsPerDay;
}

int32_t TimeReference::timeOf(double julian) const {
    const int64_t seconds = secondsOfJulian(julian) - t0Seconds;
    // The result is rounded to the nearest whole unit: 90 s with a 60 s unit is 1.5 units, which
    // nearbyint rounds to 2. The range test on the double keeps the cast to int32 defined.
    const double units = std::nearbyint(static_cast<double>(seconds) / unitSeconds);
    if (units < std::numeric_limits<int32_t>::min() ||
        units > std::numeric_limits<int32_t>::max()) {
        throw PltError(kBadDateTime, "Time " + std::to_string(julian) +
                                         " does not fit the file's time unit of " +
                                         std::to_string(unitSeconds) + " s");
    }
    return static_cast<int32_t>(units);
}

std::string TimeReference::line() const {
    // Integer division truncates toward zero, so a T0 before date zero needs this correction:
    // t0Seconds -1 gives days 0 and rest -1, which become days -1 and rest 86399.
    int64_t days = t0Seconds / kSecondsPerDay;
    int64_t rest = t0Seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char text[64];
    // The text is 4 + 19 + 7 + 8 + 2 = 40 characters when the unit has at most 8 digits. resize
    // cuts a longer text, or pads a shorter one, to the header width.
    std::snprintf(text, sizeof text, "T0: %04lld.%02u.%02u %02lld:%02lld:%02lld  (scu=%8ds)",
                  static_cast<long long>(year), month, day, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60),
                  unitSeconds);
    std::string result(text);
    result.resize(kHeaderLineLength, ' ');
    return result;
}

TimeReference TimeReference::parse(std::string_view line) {
    TimeReference ref;
    if (line.size() < 23 || line.substr(0, 3) != "T0:") return ref;
    int64_t seconds;
    if (!parseDateTime(line.substr(4), seconds)) return ref;
    ref.t0Seconds = seconds;
    int32_t unit;
    if (parseUnit(line.substr(23), unit)) ref.unitSeconds = unit;
    return ref;
}

TimeReference TimeReference::forSpan(double startJulian, double endJulian) {
    TimeReference ref;
    ref.t0Seconds = secondsOfJulian(startJulian);
    double span = (endJulian - startJulian) * kSecondsPerDay;
    if (!std::isfinite(span) || span < 0) span = 0;
    // The first unit that fits int32 is kept, and if none fits the loop ends on 86400. For
    // example, a century is about 3.16e9 s, which is too many for int32, but at 60 s it is about
    // 5.26e7 units.
    for (int32_t unit : {1, 60, 3600, 86400}) {
        ref.unitSeconds = unit;
        if (span / unit <= std::numeric_limits<int32_t>::max()) break;
    }
    return ref;
}

}  // namespace zevozuv
