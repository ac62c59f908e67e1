// StringX, DateTimeX, NumberX and MathX.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>

#include "platform/com/ComError.h"

#include "common/darray/DArrayInterface.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/MathX.h"
#include "common/strings/NumberX.h"
#include "common/strings/StringX.h"

using namespace kyd::vitrum;
using kyd::com::Variant;

// Positions given to setValue and Value count from 1. Writing "X" at 10 into "abc" fills positions
// 4 to 9 with spaces, and Value(2, 3) takes three characters starting at the second.
TEST(StringX, GrowthAndPositionalWrites) {
    StringX s;
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.MaxLength(), 0);
    s.Append("abcde");
    EXPECT_EQ(s.Length(), 5);
    // An empty StringX reports a capacity of 0. After the first append, the test expects room for
    // at least 1000 characters beyond the five written.
    EXPECT_GE(s.MaxLength(), 1005);
    StringX t("abc");
    t.setValue("X", 10);
    EXPECT_EQ(t.Value(), "abc      X");
    EXPECT_EQ(t.Length(), 10);
    t.setValue("YZ", 2);  // overwrites in place
    EXPECT_EQ(t.Value(), "aYZ      X");
    EXPECT_EQ(t.Value(2, 3), "YZ ");
    EXPECT_EQ(t.Left(2), "aY");
    // setLength cuts the text short, here from ten characters down to the first three.
    t.setLength(3);
    EXPECT_EQ(t.Value(), "aYZ");
    t.setValue("new");  // the default position clears first
    EXPECT_EQ(t.Value(), "new");
    StringX padded("  pad me  ");
    EXPECT_EQ(padded.Trimmed(), "pad me");
    // Trim changes the string in place, while Trimmed only returns the result; "pad me" has 6
    // characters.
    padded.Trim();
    EXPECT_EQ(padded.Length(), 6);
}

// With a search text and position -1, setValue replaces instead of writing. Matching ignores case:
// "$unit$" finds "$UNIT$", and "ab" finds both halves of "AbAb".
TEST(StringX, SearchAndReplace) {
    StringX caption("Level ($UNIT$)");
    caption.setValue("m", -1, 1000000, "$unit$");
    EXPECT_EQ(caption.Value(), "Level (m)");
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        // With wholeWord set, "xab" and "abc" stay as they are because "ab" is only part of them.
        bool wholeWord;
        // This is the largest number of replacements, counted from the left, so with 2 only the
        // first two matches change.
        int count;
        const char* out;
    } cases[] = {
        {"ab xab abc ab", "ab", "Q", true, 100000, "Q xab abc Q"},
        {"ab xab abc ab", "ab", "Q", false, 100000, "Q xQ Qc Q"},
        {"ab xab abc ab", "ab", "QQ", false, 2, "QQ xQQ abc ab"},   // same length: in place
        {"one two one", "one", "1", false, 100000, "1 two 1"},
        {"AbAb", "ab", "c", false, 100000, "cc"},
        {"", "x", "y", false, 100000, ""},
    };
    for (const auto& c : cases) {
        StringX s(c.text);
        s.setValue(c.with, -1, 1000000, c.find, c.count, c.wholeWord);
        EXPECT_EQ(s.Value(), c.out) << c.text << " / " << c.find;
    }
    // Searches count from 1 and ignore case, so the last "the" is found in "THE" at 10; a result
    // of 0 means not found.
    StringX p("find the THE");
    EXPECT_EQ(p.PosSubString("the"), 6);
    EXPECT_EQ(p.LastPosSubString("the"), 10);
    EXPECT_EQ(p.PosSubString("xyz"), 0);
    StringX d("run12.his");
    EXPECT_EQ(d.PosFirstDigit(), 5);
}

TEST(StringX, SplittingAndNarrowCopies) {
    StringX s("a, b c");
    // With no separator given, both the comma and the space split "a, b c", giving three parts,
    // and Value1D(2) gives the third one, "c".
    auto parts = s.SubStringArray();
    ASSERT_EQ(parts->Count(-1), 3);
    EXPECT_EQ(parts->Value1D(2).toString(), "c");
    auto semi = StringX("x;y").SubStringArray(";");
    EXPECT_EQ(semi->Count(-1), 2);

    // AddressNarrowChar hands out a writable byte buffer, and Value and Length then read what was
    // written there up to the zero byte.
    StringX field;
    field.setMaxLength(8);
    char* p = field.AddressNarrowChar();
    std::memcpy(p, "ab\xe9", 4);  // an external routine writes narrow text and a zero
    // The single narrow byte after "ab" comes back as two bytes in Value, while Length still
    // counts three characters.
    EXPECT_EQ(field.Value(), "ab\xc3\xa9");
    EXPECT_EQ(field.Length(), 3);
    // On a field whose maximum length is 8, asking for the buffer with an argument of 100 raises a
    // ComError.
    EXPECT_THROW(field.AddressNarrowChar(100), kyd::com::ComError);
}

