// The statements sent to the table database: the layouts' select lists and
// conditions, with and without a time field, text and numeric location
// fields, and names that hold quotes, commas and brackets.
#include <gtest/gtest.h>

#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/TableStatements.h"

namespace kyd::dataset {
namespace {

// Day number of the date named in the comment; dateItem and timeOfDayItem turn it back into text
// below.
constexpr double kJan1 = 36892.0;  // 2001-01-01
// Adds 12.5 hours as a fraction of a day (12.5 / 24 ≈ 0.5208), so the value reads as 12:30:00 on
// the same date.
constexpr double kHalfPastTwelve = kJan1 + 12.5 / 24.0;

// Default items; the expectations below show they select everything and so give no WHERE clause.
ConditionItems noConditions() { return {}; }

TEST(TableStatementTest, NamesAndTextsStandForThemselves) {
    EXPECT_EQ(bracketName("Field"), "[Field]");
    // Only closing brackets are doubled; the opening bracket inside stays single.
    EXPECT_EQ(bracketName("a]b[c"), "[a]]b[c]");
    // Each of the two closing brackets becomes two, then the closing bracket of the name follows,
    // making five in all.
    EXPECT_EQ(bracketName("x]]"), "[x]]]]]");
    EXPECT_EQ(quoteText("BOD"), "\"BOD\"");
    // Every double quote is doubled and commas are left alone, so the text still stands as one
    // quoted item.
    EXPECT_EQ(quoteText("5\" pipe, \"big\""), "\"5\"\" pipe, \"\"big\"\"\"");
    EXPECT_EQ(quoteText(""), "\"\"");
    // Brackets and parentheses inside a quoted text stay plain characters; only quotes are
    // escaped.
    EXPECT_EQ(quoteText("a]) OR (1=1"), "\"a]) OR (1=1\"");
}

TEST(TableStatementTest, ListsAndTimes) {
    // The third argument adds ORDER BY on the same bracketed field.
    EXPECT_EQ(distinctStatement("T", "P", false), "SELECT DISTINCT [P] FROM [T];");
    EXPECT_EQ(distinctStatement("My table", "Loc]x", true),
              "SELECT DISTINCT [Loc]]x] FROM [My table] ORDER BY [Loc]]x];");
    EXPECT_EQ(timeListStatement("T", "D", "Tm"), "SELECT DISTINCT [D],[Tm] FROM [T];");
    // With an empty time field, only the date column is listed.
    EXPECT_EQ(timeListStatement("T", "D", ""), "SELECT DISTINCT [D] FROM [T];");
    EXPECT_EQ(probeStatement("T"), "SELECT * FROM [T];");
}

TEST(TableStatementTest, ConditionItems) {
    // Thirty days after kJan1 gives 2001/01/31; false leaves out the time of day.
    EXPECT_EQ(dateItem(kJan1 + 30, false), "#2001/01/31#");
    EXPECT_EQ(dateItem(kHalfPastTwelve, true), "#2001/01/01 12:30:00#");
    EXPECT_EQ(timeOfDayItem(kJan1), "0");
    // The time of day is hhmm as a bare number, so 12:30 gives 1230 and midnight gives 0, with no
    // leading zeros.
    EXPECT_EQ(timeOfDayItem(kHalfPastTwelve), "1230");
    EXPECT_EQ(locationItem("Loc \"A\"", true), "\"Loc \"\"A\"\"\"");
    EXPECT_EQ(locationItem("101", false), "101");
    // For a numeric field, the name is trimmed and stands bare once it reads as a number.
    EXPECT_EQ(locationItem(" -2.5 ", false), "-2.5");
    // A name that is no number stays a quoted text, even for a numeric field.
    EXPECT_EQ(locationItem("1) OR (1=1", false), "\"1) OR (1=1\"");
    // "inf" does not count as a number here, so it stays quoted.
    EXPECT_EQ(locationItem("inf", false), "\"inf\"");
}

TEST(TableStatementTest, TabularWithEverythingSelectedHasNoCondition) {
    EXPECT_EQ(tabularStatement("T", "P", "L", "D", "", "V", noConditions()),
              "SELECT DISTINCT [P], [L], [D], [V] FROM [T] ORDER BY [L];");
}

TEST(TableStatementTest, TabularConditions) {
    ConditionItems items;
    items.allPar = false;
    // Parameters are given already quoted; tabularStatement only joins them inside IN (...).
    items.parameters = {quoteText("BOD")};
    EXPECT_EQ(tabularStatement("T", "P", "L", "D", "", "V", items),
              "SELECT DISTINCT [P], [L], [D], [V] FROM [T] WHERE ([P] IN (\"BOD\")) ORDER BY [L];");

    // Numeric locations stand bare; dates without a time field carry the time of day.
    items.allLoc = false;
    items.locations = {locationItem("101", false), locationItem("102", false)};
    items.allTim = false;
    items.dates = {dateItem(kJan1, true), dateItem(kHalfPastTwelve, true)};
    // The expected texts pin the statement character for character, spaces included.
    EXPECT_EQ(tabularStatement("T", "P", "L", "D", "", "V", items),
              "SELECT DISTINCT [P], [L], [D], [V] FROM [T] WHERE ([P] IN (\"BOD\")) AND "
              "([L] IN (101,102)) AND ([D] IN (#2001/01/01 00:00:00#,#2001/01/01 12:30:00#))"
              "ORDER BY [L];");

    // With a time field: dates alone, and the times of day as hhmm.
    ConditionItems timed;
    timed.allTim = false;
    timed.dates = {dateItem(kJan1, false), dateItem(kHalfPastTwelve, false)};
    timed.times = {timeOfDayItem(kJan1), timeOfDayItem(kHalfPastTwelve)};
    // A time condition also admits rows whose time is NULL.
    EXPECT_EQ(tabularStatement("T", "P", "L", "D", "Tm", "V", timed),
              "SELECT DISTINCT [P], [L], [D], [Tm], [V] FROM [T] WHERE ([D] IN "
              "(#2001/01/01#,#2001/01/01#)) AND ( [Tm] IN (0,1230) OR [Tm] IS NULL)ORDER BY [L];");

    // Text locations are quoted, whatever they hold.
    ConditionItems odd;
    odd.allLoc = false;
    // Brackets inside a quoted text are not doubled; only bracketName doubles them.
    odd.locations = {locationItem("Pier \"7\", east", true), locationItem("[North]", true)};
    EXPECT_EQ(tabularStatement("T", "P", "L", "D", "", "V", odd),
              "SELECT DISTINCT [P], [L], [D], [V] FROM [T] WHERE ([L] IN (\"Pier \"\"7\"\", "
              "east\",\"[North]\")) ORDER BY [L];");
}

TEST(TableStatementTest, MatrixLayouts) {
    // Parameter names become columns after the location and date fields.
    EXPECT_EQ(matrixParStatement("T", "L", "D", "", {"BOD", "COD"}, noConditions()),
              "SELECT DISTINCT [L], [D], [BOD], [COD] FROM [T] ORDER BY [L];");

    ConditionItems items;
    items.allLoc = false;
    items.locations = {quoteText("A")};
    items.allTim = false;
    items.dates = {dateItem(kHalfPastTwelve, false)};
    items.times = {timeOfDayItem(kHalfPastTwelve)};
    // In this layout the time field comes after the value columns, not before them as in the
    // tabular layout.
    EXPECT_EQ(matrixParStatement("T", "L", "D", "Tm", {"Col]1"}, items),
              "SELECT DISTINCT [L], [D], [Col]]1], [Tm] FROM [T] WHERE ([L] IN (\"A\"))  AND "
              "([D] IN (#2001/01/01#)) AND ( [Tm] IN (1230) OR [Tm] IS NULL) ORDER BY [L];");

    // Unlike the other layouts, matrixLocStatement adds no ORDER BY.
    EXPECT_EQ(matrixLocStatement("My table", "P", "D", "", {"A", "B"}, noConditions()),
              "SELECT DISTINCT [P], [D], [A], [B] FROM [My table];");
    ConditionItems pars;
    pars.allPar = false;
    pars.parameters = {quoteText("BOD")};
    pars.allTim = false;
    pars.dates = {dateItem(kHalfPastTwelve, true)};
    EXPECT_EQ(matrixLocStatement("T", "P", "D", "", {"A"}, pars),
              "SELECT DISTINCT [P], [D], [A] FROM [T] WHERE ([P] IN (\"BOD\"))  AND "
              "([D] IN (#2001/01/01 12:30:00#));");
}

TEST(ListSplitTest, InterfaceFileListsSplitAtCommasOutsideQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Quotes group commas into one item and are removed; with trimming, blanks and tabs at the
    // edges go, and empty items are dropped.
    const Case cases[] = {
        {"BOD, COD", {"BOD", "COD"}},   {"  BOD ,COD , N-total ", {"BOD", "COD", "N-total"}},
        {"\"a, b\", c", {"a, b", "c"}}, {"x, \"y, z\"", {"x", "y, z"}},
        {"single", {"single"}},         {"", {}},
        {"a,,b", {"a", "b"}},  // with trimming, repeated separators count once
        {"BOD,\tCOD\t, N", {"BOD", "COD", "N"}},  // tabs are blanks too
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the input text of its case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitList(c.text, ",", true), c.items);
    }
}

}  // namespace
}  // namespace kyd::dataset
