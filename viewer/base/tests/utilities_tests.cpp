// Tests of the message formatter, splitting, quoting, paths, searches and the debug log.
#include <gtest/gtest.h>
#include <unistd.h>

#include "viewer/base/DebugLog.h"
#include "viewer/base/Utilities.h"

using namespace kyd::base;

// Each marker is filled only where it first appears, and markers may come in any order: %4 takes
// the fourth argument, proc, though it stands before %3. A marker with no argument stays as it is.
TEST(FormatMsg, FillsFirstOccurrenceOfEachMarker) {
    EXPECT_EQ(funFormatMsg("Datafile '%1' not found.", {"a.his"}), "Datafile 'a.his' not found.");
    EXPECT_EQ(funFormatMsg("%1 and %1", {"x"}), "x and %1");
    EXPECT_EQ(funFormatMsg("Error %1 : %2 ( %4 / %3)", {"5", "bad", "src", "proc"}),
              "Error 5 : bad ( proc / src)");
    EXPECT_EQ(funFormatMsg("%1 %2", {"only"}), "only %2");
}

// A quoted run is one item without its quotes, even with no blank before it, so x"y" gives x and
// y. An unclosed quote runs to the end. With trim off, two separators in a row give an empty item;
// with trim on they give none.
TEST(Split, HonoursQuotesAndTrim) {
    struct Case {
        std::string text, sep;
        bool trim;
        std::vector<std::string> items;
    } cases[] = {
        {"one \"two words\" three", " ", true, {"one", "two words", "three"}},
        {"", " ", true, {}},
        {"   ", " ", true, {}},
        {"a,b,,c", ",", false, {"a", "b", "", "c"}},
        {"a  b", " ", true, {"a", "b"}},
        {"/lm run1.his \"/tmp/my dir/run 2.his\"", " ", true,
         {"/lm", "run1.his", "/tmp/my dir/run 2.his"}},
        {"x\"y\"", " ", true, {"x", "y"}},
        {"\"unclosed words", " ", true, {"unclosed words"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> items;
        int upper = funSplit(c.text, c.sep, c.trim, items);
        EXPECT_EQ(items, c.items) << c.text;
        // The return value is the upper index, one less than the count, so an empty result gives
        // -1.
        EXPECT_EQ(upper, static_cast<int>(c.items.size()) - 1) << c.text;
    }
}

// Each call replaces the items. A number is read from the start of its text, so 3x gives 3, and
// 7.6 is rounded to 8.
TEST(SplitIndices, ReadsNumbers) {
    std::vector<std::int16_t> items;
    EXPECT_EQ(funSplitIndices("0, 2,5", ",", items), 2);
    EXPECT_EQ(items, (std::vector<std::int16_t>{0, 2, 5}));
    EXPECT_EQ(funSplitIndices("", ",", items), -1);
    EXPECT_EQ(funSplitIndices("-1", ",", items), 0);
    EXPECT_EQ(items[0], -1);
    EXPECT_EQ(funSplitIndices("3x,7.6", ",", items), 1);
    EXPECT_EQ(items, (std::vector<std::int16_t>{3, 8}));
}

// Blanks around the text are dropped before it is quoted or unquoted. A name without blanks is
// left unquoted.
TEST(Quoting, QuoteAndUnquote) {
    EXPECT_EQ(funQuoteIfNeeded("\"/my data/x.his\""), "\"/my data/x.his\"");
    EXPECT_EQ(funQuoteIfNeeded(" /my data/x.his "), "\"/my data/x.his\"");
    EXPECT_EQ(funQuoteIfNeeded("/data/x.his"), "/data/x.his");
    EXPECT_EQ(funUnquote(" \"a b\" "), "a b");
    EXPECT_EQ(funUnquote("a b"), "a b");
}

// A folder part keeps its last separator, slash or backslash. A relative name is put under the
// working folder with its case kept, and .. steps are taken out of the text.
TEST(Paths, PartsAndExistence) {
    EXPECT_EQ(funPathOf("/data/run/x.his"), "/data/run/");
    EXPECT_EQ(funPathOf("c:\\data\\x.his"), "c:\\data\\");
    EXPECT_EQ(funFileNameOf("/data/run/x.his"), "x.his");
    EXPECT_EQ(funFileNameOf("x.his"), "x.his");
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("   "));
    EXPECT_TRUE(FileExists("/"));
    EXPECT_FALSE(FileExists("/no/such/file.his"));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(funFullPathName("Run.HIS"), std::string(cwd) + "/Run.HIS");  // case kept
    EXPECT_EQ(funFullPathName("/a/b/../C.his"), "/a/C.his");
}

TEST(SelectedToCommandLine, OneOrManyFiles) {
    using namespace std::string_literals;
    EXPECT_EQ(funSelectedToCommandLine(""), "");
    EXPECT_EQ(funSelectedToCommandLine("/my dir/a.his"), "\"/my dir/a.his\"");
    // The s literal keeps the null characters. The first item is the folder and each later one a
    // file in it; they are joined by blanks and quoted when they hold one.
    EXPECT_EQ(funSelectedToCommandLine("/data\0a.his\0b c.his"s),
              "/data/a.his \"/data/b c.his\"");
}

// 1899-12-30 at midnight is Julian day 2415018.5, and a time adds its fraction of a day. A date
// before that day also gets "D " put in front of the caller's string.
TEST(DateToJulian, EpochAndBefore) {
    std::string text = "1899-12-30";
    EXPECT_DOUBLE_EQ(funDateToJulian(text), 2415018.5);
    EXPECT_EQ(text, "1899-12-30");
    text = "2000-01-01 12:00:00";
    EXPECT_DOUBLE_EQ(funDateToJulian(text), 2451545.0);
    text = "1899-12-29 06:00:00";
    EXPECT_DOUBLE_EQ(funDateToJulian(text), 2415018.5 - 1 + 0.25);
    EXPECT_EQ(text, "D 1899-12-29 06:00:00");
}

// The sorted number search compares by value, so 10 is found after 5. funInStrRev gives the
// 1-based position of the last match, or 0 when there is none; funFindText gives the first match.
TEST(Searches, SortedAndLinear) {
    std::vector<std::string> texts{"a", "c", "e", "g"};
    EXPECT_EQ(funFindSortedText("e", texts), 2);
    EXPECT_EQ(funFindSortedText("a", texts), 0);
    EXPECT_EQ(funFindSortedText("g", texts), 3);
    EXPECT_EQ(funFindSortedText("d", texts), -1);
    EXPECT_EQ(funFindSortedText("x", {}), -1);
    std::vector<std::string> numbers{"1", "5", "10", "200"};
    EXPECT_EQ(funFindSortedNumber("10", numbers), 2);
    EXPECT_EQ(funFindSortedNumber("7", numbers), -1);
    EXPECT_EQ(funFindNumber(2.5, {1.0, 2.5}), 1);
    EXPECT_EQ(funFindText("b", {"a", "b", "b"}), 1);
    EXPECT_EQ(funInStrRev("a_b_c", "_"), 4);
    EXPECT_EQ(funInStrRev("abc", "_"), 0);
}

// Each Prt adds the line and a newline, 100 characters here, so 10000 characters are kept whole.
// The next line passes 10000 and leaves 9000 characters before its own 4.
TEST(DebugLogText, CutToLastNineThousandBeyondTenThousand) {
    DebugLog log;
    std::string line(99, 'x');
    for (int i = 0; i < 100; ++i) log.Prt(line);  // 100 lines of 100 characters
    EXPECT_EQ(log.text().size(), 10000u);
    log.Prt("new");
    EXPECT_EQ(log.text().size(), 9000u + 4u);
    EXPECT_EQ(log.text().substr(log.text().size() - 4), "new\n");
}
