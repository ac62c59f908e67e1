// The date and time reader (see DateParse.h): the text is split into a date
// part and a time part, the date part into three fields, and the fields are
// matched to day, month and year.
#include "platform/runtime/DateParse.h"

#include <array>
#include <vector>

#include "platform/runtime/Calendar.h"
#include "platform/runtime/DateValue.h"
#include "platform/runtime/LocaleInfo.h"
#include "platform/runtime/MonthNames.h"

namespace kyd::platform::runtime {

namespace {

// ASCII-only character tests, independent of the C locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Trims only spaces and tabs.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads 1 or 2 digits at `pos`.
std::optional<int> twoDigits(std::string_view text, std::size_t& pos) {
    int value = 0;
    std::size_t count = 0;
    // Reads up to three digits so that a third digit makes the field fail instead of stopping
    // silently: "123:00" is rejected.
    while (pos < text.size() && isDigit(text[pos]) && count < 3) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0 || count > 2) return std::nullopt;
    return value;
}

// "h:mm[:ss]" with an optional AM/PM; the second of the day.
std::optional<int> parseTime(std::string_view text) {
    std::size_t pos = 0;
    const auto hour = twoDigits(text, pos);
    // The hour must be followed directly by ':'.
    if (!hour || pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    const auto minute = twoDigits(text, pos);
    if (!minute) return std::nullopt;
    int second = 0;
    // Seconds are optional; without them they count as 0.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        const auto s = twoDigits(text, pos);
        if (!s) return std::nullopt;
        second = *s;
    }
    int h = *hour;
    // After the time, only blanks and an AM/PM marker may follow, as in "10:15 pm" or "10:15P".
    std::string_view rest = trim(text.substr(pos));
    if (!rest.empty()) {
        std::string marker;
        for (char c : rest) marker.push_back(lower(c));
        const bool pm = marker == "pm" || marker == "p";
        if (!pm && marker != "am" && marker != "a") return std::nullopt;
        // With a marker, hours above 12 are rejected. 12 am becomes 0, 12 pm stays 12 and 1 pm
        // becomes 13.
        if (h > 12) return std::nullopt;
        h = h % 12 + (pm ? 12 : 0);
    }
    // Range check applies with or without a marker, so "24:00" and "10:60" fail.
    if (h > 23 || *minute > 59 || second > 59) return std::nullopt;
    return h * 3600 + *minute * 60 + second;
}

// One date field. digits separates "05" (two digits) from "005" (three), which changes how the
// year and isLong read it.
struct Field {
    bool word = false;
    int value = 0;   // the number, or the month of a word
    int digits = 0;  // digits of a number
};

struct Date {
    int year;
    int month;
    int day;
};

// The year a field stands for: two-digit years are 1930 to 2029.
int yearOf(const Field& f) {
    // "29" gives 2029 and "30" gives 1930; a three-digit "099" stays 99 and is then rejected by
    // validDate.
    if (f.digits <= 2) return f.value < 30 ? 2000 + f.value : 1900 + f.value;
    return f.value;
}

// A long field cannot be a day or a month: three or more digits, or a value above 31 such as "45".
bool isLong(const Field& f) { return f.digits >= 3 || f.value > 31; }

std::optional<Date> validDate(const Field& year, int month, int day) {
    const int y = yearOf(year);
    // Years outside 100..9999 are rejected, the range date values cover.
    if (y < 100 || y > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > calendar::daysInMonth(y, month)) return std::nullopt;
    return Date{y, month, day};
}

// Assigns the three fields to year, month and day by their positions in the given order.
std::optional<Date> inOrder(const std::array<Field, 3>& f, DateOrder order) {
    switch (order) {
        case DateOrder::DayMonthYear:
            return validDate(f[2], f[1].value, f[0].value);
        case DateOrder::MonthDayYear:
            return validDate(f[2], f[0].value, f[1].value);
        case DateOrder::YearMonthDay:
            return validDate(f[0], f[1].value, f[2].value);
    }
    return std::nullopt;
}

// The separator between two numeric fields: one of - / . or blanks.
char separatorKind(std::string_view run) {
    // All blanks give ' ', and a single '-', '/' or '.' gives itself. Anything else, such as a
    // comma or "--", gives '\0', which rejects a numeric date.
    bool blanks = true;
    for (char c : run) blanks = blanks && isBlank(c);
    if (blanks) return ' ';
    if (run.size() == 1 && (run[0] == '-' || run[0] == '/' || run[0] == '.')) return run[0];
    return '\0';
}

bool isDateSeparator(char c) { return isBlank(c) || c == '-' || c == '/' || c == '.' || c == ','; }

std::optional<Date> parseDatePart(std::string_view text, DateOrder order) {
    std::vector<Field> fields;
    std::vector<std::string_view> separators;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        Field field;
        if (isDigit(text[pos])) {
            while (pos < text.size() && isDigit(text[pos])) {
                // A number of more than four digits rejects the text.
                if (++field.digits > 4) return std::nullopt;
                field.value = field.value * 10 + (text[pos] - '0');
                ++pos;
            }
        } else if (isLetter(text[pos])) {
            while (pos < text.size() && isLetter(text[pos])) ++pos;
            // A run of letters must be a month word, or the whole text fails.
            const auto month = monthFromWord(text.substr(start, pos - start));
            if (!month) return std::nullopt;
            field.word = true;
            field.value = *month;
        } else {
            return std::nullopt;
        }
        fields.push_back(field);
        // A fourth field fails at once.
        if (fields.size() > 3) return std::nullopt;
        if (pos == text.size()) break;
        const std::size_t sepStart = pos;
        while (pos < text.size() && isDateSeparator(text[pos])) ++pos;
        // Each field must be followed by at least one separator and then more text, so
        // "2023-01-31-" and "2023-01+31" fail.
        if (pos == sepStart || pos == text.size()) return std::nullopt;
        separators.push_back(text.substr(sepStart, pos - sepStart));
    }
    if (fields.size() != 3) return std::nullopt;
    const std::array<Field, 3> f = {fields[0], fields[1], fields[2]};

