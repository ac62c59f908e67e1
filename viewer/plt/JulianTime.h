// Time values of the history/map binding: the I/O library counts Julian days,
// the program date values (days since 30 December 1899 00:00).
#pragma once

namespace kyd::plt {

inline constexpr double kJulianOfDateZero = 2415018.5;

inline double julianToDate(double julian) { return julian - kJulianOfDateZero; }
inline double dateToJulian(double date) { return date + kJulianOfDateZero; }

// The date value rounded to the nearest whole second, halves to the even second.
double roundToSecond(double date);

// Rounded date value as a Julian day, as the library is given it when writing.
inline double roundedJulian(double date) { return dateToJulian(roundToSecond(date)); }

struct JulianPeriod {
    double start;
    double end;
};

// The period a new file is defined for, as rounded Julian days; an end before
// the start becomes the start plus 365 days.
JulianPeriod definePeriod(double dStart, double dEnd);

}  // namespace kyd::plt