// Value writes month abbreviations from one fixed table and Text from another, as "Mrt" and "Mar"
// show for the same date. SQL puts the month before the day, between # signs.
TEST(DateTimeX, FormatsWithTheFixedMonthTable) {
    DateTimeX d;
    d.SetSerial(1999, 3, 5, 14, 7, 9);
    EXPECT_EQ(d.Value(), "1999-Mrt-05 14:07:09");
    EXPECT_EQ(d.Text(), "1999-Mar-05 14:07:09");
    EXPECT_EQ(d.Value("dd/mm/yyyy"), "05/03/1999");
    EXPECT_EQ(d.Value("yyyy-mm-dd"), "1999-03-05");
    EXPECT_EQ(d.SQL(), "#03/05/1999 14:07:09#");
    EXPECT_EQ(d.Year(), 1999);
    EXPECT_EQ(d.Quarter(), 1);
    // Day 64 of 1999 is the 31 days of January, plus the 28 of February, plus the 5th of March.
    EXPECT_EQ(d.DayOfYear(), 64);
    // By default WeekDay counts Sunday as 1; with the argument 2 it counts Monday as 1.
    EXPECT_EQ(d.WeekDay(), 6);   // a Friday
    EXPECT_EQ(d.WeekDay(2), 5);  // counted from Monday
    EXPECT_EQ(d.Hour(), 14);
    // SetTimeSerial replaces the time of day and keeps the date.
    d.SetTimeSerial(1, 2, 3);
    EXPECT_EQ(d.Value("yyyy-mm-dd hh:nn:ss"), "1999-03-05 01:02:03");
    DateTimeX epoch;
    // 1899-12-30 is serial day 0. The class reports it as empty, and its Julian date is 2415018.5.
    epoch.SetDateSerial(1899, 12, 30);
    EXPECT_EQ(epoch.JulianDate(), 2415018.5);
    EXPECT_TRUE(epoch.isEmpty());
}

// The rule argument decides how weeks are counted. Under rule 1, the week holding 1 January is
// week 1 and a new week starts on Sunday. Rule 2 puts 1 January 2021 in week 53 of the year
// before. Under rule 3, week 1 of 2022 begins on its first Sunday.
TEST(DateTimeX, WeekNumbers) {
    struct Case {
        int y, m, d, rule, week;
    } cases[] = {
        {2021, 1, 1, 1, 1},  {2021, 1, 3, 1, 2},  // 2021-01-01 is a Friday
        {2021, 1, 1, 2, 53}, {2021, 1, 3, 2, 1},  // the 1st belongs to the last week of 2020
        {2022, 1, 1, 3, 52}, {2022, 1, 2, 3, 1},  // 2022-01-02 is the first Sunday
    };
    for (const auto& c : cases) {
        DateTimeX d;
        d.SetDateSerial(c.y, c.m, c.d);
        EXPECT_EQ(d.Week(c.rule), c.week) << c.y << "-" << c.m << "-" << c.d << " rule " << c.rule;
    }
}

// The cases read a 14-digit number as yyyymmddhhnnss and an 8-digit one as yyyymmdd. They read
// 2451242.5 as a Julian date and 36224 as a serial day; 2415018.5 + 36224 = 2451242.5, the same
// day. The fraction of a date value is the time of day, so .25 is 06:00.
TEST(DateTimeX, ReadsNumbersStampsAndJulianDays) {
    struct Case {
        Variant in;
        const char* format;
        const char* out;  // yyyy-mm-dd hh:nn:ss
    } cases[] = {
        {19990305123000.0, "", "1999-03-05 12:30:00"},
        {19990305.0, "", "1999-03-05 00:00:00"},  // missing time fields count as 0
        {2451242.5, "", "1999-03-05 00:00:00"},
        {36224, "", "1999-03-05 00:00:00"},
        {Variant::date(36224.25), "", "1999-03-05 06:00:00"},
        {"1999-03-05", "", "1905-06-21 00:00:00"},  // numeric text: read as the number 1999
        {"19990305123000", "", "1999-03-05 12:30:00"},
        {"05-03-1999 12:30", "dd-mm-yyyy hh:nn", "1999-03-05 12:30:00"},
        {"05.03.99", "dd.mm.yy", "1999-03-05 00:00:00"},
        {"1999/03/05 07:08", "yyyy/mm/dd hh:mm", "1999-03-05 07:08:00"},
        {"xx-03-1999", "dd-mm-yyyy", "1899-12-30 00:00:00"},
        {"12:30", "", "1899-12-30 00:00:00"},  // no letters and not numeric text
        {"", "", "1899-12-30 00:00:00"},
    };
    // Each case starts from a fresh DateTimeX, so text that cannot be read, and empty text, show
    // the empty date 1899-12-30.
    for (const auto& c : cases) {
        DateTimeX d;
        d.setValue(c.in, c.format);
        EXPECT_EQ(d.Value("yyyy-mm-dd hh:nn:ss"), c.out) << c.in.toString() << " " << c.format;
    }
}

