// Rounding of date values to whole seconds.
#include "viewer/plt/JulianTime.h"

#include <cmath>

#include "platform/runtime/DateValue.h"

namespace kyd::plt {

namespace rt = kyd::platform::runtime;

namespace {

// Works in seconds so that halves are judged per second: 2.5 s stays 2 s (even) and 3.5 s becomes
// 4 s. A product that overflows to infinity returns the days unchanged.
double roundLinearToSecond(double days) {
    const double seconds = days * 86400.0;
    if (!std::isfinite(seconds)) return days;
    double whole = std::floor(seconds);
    const double fraction = seconds - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return whole / 86400.0;
}

}  // namespace

double julianToDate(double julian) { return rt::fromLinearDays(julian - kJulianOfDateZero); }

double dateToJulian(double date) { return rt::toLinearDays(date) + kJulianOfDateZero; }

double roundToSecond(double date) {
    if (!std::isfinite(date)) return date;
    // Rounds on the straight time line, not on the raw date value, because a date value before
    // zero counts its time of day forward.
    return rt::fromLinearDays(roundLinearToSecond(rt::toLinearDays(date)));
}

double roundedJulian(double date) {
    if (!std::isfinite(date)) return date;
    return roundLinearToSecond(rt::toLinearDays(date)) + kJulianOfDateZero;
}

JulianPeriod definePeriod(double dStart, double dEnd) {
    // Start 45000 with end 44000 gives end 45365; an equal end is kept.
    if (dEnd < dStart) dEnd = dStart + 365.0;
    return {roundedJulian(dStart), roundedJulian(dEnd)};
}

}  // namespace kyd::plt
