// Tests of the command-line grammar.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellTestSupport.h"
#include "viewer/base/DebugLog.h"
#include "viewer/shell/CommandLine.h"

using namespace kyd::shell;
using namespace kyd::base;
using kyd::shell::test::resetShell;

// Parsing with the second argument true takes only the options and leaves one file record with an
// empty name. Parsing the same line again with false collects the files. The list then holds
// exactly two entries, so the empty record from the first pass is not kept.
TEST(CommandLine, OptionsOnlyThenFiles) {
    resetShell();
    // The /KYDINI value is quoted, so its blank stays inside the value rather than splitting it
    // into two items.
    const std::string line =
        "/KYDINI:\"/tmp/my dir/Kyd.ini\" /CONVSEL:out.csv /lm run1.his \"/tmp/my dir/run 2.his\"";
    EXPECT_TRUE(subParseCommandline(line, true));
    ProgramState& s = programState();
    EXPECT_EQ(s.settingsFile, "/tmp/my dir/Kyd.ini");
    // /CONVSEL sets both the direct action "ExportSome" and the export target taken from its
    // value.
    EXPECT_EQ(s.directAction, "ExportSome");
    EXPECT_EQ(s.exportTarget, "out.csv");
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].FileName, "");

    EXPECT_TRUE(subParseCommandline(line, false));
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0].FileName, "run1.his");
    EXPECT_EQ(s.files[1].FileName, "/tmp/my dir/run 2.his");
    // /lm comes before both files and sets LineOption 3, and the second file keeps that value
    // because nothing changes it in between.
    EXPECT_EQ(s.files[0].LineOption, 3);
    EXPECT_EQ(s.files[1].LineOption, 3);
}

// An option counts only when a whole item matches its name, in any letter case. "/debugger.his"
// and "/home/user/run.his" begin with a slash yet are data files. "/DEBUG" inside a quoted path is
// part of that path.
TEST(CommandLine, OptionsAreWholeItemsInAnyCase) {
    struct Case {
        std::string line;
        bool debug;
        std::vector<std::string> files;
    } cases[] = {
        {"a.his /debug", true, {"a.his"}},                          // at the very end
        {"/DeBuG a.his", true, {"a.his"}},
        {"/home/user/run.his", false, {"/home/user/run.his"}},      // a path, not an option
        {"\"/tmp/x /DEBUG y/a.his\"", false, {"/tmp/x /DEBUG y/a.his"}},  // inside quotes
        {"/debugger.his", false, {"/debugger.his"}},
        {"", false, {}},
    };
    // Each case starts from a reset shell, so debugOn and the file list cannot carry over from the
    // case before.
    for (const Case& c : cases) {
        resetShell();
        bool found = subParseCommandline(c.line, false);
        EXPECT_EQ(programState().debugOn, c.debug) << c.line;
        std::vector<std::string> names;
        for (const FileRec& f : programState().files) names.push_back(f.FileName);
        EXPECT_EQ(names, c.files) << c.line;
        // The parse returns true exactly when at least one file was collected, so the empty line
        // returns false.
        EXPECT_EQ(found, !c.files.empty()) << c.line;
    }
}

TEST(CommandLine, ValuesKeepCaseAndBlanksOnlyWhenQuoted) {
    resetShell();
    subParseCommandline("/INI:\"/Data/My Chart.ini\" /CONVERT:/Out/X.CSV /NUMID f.his", false);
    ProgramState& s = programState();
    EXPECT_EQ(s.chartIniFile, "/Data/My Chart.ini");
    // /INI stores the chart ini path and also switches off the viewer templates.
    EXPECT_FALSE(s.useViewerTemplates);
    EXPECT_EQ(s.exportTarget, "/Out/X.CSV");
    EXPECT_EQ(s.directAction, "Export");
    EXPECT_TRUE(s.numericLocationIds);
    ASSERT_EQ(s.files.size(), 1u);

    resetShell();
    // An unquoted value ends at the first blank. The rest, "dir.ini", becomes a separate item and
    // is taken as a data file.
    subParseCommandline("/KYDINI:/tmp/my dir.ini", false);  // unquoted: ends at the blank
    EXPECT_EQ(programState().settingsFile, "/tmp/my");
    ASSERT_EQ(programState().files.size(), 1u);
    EXPECT_EQ(programState().files[0].FileName, "dir.ini");
}

