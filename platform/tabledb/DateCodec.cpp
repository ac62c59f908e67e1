// Date conversions of the table database (storage form described in the header).
#include "platform/tabledb/DateCodec.h"

#include "platform/runtime/DateValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kyd::platform::tabledb::dates {

namespace {

constexpr std::int64_t msPerDay = 86'400'000;

// Rounds toward negative infinity, unlike /: floorDiv(-1, msPerDay) is -1 where -1 / msPerDay is
// 0. This puts times before 1899-12-30 on the day before with a positive time of day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The first millisecond after 9999-12-31 23:59:59.999 (10000-01-01 00:00 on the time line).
constexpr std::int64_t endOfYear9999 = 2'958'466 * msPerDay;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12; storageFromCivil checks the month before it calls this.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

// A value that is not finite becomes 0, that is 1899-12-30 00:00. The clamp to ±9e15 ms (about 104
// million days) keeps the cast to int64 from overflowing.
std::int64_t linearToMilliseconds(double linearDays) {
    if (!std::isfinite(linearDays)) return 0;
    const double ms = std::round(linearDays * static_cast<double>(msPerDay));
    constexpr double limit = 9.0e15;
    if (ms > limit) return static_cast<std::int64_t>(limit);
    if (ms < -limit) return static_cast<std::int64_t>(-limit);
    return static_cast<std::int64_t>(ms);
}

double millisecondsToLinear(std::int64_t ms) {
    // Whole days and the time of day apart, so that whole days stay exact.
    const std::int64_t days = floorDiv(ms, msPerDay);
    const std::int64_t rest = ms - days * msPerDay;
    return static_cast<double>(days) + static_cast<double>(rest) / static_cast<double>(msPerDay);
}

// The round trip through whole milliseconds makes every stored date land on a whole millisecond,
// which lets a date literal and a stored date compare equal.
double toStorage(double dateValue) { return millisecondsToLinear(linearToMilliseconds(runtime::toLinearDays(dateValue))); }

double fromStorage(double storage) { return runtime::fromLinearDays(storage); }

// Years are counted from March, so February ends the year and leap days fall last; an era is 400
// years of 146097 days. Example: 1970-01-01 gives y = 1969, era = 4, yoe = 369, mp = 10, doy =
// 306, doe = 135080, unixDays = 0, result 25569.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Days since 1970-01-01 (proleptic Gregorian), then shifted to 1899-12-30.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t unixDays = era * 146097 + doe - 719468;
    return unixDays + 25569;
}

// The inverse of daysFromCivil, with no range check. floorDiv keeps rest between 0 and one day
// less 1 ms, even for negative ms.
CivilTime civilFromMilliseconds(std::int64_t ms) {
    const std::int64_t days = floorDiv(ms, msPerDay);
    std::int64_t rest = ms - days * msPerDay;
    const std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
    // February, which belong to the next calendar year.
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

std::optional<double> storageFromCivil(const CivilTime& t) {
    // The month is checked before daysInMonth uses it. February 29 passes only in leap years, so
    // 1900-02-29 is rejected and 2000-02-29 is accepted.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
        return std::nullopt;
    const std::int64_t ms = daysFromCivil(t.year, t.month, t.day) * msPerDay +
                            ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    return millisecondsToLinear(ms);
}

std::string formatDateValue(double dateValue) {
    const std::int64_t exact = linearToMilliseconds(runtime::toLinearDays(dateValue));
    // Adding 500 before the floor division rounds halves upward, also before 1899: exact 1499
    // gives 1000, and 1500 gives 2000.
    std::int64_t ms = floorDiv(exact + 500, 1000) * 1000;  // to the nearest second
    // ... but not from the last second of 9999 into a year 10000 that no date text can name.
    if (exact < endOfYear9999 && ms >= endOfYear9999) ms -= 1000;
    const CivilTime t = civilFromMilliseconds(ms);
    char buffer[64];
    // The test runs after rounding, so 23:59:59.6 prints as the next day's date alone.
    if (t.hour == 0 && t.minute == 0 && t.second == 0)
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", t.year, t.month, t.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
    return buffer;
}

namespace {

// A text split into numbers and separators, for the date parser.
struct DateTokens {
    std::vector<std::string> items;  // digit runs, single separators, or letter runs (AM/PM)
};

// Whitespace runs become one " " token, with none at the start or end. Letters are upper-cased,
// and a digit run longer than four digits or any other character rejects the whole text.
std::optional<DateTokens> splitDate(std::string_view text) {
    DateTokens out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            if (!out.items.empty() && out.items.back() != " ") out.items.emplace_back(" ");
            ++i;
        } else if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j - i > 4) return std::nullopt;
            out.items.emplace_back(text.substr(i, j - i));
            i = j;
        } else if (std::isalpha(c)) {
            std::size_t j = i;
            std::string word;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[j++])));
            out.items.push_back(word);
            i = j;
        } else if (c == '/' || c == '-' || c == ':' || c == '.') {
            out.items.emplace_back(1, static_cast<char>(c));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    while (!out.items.empty() && out.items.back() == " ") out.items.pop_back();
    return out;
}

// Checking the first character is enough, because each token holds only one kind of character.
bool isNumber(const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

}  // namespace