// Month names and abbreviations in several languages are recognised before or after the day, and
// trailing words such as "GMT" are passed over. An unknown month word leaves the empty date and
// sets error number 100.
TEST(DateTimeX, ReadsMonthWordsOfSeveralLanguages) {
    struct Case {
        const char* text;
        const char* out;
        int error;
    } cases[] = {
        {"5 mrz 1999", "1999-03-05", 0},          {"1999-Mrt-05 14:07:09", "1999-03-05", 0},
        {"5 mei 1999", "1999-05-05", 0},           {"5 juin 1999", "1999-06-05", 0},
        {"5 ao\xc3\xbbt 1999", "1999-08-05", 0},   {"5 okt 1999 GMT", "1999-10-05", 0},
        {"5 d\xc3\xa9" "c 1999", "1999-12-05", 0}, {"5 janv 1999", "1999-01-05", 0},
        {"5 March 1999", "1999-03-05", 0},         {"5 xyz 1999", "1899-12-30", 100},
        {"Dez 24 2001 met", "2001-12-24", 0},
    };
    for (const auto& c : cases) {
        DateTimeX d;
        d.setValue(c.text);
        EXPECT_EQ(d.Value("yyyy-mm-dd"), c.out) << c.text;
        EXPECT_EQ(d.LastErrorNumber(), c.error) << c.text;
    }
}

// Without a format, Text puts a space before a positive number in the place where a negative one
// has its minus sign.
TEST(NumberX, TextIsLocaleIndependent) {
    NumberX n;
    n.setValue(12.5);
    EXPECT_EQ(n.Text(), " 12.5");
    EXPECT_EQ(n.Text("0.000"), "12.500");
    n.setValue(-3);
    EXPECT_EQ(n.Text(), "-3");
    // setText reads the leading number and skips the unit that follows it.
    n.setText("4.25 m");
    EXPECT_EQ(n.Value().toDouble(), 4.25);
    n.setValue(1234567.0);
    EXPECT_EQ(n.Text("#,##0"), "1.234,567");  // the first comma becomes a period
}

// FixDigits keeps the given number of significant digits. It switches to exponent form when the
// integer part has more digits than that (1234.5 and 1000 with 3 digits) or when the number is as
// small as 0.00001234. Zero still shows digits after the point.
TEST(MathX, FunctionsAndFixDigits) {
    auto& m = mathX();
    struct Case {
        double number;
        int digits;
        const char* text;
    } cases[] = {
        {1234.5, 3, "1.23e3"}, {0.01234, 3, "0.0123"}, {12.5, 3, "12.5"},  {123.4, 3, "123"},
        {1000, 3, "1.00e3"},   {0.00001234, 3, "1.23e-5"}, {-12.5, 3, "-12.5"}, {0, 3, "0.00"},
        {0.5, 2, "0.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(m.FixDigits(c.number, c.digits), c.text) << c.number;
    EXPECT_DOUBLE_EQ(m.MapAngle(0), m.pi() / 2);
    EXPECT_DOUBLE_EQ(m.MapAngle(m.pi()), 1.5 * m.pi());
    // Angle(x, y) gives the direction of the point as a value from 0 to 2 pi, so (1, -1), below
    // the x axis, gives 2 pi - pi/4 rather than a negative angle.
    EXPECT_DOUBLE_EQ(m.Angle(-1, 0), m.pi());
    EXPECT_DOUBLE_EQ(m.Angle(1, -1), 2 * m.pi() - m.pi() / 4);
    EXPECT_DOUBLE_EQ(m.Angle(0, 1), m.pi() / 2);
    EXPECT_EQ(m.Ceil(-1.5), -1);
    EXPECT_EQ(m.Ceil(1.2), 2);
    // isSimilar uses a relative tolerance: 100 and 101 differ by 1 %, which is within 0.02, yet 0
    // is not similar to 1e-20 even with a tolerance of 1.
    EXPECT_TRUE(m.isSimilar(100, 101, 0.02));
    EXPECT_FALSE(m.isSimilar(0, 1e-20, 1));
    EXPECT_TRUE(m.Odd(3));
    EXPECT_FALSE(m.Odd(-3));
    EXPECT_EQ(m.Max({1, 5, 2}), 5);
    // Min of an empty list gives 1e30 instead of raising an error.
    EXPECT_EQ(m.Min({}), 1e30);
    EXPECT_DOUBLE_EQ(m.Log10(1000), 3);
}
