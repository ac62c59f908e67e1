// Tests of the settings-file access functions and the start-up reading steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ShellTestSupport.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/ChartSettings.h"
#include "viewer/shell/SettingsFile.h"

using namespace kyd::shell;
using namespace kyd::base;
using kyd::shell::test::resetShell;
using kyd::shell::test::TempDir;

// An empty value returns the default. The 150-character and 200000-character values come back
// whole. " true " counts as true despite its blanks. "yes" is not read as a bool, so the default
// comes back either way. "12abc" reads as 12. A nonzero result from WriteIniString means the write
// succeeded.
TEST(IniAccess, StringsBoolsAndInts) {
    resetShell();
    TempDir dir;
    std::string longValue(150, 'v');
    std::string huge(200000, 'h');
    std::string file = dir.write("k.ini",
                                 "[General]\r\nExportMask=\r\nLong=" + longValue +
                                     "\r\nHuge=" + huge + "\r\nFlag= true \r\nOther=yes\r\n"
                                     "Num=12abc\r\n");
    EXPECT_EQ(GetIniString("General", "ExportMask", "*.*", file), "*.*");  // empty -> default
    EXPECT_EQ(GetIniString("General", "Long", "", file), longValue);
    EXPECT_EQ(GetIniString("General", "Huge", "", file), huge);
    EXPECT_EQ(GetIniString("General", "Missing", "dflt", file), "dflt");
    EXPECT_TRUE(GetIniBool("General", "Flag", false, file));
    EXPECT_TRUE(GetIniBool("General", "Other", true, file));
    EXPECT_FALSE(GetIniBool("General", "Other", false, file));
    EXPECT_EQ(GetIniInt("General", "Num", 0, file), 12);
    EXPECT_EQ(GetIniInt("General", "None", 7, file), 7);
    EXPECT_NE(WriteIniString("General", "Num", "13", file), 0);
    EXPECT_EQ(GetIniInt("General", "Num", 0, file), 13);
    EXPECT_EQ(GetIniString("General", "Long", "", file), longValue);  // other keys kept
}

// The language index is written with a leading blank (" 1") at every end of
// the program; run after run the file must stay as it is.
TEST(IniAccess, RewritingTheLanguageLeavesTheFileAsItIs) {
    resetShell();
    TempDir dir;
    const std::string original = "[General]\r\nLanguage= 1\r\nLanguageFile=x.lng\r\n";
    const std::string file = dir.write("k.ini", original);
    for (int run = 0; run < 3; ++run) {
        ASSERT_NE(WriteIniString("General", "Language", strNumber(1LL), file), 0);
        EXPECT_EQ(GetIniInt("General", "Language", 0, file), 1);
        // The file is read in binary mode, so the CRLF line ends and the blank in "Language= 1"
        // are compared byte for byte against the original.
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original) << "run " << run;
    }
}

TEST(IniAccess, QuoteInFileNameIsReportedAndTheAccessStillHappens) {
    // resetShell returns the scripted message service, which records every message box shown. With
    // a quote in the file name, one critical DEBUG box is recorded and the default is still
    // returned.
    auto boxes = resetShell();
    EXPECT_EQ(GetIniString("a", "b", "d", "/tmp/\"x\".ini"), "d");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Ini function called with quotes in filename");
    EXPECT_EQ(boxes->shown()[0].title, "DEBUG");
    EXPECT_EQ(boxes->shown()[0].icon, kyd::platform::MsgIcon::Critical);
}

// Only 2 and 3 are kept as given. 1 and 4 produce one warning and become 3. An empty value also
// gives 3, without a warning.
TEST(SettingsRead, ListBoxCount) {
    struct Case {
        std::string value;
        int count;
        bool warned;
    } cases[] = {{"1", 3, true}, {"4", 3, true}, {"2", 2, false}, {"3", 3, false}, {"", 3, false}};
    for (const Case& c : cases) {
        auto boxes = resetShell();
        TempDir dir;
        // subReadIniFile reads whatever file programState().settingsFile names.
        programState().settingsFile = dir.write("k.ini", "[ShowButtons]\nListBoxes=" + c.value + "\n");
        subReadIniFile();
        EXPECT_EQ(programState().listBoxCount, c.count) << c.value;
        EXPECT_EQ(boxes->shown().size(), c.warned ? 1u : 0u) << c.value;
        if (c.warned)
            EXPECT_EQ(boxes->shown()[0].text,
                      "Invalid number of listboxes ( " + c.value + " ), assuming 3");
    }
}

