// Time conversions, version texts, name blocks and name comparison.
#include <gtest/gtest.h>

#include <string>

#include "viewer/plt/AnsiText.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/NameBlock.h"
#include "viewer/plt/PltLibrary.h"

using namespace kyd::plt;

// Date value 0 is Julian day 2415018.5, so 2451545.0 − 2415018.5 gives 36526.5.
TEST(JulianTime, ConvertsBetweenJulianDaysAndDateValues) {
    EXPECT_DOUBLE_EQ(julianToDate(2415018.5), 0.0);
    EXPECT_DOUBLE_EQ(julianToDate(2451545.0), 36526.5);  // 1 January 2000 12:00
    EXPECT_DOUBLE_EQ(dateToJulian(36526.5), 2451545.0);
    // Before 1899-12-30 a date value counts its days back and its time of day
    // forward; Julian days run straight. 1850-01-01 06:00 is day -18260 at 06:00.
    const double julian1850 = 2415018.5 - 18260.0 + 0.25;
    // −18260.25 means day −18260 plus a quarter day forward. The Julian value is therefore
    // 2415018.5 − 18260 + 0.25, not 2415018.5 − 18260.25.
    EXPECT_DOUBLE_EQ(julianToDate(julian1850), -18260.25);
    EXPECT_DOUBLE_EQ(dateToJulian(-18260.25), julian1850);
    // Six hours before date 0 is day −1 at 18:00, so the date value is −1 − 0.75 = −1.75.
    EXPECT_DOUBLE_EQ(julianToDate(2415018.5 - 0.25), -1.75);  // 1899-12-29 18:00
    EXPECT_DOUBLE_EQ(roundedJulian(-18260.25), julian1850);
}

// Seconds are turned into day fractions, rounded, then turned back into seconds. Exact halves go
// to the even second: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4.
TEST(JulianTime, RoundsToTheSecondWithHalvesToEven) {
    struct Case {
        double seconds;
        double expected;
    };
    for (const Case& c : {Case{1.4, 1}, Case{1.6, 2}, Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2},
                          Case{3.5, 4}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(roundToSecond(c.seconds / 86400.0) * 86400.0, c.expected);
    }
    // A date with a time of day keeps its day.
    EXPECT_NEAR(roundToSecond(36892.0 + 10.4 / 86400.0), 36892.0 + 10.0 / 86400.0, 1e-10);
    // Before 1899-12-30 the time of day still rounds forward in time.
    EXPECT_NEAR(roundToSecond(-1.0 - 1.5 / 86400.0), -1.0 - 2.0 / 86400.0, 1e-10);
    EXPECT_NEAR(roundToSecond(-1.0 - 2.5 / 86400.0), -1.0 - 2.0 / 86400.0, 1e-10);
    // Day −1 at 86399.6 seconds rounds to 86400 seconds, a whole day forward, which is date value
    // 0.
    EXPECT_NEAR(roundToSecond(-1.0 - 86399.6 / 86400.0), 0.0, 1e-10);  // to the next day
}

// An end before the start is replaced by the start plus 365 days. An ordered end is kept but
// rounded to the second, so 0.4 seconds past day 36900 becomes day 36900.
TEST(JulianTime, EndBeforeStartDefinesAYearFromTheStart) {
    const JulianPeriod period = definePeriod(36892.0, 36000.0);
    EXPECT_DOUBLE_EQ(period.start, dateToJulian(36892.0));
    EXPECT_DOUBLE_EQ(period.end, dateToJulian(36892.0 + 365.0));
    const JulianPeriod ordered = definePeriod(36892.0, 36900.0 + 0.4 / 86400.0);
    EXPECT_DOUBLE_EQ(ordered.end, dateToJulian(36900.0));
}