    int words = 0;
    for (const Field& field : f) words += field.word ? 1 : 0;
    // At most one month word is allowed.
    if (words > 1) return std::nullopt;

    if (words == 1) {
        // The month is the word; of the two numbers, a long one is the year.
        std::array<Field, 2> numbers;
        int month = 0;
        std::size_t n = 0;
        for (const Field& field : f) {
            if (field.word)
                month = field.value;
            else
                numbers[n++] = field;
        }
        // "Jan 31, 2023": the numbers are 31 and 2023; only the second is long, so the year is
        // 2023 and the day 31. "2023 Jan 31" puts the year first. With neither number long, only
        // YearMonthDay order puts it first.
        bool yearFirst = isLong(numbers[0]);
        if (!yearFirst && !isLong(numbers[1])) yearFirst = order == DateOrder::YearMonthDay;
        return yearFirst ? validDate(numbers[0], month, numbers[1].value)
                         : validDate(numbers[1], month, numbers[0].value);
    }

    // Both separators must be the same kind; a comma or mixed separators reject a numeric date.
    const char kind = separatorKind(separators[0]);
    if (kind == '\0' || separatorKind(separators[1]) != kind) return std::nullopt;
    // A long first field means year-month-day whatever the order, with no day/month swap.
    if (isLong(f[0])) return inOrder(f, DateOrder::YearMonthDay);

