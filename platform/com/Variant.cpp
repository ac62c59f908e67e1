// Conversions and comparison of component-model values.
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/com/ComError.h"
#include "platform/com/PlainArray.h"

namespace kyd::com {

namespace {

// Each raiser is [[noreturn]], which lets the conversion lambdas, toObject and array end in a call
// without returning a value. The numbers are those listed in Variant.h: 13, 6 and 94.
[[noreturn]] void typeMismatch() { throw ComError(errors::TypeMismatch, "Variant", "Type mismatch"); }
[[noreturn]] void overflow() { throw ComError(errors::Overflow, "Variant", "Overflow"); }
[[noreturn]] void invalidNull() { throw ComError(94, "Variant", "Invalid use of Null"); }

// Strips only spaces and tabs from both ends. Other whitespace, such as a newline, stays and then
// makes parseNumber fail.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// ASCII-only case folding, used for the words true and false. Bytes outside A-Z are compared
// unchanged.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Zero is tested first, so -0.0 also prints as "0". Otherwise to_chars in general format with
// `digits` significant digits picks fixed or exponent form, and the exponent letter is raised to
// upper case: 1e15 at 15 digits gives "1e+15", then "1E+15".
std::string generalText(double v, int digits) {
    if (v == 0) return "0";
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::string out(buf, res.ptr);
    for (auto& c : out)
        if (c == 'e') c = 'E';
    return out;
}

// Date serial as yyyy-mm-dd hh:nn:ss (the date alone when there is no time,
// the time alone for serials below one day, as the model's text conversion).
// The whole part (towards zero) is the day, the fraction's size the time.
std::string dateText(double serial) {
    // Truncating towards zero keeps day and time apart for negative serials. -1.25 gives day -1
    // and a quarter day, so 06:00:00 on 1899-12-29.
    long long days = static_cast<long long>(std::trunc(serial));
    long long secs = std::llround(std::fabs(serial - static_cast<double>(days)) * 86400.0);
    // Rounding to whole seconds can reach a full day when the fraction is just under 1. The carry
    // moves one day away from zero, so the clock never shows 24:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    // Civil date from days since 1970-01-01 (1899-12-30 is day -25569).
    const long long z = days - 25569 + 719468;
    // Days are counted in 400-year eras of 146097 days, with years starting on March 1 so the leap
    // day falls last. The floor division keeps days before the era origin correct.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the previous March, so they move into the
    // next calendar year.
    if (m <= 2) ++y;
    char buf[128];
    // Day zero with a time prints the time alone, so 0.25 gives "06:00:00". A whole serial prints
    // the date alone.
    if (days == 0 && secs != 0) {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60,
                      secs % 60);
    } else if (secs == 0) {
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", y, m, d);
    } else {
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d,
                      secs / 3600, secs / 60 % 60, secs % 60);
    }
    return buf;
}

// std::round sends halves away from zero. An exact .5 fraction is instead rounded to the even
// neighbour through v/2: 2.5 gives 2*round(1.25)=2, 3.5 gives 2*round(1.75)=4, and -2.5 gives -2.
double roundHalfEven(double v) {
    double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

}  // namespace

Variant::Variant(PlainArray array) : v_(std::make_shared<const PlainArray>(std::move(array))) {}
Variant::Variant(std::shared_ptr<const PlainArray> array) : v_(std::move(array)) {
    // A null array pointer becomes empty, so a held ArrayPtr is non-null when array() and
    // operator== dereference it.
    if (!std::get<ArrayPtr>(v_)) v_ = std::monostate{};
}

Variant Variant::missing() {
    Variant v;
    v.v_ = MissingTag{};
    return v;
}
Variant Variant::null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
}
Variant Variant::date(double serial) {
    Variant v;
    v.v_ = DateTag{serial};
    return v;
}

VarType Variant::type() const {
    // The case numbers follow the order of the alternatives in v_, so reordering that list changes
    // these results and the range in isNumeric. Missing reports Error, the model's marker for an
    // omitted argument.
    switch (v_.index()) {
        case 0: return VarType::Empty;
        case 1: return VarType::Error;
        case 2: return VarType::Null;
        case 3: return VarType::Boolean;
        case 4: return VarType::Integer;
        case 5: return VarType::Long;
        case 6: return VarType::Byte;
        case 7: return VarType::Single;
        case 8: return VarType::Double;
        case 9: return VarType::Date;
        case 10: return VarType::String;
        case 11: return VarType::Object;
        default: return VarType::Variant;  // arrays: see array().elementType()
    }
}

bool Variant::isNumeric() const {
    const auto i = v_.index();
    // Indices 3 to 9 are bool, int16, int32, uint8, float, double and DateTag.
    return i >= 3 && i <= 9;
}

bool Variant::isNothing() const {
    if (isEmpty() || isMissing()) return true;
    // An object reference that holds no object also counts as nothing.
    if (auto p = std::get_if<ObjectPtr>(&v_)) return !*p;
    return false;
}

double Variant::toDouble() const {
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            // Empty reads as 0, True as -1 and Null raises 94. Missing, objects and arrays reach
            // the final else and raise 13.
            if constexpr (std::is_same_v<T, std::monostate>) return 0.0;
            else if constexpr (std::is_same_v<T, NullTag>) invalidNull();
            else if constexpr (std::is_same_v<T, bool>) return x ? -1.0 : 0.0;
            else if constexpr (std::is_same_v<T, DateTag>) return x.serial;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(x);
            else if constexpr (std::is_same_v<T, std::string>) {
                double d;
                // A text is first read strictly as a number, then as true or false in any case (-1
                // and 0). Anything else, including an empty text or an out-of-range one like
                // "1e999", raises 13.
                if (parseNumber(x, d)) return d;
                const auto t = trimBlanks(x);
                if (equalsNoCase(t, "true")) return -1.0;
                if (equalsNoCase(t, "false")) return 0.0;
                typeMismatch();
            } else
                typeMismatch();
        },
        v_);
}

