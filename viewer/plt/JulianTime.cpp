// Rounding of date values to whole seconds.
#include "viewer/plt/JulianTime.h"

#include <cmath>

namespace kyd::plt {

double roundToSecond(double date) {
    const double seconds = date * 86400.0;
    if (!std::isfinite(seconds)) return date;
    double whole = std::floor(seconds);
    const double fraction = seconds - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return whole / 86400.0;
}

JulianPeriod definePeriod(double dStart, double dEnd) {
    if (dEnd < dStart) dEnd = dStart + 365.0;
    return {roundedJulian(dStart), roundedJulian(dEnd)};
}

}  // namespace kyd::plt