    DateOrder first = order;
    // With YearMonthDay order but the year last, day-month-year is tried first and month-day-year
    // second.
    if (isLong(f[2]) && order == DateOrder::YearMonthDay) first = DateOrder::DayMonthYear;
    DateOrder second = first;
    switch (first) {
        case DateOrder::DayMonthYear:
            second = DateOrder::MonthDayYear;
            break;
        case DateOrder::MonthDayYear:
            second = DateOrder::DayMonthYear;
            break;
        case DateOrder::YearMonthDay:
            break;
    }
    // Falls back to the swapped order: with day-month-year, "12/31/2023" gives month 31 and fails,
    // then month-day-year gives 31 December.
    if (auto date = inOrder(f, first)) return date;
    if (first == DateOrder::YearMonthDay) {
        // Year first with day and month swapped.
        return validDate(f[0], f[2].value, f[1].value);
    }
    return inOrder(f, second);
}

}  // namespace

DateOrder dateOrderOf(std::string_view pattern) {
    // First position of each letter; npos marks a letter not yet seen.
    std::size_t day = std::string_view::npos, month = day, year = day;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = lower(pattern[i]);
        // Characters inside quotes are skipped. The quote characters themselves are not letters,
        // so they never set a position.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        // A backslash skips the character after it.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == 'd' && day == std::string_view::npos) day = i;
        if (c == 'm' && month == std::string_view::npos) month = i;
        if (c == 'y' && year == std::string_view::npos) year = i;
    }
    if (day == std::string_view::npos || month == std::string_view::npos ||
        year == std::string_view::npos) {
        return DateOrder::YearMonthDay;
    }
    // "yyyy-MM-dd" gives YearMonthDay, "dd/MM/yyyy" DayMonthYear and "M/d/yyyy" MonthDayYear.
    if (year < month && year < day) return DateOrder::YearMonthDay;
    return day < month ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
}

std::optional<double> parseDate(std::string_view text, DateOrder order) {
    text = trim(text);
    if (text.empty()) return std::nullopt;

    std::string_view datePart = text;
    std::string_view timePart;
    // The first colon marks the time; the digits just before it are the hour and start the time
    // part.
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        std::size_t start = colon;
        while (start > 0 && isDigit(text[start - 1])) --start;
        // A colon with no digit before it fails.
        if (start == colon) return std::nullopt;
        timePart = text.substr(start);
        datePart = text.substr(0, start);
        if (!datePart.empty()) {
            const char before = datePart.back();
            // A 'T' separator must follow a digit of the date.
            if (before == 'T' || before == 't') {
                datePart.remove_suffix(1);
                if (datePart.empty() || !isDigit(datePart.back())) return std::nullopt;
            } else if (!isBlank(before)) {
                return std::nullopt;
            }
            datePart = trim(datePart);
        }
    }

    std::optional<int> seconds;
    if (!timePart.empty()) {
        seconds = parseTime(timePart);
        if (!seconds) return std::nullopt;
    }
    // A time alone gives a fraction of a day: "06:00" gives 21600 / 86400 = 0.25. A date part can
    // be empty only after a colon was found, so seconds is set here.
    if (datePart.empty()) return static_cast<double>(*seconds) / 86400.0;

    const auto date = parseDatePart(datePart, order);
    if (!date) return std::nullopt;
    // dateTimeSerial keeps the time counting forward for dates before 1899-12-30.
    return dateTimeSerial(date->year, date->month, date->day, 0, 0, seconds.value_or(0));
}

std::optional<double> parseDate(std::string_view text) {
    // A text that starts with a four-digit year and a dash reads the same in
    // every order: spare the locale lookup (lists of a million time steps).
    const std::string_view t = trim(text);
    // The fast path needs at least ten characters starting with four digits and a dash, such as
    // "2023-01-31". A long first field always reads year first, so the order does not change the
    // result.
    if (t.size() >= 10 && isDigit(t[0]) && isDigit(t[1]) && isDigit(t[2]) && isDigit(t[3]) &&
        t[4] == '-')
        return parseDate(t, DateOrder::YearMonthDay);
    return parseDate(text, dateOrderOf(shortDateFormat()));
}

// Uses the locale order of the one-argument parseDate.
bool isDate(std::string_view text) { return parseDate(text).has_value(); }

}  // namespace kyd::platform::runtime