// Only a number at the start, after any leading blanks, is read. Whatever follows it is ignored: a
// second dot, letters, NULs or blanks. A text that starts with a word, is empty or is all blanks
// gives 0.
TEST(LibraryVersionText, ReadsTheLeadingVersionNumber) {
    struct Case {
        std::string buffer;
        float expected;
    };
    const Case cases[] = {
        {std::string("1.07") + std::string(26, '\0'), 1.07f},
        {"1.07.3", 1.07f},
        {"  1.07.0.12                   ", 1.07f},
        {"1.07", 1.07f},
        {std::string("2.5") + std::string(27, ' '), 2.5f},
        {"1.07beta", 1.07f},
        {"version 1.07", 0.0f},
        {"", 0.0f},
        {std::string(30, ' '), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        EXPECT_FLOAT_EQ(parseVersionText(c.buffer.data(), c.buffer.size()), c.expected);
    }
}

TEST(NameBlock, CutsLongNamesToTheirSlot) {
    // Each name gets a slot of 20 characters: longer names are cut and shorter ones are padded
    // with blanks. Three names therefore give 60 characters, and reading back removes the padding.
    const std::string block = buildNameBlock({"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "x", ""}, 20);
    ASSERT_EQ(block.size(), 60u);
    EXPECT_EQ(block.substr(0, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(block.substr(20, 20), "x" + std::string(19, ' '));
    EXPECT_EQ(block.substr(40, 20), std::string(20, ' '));
    EXPECT_EQ(parseNameBlock(block, 3, 20),
              (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST", "x", ""}));
}

TEST(NameBlock, ReadsTrimmedTextsAndStopsAtNul) {
    // The second slot holds "NO3" and then a NUL, so reading stops there and the rest of that slot
    // is dropped. The third slot has only two blanks and still gives an empty name.
    std::string block = "  Oxygen  " + std::string("NO3\0junk  ", 10) + "  ";
    EXPECT_EQ(parseNameBlock(block, 3, 10), (std::vector<std::string>{"Oxygen", "NO3", ""}));
    EXPECT_EQ(bufferText("  T0: 2001  \0rest", 17), "T0: 2001");
}

// Names are written in the single-byte page. A character the page has becomes one byte; one it
// lacks becomes a question mark. bufferText converts the bytes back to UTF-8.
TEST(NameBlock, ConvertsBetweenUtf8AndTheAnsiPage) {
    // µg/l € and Omega, which has no code in the page.
    EXPECT_EQ(buildNameBlock({"\xC2\xB5g/l \xE2\x82\xAC", "\xCE\xA9"}, 8),
              "\xB5g/l \x80  ?       ");
    EXPECT_EQ(bufferText("\xB5g/l \x80", 6), "\xC2\xB5g/l \xE2\x82\xAC");
    // A multi-byte character counts as one position of the slot.
    const std::string block = buildNameBlock({"\xC3\x84" + std::string(25, 'b')}, 20);
    EXPECT_EQ(block.size(), 20u);
    EXPECT_EQ(parseNameBlock(block, 1, 20)[0], "\xC3\x84" + std::string(19, 'b'));
}

// Names must have the same length as well as match ignoring case, so a trailing blank makes them
// differ. Letters outside ASCII are folded too.
TEST(NameComparison, SameLengthAndEqualIgnoringCase) {
    EXPECT_TRUE(sameNameIgnoringCase("oxygen", "OXYGEN"));
    EXPECT_TRUE(sameNameIgnoringCase("\xC3\xA4rger", "\xC3\x84RGER"));  // ärger / ÄRGER
    EXPECT_TRUE(sameNameIgnoringCase("\xC5\xA0ibenik", "\xC5\xA1IBENIK"));  // Šibenik / šIBENIK
    EXPECT_FALSE(sameNameIgnoringCase("Oxygen ", "Oxygen"));
    EXPECT_FALSE(sameNameIgnoringCase("Oxygen", "Oxygan"));
    EXPECT_TRUE(sameNameIgnoringCase("", ""));
}
