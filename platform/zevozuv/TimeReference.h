// Time reference of a history/map file: T0 and the clock unit of header line 4, and the
// conversions between record times, whole seconds and Julian days.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zevozuv {

// Julian day of date value 0 (1899-12-30 00:00:00).
inline constexpr double kJulianOfDateZero = 2415018.5;
inline constexpr int kHeaderLineLength = 40;

struct TimeReference {
    int64_t t0Seconds = 0;    // T0 in seconds since 1899-12-30 00:00:00
    int32_t unitSeconds = 1;  // the system clock unit

    // Julian day of a record whose time is `t`.
    double julianOf(int32_t t) const;

    // Record time of a Julian day, rounded to the unit; throws (40) when it does not fit.
    int32_t timeOf(double julian) const;

    // The 40-character line 4: "T0: YYYY.MM.DD HH:MM:SS  (scu=NNNNNNNs)".
    std::string line() const;

    // Reads line 4; a line without a readable T0 gives date value 0, one without a readable
    // unit gives 1 s. Never fails.
    static TimeReference parse(std::string_view line);

    // The reference for a file defined from `startJulian` to `endJulian`: T0 the start rounded
    // to the second, unit 1 s grown to 60, 3600, 86400 s while the span in units does not fit
    // an int32. Throws (40) for a start that cannot be written as T0.
    static TimeReference forSpan(double startJulian, double endJulian);
};

// Whole seconds since 1899-12-30 00:00:00 of a Julian day, rounded half to even; throws (40)
// for values that are not finite or not within the years 1..9999.
int64_t secondsOfJulian(double julian);

// Days since 1899-12-30 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace zevozuv
