// Tests of the date, number and locale services of the runtime.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/runtime/Runtime.h"

using namespace kyd::platform::runtime;
using std::nullopt;
using std::string;

namespace {

// Writing every field zero-padded turns a split date into one fixed-width string, so a single
// string comparison checks year to second at once.
string partsText(const DateParts& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return buffer;
}

// Every later date check reads a serial value through splitDate and this fixed layout.
string isoOf(double value) { return partsText(splitDate(value)); }

}  // namespace

// Day 0 is 1899-12-30, so 1900-01-01 is 2 and earlier dates are negative. Fields out of range
// carry: month 13 of 2023 becomes 2024-01-01 (45292), month 0 becomes December of the year before,
// and day 0 becomes the last day of the previous month. Years below 100 are two-digit years, with
// 99 read as 1999 and 5 as 2005.
TEST(DateValue, DateSerialCountsFrom18991230WithCarry) {
    struct Case {
        int y, m, d;
        double expected;
    };
    const Case
        cases[] =
            {
                {1899, 12, 30, 0},    {1900, 1, 1, 2},    {1999, 3, 5, 36224},
                {2000, 2, 29, 36585}, {1899, 12, 29, -1}, {1800, 1, 1, -36522},
                {2023, 13, 1, 45292},  // month 13: January of the next year (2024-01-01)
                {2024, 3, 0, 45351},   // day 0: last day of February in a leap year (2024-02-29)
                {2023, 3, 0, 44985},   // ... and in a common year (2023-02-28)
                {2023, 0, 1, 44896},   // month 0: December of the year before (2022-12-01)
                {99, 1, 1, 36161},     // two-digit years: 1999
                {5, 1, 1, 38353},      // and 2005
            };
    for (const Case& c : cases) {
        EXPECT_EQ(dateSerial(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    }
}

// For a negative value the whole part counts days back and the fraction counts time forward. So
// -1.25 is day -1 (1899-12-29) plus 0.25 day, which is 06:00. Seconds are rounded, so
// 23:59:59.9999 carries into the next minute, day and even year. Values beyond the calendar clamp
// to 0100-01-01 and 9999-12-31, and NaN gives day 0.
TEST(DateValue, SplitHandlesNegativeValuesLeapYearsAndRounding) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "1899-12-30 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},  // days back, time of day forward
        {-0.25, "1899-12-30 06:00:00"},
        {-1.75, "1899-12-29 18:00:00"},
        {36224.5, "1999-03-05 12:00:00"},
        {dateSerial(2000, 2, 29), "2000-02-29 00:00:00"},
        {dateSerial(1900, 2, 29), "1900-03-01 00:00:00"},  // 1900 was no leap year
        {dateSerial(2100, 2, 29), "2100-03-01 00:00:00"},
        {dateTimeSerial(2023, 5, 6, 10, 20, 59.4), "2023-05-06 10:20:59"},
        {dateTimeSerial(2023, 5, 6, 10, 20, 59.9999), "2023-05-06 10:21:00"},
        {dateTimeSerial(2023, 12, 31, 23, 59, 59.9999), "2024-01-01 00:00:00"},
        {dateTimeSerial(1899, 12, 29, 23, 59, 59.9999), "1899-12-30 00:00:00"},
        {dateTimeSerial(1800, 6, 1, 12, 30, 0), "1800-06-01 12:30:00"},
        {1e300, "9999-12-31 23:59:59"},  // beyond the calendar: clamped, no crash
        {-1e300, "0100-01-01 00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "1899-12-30 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(isoOf(c.value), c.expected) << c.value;
}

// toLinearDays puts serials on a continuous axis. -1.25 (1899-12-29 06:00) is 0.75 days before day
// 0, and fromLinearDays inverts this exactly. timeSerial carries too: 25 hours is one day and one
// hour, and -30 minutes lands at 23:30 of the previous day.
TEST(DateValue, DateTimeSerialKeepsTheTimeForwardBefore1899) {
    EXPECT_DOUBLE_EQ(dateTimeSerial(1899, 12, 29, 6, 0, 0), -1.25);
    EXPECT_DOUBLE_EQ(dateTimeSerial(1899, 12, 30, 18, 0, 0), 0.75);
    EXPECT_DOUBLE_EQ(dateTimeSerial(1999, 3, 5, 12, 0, 0), 36224.5);
    for (const double v : {-1.25, -100.75, 0.5, 36224.125}) {
        EXPECT_DOUBLE_EQ(fromLinearDays(toLinearDays(v)), v);
    }
    EXPECT_DOUBLE_EQ(toLinearDays(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(timeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(timeSerial(25, 0, 0), 1.0 + 1.0 / 24);
    EXPECT_EQ(isoOf(timeSerial(0, -30, 0)), "1899-12-29 23:30:00");
}

// weekDay counts 1 for Sunday through 7 for Saturday, and this holds for negative serials as well.
// now() must match the local time from localtime_r within five seconds.
TEST(DateValue, WeekDayAndNow) {
    EXPECT_EQ(weekDay(0), 7);                         // 1899-12-30: Saturday
    EXPECT_EQ(weekDay(dateSerial(2023, 1, 1)), 1);    // Sunday
    EXPECT_EQ(weekDay(dateSerial(1899, 12, 25)), 2);  // Monday, before day 0

    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double expected = dateTimeSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_NEAR(now(), expected, 5.0 / 86400);
}

// Pattern codes ignore case. m/mm is the month unless it follows an hour code or precedes a
// seconds code, so the second MM in "HH:MM:SS" is minutes. mmm/mmmm give the short and full month
// name, ddd/dddd the day name, n/nn the minutes, and single letters are unpadded. A backslash
// makes the next character literal, and a quote runs to its partner or, unclosed, to the end of
// the pattern.
TEST(FormatDate, PatternCodes) {
    const double v = dateTimeSerial(2023, 3, 5, 14, 7, 9);  // a Sunday
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd hh:mm:ss", "2023-03-05 14:07:09"},
        {"YYYY-MM-DD HH:MM:SS", "2023-03-05 14:07:09"},
        {"dd-mm-yyyy hh:nn", "05-03-2023 14:07"},
        {"yyyymmdd", "20230305"},
        {"yyyymmddhhnnss", "20230305140709"},
        {"yyyy mmm dd hh:mm", "2023 Mar 05 14:07"},
        {"YYYY MMM DD HH:MM:SS", "2023 Mar 05 14:07:09"},
        {"mmmm d, yyyy", "March 5, 2023"},
        {"m/d/yy h:n:s", "3/5/23 14:7:9"},
        {"ddd dddd", "Sun Sunday"},
        // m/mm: minutes after an hour code or before a seconds code, else the month
        {"mm:ss", "07:09"},
        {"hh\"h\"mm", "14h07"},
        {"hh mm", "14 07"},
        {"mm hh", "03 14"},
        {"mm-dd", "03-05"},
        {"yyyy mm", "2023 03"},
        // literal text
        {"yyyy\\/mm\\/dd", "2023/03/05"},
        {"\"Day\" d \"of\" mmmm", "Day 5 of March"},
        {"\\d\\a\\y: d", "day: 5"},
        {"yyyy \"unclosed", "2023 unclosed"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDate(v, c.pattern), c.expected) << c.pattern;
}

TEST(FormatDate, NegativeValuesAndRounding) {
    // Rounding the seconds up can roll the date forward, and the day name follows the rolled date,
    // Monday 2024-01-01.
    EXPECT_EQ(formatDate(-1.25, "yyyy-mm-dd hh:nn"), "1899-12-29 06:00");
    EXPECT_EQ(formatDate(dateTimeSerial(2023, 12, 31, 23, 59, 59.9999), "yyyy-mm-dd hh:nn:ss ddd"),
              "2024-01-01 00:00:00 Mon");
    EXPECT_EQ(formatDate(dateSerial(2024, 2, 29), "d mmm yyyy"), "29 Feb 2024");
}

// Rounding is half away from zero on the decimal digits, so 1.005 gives 1.01 even though the
// double is slightly below it. A value that rounds to zero shows no sign. "#" writes no digit for
// zero, a percent sign scales by 100, and commas group thousands. An empty pattern falls back to a
// general form such as "1E+20". A finite value that overflows after the percent scaling prints as
// Inf.
TEST(FormatNumber, Patterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {12.345, "0.0", "12.3"},
        {12.35, "0.0", "12.4"},  // half away from zero on the decimal digits
        {-12.35, "0.0", "-12.4"},
        {1.005, "0.00", "1.01"},
        {9.995, "0.00", "10.00"},
        {0.125, "0.00", "0.13"},
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {0, "#0", "0"},
        {0, "#", ""},
        {0.4, "#.##", ".4"},
        {3, "0.", "3."},
        {5, "00", "05"},
        {12345, "00", "12345"},  // digits beyond the pattern are kept
        {7, "0000", "0007"},
        {3.14159, "0.00", "3.14"},
        {0.452, "##0.0 %", "45.2 %"},
        {0.87, "\\,\\ \\ ##0.0 %", ",  87.0 %"},
        {123.456, "000000000000.000000000000", "000000000123.456000000000"},
        {-123.456, "000000000000.000000000000", "-000000000123.456000000000"},
        {1.5, "0.0#", "1.5"},
        {1.55, "0.0#", "1.55"},
        {0.5, ".00", ".50"},
        {12.5, ".00", "12.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234, "00-00", "12-34"},
        {5, "\"n=\"0", "n=5"},
        {-0.001, "0.00", "0.00"},  // rounds to zero: no sign
        {1e20, "0", "100000000000000000000"},
        {1e-20, "0.00", "0.00"},
        {1.5, "", "1.5"},
        {1e20, "", "1E+20"},
        {std::nan(""), "0.0", "NaN"},
        {-INFINITY, "0.0", "-Inf"},
        {1.8e307, "0%", "Inf"},  // finite, but not after the percent scaling
        {-1.8e307, "0.00 %", "-Inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
    // The largest values and long patterns are written in full.
    EXPECT_EQ(formatNumber(1.7976931348623157e308, "0"), "179769313486232" + std::string(294, '0'));
    EXPECT_EQ(formatNumber(-1.7976931348623157e308, "0.0"),
              "-179769313486232" + std::string(294, '0') + ".0");
    const std::string zeros(1000, '0');
    // A pattern with 1000 zeros on each side pads 1.5 to 999 leading zeros before "1" and 999
    // trailing zeros after "5".
    EXPECT_EQ(formatNumber(1.5, zeros + "." + zeros), zeros.substr(1) + "1.5" + zeros.substr(1));
}

// Leading whitespace is skipped and the number ends at the first character that cannot continue
// it. D is read as an exponent letter like E, and an exponent with no digits is ignored. A comma,
// a space or a hex prefix stops the number. A sign must touch the digits. Overflow gives infinity
// and underflow gives 0.
TEST(Val, LeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"12.5", 12.5},    {"  -3.25abc", -3.25},
        {"+7", 7},         {"1.5E3", 1500},
        {"1.5e-2", 0.015}, {"2D2", 200},
        {"1e", 1},         {"1e+", 1},
        {"abc", 0},        {"", 0},
        {".5", 0.5},       {"-.5", -0.5},
        {"5.", 5},         {"1,5", 1},
        {"12 34", 12},     {"0x1A", 0},
        {"- 5", 0},        {"\t\n 42", 42},
        {"10.0", 10.0},    {"1e-999", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.expected) << c.text;
    EXPECT_EQ(val("1e999"), INFINITY);
    EXPECT_EQ(val("-1e999"), -INFINITY);
    EXPECT_EQ(val("0.0000000001e-400"), 0);
    EXPECT_EQ(val(std::string(400, '9')), INFINITY);
}

// A four-digit year first is read as year-month-day whatever order is given. Otherwise the order
// decides, with two exceptions: a year-last text under YearMonthDay reads as day-month-year, and
// under MonthDayYear a first field above 12 swaps day and month. Two-digit years 99 and 29 become
// 1999 and 2029. Month names parse in any case, including "SEPT". A time alone gives day 0, and 12
// AM is 00.
TEST(ParseDate, AcceptedForms) {
    struct Case {
        const char* text;
        DateOrder order;
        const char* expected;
    };
    const auto YMD = DateOrder::YearMonthDay, DMY = DateOrder::DayMonthYear,
               MDY = DateOrder::MonthDayYear;
    const Case cases[] = {
        {"2023-01-31", DMY, "2023-01-31 00:00:00"},  // ISO whatever the locale order
        {"2023/01/31", MDY, "2023-01-31 00:00:00"},
        {"2023.01.31", YMD, "2023-01-31 00:00:00"},
        {"2023-1-5", YMD, "2023-01-05 00:00:00"},
        {"2023-01-31 10:15", YMD, "2023-01-31 10:15:00"},
        {"  2023-01-31   10:15:30 ", YMD, "2023-01-31 10:15:30"},
        {"2023-01-31T10:15:30", YMD, "2023-01-31 10:15:30"},
        {"2024-02-29", YMD, "2024-02-29 00:00:00"},
        {"2000-02-29", YMD, "2000-02-29 00:00:00"},
        {"1850-07-04 06:00", YMD, "1850-07-04 06:00:00"},
        {"31-01-2023", DMY, "2023-01-31 00:00:00"},
        {"05.03.1999 12:30", DMY, "1999-03-05 12:30:00"},
        {"05.03.1999", YMD, "1999-03-05 00:00:00"},  // year last: day-month-year
        {"01/31/2023", MDY, "2023-01-31 00:00:00"},
        {"03/05/2023", MDY, "2023-03-05 00:00:00"},
        {"31/01/2023", MDY, "2023-01-31 00:00:00"},  // not month-day: day and month swapped
        {"05 03 99", DMY, "1999-03-05 00:00:00"},
        {"05-03-29", DMY, "2029-03-05 00:00:00"},
        {"23-01-31", YMD, "2023-01-31 00:00:00"},
        {"2023 Mar 05 14:07", YMD, "2023-03-05 14:07:00"},
        {"1999-Mar-05 14:07:09", DMY, "1999-03-05 14:07:09"},
        {"5 mar 1999", MDY, "1999-03-05 00:00:00"},
        {"31 January 2023", YMD, "2023-01-31 00:00:00"},
        {"Jan 31, 2023", DMY, "2023-01-31 00:00:00"},
        {"SEPT 9 2023", DMY, "2023-09-09 00:00:00"},
        {"10:15", YMD, "1899-12-30 10:15:00"},
        {"9:05:07", YMD, "1899-12-30 09:05:07"},
        {"2:30 PM", YMD, "1899-12-30 14:30:00"},
        {"12:00 am", YMD, "1899-12-30 00:00:00"},
        {"2023-01-31 11:59:59 PM", YMD, "2023-01-31 23:59:59"},
    };
    for (const Case& c : cases) {
        const auto value = parseDate(c.text, c.order);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(isoOf(*value), c.expected) << c.text;
    }
}

// Unlike dateSerial, the parser does not carry: 2023-02-30, month 13, 24:00 and 10:60 are
// rejected. So are lone numbers, trailing text, mixed separators, a time before the date and a
// stray T. Each text must fail under all three orders.
TEST(ParseDate, RejectedTexts) {
    const char* const texts[] = {
        "",
        "   ",
        "abc",
        "2023-02-30",
        "2023-13-01",
        "2023-00-10",
        "2023-01-00",
        "2023-04-31",
        "2100-02-29",
        "1900-02-29",
        "2023-01-31 24:00",
        "2023-01-31 10:60",
        "10:15:61",
        "12345",
        "1.5",
        "2023-01",
        "2023-01-31x",
        "2023-01-31 10:15 foo",
        "2023-01/31",
        "Foo 5 2023",
        "Jan Feb 2023",
        "2023-01-31T",
        "T10:00",
        "0099-01-01",
        "20230131",
        "10:15 2023-01-31",
        "2023-01-31 10:",
        "13:00 PM",
        "2023--01-31",
        "-2023-01-31",
        "2023-01-31 1:2:3:4",
        "99999-01-01",
    };
    for (const char* text : texts) {
        for (const DateOrder order :
             {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
            EXPECT_EQ(parseDate(text, order), nullopt) << text;
        }
    }
}

// Each formatted text is parsed back with the order taken from its own pattern, and the result
// must be within half a second of the original.
TEST(ParseDate, ReadsWhatTheFormatterWrites) {
    const double v = dateTimeSerial(2023, 11, 7, 8, 9, 10);
    const char* const patterns[] = {"YYYY-MM-DD HH:MM:SS", "yyyy mmm dd hh:mm:ss",
                                    "dd-mm-yyyy hh:nn:ss", "mm/dd/yyyy hh:mm:ss",
                                    "dd.MM.yy hh:nn:ss",   "yyyy/mm/dd\\Thh:nn:ss"};
    for (const char* pattern : patterns) {
        const auto back = parseDate(formatDate(v, pattern), dateOrderOf(pattern));
        ASSERT_TRUE(back.has_value()) << pattern;
        EXPECT_NEAR(*back, v, 0.5 / 86400) << pattern;
    }
}

// The order follows the first day, month and year codes, ignoring quoted text; a pattern with no
// date codes gives YearMonthDay.
TEST(ParseDate, OrderOfAPattern) {
    EXPECT_EQ(dateOrderOf("dd-MM-yyyy"), DateOrder::DayMonthYear);
    EXPECT_EQ(dateOrderOf("M/d/yyyy"), DateOrder::MonthDayYear);
    EXPECT_EQ(dateOrderOf("yyyy-MM-dd"), DateOrder::YearMonthDay);
    EXPECT_EQ(dateOrderOf("YYYY-MM-DD HH:MM:SS"), DateOrder::YearMonthDay);
    EXPECT_EQ(dateOrderOf("\"day\" yy.MM.dd"), DateOrder::YearMonthDay);
    EXPECT_EQ(dateOrderOf("hh:nn"), DateOrder::YearMonthDay);
}

// %d and %m become dd and MM, %e becomes d, and %b/%B become MMM/MMMM. The E and O modifiers are
// dropped. Literal letters are escaped with a backslash because they would otherwise be pattern
// codes, while other bytes are copied. A format with no year, an unsupported conversion, a
// trailing % or an empty format gives nullopt.
TEST(LocaleInfo, StrftimeDateFormatsConverted) {
    struct Case {
        const char* format;
        std::optional<string> expected;
    };
    const Case cases[] = {
        {"%d.%m.%Y", "dd.MM.yyyy"},
        {"%m/%d/%Y", "MM/dd/yyyy"},
        {"%Y-%m-%d", "yyyy-MM-dd"},
        {"%d/%m/%y", "dd/MM/yy"},
        {"%D", "MM/dd/yy"},
        {"%F", "yyyy-MM-dd"},
        {"%e %b %Y", "d MMM yyyy"},
        {"%Od/%Om/%Ey", "dd/MM/yy"},
        {"%d de %B de %Y", "dd \\d\\e MMMM \\d\\e yyyy"},
        {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
         "yyyy\xe5\xb9\xb4MM\xe6\x9c\x88"
         "dd\xe6\x97\xa5"},
        {"%d-%m", nullopt},        // no year
        {"%d.%m.%Y %H", nullopt},  // a conversion the formatter lacks
        {"%d.%m.%", nullopt},
        {"", nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(datePatternFromStrftime(c.format), c.expected) << c.format;
    }
    // A converted pattern formats the date as the locale writes it.
    const double v = dateSerial(2023, 3, 5);
    // The month name comes out as "March" inside the locale's literal text, so the formatter uses
    // its own English names.
    EXPECT_EQ(formatDate(v, *datePatternFromStrftime("%d de %B de %Y")), "05 de March de 2023");
}

// Under the C locale the separator is '.' and the short date pattern is ISO. isDate accepts the
// formatter's own output and rejects impossible dates.
TEST(LocaleInfo, DefaultsForTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(decimalSeparator(), '.');
    EXPECT_EQ(shortDateFormat(), "yyyy-MM-dd");
    EXPECT_TRUE(isDate(formatDate(now(), "YYYY-MM-DD HH:MM:SS")));
    EXPECT_TRUE(isDate("2023-01-31"));
    EXPECT_FALSE(isDate("2023-02-30"));
}

// Every locale value is read before the C locale is restored, and the restore comes before any
// assertion, so a failing ASSERT cannot leave later tests running under German settings.
TEST(LocaleInfo, FollowsTheProcessLocale) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    const char separator = decimalSeparator();
    const string pattern = shortDateFormat();
    // Without an explicit order, parseDate takes the order from the locale's short date format,
    // here day-month-year.
    const auto german = parseDate("05.03.2023");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(separator, ',');
    EXPECT_EQ(pattern, "dd.MM.yyyy");
    ASSERT_TRUE(german.has_value());
    EXPECT_EQ(isoOf(*german), "2023-03-05 00:00:00");
}

// Texts that begin with a four-digit year give the same result under every order and under the
// default one. This includes texts that are rejected, where each call returns nullopt.
TEST(ParseDate, TextsWithAFourDigitYearFirstReadTheSameInEveryOrder) {
    for (const char* text : {"2026-06-01 12:34:56", "1850-01-01 06:00:00", "2001-1-2", "2001-12-31",
                             " 0632-01-01 23:59:59 ", "2026-13-01", "2026-02-30 00:00:00"}) {
        SCOPED_TRACE(text);
        const auto expected = parseDate(text, DateOrder::YearMonthDay);
        EXPECT_EQ(parseDate(text, DateOrder::DayMonthYear), expected);
        EXPECT_EQ(parseDate(text, DateOrder::MonthDayYear), expected);
        EXPECT_EQ(parseDate(text), expected);
    }
}
