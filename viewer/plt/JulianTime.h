// Time values of the history/map binding: the I/O library counts Julian days,
// the program date values (days since 30 December 1899 00:00).
#pragma once

namespace kyd::plt {

inline constexpr double kJulianOfDateZero = 2415018.5;

// Julian days run straight through 1899-12-30; date values before it count
// their days back and their time of day forward, so both conversions go
// through the straight time line.
double julianToDate(double julian);
double dateToJulian(double date);

// The date value rounded to the nearest whole second, halves to the even second.
double roundToSecond(double date);

// Rounded date value as a Julian day, as the library is given it when writing.
double roundedJulian(double date);

struct JulianPeriod {
    double start;
    double end;
};

// The period a new file is defined for, as rounded Julian days; an end before
// the start becomes the start plus 365 days.
JulianPeriod definePeriod(double dStart, double dEnd);

}  // namespace kyd::plt
