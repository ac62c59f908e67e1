// Number patterns and the leading-number reader (see NumberFormat.h).
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace kyd::platform::runtime {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// |x| rounded half away from zero to `decimals` places, on its first 15
// significant digits: the integer digits without leading zeros (empty for
// zero) and exactly `decimals` fraction digits.
struct RoundedDecimal {
    std::string integer;
    std::string fraction;
};

// Rounds on the decimal digits snprintf prints rather than with binary arithmetic. For 1.005 with
// two places, "%.14e" prints 1.00500000000000e+00: digits "100500000000000", exponent 0, keep 3.
// The '5' at index 3 rounds "100" up to "101", giving integer "1" and fraction "01".
RoundedDecimal roundDecimal(double x, int decimals) {
    RoundedDecimal result;
    result.fraction.assign(static_cast<std::size_t>(decimals), '0');
    // Zero gives an empty integer part and an all-zero fraction, and so does a non-finite value;
    // formatNumber handles NaN and infinity before calling.
    if (x == 0 || !std::isfinite(x)) return result;

    // "d.dddddddddddddde+XXX": at most 22 characters for any finite double.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", x);
    std::string digits;
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e'; ++p) {
        // Only digits are collected, so the sign and whatever decimal separator LC_NUMERIC puts in
        // are skipped.
        if (isDigit(*p)) digits.push_back(*p);
    }
    if (*p != 'e') return result;
    int exponent = std::atoi(p + 1);

    // Keep the digits down to the last decimal place, rounding at the next one.
    const long long keep = static_cast<long long>(exponent) + 1 + decimals;
    // A value below a tenth of the last place rounds to zero: 0.0004 with two places has exponent
    // -4 and keep -1.
    if (keep < 0) return result;
    if (keep < static_cast<long long>(digits.size())) {
        // With keep 0 the digit list empties, and a round-up becomes a single '1'. For 0.006 with
        // two places, exponent -3 becomes -2, and the value reads as 0.01.
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }

    // Place the decimal point after exponent + 1 digits.
    const long long pointAt = static_cast<long long>(exponent) + 1;
    std::string all;
    // Small values get leading zeros so that the point can be placed at index 0.
    if (pointAt < 0) all.assign(static_cast<std::size_t>(-pointAt), '0');
    all += digits;
    const std::size_t integerDigits = pointAt > 0 ? static_cast<std::size_t>(pointAt) : 0;
    // Only 15 digits come from snprintf, so larger needs are padded with zeros: 1e20 with no
    // places has 15 digits but needs 21.
    if (all.size() < integerDigits + static_cast<std::size_t>(decimals)) {
        all.resize(integerDigits + static_cast<std::size_t>(decimals), '0');
    }
    result.integer = all.substr(0, integerDigits);
    result.fraction = all.substr(integerDigits, static_cast<std::size_t>(decimals));
    // Leading zeros are removed, which leaves the integer part empty when it is zero; formatNumber
    // pads it back to the pattern's minimum.
    const std::size_t firstNonZero = result.integer.find_first_not_of('0');
    result.integer.erase(0,
                         firstNonZero == std::string::npos ? result.integer.size() : firstNonZero);
    return result;
}

// One element of a parsed pattern, kept in pattern order so that formatNumber writes literals and
// digits where they stood.
struct Item {
    enum class Kind { Literal, IntegerDigit, Point, FractionDigit } kind;
    char character;  // the literal, or '0' / '#' for digits
};

// integerDigits and fractionDigits count the '0' and '#' placeholders on each side of the point.
// grouping records a comma between integer placeholders, and that comma adds no item of its own.
struct Pattern {
    std::vector<Item> items;
    bool grouping = false;
    bool percent = false;
    int integerDigits = 0;
    int fractionDigits = 0;
    int minimumIntegerDigits = 0;  // from the first integer '0' on
};

