// Shortest float digits in the general number layout (see FloatText.h).
//
// The digits are found as std::to_chars finds them, by the shortest
// round-trip method for 32-bit floats of Ulf Adams (Ryu, PLDI 2018), written
// out here because the C++ library's general routine costs three times as
// much, and an export formats billions of values. Its tables of powers of
// five are computed when the program starts.
#include "viewer/dataset/FloatText.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kyd::dataset {

namespace {

constexpr int kMantissaBits = 23;
constexpr int kBias = 127;
constexpr int kPow5InvBits = 59;
constexpr int kPow5Bits = 61;

// ceil(log2(5^e)) for e > 0, 1 for e = 0.
constexpr std::int32_t pow5bits(std::int32_t e) {
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(e) * 1217359) >> 19) + 1);
}
constexpr std::uint32_t log10Pow2(std::int32_t e) {
    return static_cast<std::uint32_t>((static_cast<std::uint32_t>(e) * 78913) >> 18);
}
constexpr std::uint32_t log10Pow5(std::int32_t e) {
    return static_cast<std::uint32_t>((static_cast<std::uint32_t>(e) * 732923) >> 20);
}

struct Pow5Tables {
    std::array<std::uint64_t, 31> inverse{};  // floor(2^(pow5bits(q) - 1 + 59) / 5^q) + 1
    std::array<std::uint64_t, 47> power{};    // the top 61 bits of 5^i
    Pow5Tables() {
        using U128 = unsigned __int128;
        U128 five = 1;
        for (std::int32_t i = 0; i < 47; ++i, five *= 5) {
            const std::int32_t shift = pow5bits(i) - kPow5Bits;
            power[static_cast<std::size_t>(i)] =
                static_cast<std::uint64_t>(shift >= 0 ? five >> shift : five << -shift);
            if (i < 31) {
                const std::int32_t bits = pow5bits(i) - 1 + kPow5InvBits;
                // 2^128 does not fit; 5^i never divides it, so 2^128 - 1 gives the same quotient.
                const U128 numerator = bits >= 128 ? ~U128{0} : U128{1} << bits;
                inverse[static_cast<std::size_t>(i)] =
                    static_cast<std::uint64_t>(numerator / five) + 1;
            }
        }
    }
};

const Pow5Tables& tables() {
    static const Pow5Tables t;
    return t;
}

inline std::uint32_t mulShift(std::uint32_t m, std::uint64_t factor, std::int32_t shift) {
    const std::uint64_t low = static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(factor);
    const std::uint64_t high = static_cast<std::uint64_t>(m) * (factor >> 32);
    return static_cast<std::uint32_t>(((low >> 32) + high) >> (shift - 32));
}

inline bool multipleOfPowerOf5(std::uint32_t value, std::uint32_t p) {
    std::uint32_t count = 0;
    while (value != 0 && value % 5 == 0) {
        value /= 5;
        ++count;
    }
    return count >= p;
}

inline bool multipleOfPowerOf2(std::uint32_t value, std::uint32_t p) {
    return (value & ((1u << p) - 1)) == 0;
}

// The shortest digits and decimal exponent of a finite, non-zero float with
// these mantissa and exponent bits.
struct Decimal {
    std::uint32_t digits;
    std::int32_t exponent;
};

