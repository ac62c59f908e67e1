// The dataset access class: file types, error texts, file information, the
// export table type and the first-failure rule of strLastError.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/messages/MessageService.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/PltLibrary.h"

using kyd::dataset::clsKyd;
using kyd::platform::MsgIcon;
using kyd::platform::ScriptedMessageService;
namespace plt = kyd::plt;
namespace fs = std::filesystem;

namespace {

class ClsKydTest : public ::testing::Test {
  protected:
    // Loads the history/map library once for the whole suite from KYD_BIN_DIR; if that fails, the
    // assertion stops every test of the suite before it runs.
    static void SetUpTestSuite() { ASSERT_TRUE(plt::InitLibrary(KYD_BIN_DIR, "")); }

    void SetUp() override {
        // The static counter and the process id together give each test its own folder, such as
        // dataset_tests_4711_0 and then dataset_tests_4711_1, so tests never reuse each other's
        // leftover files.
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("dataset_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The error_code overload keeps a folder that cannot be removed from throwing during
        // teardown.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Binary mode passes line endings such as \r\n and bare \r to the file unchanged. The stream
    // is a temporary, so it is closed before the path is returned.
    std::string write(const std::string& name, const std::string& content) {
        const std::string file = (folder_ / name).string();
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // Only builds the name and creates no file, for files that must be missing or that the library
    // writes itself.
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
    // A new instance for each test, so strLastError starts empty and no Dataset is set.
    clsKyd kyd_;
};

}  // namespace

TEST_F(ClsKydTest, StartsWithItsDefaults) {
    EXPECT_DOUBLE_EQ(kyd_.dblMisVal(), -999.99);
    EXPECT_DOUBLE_EQ(kyd_.dblTimDif(), 0.0006);
    EXPECT_EQ(kyd_.strDBType(), "TABULAR");
    EXPECT_EQ(kyd_.strDBTable(), "Kyd_Export");
    EXPECT_EQ(kyd_.strDBFieldPar(), "Parameter");
    EXPECT_EQ(kyd_.strDBFieldLoc(), "Location");
    EXPECT_EQ(kyd_.strDBFieldDat(), "Date");
    EXPECT_EQ(kyd_.strDBFieldTim(), "Time");
    EXPECT_EQ(kyd_.strDBFieldVal(), "Value");
    EXPECT_EQ(kyd_.strCSVSeparator(), ",");
    EXPECT_EQ(kyd_.strLastError(), "");
    EXPECT_FALSE(kyd_.Dataset());
    EXPECT_EQ(kyd_.kydTABLE_TYPE_MATRIXLOC(), "MATRIXLOC");
    EXPECT_EQ(kyd_.kydTABLE_TYPE_MATRIXPAR(), "MATRIXPAR");
    EXPECT_EQ(kyd_.kydTABLE_TYPE_TABULAR(), "TABULAR");
}

// Per the table, the type is taken after the last dot anywhere in the path, trimmed, lowercased
// and cut or padded to three characters. So "C:\my.data\file" gives "dat" from "data\file", and
// "xlsx" gives "xls". The last case counts characters, not bytes, and leaves "Ä" in upper case.
TEST_F(ClsKydTest, TypeOfFileIsTheNormalisedExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"river.HIS", "his"},
        {"/data/run.map", "map"},
        {"book.xlsx", "xls"},
        {"header.h", "h  "},
        {"ends.with.", "   "},
        {"C:\\my.data\\file", "dat"},
        {"/my.data/file", "dat"},
        {"name. Fix ", "fix"},
        {"noextension", "???"},
        {"", "???"},
        {"caf\xC3\xA9.\xC3\x84"
         "bcd",
         "\xC3\x84"
         "bc"},
    };
    // SCOPED_TRACE adds the file name to any failure, so the failing case can be told apart.
    for (const auto& [file, type] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(kyd_.funTypeOfFile(file), type);
    }
}

TEST_F(ClsKydTest, ErrorTexts) {
    const std::pair<int, std::string> cases[] = {
        {0, "Okay"},
        {1, "Unable to determine filetype"},
        {2, "File type not implemented in this version"},
        {3, "File is not of indicated type"},
        {10, "File does not exist"},
        {11, "No free handle (unit)"},
        {12, "File already open"},
        {13, "File locked by other program"},
        {14, "Access denied/file is read-only"},
        {15, "Record locked by other program"},
        {16, "Cannot lock file/record/share not installed"},
        {17, "File not new"},
        {18, "File write error"},
        {20, "File does not contain wanted information"},
        {21, "Unexpected end of file"},
        {22, "Interface error"},
        {23, "Required item missing"},
        {24, "no data for combination"},
        {30, "Too many parameters found for array space"},
        {31, "Too many locations found for array space"},
        {32, "Too many times found for array space"},
        {35, "Nr. of parameters < 1"},
        {36, "Nr. of locations < 1"},
        {37, "Nr. of times < 1"},
        {40, "Bad date/time format"},
        {41, "RunId not equal"},
        {42, "Par.  not equal"},
        {43, "Loc.  not equal"},
        {44, "Time  not equal"},
        {45, "Mismatch in lower boundaries"},
        {91, "Buffer space too small (warn ZR technical support)"},
        {92, "No space left on device"},
        {99, "Other error"},
        {19, "Unknown KYD error"},
        {-1, "Unknown KYD error"},
        {100, "Unknown KYD error"},
    };
    // Codes 19, -1 and 100 are not in the list of known codes and share the fallback text.
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(kyd_.funErrInfo(static_cast<kyd::dataset::KydError>(code)), text);
    }
}