Pattern parsePattern(std::string_view text) {
    Pattern pattern;
    bool afterPoint = false;
    int firstZero = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An unterminated quote makes the rest of the pattern literal text.
        if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) close = text.size();
            for (std::size_t j = i + 1; j < close; ++j) {
                pattern.items.push_back({Item::Kind::Literal, text[j]});
            }
            i = close;
        } else if (c == '\\') {
            // A trailing backslash with nothing after it is dropped.
            if (i + 1 < text.size()) pattern.items.push_back({Item::Kind::Literal, text[++i]});
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                pattern.items.push_back({Item::Kind::FractionDigit, c});
                ++pattern.fractionDigits;
            } else {
                // firstZero counts the integer placeholders that come before the first integer
                // '0'.
                if (c == '0' && firstZero < 0) firstZero = pattern.integerDigits;
                pattern.items.push_back({Item::Kind::IntegerDigit, c});
                ++pattern.integerDigits;
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            pattern.items.push_back({Item::Kind::Point, '.'});
        } else if (c == ',' && !afterPoint && pattern.integerDigits > 0 && i + 1 < text.size() &&
                   (text[i + 1] == '0' || text[i + 1] == '#')) {
            pattern.grouping = true;
        } else {
            // The '%' is written literally and also flags the value for scaling by 100.
            if (c == '%') pattern.percent = true;
            pattern.items.push_back({Item::Kind::Literal, c});
        }
    }
    // Every placeholder from the first '0' on must show a digit. In "#,##0" the first '0' has 3
    // placeholders before it out of 4, so at least one digit; "00.0" needs two and "##" none.
    if (firstZero >= 0) pattern.minimumIntegerDigits = pattern.integerDigits - firstZero;
    return pattern;
}

std::string grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three,
        // so "1234567" becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string generalNumber(double value) {
    char buffer[64];
    // snprintf's decimal point follows LC_NUMERIC; it is a point once pinNumericLocale has set
    // that category to "C".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    for (char& c : text) {
        // The exponent letter is upper-cased, so 1e20 appears as "1E+20".
        if (c == 'e') c = 'E';
    }
    return text;
}

bool hasNonZeroDigit(const std::string& digits) {
    return digits.find_first_not_of('0') != std::string::npos;
}

}  // namespace

std::string formatNumber(double value, std::string_view patternText) {
    const Pattern pattern = parsePattern(patternText);
    // The percent scaling can make a finite value infinite, so it comes first.
    if (pattern.percent) value *= 100;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    // An empty pattern contains no '%', so no scaling has happened before this general form.
    if (patternText.empty()) return generalNumber(value);

    const RoundedDecimal number = roundDecimal(std::fabs(value), pattern.fractionDigits);

    std::string integer = number.integer;
    // Padding to the minimum comes before grouping, so 0 under "#,##0" shows as "0", and the
    // padded digits are grouped too.
    if (integer.size() < static_cast<std::size_t>(pattern.minimumIntegerDigits)) {
        integer.insert(0, static_cast<std::size_t>(pattern.minimumIntegerDigits) - integer.size(),
                       '0');
    }
    if (pattern.grouping) integer = grouped(integer);

    // Trailing zeros under '#' fraction placeholders are left out.
    std::string fraction = number.fraction;
    std::vector<char> fractionPlaceholders;
    for (const Item& item : pattern.items) {
        if (item.kind == Item::Kind::FractionDigit) fractionPlaceholders.push_back(item.character);
    }
    // fraction has exactly one digit per fraction placeholder, so the index is valid. Trimming
    // stops at a '0' placeholder or a nonzero digit: 1.50 under "0.0#" becomes "1.5", but under
    // "0.#0" it stays "1.50".
    while (!fraction.empty() && fraction.back() == '0' &&
           fractionPlaceholders[fraction.size() - 1] == '#') {
        fraction.pop_back();
    }

    std::string out;
    // The sign test uses the rounded digits, so -0.004 under "0.00" gives "0.00" without a minus.
    if (value < 0 && (hasNonZeroDigit(number.integer) || hasNonZeroDigit(number.fraction))) {
        out.push_back('-');
    }
    // Integer digits fill the placeholders from the right; digits beyond them go
    // to the first placeholder (or before the point when there is none).
    const long long spare = static_cast<long long>(integer.size()) - pattern.integerDigits;
    int integerIndex = 0;
    int fractionIndex = 0;
    for (const Item& item : pattern.items) {
        switch (item.kind) {
            case Item::Kind::Literal:
                out.push_back(item.character);
                break;
            case Item::Kind::IntegerDigit: {
                if (pattern.grouping) {
                    // With grouping, the whole grouped text goes at the first integer placeholder
                    // and the others write nothing, since the commas make the text longer than the
                    // placeholder count.
                    if (integerIndex == 0) out += integer;
                } else if (integerIndex == 0 && spare > 0) {
                    // All overflow digits go to the first placeholder. For 1234 under "00", spare
                    // is 2, so the first placeholder writes "123" and the second writes
                    // integer[1+2], which is '4'.
                    out += integer.substr(0, static_cast<std::size_t>(spare) + 1);
                } else {
                    const long long at = integerIndex + spare;
                    // Placeholders to the left of the available digits write nothing. For 5 under
                    // "##0", spare is -2, so only the third placeholder writes '5'.
                    if (at >= 0) out.push_back(integer[static_cast<std::size_t>(at)]);
                }
                ++integerIndex;
                break;
            }
            case Item::Kind::Point:
                // Without integer placeholders the integer digits are written just before the
                // point, so 3.14159 under ".00" gives "3.14" and 0.5 gives ".50".
                if (pattern.integerDigits == 0) out += integer;
                out.push_back('.');
                break;
            case Item::Kind::FractionDigit:
                if (static_cast<std::size_t>(fractionIndex) < fraction.size()) {
                    out.push_back(fraction[static_cast<std::size_t>(fractionIndex)]);
                }
                ++fractionIndex;
                break;
        }
    }
    return out;
}