Decimal shortest(std::uint32_t ieeeMantissa, std::uint32_t ieeeExponent) {
    const Pow5Tables& t = tables();
    std::int32_t e2;
    std::uint32_t m2;
    if (ieeeExponent == 0) {
        e2 = 1 - kBias - kMantissaBits - 2;
        m2 = ieeeMantissa;
    } else {
        e2 = static_cast<std::int32_t>(ieeeExponent) - kBias - kMantissaBits - 2;
        m2 = (1u << kMantissaBits) | ieeeMantissa;
    }
    const bool acceptBounds = (m2 & 1) == 0;

    // The interval of decimals that read back as this float.
    const std::uint32_t mv = 4 * m2;
    const std::uint32_t mp = 4 * m2 + 2;
    const std::uint32_t mmShift = ieeeMantissa != 0 || ieeeExponent <= 1;
    const std::uint32_t mm = 4 * m2 - 1 - mmShift;

    std::uint32_t vr, vp, vm;
    std::int32_t e10;
    bool vmIsTrailingZeros = false;
    bool vrIsTrailingZeros = false;
    std::uint32_t lastRemovedDigit = 0;
    if (e2 >= 0) {
        const std::uint32_t q = log10Pow2(e2);
        e10 = static_cast<std::int32_t>(q);
        const std::int32_t k = kPow5InvBits + pow5bits(static_cast<std::int32_t>(q)) - 1;
        const std::int32_t i = -e2 + static_cast<std::int32_t>(q) + k;
        vr = mulShift(mv, t.inverse[q], i);
        vp = mulShift(mp, t.inverse[q], i);
        vm = mulShift(mm, t.inverse[q], i);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            const std::int32_t l = kPow5InvBits + pow5bits(static_cast<std::int32_t>(q - 1)) - 1;
            lastRemovedDigit =
                mulShift(mv, t.inverse[q - 1], -e2 + static_cast<std::int32_t>(q) - 1 + l) % 10;
        }
        if (q <= 9) {
            if (mv % 5 == 0)
                vrIsTrailingZeros = multipleOfPowerOf5(mv, q);
            else if (acceptBounds)
                vmIsTrailingZeros = multipleOfPowerOf5(mm, q);
            else
                vp -= multipleOfPowerOf5(mp, q);
        }
    } else {
        const std::uint32_t q = log10Pow5(-e2);
        e10 = static_cast<std::int32_t>(q) + e2;
        const std::int32_t i = -e2 - static_cast<std::int32_t>(q);
        const std::int32_t k = pow5bits(i) - kPow5Bits;
        std::int32_t j = static_cast<std::int32_t>(q) - k;
        vr = mulShift(mv, t.power[static_cast<std::size_t>(i)], j);
        vp = mulShift(mp, t.power[static_cast<std::size_t>(i)], j);
        vm = mulShift(mm, t.power[static_cast<std::size_t>(i)], j);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            j = static_cast<std::int32_t>(q) - 1 - (pow5bits(i + 1) - kPow5Bits);
            lastRemovedDigit = mulShift(mv, t.power[static_cast<std::size_t>(i + 1)], j) % 10;
        }
        if (q <= 1) {
            vrIsTrailingZeros = true;
            if (acceptBounds)
                vmIsTrailingZeros = mmShift == 1;
            else
                --vp;
        } else if (q < 31) {
            vrIsTrailingZeros = multipleOfPowerOf2(mv, q - 1);
        }
    }

    // The shortest decimal in the interval, rounded correctly.
    std::int32_t removed = 0;
    std::uint32_t output;
    if (vmIsTrailingZeros || vrIsTrailingZeros) {
        while (vp / 10 > vm / 10) {
            vmIsTrailingZeros &= vm % 10 == 0;
            vrIsTrailingZeros &= lastRemovedDigit == 0;
            lastRemovedDigit = vr % 10;
            vr /= 10;
            vp /= 10;
            vm /= 10;
            ++removed;
        }
        if (vmIsTrailingZeros) {
            while (vm % 10 == 0) {
                vrIsTrailingZeros &= lastRemovedDigit == 0;
                lastRemovedDigit = vr % 10;
                vr /= 10;
                vp /= 10;
                vm /= 10;
                ++removed;
            }
        }
        if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4;
        output =
            vr + ((vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5);
    } else {
        while (vp / 10 > vm / 10) {
            lastRemovedDigit = vr % 10;
            vr /= 10;
            vp /= 10;
            vm /= 10;
            ++removed;
        }
        output = vr + (vr == vm || lastRemovedDigit >= 5);
    }
    return {output, e10 + removed};
}

}  // namespace

char* writeFloatText(char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t ieeeMantissa = bits & ((1u << kMantissaBits) - 1);
    const std::uint32_t ieeeExponent = (bits >> kMantissaBits) & 0xffu;
    if (ieeeExponent == 0xffu) {
        if (ieeeMantissa != 0) return std::memcpy(out, "NaN", 3), out + 3;
        if (bits >> 31) return std::memcpy(out, "-Inf", 4), out + 4;
        return std::memcpy(out, "Inf", 3), out + 3;
    }
    if (bits >> 31) *out++ = '-';
    if (ieeeExponent == 0 && ieeeMantissa == 0) {
        *out++ = '0';
        return out;
    }

    const Decimal d = shortest(ieeeMantissa, ieeeExponent);
    // Its digits, most significant first (at most nine), two at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[10];
    char* first = digits + 10;
    std::uint32_t v = d.digits;
    while (v >= 100) {
        const std::uint32_t pair = v % 100;
        v /= 100;
        first -= 2;
        std::memcpy(first, kPairs + 2 * pair, 2);
    }
    if (v >= 10) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * v, 2);
    } else {
        *--first = static_cast<char>('0' + v);
    }
    const int count = static_cast<int>(digits + 10 - first);
    const int exponent = d.exponent + count - 1;  // of the first digit

    // std::to_chars takes the fixed form where it is not longer than the
    // scientific one; an integer in fixed form is then written exactly (the
    // closest text of its length), not as its shortest digits and zeros.
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixedLength = exponent < 0           ? count + 1 - exponent
                            : count > exponent + 1 ? count + 1
                                                   : exponent + 1;
    if (fixedLength <= scientificLength && exponent >= count - 1) {
        const std::uint64_t m =
            ieeeExponent == 0 ? ieeeMantissa : ieeeMantissa | (1u << kMantissaBits);
        const int shift =
            static_cast<int>(ieeeExponent == 0 ? 1 : ieeeExponent) - kBias - kMantissaBits;
        std::uint64_t whole = shift >= 0 ? m << shift : m >> -shift;
        char text[24];
        int n = 0;
        do {
            text[23 - n++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        std::memcpy(out, text + 24 - n, static_cast<std::size_t>(n));
        return out + n;
    }

    // Otherwise the layout of the general number format ("%.15g"): the
    // scientific form outside 1E-4 up to below 1E+15.
    if (exponent < -4 || exponent >= 15) {
        *out++ = first[0];
        if (count > 1) {
            *out++ = '.';
            for (int i = 1; i < count; ++i) *out++ = first[i];
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        *out++ = static_cast<char>('0' + magnitude / 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) *out++ = '0';
        for (int i = 0; i < count; ++i) *out++ = first[i];
        return out;
    }
    // exponent + 1 integer digits, zeros where the digits run out.
    for (int i = 0; i <= exponent; ++i) *out++ = i < count ? first[i] : '0';
    if (count > exponent + 1) {
        *out++ = '.';
        for (int i = exponent + 1; i < count; ++i) *out++ = first[i];
    }
    return out;
}

}  // namespace kyd::dataset