// A missing, blank or empty name gives code 10 and leaves info untouched. A type with no rule of
// its own, here csv, succeeds and gives the file name as its info.
TEST_F(ClsKydTest, InfoOfMissingFilesAndOtherTypes) {
    std::string info = "unchanged";
    EXPECT_EQ(kyd_.funGetInfo(path("missing.fix"), info), 10);
    EXPECT_EQ(kyd_.funGetInfo("   ", info), 10);
    EXPECT_EQ(kyd_.funGetInfo("", info), 10);
    EXPECT_EQ(info, "unchanged");

    const std::string other = write("table.csv", "a,b\n");
    EXPECT_EQ(kyd_.funGetInfo(other, info), 0);
    EXPECT_EQ(info, other);
    EXPECT_EQ(kyd_.strLastError(), "");
}

// The table expects the first two lines, trimmed, each ended with \r\n. Any of \r\n, \n and \r
// ends a line. Blank lines are dropped but still count toward the two, so "first\n\nthird" gives
// only "first". A Latin-1 byte comes back as UTF-8.
TEST_F(ClsKydTest, InfoOfFixedFormatFilesIsTheirFirstTwoLines) {
    struct Case {
        const char* content;
        const char* info;
    };
    const Case cases[] = {
        {"  Title line  \r\n second \r\nthird\r\n", "Title line\r\nsecond\r\n"},
        {"   \nabc\n", "abc\r\n"},
        {"first\n\nthird\n", "first\r\n"},
        {"only one line", "only one line\r\n"},
        {"mac\rstyle\r", "mac\r\nstyle\r\n"},
        {"", ""},
        {"caf\xE9\n", "caf\xC3\xA9\r\n"},  // written on Windows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Starts as "x" so the empty file case shows that info is overwritten, not left as it was.
        std::string info = "x";
        EXPECT_EQ(kyd_.funGetInfo(write("data.fix", c.content), info), 0);
        EXPECT_EQ(info, c.info);
    }
}

// For .kyd in any case, the Info key of [General] is read with spaces trimmed around "=" and the
// value. Without that key, info becomes empty.
TEST_F(ClsKydTest, InfoOfInterfaceFilesIsTheirGeneralInfo) {
    std::string info;
    EXPECT_EQ(kyd_.funGetInfo(
                  write("table.kyd", "[General]\nTable=T\nInfo =  Daily means, 2001  \n"), info),
              0);
    EXPECT_EQ(info, "Daily means, 2001");
    EXPECT_EQ(kyd_.funGetInfo(write("bare.KYD", "[General]\nTable=T\n"), info), 0);
    EXPECT_EQ(info, "");
}