// fatal starts as true, so the EXPECT_FALSE shows the call clears it. Expected results: "0.0"
// turns off date time steps; an empty ExportMask becomes "*.*"; a missing width gives 80 percent;
// font size 2 is raised to 4 and charset -3 to 0, with "Courier New" as the font name. A separator
// character marks the longitudinal profile as configured. DirectGraph=True replaces the command
// line's "Export" with "Graph". Booleans are read regardless of case.
TEST(SettingsRead, SecondStepValues) {
    auto boxes = resetShell();
    TempDir dir;
    programState().settingsFile = dir.write(
        "k.ini",
        "[General]\nDateFormat=0.0\nExportMask=\nMissingValue=-1.5\n"
        "[Window]\nLeft=12.5\nState=2\n"
        "[ListFont]\nSize=2\nCharset=-3\n"
        "[Longitudinal profile]\nSeparatorChar=_\n"
        "[Options]\nDirectGraph=True\nNumericSort=False\nLocationSort=TRUE\n");
    programState().directAction = "Export";
    bool fatal = true;
    WindowSettings ws = subReadIniFilePart2(fatal);
    EXPECT_FALSE(fatal);
    EXPECT_TRUE(boxes->shown().empty());
    const ProgramState& s = programState();
    EXPECT_FALSE(s.timeStepsAreDates);
    EXPECT_EQ(s.exportMask, "*.*");
    EXPECT_DOUBLE_EQ(datasetMissingValue(), -1.5);
    EXPECT_DOUBLE_EQ(ws.placement.leftPercent, 12.5);
    EXPECT_DOUBLE_EQ(ws.placement.widthPercent, 80.0);
    EXPECT_EQ(ws.placement.state, 2);
    EXPECT_EQ(ws.fontSize, 4);
    EXPECT_EQ(ws.fontCharset, 0);
    EXPECT_EQ(ws.fontName, "Courier New");
    EXPECT_TRUE(s.longitudinalProfileConfigured());
    EXPECT_EQ(s.directAction, "Graph");  // overrides the command line
    EXPECT_FALSE(s.numericSort);
    EXPECT_TRUE(ws.locationSort);
    // Sets the missing value to -999.99, so the -1.5 read above does not carry over into later
    // tests.
    setDatasetMissingValue(-999.99);
}

// "qqq" cannot be used as a date format. ISO is used instead, dates stay on, and one warning is
// shown with help context 8012.
TEST(SettingsRead, UnusableDateFormatFallsBackToIso) {
    auto boxes = resetShell();
    TempDir dir;
    programState().settingsFile = dir.write("k.ini", "[General]\nDateFormat=qqq\n");
    bool fatal = true;
    subReadIniFilePart2(fatal);
    EXPECT_FALSE(fatal);
    EXPECT_EQ(programState().dateFormat, "yyyy-MM-dd hh:mm:ss");
    EXPECT_TRUE(programState().timeStepsAreDates);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Warning: date format not useable (qqq) ! Defaulting to ISO.");
    EXPECT_EQ(boxes->shown()[0].helpContext, 8012);
}

// The user's chart settings come from the shipped ones, which stay untouched:
// what the user already has is never replaced, what is missing is copied.
TEST(ChartSettings, UserCopyIsMadeFromTheShippedFilesAndKeepsTheUsersOwn) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string root = dir.path().string();
    const std::string shipped = root + "/program/Templates";
    fs::create_directories(shipped);
    auto write = [](const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    };
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Only the .ini file and the .tee files are copied; notes.txt is not.
    write(shipped + "/RuRuvevi.ini", "[Template_Tim]\n");
    write(shipped + "/Tim.tee", "shipped Tim");
    write(shipped + "/Par.tee", "shipped Par");
    write(shipped + "/notes.txt", "not a template");
    // Every shipped file is made read-only for its owner and group, like an installed copy.
    for (const auto& f : fs::directory_iterator(shipped))
        fs::permissions(f.path(), fs::perms::owner_read | fs::perms::group_read,
                        fs::perm_options::replace);

    const std::string user = root + "/config/Templates/RuRuvevi.ini";
    // The first call creates config/Templates and fills it from the shipped folder.
    EXPECT_TRUE(provideChartSettings(user, shipped));
    EXPECT_EQ(read(user), "[Template_Tim]\n");
    EXPECT_EQ(read(root + "/config/Templates/Par.tee"), "shipped Par");
    EXPECT_FALSE(fs::exists(root + "/config/Templates/notes.txt"));
    // The copies are the user's to change, though the shipped files are read-only.
    EXPECT_NE(fs::status(user).permissions() & fs::perms::owner_write, fs::perms::none);

    // The user changes the settings file and Tim.tee and deletes Par.tee. A second call keeps both
    // changed files and copies back only the missing Par.tee. The shipped Tim.tee stays unchanged.
    write(user, "[Template_Mine]\n");
    write(root + "/config/Templates/Tim.tee", "my Tim");
    fs::remove(root + "/config/Templates/Par.tee");
    EXPECT_TRUE(provideChartSettings(user, shipped));
    EXPECT_EQ(read(user), "[Template_Mine]\n");
    EXPECT_EQ(read(root + "/config/Templates/Tim.tee"), "my Tim");
    EXPECT_EQ(read(root + "/config/Templates/Par.tee"), "shipped Par");
    EXPECT_EQ(read(shipped + "/Tim.tee"), "shipped Tim");

    // Nothing shipped and nothing there: no file, no half-made one.
    const std::string lone = root + "/other/RuRuvevi.ini";
    // Nothing is shipped in the given folder, so the call returns false and creates no file.
    EXPECT_FALSE(provideChartSettings(lone, root + "/nowhere"));
    EXPECT_FALSE(fs::exists(lone));
}