// Without a date part, t keeps CivilTime's default of 1899-12-30, so a time alone yields only the
// fraction of a day: "06:00" gives 0.25.
std::optional<double> parseDateText(std::string_view text) {
    const auto tokens = splitDate(text);
    if (!tokens || tokens->items.empty()) return std::nullopt;
    const auto& it = tokens->items;
    std::size_t p = 0;
    CivilTime t;
    bool haveDate = false;
    // Date part: n sep n sep n with sep "/" or "-".
    if (it.size() >= 5 && isNumber(it[0]) && (it[1] == "/" || it[1] == "-") && isNumber(it[2]) &&
        it[3] == it[1] && isNumber(it[4])) {
        const int a = std::stoi(it[0]), b = std::stoi(it[2]), c = std::stoi(it[4]);
        // A part of three or more digits marks the year. Two-digit parts at both ends are
        // ambiguous and rejected, so "12/31/99" fails while "12/31/1999" is December 31.
        if (it[0].size() >= 3) {
            t.year = a; t.month = b; t.day = c;
        } else if (it[4].size() >= 3) {
            t.month = a; t.day = b; t.year = c;
        } else {
            return std::nullopt;
        }
        haveDate = true;
        p = 5;
        if (p < it.size()) {
            // After the date only a blank and a time may follow, so a trailing word such as
            // "2024/01/05 X" is rejected.
            if (it[p] != " ") return std::nullopt;
            ++p;
        }
    }
    if (p < it.size()) {
        // Time part: h:m[:s] [AM|PM]
        if (!(p + 2 < it.size() && isNumber(it[p]) && it[p + 1] == ":" && isNumber(it[p + 2])))
            return std::nullopt;
        t.hour = std::stoi(it[p]);
        t.minute = std::stoi(it[p + 2]);
        p += 3;
        if (p + 1 < it.size() && it[p] == ":" && isNumber(it[p + 1])) {
            t.second = std::stoi(it[p + 1]);
            p += 2;
        }
        if (p < it.size() && it[p] == " ") ++p;
        if (p < it.size() && (it[p] == "AM" || it[p] == "PM")) {
            // A 12-hour clock allows hours 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
            // becomes 13.
            if (t.hour < 1 || t.hour > 12) return std::nullopt;
            if (it[p] == "AM" && t.hour == 12) t.hour = 0;
            if (it[p] == "PM" && t.hour != 12) t.hour += 12;
            ++p;
        }
        if (p != it.size()) return std::nullopt;
    } else if (!haveDate) {
        return std::nullopt;
    }
    // Range checks happen here, so "25:00" and "2023/02/29" both give nullopt.
    return storageFromCivil(t);
}

std::optional<std::string> isoTextFromStorage(double storage) {
    if (!std::isfinite(storage)) return std::nullopt;
    // Clamped and out-of-range values fall outside the years 1 to 9999 and are caught by the year
    // check.
    const CivilTime t = civilFromMilliseconds(linearToMilliseconds(storage));
    if (t.year < 1 || t.year > 9999) return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return std::string(buffer);
}

namespace {

// Reads exactly `width` digits at `p` into `out`.
bool fixedDigits(std::string_view text, std::size_t& p, std::size_t width, int& out) {
    // p only advances on success; on failure, out may hold a partial value.
    if (p + width > text.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[p + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    p += width;
    return true;
}

}  // namespace

std::optional<double> storageFromIsoText(std::string_view text) {
    std::size_t p = 0;
    CivilTime t;
    // Each part has a fixed width, so "2024-1-5" is rejected.
    if (!fixedDigits(text, p, 4, t.year) || p >= text.size() || text[p++] != '-' ||
        !fixedDigits(text, p, 2, t.month) || p >= text.size() || text[p++] != '-' ||
        !fixedDigits(text, p, 2, t.day))
        return std::nullopt;
    std::int64_t fraction = 0;  // milliseconds of the fraction of a second, rounded
    if (p < text.size()) {
        if (text[p] != ' ' && text[p] != 'T') return std::nullopt;
        ++p;
        if (!fixedDigits(text, p, 2, t.hour) || p >= text.size() || text[p++] != ':' ||
            !fixedDigits(text, p, 2, t.minute))
            return std::nullopt;
        if (p < text.size()) {
            if (text[p++] != ':' || !fixedDigits(text, p, 2, t.second)) return std::nullopt;
            if (p < text.size()) {
                // A dot must be followed by at least one digit.
                if (text[p++] != '.' || p >= text.size()) return std::nullopt;
                // The first three digits are weighted 100, 10 and 1; a fourth digit of 5 or more
                // rounds up; later digits are only checked. ".12345" gives 123, and ".9996" gives
                // 1000, which carries into the next second through the sum below.
                std::int64_t scale = 100;
                for (std::size_t digits = 0; p < text.size(); ++p, ++digits) {
                    const char c = text[p];
                    if (c < '0' || c > '9') return std::nullopt;
                    if (digits < 3) {
                        fraction += (c - '0') * scale;
                        scale /= 10;
                    } else if (digits == 3 && c >= '5') {
                        ++fraction;  // rounds to the nearest millisecond (may carry into the next second)
                    }
                }
            }
        }
    }
    // t.millisecond stays 0, so a rounded fraction of 1000 passes this check and is added
    // separately.
    if (!storageFromCivil(t)) return std::nullopt;  // checks every part
    const std::int64_t ms = daysFromCivil(t.year, t.month, t.day) * msPerDay +
                            ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + fraction;
    // The rounding only moves forward, so only the upper end can be crossed: 9999-12-31
    // 23:59:59.9995 is no date here, like any other text outside the years 1 to 9999.
    if (ms >= endOfYear9999) return std::nullopt;
    return millisecondsToLinear(ms);
}

}  // namespace kyd::platform::tabledb::dates
