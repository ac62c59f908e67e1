// Unattended conversions as a user runs them: the program itself under a
// locale with month-first dates and a decimal comma, every target read back by
// the program, and exit statuses that tell the truth.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "ShellTestSupport.h"

using kyd::shell::test::TempDir;

namespace {

namespace fs = std::filesystem;

const fs::path kSamples =
    fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "samples" / "data";
const fs::path kSampleHis = kSamples / "river.his";
const fs::path kSampleMap = kSamples / "river.map";

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a shell command; its standard output and exit status.
ProgramRun runCommand(const std::string& command) {
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the program in dir without a display, with its settings in dir.
ProgramRun runProgram(const TempDir& dir, const std::string& arguments, const std::string& locale = "C") {
    const std::string command = "cd '" + dir.path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE LC_ALL=" +
                                locale + " LANG=" + locale + " XDG_CONFIG_HOME='" +
                                dir.path().string() + "' '" KYD_BIN_DIR "/Kyd_View' " + arguments +
                                " 2>&1";
    return runCommand(command);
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

// Debian's interpreter when it runs `check` (it has the packages; another
// python3 may come first on PATH), else python3 when that does; "" when none.
std::string pythonThatRuns(const std::string& check) {
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (std::system(
                (std::string(candidate) + " -c \"" + check + "\" >/dev/null 2>&1").c_str()) == 0)
            return candidate;
    return {};
}

// A fixed-format source with gaps: of two parameters at two stations on two
// steps only four values are there, the other four are missing.
std::string writeGappedSource(const TempDir& dir) {
    auto row = [](std::string par, std::string loc, std::string time, const char* value) {
        par.resize(20, ' ');
        loc.resize(20, ' ');
        return par + loc + time + value + "\n";
    };
    return dir.write("gaps.fix",
                     "Gaps\n\nheader\n" +
                         row("Oxygen (mg/l)", "Station A", "2026-06-01 00:00:00", "7.5") +
                         row("Oxygen (mg/l)", "Station A", "2026-06-01 06:00:00", "7.1") +
                         row("Oxygen (mg/l)", "Station B", "2026-06-01 00:00:00", "6.5") +
                         row("Temperature (oC)", "Station A", "2026-06-01 06:00:00", "12.5"));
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

// The same selection as a netCDF file: one variable per parameter over station
// and time, read with the netCDF library itself, equal to the separated text.
TEST(BatchConversion, NetcdfHoldsEveryValueOverStationAndTime) {
    TempDir dir;
    const std::string source = "'" + kSampleHis.string() + "'";
    ASSERT_EQ(runProgram(dir, "/CONVERT:source.csv " + source).status, 0);
    const Table expected = readCsv(dir.file("source.csv"));
    const ProgramRun run = runProgram(dir, "/CONVERT:river.nc " + source);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Exported 9295 values to " + dir.file("river.nc")), std::string::npos);

    int nc = -1;
    ASSERT_EQ(nc_open(dir.file("river.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    int timeDim = -1, stationDim = -1;
    std::size_t nTime = 0, nStation = 0;
    ASSERT_EQ(nc_inq_dimid(nc, "time", &timeDim), NC_NOERR);
    ASSERT_EQ(nc_inq_dimid(nc, "station", &stationDim), NC_NOERR);
    nc_inq_dimlen(nc, timeDim, &nTime);
    nc_inq_dimlen(nc, stationDim, &nStation);
    EXPECT_EQ(nTime, 169u);
    EXPECT_EQ(nStation, 11u);
    auto text = [&](int var, const char* name) {
        std::size_t length = 0;
        if (nc_inq_attlen(nc, var, name, &length) != NC_NOERR) return std::string("(none)");
        std::string value(length, '\0');
        nc_get_att_text(nc, var, name, value.data());
        return value;
    };
    EXPECT_EQ(text(NC_GLOBAL, "featureType"), "(none)");
    EXPECT_EQ(text(NC_GLOBAL, "Conventions"), "CF-1.8");

    // Station names, times and the values of every parameter.
    int var = -1;
    ASSERT_EQ(nc_inq_varid(nc, "station", &var), NC_NOERR);
    std::vector<char*> names(nStation);
    ASSERT_EQ(nc_get_var_string(nc, var, names.data()), NC_NOERR);
    const std::vector<std::string> stations(names.begin(), names.end());
    nc_free_string(nStation, names.data());
    ASSERT_EQ(nc_inq_varid(nc, "time", &var), NC_NOERR);
    std::vector<double> seconds(nTime);
    ASSERT_EQ(nc_get_var_double(nc, var, seconds.data()), NC_NOERR);
    std::set<std::string> csvTimes, csvPars;
    for (const auto& [key, value] : expected) {
        csvPars.insert(std::get<0>(key));
        csvTimes.insert(std::get<2>(key));
    }
    ASSERT_EQ(csvTimes.size(), nTime);
    EXPECT_EQ(text(var, "units"), "seconds since " + *csvTimes.begin());
    const std::vector<std::string> timeTexts(csvTimes.begin(), csvTimes.end());
    auto secondsOf = [](const std::string& iso) {
        std::tm tm{};
        strptime(iso.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
        return static_cast<double>(timegm(&tm));
    };
    for (std::size_t t = 0; t < nTime; ++t)
        EXPECT_EQ(seconds[t], secondsOf(timeTexts[t]) - secondsOf(timeTexts[0])) << timeTexts[t];

    std::size_t compared = 0;
    int nVars = 0;
    nc_inq_nvars(nc, &nVars);
    for (int v = 0; v < nVars; ++v) {
        const std::string longName = text(v, "long_name");
        if (csvPars.count(longName) == 0) continue;
        std::vector<float> values(nTime * nStation);
        ASSERT_EQ(nc_get_var_float(nc, v, values.data()), NC_NOERR);
        for (std::size_t t = 0; t < nTime; ++t)
            for (std::size_t l = 0; l < nStation; ++l) {
                const auto it = expected.find({longName, stations[l], timeTexts[t]});
                ASSERT_NE(it, expected.end()) << longName << " " << stations[l];
                EXPECT_EQ(values[l * nTime + t], std::strtof(it->second.c_str(), nullptr))
                    << longName << " " << stations[l] << " " << timeTexts[t];
                ++compared;
            }
    }
    nc_close(nc);
    EXPECT_EQ(compared, expected.size());
}

// The selection as a workbook, read with openpyxl: numbers as numbers equal to
// the separated text's, time steps as date-times, the header rows frozen.
TEST(BatchConversion, WorkbookCellsAreTypedAndEqualTheSeparatedText) {
    const std::string python = pythonThatRuns("import openpyxl");
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
    TempDir dir;
    const std::string source = "'" + kSampleHis.string() + "'";
    ASSERT_EQ(runProgram(dir, "/CONVERT:source.csv " + source).status, 0);
    const Table expected = readCsv(dir.file("source.csv"));
    const ProgramRun run = runProgram(dir, "/CONVERT:river.xlsx " + source);
    ASSERT_EQ(run.status, 0) << run.output;

    // Rows as the separated text has them: dates as ISO text, numbers by repr.
    const std::string script = dir.write("read.py", R"(import sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=False).active
print("FROZEN", ws.freeze_panes)
for row in ws.iter_rows(values_only=True):
    out = []
    for v in row:
        if v is None: out.append("")
        elif isinstance(v, datetime.datetime): out.append("D" + v.strftime("%Y-%m-%d %H:%M:%S"))
        elif isinstance(v, (int, float)): out.append("N" + repr(float(v)))
        else: out.append("S" + str(v))
    print(",".join(out))
)");
    const ProgramRun read = runCommand(python + " '" + script + "' '" + dir.file("river.xlsx") + "'");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::vector<std::string> rows = lines(read.output);
    ASSERT_GT(rows.size(), 7u);
    EXPECT_EQ(rows[0].rfind("FROZEN ", 0), 0u);
    EXPECT_NE(rows[0], "FROZEN None") << "the header rows are not frozen";
    // Rows 4 and 5 of the sheet name parameters and locations; then one row per step.
    const std::vector<std::string> pars = cells(rows[4]);
    const std::vector<std::string> locs = cells(rows[5]);
    std::size_t compared = 0;
    for (std::size_t r = 6; r < rows.size(); ++r) {
        const std::vector<std::string> row = cells(rows[r]);
        ASSERT_FALSE(row.empty());
        ASSERT_EQ(row[0][0], 'D') << rows[r];
        const std::string time = row[0].substr(1);
        for (std::size_t c = 1; c < row.size() && c < pars.size() && c < locs.size(); ++c) {
            const auto it = expected.find({pars[c].substr(1), locs[c].substr(1), time});
            ASSERT_NE(it, expected.end()) << pars[c] << " " << locs[c] << " " << time;
            ASSERT_EQ(row[c][0], 'N') << row[c];
            EXPECT_EQ(std::strtod(row[c].c_str() + 1, nullptr), std::strtod(it->second.c_str(), nullptr));
            ++compared;
        }
    }
    EXPECT_EQ(compared, expected.size());
}

// The netCDF exports of the history file, the map file, their merge and a
// source with gaps as xarray opens them: a parameter selected at a location by
// its name, every value and time step equal to the separated text's (missing
// ones as NaN), units that UDUNITS reads, no featureType without the
// coordinates it needs, dimensions in CF's order, and no station identifier
// that is not declared as their fill value (the map's segments among the
// stations have none). The checks are netcdf_check.py's.
TEST(BatchConversion, NetcdfOpensInXarrayWithLocationsSelectedByNameAndFollowsCf) {
    const std::string python = pythonThatRuns(
        "import xarray, netCDF4, ctypes; ctypes.CDLL('libudunits2.so.0')");
    if (python.empty())
        GTEST_SKIP() << "python3 with xarray and netCDF4 (Debian's python3-xarray, "
                        "python3-netcdf4) and the UDUNITS library (libudunits2-0) are not "
                        "all installed";
    const fs::path script = fs::path(__FILE__).parent_path() / "netcdf_check.py";
    TempDir dir;
    const std::string his = "'" + kSampleHis.string() + "'";
    const std::string map = "'" + kSampleMap.string() + "'";
    const std::string gaps = "'" + writeGappedSource(dir) + "'";
    const struct {
        const char* name;
        std::string sources;
        const char* dimension;
        const char* location;
    } cases[] = {{"his", his, "station", "RIVER_1200"},
                 {"map", map, "segment", "segment 60"},
                 {"merge", his + " " + map, "station", "RIVER_1200"},
                 {"gaps", gaps, "station", "Station B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string csv = dir.file(std::string(c.name) + ".csv");
        const std::string nc = dir.file(std::string(c.name) + ".nc");
        ASSERT_EQ(runProgram(dir, "/CONVERT:'" + csv + "' " + c.sources).status, 0);
        ASSERT_EQ(runProgram(dir, "/CONVERT:'" + nc + "' " + c.sources).status, 0);
        const ProgramRun check =
            runCommand(python + " '" + script.string() + "' '" + nc + "' '" + csv + "' " +
                       c.dimension + " '" + c.location + "' Oxygen 2>&1");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output, "OK " + std::to_string(readCsv(csv).size()) + " values\n");
    }
}

// "Exported N values" counts the values written. A database table has no row
// for a missing value: those are named as left out, and N is the number of
// rows in the table. The separated text holds every value, the missing ones
// as the missing value.
TEST(BatchConversion, ExportCountsTellTheValuesWrittenAndThoseLeftOut) {
    TempDir dir;
    const std::string gaps = "'" + writeGappedSource(dir) + "'";
    const std::string merge = gaps + " '" + kSampleHis.string() + "'";
    // The rows of a dBase table, from its header.
    auto rowsOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        unsigned char header[8] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return header[4] | header[5] << 8 | header[6] << 16 | static_cast<long>(header[7]) << 24;
    };
    const struct {
        const char* name;
        std::string sources;
        long written, leftOut;
    } cases[] = {{"gaps", gaps, 4, 4},
                 // The history file's 9295 values and the 4 of the source with
                 // gaps, whose parameters and steps are among the history
                 // file's: 5 parameters, 11 + 2 stations, 169 steps.
                 {"merge", merge, 9299, 5 * 13 * 169 - 9299}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string csv = dir.file(std::string(c.name) + ".csv");
        const std::string dbf = dir.file(std::string(c.name) + ".dbf");
        ProgramRun run = runProgram(dir, "/CONVERT:'" + csv + "' " + c.sources);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "Exported " + std::to_string(c.written + c.leftOut) + " values to " +
                                  csv + "\n");
        EXPECT_EQ(readCsv(csv).size(), static_cast<std::size_t>(c.written + c.leftOut));
        run = runProgram(dir, "/CONVERT:'" + dbf + "' " + c.sources);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "Exported " + std::to_string(c.written) + " values to " + dbf + ", " +
                                  std::to_string(c.leftOut) + " missing values left out\n");
        EXPECT_EQ(rowsOf(dbf), c.written);
    }
}

}  // namespace