// A per-file option applies to the next file and to every later one until another option replaces
// it. a.his comes before any option and gets 0. /m gives b.his 2, /l gives c.his 1 and /LM gives
// d.his 3. The alias Names.ALI set before b.his is still on c.his.
TEST(CommandLine, PerFileItemsCarryOver) {
    resetShell();
    subParseCommandline("a.his /m /ali:Names.ALI b.his /l c.his /LM d.his", false);
    const auto& f = programState().files;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].LineOption, 0);
    EXPECT_EQ(f[1].LineOption, 2);
    EXPECT_EQ(f[1].AliasFile, "Names.ALI");
    EXPECT_EQ(f[2].LineOption, 1);
    EXPECT_EQ(f[2].AliasFile, "Names.ALI");
    EXPECT_EQ(f[3].LineOption, 3);
}

// /lnk shows its notice box but still stores the link file on the file that follows it.
TEST(CommandLine, LinkFileIsRecordedWithItsMessage) {
    auto boxes = resetShell();
    subParseCommandline("/lnk:x.lnk a.his", false);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Linkfile not functioning yet");
    EXPECT_EQ(boxes->shown()[0].title, "Kyd_View");
    EXPECT_EQ(programState().files[0].LinkFile, "x.lnk");
}

// The export target belongs to one parse only: parsing "b.his" afterwards clears it to an empty
// string.
TEST(CommandLine, ConvertTargetDoesNotSurviveAnotherParse) {
    resetShell();
    subParseCommandline("/CONVERT:a.csv", true);
    EXPECT_EQ(programState().exportTarget, "a.csv");
    subParseCommandline("b.his", false);
    EXPECT_EQ(programState().exportTarget, "");
}

// /DIR changes the process working folder. For a missing folder it shows an Abort/Retry/Ignore box
// with help context 9999 and the path in its text.
TEST(CommandLine, DirChangesFolderOrReportsMissingPath) {
    namespace fs = std::filesystem;
    kyd::shell::test::TempDir dir;
    fs::path before = fs::current_path();
    resetShell();
    subParseCommandline("/DIR:\"" + dir.path().string() + "\" a.his", false);
    EXPECT_EQ(fs::current_path(), dir.path());
    // The working folder is put back so later tests do not run inside the temporary folder.
    fs::current_path(before);

    auto boxes = resetShell();
    // When the scripted answer is Ignore, the parse returns false even though a.his follows the
    // failed /DIR.
    boxes->script({kyd::platform::MsgResult::Ignore});
    EXPECT_FALSE(subParseCommandline("/DIR:/no/such/folder a.his", false));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Path /no/such/folder not found");
    EXPECT_EQ(boxes->shown()[0].helpContext, 9999);
    EXPECT_EQ(boxes->shown()[0].buttons, kyd::platform::MsgButtons::AbortRetryIgnore);

    boxes = resetShell();  // Abort ends the program
    EXPECT_THROW(subParseCommandline("/DIR:/no/such/folder a.his", false),
                 kyd::shell::test::ProgramEnded);
}

TEST(CommandLine, DebugLines) {
    resetShell();
    // The log is cleared first, so each find below can only match text written by this one parse.
    debugLog().clear();
    subParseCommandline("/DEBUG /NUMID /lm a.his", false);
    const std::string& log = debugLog().text();
    EXPECT_NE(log.find("subParseCommandline\n   Debugging turned on\n"), std::string::npos);
    EXPECT_NE(log.find("   Export to HIS file uses value of location string as index."),
              std::string::npos);
    // The count is 2 and item 0 is /lm, which shows that /DEBUG and /NUMID are not counted among
    // the listed items.
    EXPECT_NE(log.find("   Nr of items on commandline  2\n"), std::string::npos);
    EXPECT_NE(log.find("   Item  0 >>>/lm<<<\n      File option LINE+MARKERS \n"),
              std::string::npos);
    EXPECT_NE(log.find("      Data file  >>>a.his"), std::string::npos);
}

// joinArguments puts quotes around any argument that holds a blank. For an option with a value,
// only the part after the colon is quoted, as in /convert:"/a b/x.csv".
TEST(CommandLine, JoinArgumentsQuotesBlanks) {
    EXPECT_EQ(joinArguments({"/DEBUG", "/KYDINI:/tmp/my dir/Kyd.ini", "/lm", "run1.his",
                             "/tmp/my dir/run 2.his"}),
              "/DEBUG /KYDINI:\"/tmp/my dir/Kyd.ini\" /lm run1.his \"/tmp/my dir/run 2.his\"");
    EXPECT_EQ(joinArguments({"/convert:/a b/x.csv"}), "/convert:\"/a b/x.csv\"");
}
