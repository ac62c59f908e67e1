// File dialogs: filter conversion, the dialog each action asks for, the command-line text
// of a choice, the remembered folder, and writing interface files.
#include <gtest/gtest.h>

#include <QDir>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "viewer/base/IniAccess.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/tests/ShellTestSupport.h"
#include "viewer/shell/ui/OpenKyd.h"

namespace kyd::shell {

using namespace kyd::base;
namespace {

// Each "description|patterns" pair becomes one "description (patterns)" entry, and every pattern
// is given a second, upper-case form. A pair with an empty pattern part is dropped, so "Nothing|"
// produces no entry.
TEST(FileDialogs, ConvertsClassicFiltersAndAddsUpperCasePatterns) {
    std::vector<std::string> open = convertFilterList(kOpenFilterList);
    ASSERT_EQ(open.size(), 9u);
    EXPECT_EQ(open[0], "Kyd Files (*.map *.MAP *.his *.HIS *.dbf *.DBF *.kyd *.KYD)");
    EXPECT_EQ(open[6], "MS Access Files (*.mdb *.MDB)");
    EXPECT_EQ(open[8], "All Files (*)");
    EXPECT_EQ(convertFilterList(kExportFilterList).size(), 8u);
    // A description without its own pattern list, and a filter without patterns.
    EXPECT_EQ(convertFilterList("Text|*.txt|Nothing|"),
              (std::vector<std::string>{"Text (*.txt *.TXT)"}));
}

// The 1-based filter index follows the extension of a wildcard pattern, whatever its case. A full
// file name such as "/out/results.dbf", "*.*" and an empty name all fall back to 1.
TEST(FileDialogs, ExportFilterFollowsTheProposedPattern) {
    const std::pair<const char*, int> cases[] = {
        {"*.his", 1}, {"*.map", 2}, {"*.KYD", 3}, {"*.dbf", 4}, {"*.mdb", 5},
        {"/out/*.csv", 6}, {"*.*", 1}, {"/out/results.dbf", 1}, {"", 1},
    };
    for (auto [name, index] : cases) EXPECT_EQ(exportFilterIndex(name), index) << name;
}

// Swaps the real file dialog for a lambda that records each request. The lambda returns the
// prepared answer, or throws when failDialog is set. The remembered folder is cleared before and
// after each test, and TearDown restores the default runner.
class OpenKydTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        boxes = test::resetShell();
        fileDialogInitDir().clear();
        setFileDialogRunner([this](QWidget*, const FileDialogRequest& request) {
            requests.push_back(request);
            if (failDialog) throw std::runtime_error("dialog failed");
            return answer;
        });
    }
    void TearDown() override {
        setFileDialogRunner(nullptr);
        fileDialogInitDir().clear();
    }

    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> answer;
    bool failDialog = false;
};

// Several chosen files are joined into one command-line text, and names with blanks are quoted.
// The first dialog starts in the folder of the proposed name. The folder of the first choice, "/my
// data/", is then remembered for the next dialog.
TEST_F(OpenKydTest, OpenSeveralQuotesNamesWithBlanksAndRemembersTheFolder) {
    answer = {"/my data/a.his", "/my data/b.his"};
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydOpen, "/start/*.his"),
              "\"/my data/a.his\" \"/my data/b.his\"");
    ASSERT_EQ(requests.size(), 1u);
    const FileDialogRequest& first = requests[0];
    EXPECT_FALSE(first.save);
    EXPECT_TRUE(first.multiSelect);
    EXPECT_TRUE(first.mustExist);
    EXPECT_EQ(first.title, "Open");
    EXPECT_EQ(first.filters.size(), 9u);
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(first.initDir, "/start/");
    EXPECT_EQ(first.fileName, "/start/*.his");

    // The next dialog opens where the last choice was made; the folder stays unquoted, the
    // toolkit takes it as it is.
    answer = {"/other/c.map"};
    // A single name with no blank comes back unquoted. The folder of this choice now replaces the
    // remembered one.
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydAdd, "*.map"), "/other/c.map");
    EXPECT_EQ(requests[1].initDir, "/my data/");
    EXPECT_FALSE(requests[1].multiSelect);
    EXPECT_EQ(requests[1].title, "Add file");
    EXPECT_EQ(fileDialogInitDir(), "/other/");
}

// An empty answer counts as cancel. A throwing dialog also gives empty text, shows no message and
// leaves the remembered folder as it was.
TEST_F(OpenKydTest, CancelOrFailureGivesEmptyTextAndKeepsTheFolder) {
    fileDialogInitDir() = "/kept/";
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydOpen, "/x/y.his"), "");
    failDialog = true;
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydExport, "/x/y.his"), "");
    EXPECT_EQ(fileDialogInitDir(), "/kept/");
    EXPECT_TRUE(boxes->shown().empty());
}

