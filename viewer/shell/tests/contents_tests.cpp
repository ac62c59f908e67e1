// Tests of loading several data files into merged list rows and index tables.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/NameSort.h"
#include "viewer/shell/ui/frmKyd_View.h"

using namespace kyd::shell;
using namespace kyd::base;

namespace {

// One data row of a fixed-format test file: parameter, location, time text and value.
struct Value {
    const char* par;
    const char* loc;
    const char* time;  // yyyy-mm-dd hh:mm:ss
    double value;
};

// Builds the file text as three header lines, then one row per value. The row has a 20-wide
// parameter, a 20-wide location and a 19-wide time, all padded with blanks, followed by the value.
std::string fixFile(const std::vector<Value>& values) {
    // Pads the text with blanks up to the width; for example, "P1" in width 20 gets 18 blanks.
    auto field = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
    std::string text = "run\n\nheader\n";
    for (const Value& v : values)
        text += field(v.par, 20) + field(v.loc, 20) + field(v.time, 19) + std::to_string(v.value) +
                "\n";
    return text;
}

// Every test starts from a reset shell whose message boxes are captured in boxes. Its data files
// are written into a temporary folder that belongs to the fixture.
struct ContentsFixture : ::testing::Test {
    void SetUp() override {
        boxes = test::resetShell();
        // With this full timestamp format each time text keeps its seconds; some tests replace it
        // with a coarser format.
        programState().dateFormat = "yyyy-mm-dd hh:mm:ss";
    }
    void addFile(const std::string& name, const std::vector<Value>& values) {
        FileRec rec;
        rec.FileName = dir.write(name, fixFile(values));
        programState().files.push_back(rec);
    }
    // Loads every file record currently in the program state, using default content options.
    FileContents read() { return readFileContents(programState().files, ContentsOptions{}); }
    test::TempDir dir;
    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
};

}  // namespace

TEST_F(ContentsFixture, SharedNamesAppearOnceWithEachFilesOwnPosition) {
    addFile("a.fix", {{"P1", "L1", "2026-01-01 00:00:00", 1},
                      {"P2", "L1", "2026-01-01 00:00:00", 2},
                      {"P3", "L1", "2026-01-01 00:00:00", 3}});
    addFile("b.fix", {{"P3", "L1", "2026-01-01 00:00:00", 1},
                      {"p1", "L1", "2026-01-01 00:00:00", 2},  // differs in case: a new row
                      {"P1", "L1", "2026-01-01 00:00:00", 3}});
    FileContents c = read();
    EXPECT_EQ(c.parameters, (std::vector<std::string>{"P1", "P2", "P3", "p1"}));
    // Table index 0 belongs to the first file added and index 1 to the second.
    EXPECT_EQ(c.tables.parameters[0], (std::vector<std::int32_t>{1, 2, 3, -1}));
    EXPECT_EQ(c.tables.parameters[1], (std::vector<std::int32_t>{3, -1, 1, 2}));
    EXPECT_EQ(c.tables.locations[1], (std::vector<std::int32_t>{1}));
}

// Merged times are sorted into chronological order, not the order in which they were first seen. A
// file without a given time gets -1 for that row.
TEST_F(ContentsFixture, LaterTimesGoToTheirChronologicalPlace) {
    addFile("a.fix", {{"P", "L", "2026-01-01 00:00:00", 1}, {"P", "L", "2026-01-01 02:00:00", 2}});
    addFile("b.fix", {{"P", "L", "2026-01-01 03:00:00", 1},
                      {"P", "L", "2026-01-01 01:00:00", 2},
                      {"P", "L", "2026-01-01 02:00:00", 3}});
    FileContents c = read();
    EXPECT_EQ(c.timeTexts,
              (std::vector<std::string>{"2026-01-01 00:00:00", "2026-01-01 01:00:00",
                                        "2026-01-01 02:00:00", "2026-01-01 03:00:00"}));
    // funGetTim of a fixed-format file orders its texts, so b's own positions are
    // 01:00 -> 1, 02:00 -> 2, 03:00 -> 3.
    EXPECT_EQ(c.tables.times[0], (std::vector<std::int32_t>{1, -1, 2, -1}));
    EXPECT_EQ(c.tables.times[1], (std::vector<std::int32_t>{-1, 1, 2, 3}));
}

