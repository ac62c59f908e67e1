// Reading and writing date/time values. Formatting and locale parsing are the
// platform runtime's; this file adds the month-word, stamp and field rules.
#include "common/strings/DateTimeX.h"

#include <array>
#include <cmath>

#include "common/strings/NumberText.h"
#include "common/strings/TextCodec.h"
#include "platform/com/ComError.h"
#include "platform/runtime/Runtime.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum {

namespace rt = platform::runtime;

namespace {

// Fixed English-style abbreviations put in place of the locale's month names when Value formats
// with "mmm".
constexpr std::array<const char*, 12> kFixedMonths = {"Jan", "Feb", "Mrt", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct MonthWord {
    const char16_t* word;
    int month;
};
// Lower-case month words of 3 or 4 letters in several languages, matched against the case-folded
// input in readText.
constexpr MonthWord kMonthWords[] = {
    {u"jan", 1},  {u"janv", 1}, {u"feb", 2},  {u"f\u00e9v", 2}, {u"mar", 3},  {u"mrt", 3},
    {u"mrz", 3},  {u"mars", 3}, {u"apr", 4},  {u"avr", 4},      {u"may", 5},  {u"mei", 5},
    {u"mai", 5},  {u"jun", 6},  {u"juin", 6}, {u"jul", 7},      {u"juil", 7}, {u"aug", 8},
    {u"ao\u00fbt", 8}, {u"sep", 9}, {u"sept", 9}, {u"oct", 10}, {u"okt", 10}, {u"nov", 11},
    {u"dec", 12}, {u"dez", 12}, {u"d\u00e9c", 12},
};

bool isLetter(char16_t c) {
    // ASCII letters plus the Latin letters from U+00C0 to U+024F, leaving out the multiplication
    // and division signs.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

std::string replaceAll(std::string s, std::string_view what, std::string_view with) {
    if (what.empty()) return s;
    // Searching resumes after the inserted text, so a replacement that contains what is not
    // matched again.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

std::string lowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A whole number cut from the text; nothing when it is not one.
std::optional<int> fieldAt(const std::string& text, std::size_t pos, std::size_t length) {
    // A field whose position is missing from the format (npos) or lies past the text gives
    // nothing.
    if (pos == std::string::npos || pos >= text.size()) return std::nullopt;
    double v;
    // Fractions and magnitudes over 1e6 are not fields.
    if (!com::parseNumber(text.substr(pos, length), v) || v != std::floor(v) || std::fabs(v) > 1e6)
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::string DateTimeX::Value(const std::string& format) {
    const std::string f = format.empty() ? "yyyy-mmm-dd hh:mm:ss" : format;
    std::string out = rt::formatDate(serial_, f);
    // Month 3, for example, has the runtime's abbreviation replaced by "Mrt"; "mmm" is found in
    // any letter case.
    if (lowerAscii(f).find("mmm") != std::string::npos) {
        const int month = Month();
        if (month >= 1 && month <= 12)
            out = replaceAll(out, rt::monthAbbreviation(month), kFixedMonths[month - 1]);
    }
    // Any '/' in the format turns every dash of the result into a slash.
    if (f.find('/') != std::string::npos) out = replaceAll(out, "-", "/");
    return out;
}

std::string DateTimeX::Text() { return rt::formatDate(serial_, "yyyy-mmm-dd hh:mm:ss"); }

std::string DateTimeX::Regional(const std::string& format) { return rt::formatDate(serial_, format); }

// Month-first order between '#' signs.
std::string DateTimeX::SQL() { return "#" + rt::formatDate(serial_, "mm/dd/yyyy hh:mm:ss") + "#"; }

void DateTimeX::setValue(const com::Variant& value, const std::string& format) {
    // Reset first, so any input that is not read leaves serial 0 and no error code.
    serial_ = 0;
    lastError_ = 0;
    try {
        if (value.isDate()) {
            serial_ = value.toDate();
        } else if (value.isNumeric()) {
            readNumber(value.toDouble());
        } else if (value.isString()) {
            const std::string text = value.toString();
            if (!format.empty()) {
                readWithFormat(text, format);
            } else {
                bool hasLetter = false;
                // Any letter sends the text to the word reader; digits only go to the number
                // rules, and a leading number of 0 leaves serial 0.
                for (char16_t c : platform::text::utf8ToUtf16(text)) hasLetter = hasLetter || isLetter(c);
                if (hasLetter) {
                    readText(text);
                } else if (text::isNumericText(text)) {
                    const double number = text::leadingNumber(text);
                    if (number != 0) readNumber(number);
                }
            }
        }
    } catch (const std::exception&) {
        // A thrown standard exception leaves serial 0.
        serial_ = 0;
    }
    // NaN or infinity from any path is turned into 0.
    if (!std::isfinite(serial_)) serial_ = 0;
}

void DateTimeX::readNumber(double number) {
    // Numbers above 19000101 are read as digits laid out as yyyymmddhhnnss; with only eight digits
    // the time fields lie past the text and become 0.
    if (number > 19000101) {
        readWithFormat(com::doubleToText(number), "yyyymmddhhnnss");
    } else if (number > 2415018.5) {
        setJulianDate(number);
    } else {
        serial_ = number;
    }
}

void DateTimeX::readText(const std::string& input) {
    // The runtime's locale parsing is tried first; the month-word rules only run when it fails.
    if (auto d = rt::parseDate(input)) {
        serial_ = *d;
        return;
    }
    std::u16string text = platform::text::utf8ToUtf16(input);
    // Time-zone words are blanked out.
    for (const char16_t* zone : {u"met", u"utm", u"gmt"}) {
        // Case-folded match of three letters; the blanks keep the length, so later positions do
        // not shift.
        for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
            if (text::foldCase(text[i]) == zone[0] && text::foldCase(text[i + 1]) == zone[1] &&
                text::foldCase(text[i + 2]) == zone[2])
                text.replace(i, 3, u"   ");
        }
    }
    std::size_t first = 0;
    while (first < text.size() && !isLetter(text[first])) ++first;
    if (first >= text.size()) return;
    // A fourth letter makes the word 4 long: "sept" matches, but "March" gives "marc", which is
    // not listed, so lastError becomes 100.
    const std::size_t length = first + 3 < text.size() && isLetter(text[first + 3]) ? 4 : 3;
    std::u16string word = text.substr(first, length);
    for (auto& c : word) c = text::foldCase(c);
    int month = 0;
    for (const auto& w : kMonthWords)
        if (word == w.word) month = w.month;
    if (month == 0) {
        lastError_ = 100;
        return;
    }
    // The word is swapped for the runtime's own abbreviation of that month and the text parsed
    // again; if that fails, serial stays 0 with no error code.
    text.replace(first, std::min(length, text.size() - first),
                 platform::text::utf8ToUtf16(std::string(rt::monthAbbreviation(month))));
    if (auto d = rt::parseDate(platform::text::utf16ToUtf8(text))) serial_ = *d;
}

void DateTimeX::readWithFormat(const std::string& text, const std::string& formatText) {
    // Each field is read at the same position in the text as in the format: "dd-mm-yyyy" reads the
    // day at 0, the month at 3 and the year at 6.
    const std::string format = lowerAscii(formatText);
    std::optional<int> year;
    if (auto at = format.find("yyyy"); at != std::string::npos)
        year = fieldAt(text, at, 4);
    else if (auto at2 = format.find("yy"); at2 != std::string::npos)
        year = fieldAt(text, at2, 2);
    // The first "mm" is the month; minutes come from "nn" or from "mm" after a colon.
    const auto month = fieldAt(text, format.find("mm"), 2);
    const auto day = fieldAt(text, format.find("dd"), 2);
    // Without year, month and day, serial is left as it was.
    if (!year || !month || !day) return;
    const int hour = fieldAt(text, format.find("hh"), 2).value_or(0);
    int minute = 0;
    if (auto at = format.find("nn"); at != std::string::npos)
        minute = fieldAt(text, at, 2).value_or(0);
    else if (auto at3 = format.find(":mm"); at3 != std::string::npos)
        minute = fieldAt(text, at3 + 1, 2).value_or(0);
    const int second = fieldAt(text, format.find("ss"), 2).value_or(0);
    serial_ = rt::dateTimeSerial(*year, *month, *day, hour, minute, second);
}

int DateTimeX::Year() const { return rt::splitDate(serial_).year; }
int DateTimeX::Month() const { return rt::splitDate(serial_).month; }
// Months 1 to 3 give 1, months 10 to 12 give 4.
int DateTimeX::Quarter() const { return (Month() - 1) / 3 + 1; }
int DateTimeX::Day() const { return rt::splitDate(serial_).day; }
int DateTimeX::Hour() const { return rt::splitDate(serial_).hour; }
int DateTimeX::Minute() const { return rt::splitDate(serial_).minute; }
int DateTimeX::Second() const { return rt::splitDate(serial_).second; }

int DateTimeX::DayOfYear() const {
    const auto p = rt::splitDate(serial_);
    // Days since 1 January, counted from 1.
    return static_cast<int>(rt::dateSerial(p.year, p.month, p.day) - rt::dateSerial(p.year, 1, 1)) + 1;
}

int DateTimeX::WeekDay(int FirstDayOfWeek) const {
    const int sundayBased = rt::weekDay(serial_);
    // Shifts the Sunday-based day so FirstDayOfWeek counts as 1: with 2, Monday gives 1 and Sunday
    // ((1 - 2) % 7 + 7) % 7 + 1 = 7.
    return ((sundayBased - FirstDayOfWeek) % 7 + 7) % 7 + 1;
}

int DateTimeX::Week(int FirstWeekOfYear) const {
    const auto p = rt::splitDate(serial_);
    const double day = rt::dateSerial(p.year, p.month, p.day);
    // Weeks always start on Sunday here. Rule 2: Jan 1's week counts when Jan 1 is Sunday to
    // Wednesday (wd up to 4); rule 3: only a full week, from Jan 1 if it is a Sunday, else the
    // next Sunday; any other value takes the week holding Jan 1.
    auto firstWeekStart = [&](int year) {
        const double jan1 = rt::dateSerial(year, 1, 1);
        const int wd = rt::weekDay(jan1);  // 1 = Sunday
        const double sunday = jan1 - (wd - 1);
        if (FirstWeekOfYear == 2) return wd <= 4 ? sunday : sunday + 7;
        if (FirstWeekOfYear == 3) return wd == 1 ? jan1 : sunday + 7;
        return sunday;
    };
    double start = firstWeekStart(p.year);
    // Days before the year's first week are counted in the previous year's weeks.
    if (day < start) start = firstWeekStart(p.year - 1);
    // Example: a day 10 days after the first week's Sunday is in week floor(10 / 7) + 1 = 2.
    return static_cast<int>(std::floor((day - start) / 7.0)) + 1;
}

void DateTimeX::SetSerial(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    serial_ = rt::dateTimeSerial(Year, Month, Day, Hour, Minute, Second);
}

void DateTimeX::SetDateSerial(int Year, int Month, int Day) { serial_ = rt::dateSerial(Year, Month, Day); }

void DateTimeX::SetTimeSerial(int Hour, int Minute, int Second) {
    // Keeps the date part and replaces only the time.
    const auto p = rt::splitDate(std::trunc(serial_));
    serial_ = rt::dateTimeSerial(p.year, p.month, p.day, Hour, Minute, Second);
}

}  // namespace kyd::vitrum