// History and map info come from the dataset handed over by Dataset(), not from reading the file
// by name. The history run id keeps its two non-empty lines, with leading spaces trimmed. The
// map's three lines are joined with no \r\n after the last.
TEST_F(ClsKydTest, InfoOfHistoryAndMapFilesIsTheRunIdentificationOfTheDataset) {
    const std::string his = path("river.his");
    auto created = plt::CreateHisFile(his, plt::StringArray(1, {"P"}), plt::IntArray(1, {1}),
                                      plt::StringArray(1, {"L"}), 36892, 36893, "  River run",
                                      "Scenario B", "", 1);
    ASSERT_TRUE(created);
    // The created dataset is closed, and the file is reopened through OpenDataSet; that reopened
    // set is what kyd_ reads from.
    created->Close_();
    kyd_.Dataset(plt::OpenDataSet(his, 1));
    ASSERT_TRUE(kyd_.Dataset());

    std::string info;
    EXPECT_EQ(kyd_.funGetInfo(his, info), 0);
    EXPECT_EQ(info, "River run\r\nScenario B\r\n");

    const std::string map = path("segments.map");
    auto createdMap = plt::CreateMapFile(map, plt::StringArray(1, {"P"}), 2, 36892, 36893,
                                         "Map run", "line 2", "line 3", 1);
    ASSERT_TRUE(createdMap);
    createdMap->Close_();
    kyd_.Dataset(plt::OpenDataSet(map, 1));
    EXPECT_EQ(kyd_.funGetInfo(map, info), 0);
    EXPECT_EQ(info, "Map run\r\nline 2\r\nline 3");
    EXPECT_EQ(kyd_.strLastError(), "");
}

// With a dataset whose handle was already closed, funGetInfo passes on the library's own code and
// message, not the generic 21.
TEST_F(ClsKydTest, HistoryInfoReportsLibraryFailures) {
    const std::string his = path("river.his");
    auto ds = plt::CreateHisFile(his, plt::StringArray(1, {"P"}), plt::IntArray(1, {1}),
                                 plt::StringArray(1, {"L"}), 36892, 36893, "run", "", "", 1);
    ASSERT_TRUE(ds);
    ds->Close_();
    kyd_.Dataset(ds);  // closed: the library no longer knows its handle

    std::string info;
    const auto code = kyd_.funGetInfo(his, info);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 21);
    EXPECT_EQ(code, plt::LastErrorCode());
    EXPECT_EQ(kyd_.strLastError(), plt::LastErrorMessage());
    EXPECT_FALSE(kyd_.strLastError().empty());
}

// Failures the library does not report give 21. strLastError keeps the first failure's text until
// ClearLastError, so a second failure with a different cause does not replace it.
TEST_F(ClsKydTest, UnexpectedFailuresGive21AndKeepTheFirstText) {
    const std::string his = write("plain.his", "not opened");
    const std::string folderFix = path("folder.fix");
    // A folder carrying a fixed-format name: it exists but cannot be read as text.
    fs::create_directory(folderFix);
    std::string info;

    EXPECT_EQ(kyd_.funGetInfo(his, info), 21);  // no Dataset
    const std::string first = kyd_.strLastError();
    EXPECT_FALSE(first.empty());

    EXPECT_EQ(kyd_.funGetInfo(folderFix, info), 21);  // cannot be read as text
    EXPECT_EQ(kyd_.strLastError(), first);

    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.strLastError(), "");
    // After clearing, the folder failure records its own text, which differs from the
    // missing-Dataset text.
    EXPECT_EQ(kyd_.funGetInfo(folderFix, info), 21);
    EXPECT_NE(kyd_.strLastError(), "");
    EXPECT_NE(kyd_.strLastError(), first);
}

// strDBType trims and uppercases its value. MATRIXPAR and MATRIXLOC are kept; any other value
// falls back to TABULAR and raises one critical box naming the uppercased value. The scripted
// service records that box so the test can check it.
TEST_F(ClsKydTest, ExportDatabaseTypeIsChecked) {
    auto service = std::make_shared<ScriptedMessageService>();
    kyd::platform::setMessageService(service);

    kyd_.strDBType("  matrixPar ");
    EXPECT_EQ(kyd_.strDBType(), "MATRIXPAR");
    kyd_.strDBType("MatrixLoc");
    EXPECT_EQ(kyd_.strDBType(), "MATRIXLOC");
    EXPECT_TRUE(service->shown().empty());

    kyd_.strDBType(" columns ");
    EXPECT_EQ(kyd_.strDBType(), "TABULAR");
    ASSERT_EQ(service->shown().size(), 1u);
    EXPECT_EQ(service->shown()[0].text, "Error, unknown type for export database: COLUMNS");
    EXPECT_EQ(service->shown()[0].title, "Kyd Class");
    EXPECT_EQ(service->shown()[0].icon, MsgIcon::Critical);

    // Other properties take their values as they are.
    kyd_.strDBTable(" My table ");
    EXPECT_EQ(kyd_.strDBTable(), " My table ");
    kyd_.dblMisVal(-1.5);
    EXPECT_DOUBLE_EQ(kyd_.dblMisVal(), -1.5);

    // Uninstalls the scripted service so later tests do not record into this one.
    kyd::platform::setMessageService(nullptr);
}