// With a minute format, 00:00:00 and 00:00:20 both print as "2026-01-01 00:00". The two times
// therefore merge into a single row, and b.fix maps to position 1.
TEST_F(ContentsFixture, EqualTextsMergeEvenWhenTheValuesDiffer) {
    programState().dateFormat = "yyyy-mm-dd hh:mm";
    addFile("a.fix", {{"P", "L", "2026-01-01 00:00:00", 1}});
    addFile("b.fix", {{"P", "L", "2026-01-01 00:00:20", 1}});
    FileContents c = read();
    EXPECT_EQ(c.timeTexts, (std::vector<std::string>{"2026-01-01 00:00"}));
    EXPECT_EQ(c.tables.times[1], (std::vector<std::int32_t>{1}));
}

// A file that ends early raises a message with help context 9980 whose text starts with the read
// error. The other file still loads, and the broken file's column holds -1 for every row.
TEST_F(ContentsFixture, UnreadableFileIsReportedAndTheOthersLoad) {
    addFile("a.fix", {{"P", "L", "2026-01-01 00:00:00", 1}});
    FileRec broken;
    broken.FileName = dir.write("short.fix", "only one line\n");
    programState().files.push_back(broken);
    FileContents c = read();
    EXPECT_EQ(c.parameters, (std::vector<std::string>{"P"}));
    EXPECT_EQ(c.tables.parameters[1], (std::vector<std::int32_t>{-1}));
    ASSERT_GE(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text.rfind("Error reading parameters: Unexpected end of file", 0),
              0u)
        << boxes->shown()[0].text;
    EXPECT_EQ(boxes->shown()[0].helpContext, 9980);
}

// The steps are 6 hours and then 42 hours, so the file is flagged non-equidistant with help
// context 9720. With "yyyy-mm-dd" the first two times print the same text. The test name ties this
// to the second message, help context 10002.
TEST_F(ContentsFixture, NonEquidistantAndInexactFormatMessages) {
    programState().dateFormat = "yyyy-mm-dd";
    addFile("a.fix", {{"P", "L", "2026-01-01 00:00:00", 1},
                      {"P", "L", "2026-01-01 06:00:00", 1},
                      {"P", "L", "2026-01-03 00:00:00", 1}});
    read();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].helpContext, 9720);
    EXPECT_NE(boxes->shown()[0].text.find("contains non-equidistant timesteps."),
              std::string::npos);
    EXPECT_EQ(boxes->shown()[1].helpContext, 10002);
    EXPECT_FALSE(programState().files[0].Equidistant);
}

// The ini asks for two list boxes and uses "_" as the separator between branch and distance in
// location names. Form_Load reads that ini from the /KYDINI option, and then GetKydFileContents
// loads the added file into the window.
TEST_F(ContentsFixture, WindowListsAndTwoListsSelectAllTimes) {
    test::qtApp();
    std::string ini = dir.write("k.ini",
                                "[ShowButtons]\nListBoxes=2\n[Longitudinal profile]\nSeparatorChar=_\n"
                                "[General]\nDateFormat=yyyy-mm-dd hh:mm:ss\n");
    frmKyd_View window;
    window.Form_Load("/KYDINI:\"" + ini + "\"");
    addFile("a.fix", {{"P", "L_10", "2026-01-01 00:00:00", 1}, {"P", "L_9", "2026-01-01 01:00:00", 1}});
    window.GetKydFileContents();
    EXPECT_EQ(ListCount(window.currentLocationList()), 2);
    EXPECT_EQ(ListItemData(window.currentLocationList(), 1), 2);
    // With two list boxes every time step ends up selected, here both of them.
    EXPECT_EQ(ListSelCount(window.lstTimeSteps), 2);
    EXPECT_EQ(window.cboLocations->count(), 2);  // the empty entry and "L"
    EXPECT_EQ(indexTables().times[0], (std::vector<std::int32_t>{1, 2}));
}

// subSortNames sorts the names and moves each code along with its name. The number after the
// separator is compared as a number, so A_9 comes before A_10, giving codes {3, 2, 1}. funSortKey
// pads the number to twelve digits on each side of the point. Names that produce no number, such
// as "AB" and "plain", come back unchanged.
TEST(NameSort, BranchAndDistance) {
    std::vector<std::string> names{"B_1", "A_10", "A_9"};
    std::vector<std::int32_t> codes{1, 2, 3};
    subSortNames(names, codes, "_", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"A_9", "A_10", "B_1"}));
    EXPECT_EQ(codes, (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(funSortKey("RIVER_1200", "_", 0), "RIVER_000000001200.000000000000");
    EXPECT_EQ(funSortKey("ABC12.5", "", 4), "ABC_000000000002.500000000000");
    EXPECT_EQ(funSortKey("AB", "", 4), "AB");
    EXPECT_EQ(funSortKey("plain", "", 0), "plain");
}
