// Numeric helpers.
#include "common/strings/MathX.h"

#include <cmath>

#include "platform/runtime/NumberFormat.h"

namespace kyd::vitrum {

// Function-local static: built on the first call, with initialization the language makes
// thread-safe, and shared by every later caller.
MathX& mathX() {
    static MathX instance;
    return instance;
}

// An empty list returns the start value -1e30 unchanged.
double MathX::Max(const std::vector<double>& values) const {
    double m = -1e30;
    for (double v : values)
        if (v > m) m = v;
    return m;
}

// An empty list returns the start value 1e30 unchanged.
double MathX::Min(const std::vector<double>& values) const {
    double m = 1e30;
    for (double v : values)
        if (v < m) m = v;
    return m;
}

double MathX::Log10(double x) const { return std::log(x) / std::log(10.0); }
double MathX::Ln(double x) const { return std::log(x); }
double MathX::Floor(double x) const { return std::floor(x); }
// Adds 0.99999999999999 before flooring: Ceil(2.1) = floor(3.09999...) = 3, while Ceil(2) =
// floor(2.99999999999999) = 2.
double MathX::Ceil(double x) const { return std::floor(x + 0.99999999999999); }

// Relative comparison of b against a: a = 100, b = 101 and Tollerance = 0.01 give |1.01 - 1| =
// 0.01, so true; a zero is similar only to an exact zero.
bool MathX::isSimilar(double a, double b, double Tollerance) const {
    if (a == b) return true;
    if (a == 0 || b == 0) return false;
    return std::fabs(b / a - 1.0) <= Tollerance;
}

double MathX::Modules(double x, double y) const { return std::sqrt(x * x + y * y); }

// Radians from the positive x axis: for x > 0 and y <= 0 adding 2π puts the result in (3π/2, 2π],
// so (1, 0) gives 2π; for x < 0 adding π gives (π/2, 3π/2); on the y axis it is π/2 above and 3π/2
// otherwise, the origin included.
double MathX::Angle(double x, double y) const {
    if (x > 0 && y > 0) return std::atan(y / x);
    if (x > 0) return std::atan(y / x) + 2 * pi();
    if (x < 0) return std::atan(y / x) + pi();
    return y > 0 ? pi() / 2 : 3 * pi() / 2;
}

bool MathX::Odd(double x) const {
    const double r = std::nearbyint(x);  // the operands of Mod are rounded half to even
    return std::fmod(r, 2.0) == 1.0;
}

// Equals π/2 − Angle wrapped into [0, 2π) for Angle in [0, 2π]: Angle = π gives 1.5π, Angle = 2π
// gives π/2.
double MathX::MapAngle(double Angle) const {
    return Angle > pi() / 2 ? 2.5 * pi() - Angle : pi() / 2 - Angle;
}

std::string MathX::FixDigits(double Number, std::int32_t DigitCount) const {
    // a becomes the decimal exponent of |Number| (12345 gives 4, 0.0123 gives -2) and n the count
    // of digits before the point, at least 1; the branches below choose plain or exponent form
    // from them.
    const double magnitude = std::fabs(Number);
    int a = 0;
    if (magnitude > 0 && std::isfinite(magnitude)) {
        a = static_cast<int>(std::floor(std::log10(magnitude)));
        // log10 of exact powers of ten may land just below the exponent.
        if (std::pow(10.0, a + 1) <= magnitude) ++a;
        if (std::pow(10.0, a) > magnitude) --a;
    }
    const double whole = std::trunc(magnitude);
    const int n = whole < 1 ? 1 : static_cast<int>(std::floor(std::log10(whole))) + 1;
    auto decimals = [](int count) {
        return count > 0 ? "0." + std::string(static_cast<std::size_t>(count), '0') : std::string("0");
    };
    std::string out;
    // With DigitCount 3: 123 takes format "0"; 12.3 has n = 2 and gets one decimal; 0.0123 has a =
    // -2 and gets 3 - 1 + 2 = 4 decimals; 12345 falls to the exponent form, 1.2345 formatted with
    // "0.00" followed by "e4".
    if (n == DigitCount)
        out = platform::runtime::formatNumber(Number, "0");
    else if (a >= 0 && n < DigitCount)
        out = platform::runtime::formatNumber(Number, decimals(DigitCount - n));
    else if (a >= -3 && a < 0)
        out = platform::runtime::formatNumber(Number, decimals(DigitCount - n - a));
    else
        out = platform::runtime::formatNumber(Number / std::pow(10.0, a), decimals(DigitCount - 1)) +
              "e" + std::to_string(a);
    // Only the first comma in the formatted text is turned into a period.
    const auto comma = out.find(',');
    if (comma != std::string::npos) out[comma] = '.';
    return out;
}

}  // namespace kyd::vitrum
