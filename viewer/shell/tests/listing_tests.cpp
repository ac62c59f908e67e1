// Tests of "--list": the listing of data files for batch users.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ShellTestSupport.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/FileListing.h"

using namespace kyd::shell;
using namespace kyd::base;

namespace {
// The samples folder is found relative to the directory of this source file.
const std::filesystem::path kSamples =
    std::filesystem::path(__FILE__).parent_path() / "../../../samples/data";

struct ListingFixture : ::testing::Test {
    void SetUp() override {
        test::resetShell();
        // The library is needed to read history and map files.
        ASSERT_TRUE(kyd::plt::InitLibrary(KYD_BIN_DIR, ""));
    }
    int list(const std::vector<std::string>& files) {
        // Both streams are emptied so each call's output stands alone. The exit code of listFiles
        // is returned.
        out.str({});
        err.str({});
        return listFiles(files, out, err);
    }
    std::ostringstream out, err;
};
}  // namespace

TEST_F(ListingFixture, HistoryAndMapFiles) {
    // The listing is tab-separated: a key, then for lists an index and a name.
    ASSERT_EQ(list({(kSamples / "river.his").string(), (kSamples / "river.map").string()}), 0)
        << err.str();
    const std::string text = out.str();
    for (const char* line : {"type\this\n", "info\tRiver water quality simulation\n",
                             "parameter\t3\tOxygen (mg/l)\n", "location\t1\tRIVER_0\n",
                             "time\t1\t2026-06-01 00:00:00\n", "time\t169\t2026-06-08 00:00:00\n",
                             "type\tmap\n", "location\t60\tsegment 60\n", "equidistant\tTrue\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(err.str().empty());
}

TEST_F(ListingFixture, FixedFormatFile) {
    test::TempDir dir;
    auto field = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
    std::string content = "Test run\n\nheader\n";
    // Two rows with the same parameter and location but different times list one parameter, one
    // location and two times.
    content += field("Oxygen", 20) + field("Station A", 20) + field("2026-06-01 00:00:00", 19) + "7.5\n";
    content += field("Oxygen", 20) + field("Station A", 20) + field("2026-06-01 06:00:00", 19) + "7.1\n";
    std::string file = dir.write("t.fix", content);
    ASSERT_EQ(list({file}), 0) << err.str();
    EXPECT_NE(out.str().find("info\tTest run\nparameter\t1\tOxygen\nlocation\t1\tStation A\n"
                             "time\t1\t2026-06-01 00:00:00\ntime\t2\t2026-06-01 06:00:00\n"),
              std::string::npos)
        << out.str();
}

TEST_F(ListingFixture, FailuresGoToStandardErrorWithTheCodeText) {
    test::TempDir dir;
    std::string text = dir.write("garbage.his", "this is no history file at all");
    // Each failing file is named in the error stream with its error text. Any failure gives exit
    // code 1.
    EXPECT_EQ(list({dir.file("missing.his"), text, dir.write("x.abc", "x")}), 1);
    EXPECT_NE(err.str().find("missing.his: File does not exist"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("garbage.his: File is not of indicated type"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("x.abc: Unable to determine filetype"), std::string::npos)
        << err.str();
    // An empty file list gives exit code 2.
    EXPECT_EQ(list({}), 2);

    // 188 bytes of a map file claiming 2^27 segments and holding no time step: a clear
    // error at once, no name made for each claimed segment.
    std::string claim(160, ' ');
    const std::int32_t counts[2] = {1, 1 << 27};
    // The two counts are written as raw 32-bit integers in the host's byte order. 160 + 8 + 20 =
    // 188 bytes in all.
    claim.append(reinterpret_cast<const char*>(counts), sizeof counts).append(20, 'P');
    const std::string map = dir.write("huge.map", claim);
    EXPECT_EQ(list({map}), 1);
    EXPECT_NE(err.str().find("huge.map: File is not of indicated type"), std::string::npos)
        << err.str();
    // The message quotes the claimed count of 2^27 = 134217728.
    EXPECT_NE(err.str().find("134217728 segments and no time step"), std::string::npos)
        << err.str();
}

TEST_F(ListingFixture, InterfaceFileOnADatabaseOfTheDesktopProgram) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path fixture = fs::path(__FILE__).parent_path() /
                             "../../../platform/tabledb/tests/data/DateTestDatabase.mdb";
    // The test lists a copy in the temporary directory, not the fixture database itself.
    fs::copy_file(fixture, dir.path() / "dates.mdb");
    // The interface file names the database and table, and maps the parameter, location, date and
    // value fields.
    std::string kyd = dir.write("dates.kyd",
                                "[General]\nType=TABULAR\nDatabase=" + dir.file("dates.mdb") +
                                    "\nTable=DateTest\nSource=;\nParField=ShortTextCol\n"
                                    "LocField=LongTextCol\nDateField=DateTimeCol\nValField=IDCol\n"
                                    "Info=Dates\n");
    ASSERT_EQ(list({kyd}), 0) << err.str();
    const std::string text = out.str();
    // The expected location text holds a literal backslash-r backslash-n, so the entry stays on
    // one line.
    for (const char* line : {"type\tkyd\n", "info\tDates\n", "parameter\t1\tHello\n",
                             "location\t3\tNew line\\r\\nin field\n", "time\t2\t9999-01-01 00:00:00\n",
                             "time\t3\t1898-01-01 00:00:00\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}