// Export uses a save dialog that confirms overwrites. Its filter index is 6, which
// exportFilterIndex gives for "*.csv".
TEST_F(OpenKydTest, SaveDialogsAskBeforeOverwriting) {
    answer = {"/out/result.csv"};
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydExport, "*.csv"), "/out/result.csv");
    EXPECT_TRUE(requests[0].save);
    EXPECT_TRUE(requests[0].confirmOverwrite);
    EXPECT_EQ(requests[0].filterIndex, 6);
    EXPECT_EQ(requests[0].title, "Save as");
    // A bare pattern has no folder: the current folder.
    EXPECT_EQ(requests[0].initDir, QDir::currentPath().toStdString() + "/");

    // Clearing the remembered folder makes the start folder come from the proposed name. The
    // interface action then offers only the interface filter.
    fileDialogInitDir().clear();
    answer = {"/db/river.kyd"};
    EXPECT_EQ(OpenKyd(nullptr, kOpenKydInterface, "/db/river.kyd"), "/db/river.kyd");
    EXPECT_EQ(requests[1].filters, (std::vector<std::string>{"Kyd Interface Files (*.kyd *.KYD)"}));
    EXPECT_EQ(requests[1].initDir, "/db/");
}

// Actions 0, 4, 5 and 7 are rejected before any dialog opens: each shows a critical message and
// ends the program.
TEST_F(OpenKydTest, InvalidActionEndsTheProgram) {
    for (std::int16_t action : {0, 4, 5, 7}) {
        boxes->clear();
        test::resetShell();
        // resetShell installs a new message service, so the fixture's boxes are put back to
        // capture this message.
        kyd::platform::setMessageService(boxes);
        EXPECT_THROW(OpenKyd(nullptr, action, "x"), test::ProgramEnded) << action;
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, "Invalid action in OpenKyd");
        EXPECT_EQ(boxes->shown()[0].icon, kyd::platform::MsgIcon::Critical);
    }
    EXPECT_TRUE(requests.empty());
}

// Reads the whole file into a string, so that tests can check its raw text.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The spec's blank description makes Info fall back to the database path, while Source is always
// written as ";". The old file is replaced whole, so TimField disappears. Only one entry is left
// in the folder, which means no side file remains from the write.
TEST(InterfaceFile, WritesAllKeysAndReplacesAnOldFileWhole) {
    test::resetShell();
    test::TempDir dir;
    const std::string file = dir.write("river.kyd", "[General]\nTimField=Hour\nType=OLD\n");
    InterfaceFileSpec spec{"MATRIXPAR", "/db/river.mdb", "Levels", "V1,V2", "Loc", "",
                           "Date", "  "};
    ASSERT_TRUE(writeInterfaceFile(file, spec));
    const std::pair<const char*, const char*> expected[] = {
        {"Type", "MATRIXPAR"}, {"Database", "/db/river.mdb"}, {"Source", ";"},
        {"Table", "Levels"},   {"ValField", "V1,V2"},         {"LocField", "Loc"},
        {"ParField", ""},      {"DateField", "Date"},         {"Info", "/db/river.mdb"},
    };
    for (auto [key, value] : expected)
        EXPECT_EQ(GetIniString("General", key, "", file), value) << key;
    EXPECT_EQ(readAll(file).find("TimField"), std::string::npos);  // no stale keys
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A description that is not blank is written as Info instead of the database path.
    spec.description = "Water levels";
    ASSERT_TRUE(writeInterfaceFile(file, spec));
    EXPECT_EQ(GetIniString("General", "Info", "", file), "Water levels");
}

// Writing into a missing folder fails and does not create that folder.
TEST(InterfaceFile, UnwritablePlaceLeavesNothingBehind) {
    test::resetShell();
    test::TempDir dir;
    EXPECT_FALSE(writeInterfaceFile(dir.file("missing/river.kyd"), InterfaceFileSpec{}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// Only the extension changes to .kyd; the folder, even one with a blank, stays as it was.
TEST(InterfaceFile, ProposedNameReplacesTheExtension) {
    EXPECT_EQ(proposedInterfaceFileName("/data/river.mdb"), "/data/river.kyd");
    EXPECT_EQ(proposedInterfaceFileName("/my data/river.accdb"), "/my data/river.kyd");
}

// Each export filter gives its extension as the save dialog's default suffix. "All Files (*)" and
// text without a pattern list give none.
TEST(FileDialogFilters, SaveDialogsAddTheChosenFiltersExtension) {
    const std::vector<std::string> filters = convertFilterList(kExportFilterList);
    ASSERT_EQ(filters.size(), 8u);
    const char* suffixes[] = {"his", "map", "kyd", "dbf", "mdb", "csv", "nc", "xlsx"};
    for (std::size_t i = 0; i < filters.size(); ++i) EXPECT_EQ(defaultSuffixOf(filters[i]), suffixes[i]);
    EXPECT_EQ(defaultSuffixOf("All Files (*)"), "");
    EXPECT_EQ(defaultSuffixOf("no patterns"), "");
}

}  // namespace
}  // namespace kyd::shell
