// Unattended conversions as a user runs them: the program itself under a
// locale with month-first dates and a decimal comma, every target read back by
// the program, and exit statuses that tell the truth.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "ShellTestSupport.h"

using kyd::shell::test::TempDir;

namespace {

namespace fs = std::filesystem;

const fs::path kSampleHis =
    fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "samples" /
    "data" / "river.his";

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the program in dir without a display, with its settings in dir.
ProgramRun runProgram(const TempDir& dir, const std::string& arguments, const std::string& locale = "C") {
    const std::string command = "cd '" + dir.path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE LC_ALL=" +
                                locale + " LANG=" + locale + " XDG_CONFIG_HOME='" +
                                dir.path().string() + "' '" KYD_BIN_DIR "/Kyd_View' " + arguments +
                                " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> result;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) result.push_back(cell);
    if (!line.empty() && line.back() == ',') result.emplace_back();
    return result;
}

// A separated text export of the whole data (time steps down, parameter x
// location across) as value texts by (parameter, location, time).
using Table = std::map<std::tuple<std::string, std::string, std::string>, std::string>;

Table readCsv(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> all = lines(text.str());
    Table table;
    if (all.size() < 6) return table;
    const std::vector<std::string> pars = cells(all[3]);
    const std::vector<std::string> locs = cells(all[4]);
    for (std::size_t r = 5; r < all.size(); ++r) {
        const std::vector<std::string> row = cells(all[r]);
        for (std::size_t c = 1; c < row.size() && c < pars.size() && c < locs.size(); ++c)
            table[{pars[c], locs[c], row[0]}] = row[c];
    }
    return table;
}

std::vector<std::string> timeLines(const std::string& listing) {
    std::vector<std::string> times;
    for (const std::string& line : lines(listing))
        if (line.rfind("time\t", 0) == 0) times.push_back(line);
    return times;
}

bool localeInstalled(const char* name) {
    const bool installed = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, "C");
    return installed;
}

TEST(BatchConversion, EveryTargetKeepsEveryTimeAndValueUnderAMonthFirstDecimalCommaLocale) {
    if (!localeInstalled("de_DE.UTF-8") || !localeInstalled("en_US.UTF-8"))
        GTEST_SKIP() << "locales de_DE.UTF-8 and en_US.UTF-8 are not installed";
    ASSERT_TRUE(fs::exists(kSampleHis)) << kSampleHis;
    TempDir dir;
    const std::string source = "'" + kSampleHis.string() + "'";

    // The source as the program reads it, in the C locale.
    const ProgramRun listing = runProgram(dir, "--list " + source);
    ASSERT_EQ(listing.status, 0) << listing.output;
    const std::vector<std::string> times = timeLines(listing.output);
    ASSERT_EQ(times.size(), 169u);
    ASSERT_EQ(runProgram(dir, "/CONVERT:source.csv " + source).status, 0);
    const Table expected = readCsv(dir.file("source.csv"));
    ASSERT_EQ(expected.size(), 169u * 5 * 11);

    // Interface files that let the program read its own table exports.
    auto interfaceFile = [&](const std::string& name, const std::string& database,
                             const std::string& connect, const std::string& table) {
        return dir.write(name, "[General]\nType=TABULAR\nDatabase=" + database +
                                   "\nSource=" + connect + "\nTable=" + table +
                                   "\nParField=Parameter\nLocField=Location\nDateField=Date\n"
                                   "TimField=Time\nValField=Value\n");
    };
    interfaceFile("dbf.kyd", dir.path().string() + "/", "dBase IV;", "out");
    const std::string mdbKyd = dir.file("mdb.kyd");
    std::ofstream(mdbKyd) << "[General]\nType=TABULAR\nDatabase=" << dir.file("out.mdb")
                          << "\nSource=;\nTable=Kyd_Export\nParField=Parameter\nLocField=Location"
                             "\nDateField=Date\nValField=Value\n";

    const struct {
        const char* target;
        const char* readBack;
    } cases[] = {{"out.csv", nullptr},
                 {"out.his", "out.his"},
                 {"out.dbf", "dbf.kyd"},
                 {"out.mdb", "mdb.kyd"}};
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.target);
            const ProgramRun run = runProgram(dir, std::string("/CONVERT:") + c.target + " " + source,
                                       locale);
            // The CSV separator equals the decimal comma: a warning, not a failure.
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_NE(run.output.find(std::string("Exported 9295 values to ") +
                                      dir.file(c.target)),
                      std::string::npos)
                << run.output;
            if (c.readBack == nullptr) {
                // Time steps keep their time of day: every line has its own.
                const Table written = readCsv(dir.file(c.target));
                EXPECT_EQ(written.size(), expected.size());
                continue;
            }
            const ProgramRun back = runProgram(dir, std::string("--list ") + c.readBack);
            ASSERT_EQ(back.status, 0) << back.output;
            EXPECT_EQ(timeLines(back.output), times);
            ASSERT_EQ(
                runProgram(dir, std::string("/CONVERT:back.csv ") + c.readBack).status, 0);
            const Table read = readCsv(dir.file("back.csv"));
            EXPECT_EQ(read, expected);
        }
    }
}

TEST(BatchConversion, FailingRunsSayWhyAndWarningsDoNotFail) {
    TempDir dir;
    const std::string source = "'" + kSampleHis.string() + "'";

    // Nothing to do without a display.
    ProgramRun run = runProgram(dir, source);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("nothing was done"), std::string::npos) << run.output;

    // A stored selection that selects nothing in one list.
    const std::string settings =
        dir.write("sel.ini", "[Options]\nListIndex1=0\nListIndex2=99\nListIndex3=0\n"
                             "DirectEnd=True\n");
    run = runProgram(dir, "/KYDINI:" + settings + " /CONVSEL:sel.csv " + source);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("selects no item of the location list"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir.file("sel.csv")));

    // A read-only target is kept, and the run fails naming it.
    dir.write("ro.csv", "keep");
    fs::permissions(dir.file("ro.csv"), fs::perms::owner_read | fs::perms::group_read);
    run = runProgram(dir, "/CONVERT:ro.csv " + source);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("ro.csv' is read-only"), std::string::npos) << run.output;
    std::ifstream kept(dir.file("ro.csv"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "keep");
}

}  // namespace