double Variant::toDate() const {
    if (isNull()) invalidNull();
    return toDouble();
}

float Variant::toSingle() const {
    const double d = toDouble();
    // Only finite values beyond float's range raise 6. Infinities and NaN convert unchanged.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) overflow();
    return static_cast<float>(d);
}

std::int32_t Variant::toLong() const {
    // An int32 is returned as it is, without the trip through double.
    if (auto p = std::get_if<std::int32_t>(&v_)) return *p;
    const double r = roundHalfEven(toDouble());
    // The range test is negated so that NaN, which fails every comparison, also raises overflow.
    // The same form is used for Integer and Byte.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return static_cast<std::int32_t>(r);
}

std::int16_t Variant::toInteger() const {
    const double r = roundHalfEven(toDouble());
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return static_cast<std::int16_t>(r);
}

std::uint8_t Variant::toByte() const {
    const double r = roundHalfEven(toDouble());
    // -1 and 256 both raise 6. 255.5 rounds half to even to 256 and raises as well.
    if (!(r >= 0.0 && r <= 255.0)) overflow();
    return static_cast<std::uint8_t>(r);
}

bool Variant::toBool() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return toDouble() != 0.0;
}

std::string Variant::toString() const {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The bool case must stay ahead of the integral one: bool is an integral type and
            // would otherwise print as 1 or 0. Missing, objects and arrays raise 13.
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, NullTag>) invalidNull();
            else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
            else if constexpr (std::is_same_v<T, DateTag>) return dateText(x.serial);
            else if constexpr (std::is_same_v<T, float>) return singleToText(x);
            else if constexpr (std::is_same_v<T, double>) return doubleToText(x);
            else if constexpr (std::is_integral_v<T>) return std::to_string(static_cast<long long>(x));
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else
                typeMismatch();
        },
        v_);
}

ObjectPtr Variant::toObject() const {
    if (auto p = std::get_if<ObjectPtr>(&v_)) return *p;
    // Empty and missing give an empty pointer. Null and every other kind raise 13.
    if (isEmpty() || isMissing()) return {};
    typeMismatch();
}

const PlainArray& Variant::array() const {
    if (auto p = std::get_if<ArrayPtr>(&v_)) return **p;
    typeMismatch();
}

PlainArray& Variant::mutableArray() {
    auto p = std::get_if<ArrayPtr>(&v_);
    if (!p) typeMismatch();
    // This is copy-on-write. While other holders share the array, it is first replaced by a
    // private copy so their contents stay as they were; the const_cast then writes only this
    // Variant's instance.
    if (p->use_count() > 1) *p = std::make_shared<const PlainArray>(**p);
    return const_cast<PlainArray&>(**p);
}

std::shared_ptr<const PlainArray> Variant::sharedArray() const {
    if (auto p = std::get_if<ArrayPtr>(&v_)) return *p;
    return {};
}

bool operator==(const Variant& a, const Variant& b) {
    // Different alternatives are unequal even for equal values, so 2 (Long) differs from 2.0
    // (Double).
    if (a.v_.index() != b.v_.index()) return false;
    if (auto p = std::get_if<Variant::ArrayPtr>(&a.v_)) {
        const auto& q = std::get<Variant::ArrayPtr>(b.v_);
        // Arrays are equal when they are the same instance or, failing that, when PlainArray's
        // operator== finds them equal.
        return p->get() == q.get() || **p == *q;
    }
    return a.v_ == b.v_;
}

bool valuesEqual(const Variant& a, const Variant& b) {
    // Null is unequal to everything, Null included.
    if (a.isNull() || b.isNull()) return false;
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject()) return a == b;
    if (a.isString() && b.isString()) return a.toString() == b.toString();
    try {
        // Mixed kinds compare as numbers. When either side cannot be read as one, as "a" against
        // 0, the values are unequal instead of raising.
        return a.toDouble() == b.toDouble();
    } catch (const ComError&) {
        return false;
    }
}

std::string doubleToText(double v) { return generalText(v, 15); }
std::string singleToText(float v) { return generalText(static_cast<double>(v), 7); }

bool parseNumber(std::string_view text, double& out) {
    auto s = trimBlanks(text);
    if (s.empty()) return false;
    // The prefix needs at least one character after it. The rest must be hex or octal digits that
    // fit in 32 bits, or the text is no number.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        std::uint32_t value = 0;
        auto res = std::from_chars(s.data() + 2, s.data() + s.size(), value, base);
        if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
        // 16-bit and 32-bit hexadecimal literals are signed.
        out = s.size() - 2 <= 4 && base == 16 ? static_cast<std::int16_t>(value)
                                               : static_cast<double>(static_cast<std::int32_t>(value));
        return true;
    }
    std::string buf(s);
    std::size_t start = 0;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading plus. A second sign
    // after it, as in "+-1", is refused below.
    if (buf[0] == '+' || buf[0] == '-') {
        negative = buf[0] == '-';
        start = 1;
    }
    // A D exponent is read like E, so "1D3" gives 1000.
    for (auto& c : buf)
        if (c == 'd' || c == 'D') c = 'e';
    const char* first = buf.data() + start;
    const char* last = buf.data() + buf.size();
    if (first == last || *first == '+' || *first == '-') return false;
    double value = 0;
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) return false;
    // The whole remaining text must be consumed: "12 cm" stops at the blank and fails.
    if (res.ec != std::errc() || res.ptr != last) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace kyd::com