double val(std::string_view text) {
    std::size_t pos = 0;
    // Only space, tab, newline and carriage return count as leading blanks.
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string number;
    const auto takeDigits = [&] {
        std::size_t count = 0;
        for (; pos < text.size() && isDigit(text[pos]); ++pos, ++count) number.push_back(text[pos]);
        return count;
    };
    std::size_t mantissaDigits = takeDigits();
    if (pos < text.size() && text[pos] == '.') {
        number.push_back('.');
        ++pos;
        mantissaDigits += takeDigits();
    }
    // A sign or point with no digit, such as "-" or ".", gives 0; digits on either side of the
    // point count toward the mantissa.
    if (mantissaDigits == 0) return 0;
    if (pos < text.size() &&
        (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
        std::size_t expPos = pos + 1;
        std::string exponent = "e";
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            if (text[expPos] == '-') exponent.push_back('-');
            ++expPos;
        }
        if (expPos < text.size() && isDigit(text[expPos])) {
            for (; expPos < text.size() && isDigit(text[expPos]); ++expPos) {
                exponent.push_back(text[expPos]);
            }
            number += exponent;
        }
    }

    double result = 0;
    // from_chars ignores the locale, so the point is the separator whatever LC_NUMERIC says. The
    // sign was taken off earlier and is applied at the end.
    const std::from_chars_result parsed =
        std::from_chars(number.data(), number.data() + number.size(), result);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one, the magnitude tells.
        const std::size_t e = number.find('e');
        const std::string_view mantissa(number.data(), e == std::string::npos ? number.size() : e);
        const std::size_t firstSignificant = mantissa.find_first_of("123456789");
        const std::size_t point = mantissa.find('.');
        long long magnitude = 0;
        if (firstSignificant != std::string_view::npos) {
            const long long pointAt =
                static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
            // magnitude is the count of digits from the first significant digit to the point,
            // negative when the point comes first. "123.4" gives 3, and "0.001" gives -3 (first
            // significant digit at index 4, point at 1).
            magnitude = pointAt - static_cast<long long>(firstSignificant);
        }
        long long exponentValue =
            e == std::string::npos ? 0 : std::strtoll(number.c_str() + e + 1, nullptr, 10);
        // strtoll saturates on overflow, and the clamp keeps the sum below from overflowing.
        // "123.4e306" sums to 309 and becomes infinity; "0.001e-400" sums to -403 and becomes 0.
        exponentValue = std::clamp(exponentValue, -1000000000LL, 1000000000LL);
        result = magnitude + exponentValue > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // Applying the sign last makes a too-large negative number -infinity and a too-small one -0.0.
    return negative ? -result : result;
}

}  // namespace kyd::platform::runtime
