// MathX: the global object of numeric helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/Object.h"

namespace kyd::vitrum {

class MathX : public com::Object {
public:
    double Max(const std::vector<double>& values) const;  // from -1e30
    double Min(const std::vector<double>& values) const;  // from 1e30
    double Log10(double x) const;
    double Ln(double x) const;
    double Floor(double x) const;
    double Ceil(double x) const;
    bool isSimilar(double a, double b, double Tollerance) const;
    double pi() const { return 3.14159265358979; }
    double e() const { return 2.71828182845905; }
    double Modules(double x, double y) const;
    double Angle(double x, double y) const;
    double Deg() const { return pi() / 180.0; }
    bool Odd(double x) const;
    double MapAngle(double Angle) const;
    // Text of Number with DigitCount significant digits ("1.23e3", "0.0123").
    std::string FixDigits(double Number, std::int32_t DigitCount) const;
};

// The process-wide instance (a global object needs no creation).
MathX& mathX();

}  // namespace kyd::vitrum
