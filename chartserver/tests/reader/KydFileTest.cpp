// The result-file reader as a client sees it: a program that does not link the chart server
// loads libKydObjects10.so, creates KydFile and the selectors by class identifier and reads
// the bundled sample files; what it reads is compared with the viewer's own listing and
// export of the same files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "chartserver/entry/KydFunctions.h"
#include "chartserver/reader/ReaderInterfaces.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace kyd::chart {
namespace {

namespace fs = std::filesystem;

// The folder four levels above the test data folder; the bundled sample files are looked up under
// it.
const fs::path kRoot =
    fs::path(KYD_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path();
const std::string kRiverHis = (kRoot / "samples/data/river.his").string();
const std::string kRiverMap = (kRoot / "samples/data/river.map").string();
// The Julian day of the date value zero, 1899-12-30, the same day timeText takes as its epoch;
// subtracting it turns a Julian day from the file into days since that date.
constexpr double kJulianOfDateZero = 2415018.5;
// Set only for the second run started by AMissingReaderLibraryIsAnErrorOfTheMemberThatNeedsIt,
// which points the loader at a folder of links that leaves out the reader library.
constexpr const char* kLibraryFolderVariable = "KYD_READER_TEST_LIBRARY_FOLDER";

// The chart server library is loaded once for the whole suite; each test gets its own empty
// temporary folder in dir_, which TearDown removes.
class KydFileTest : public ::testing::Test {
  protected:
    // The chart server from the program's folder; a test that runs this program again names
    // another folder (kLibraryFolderVariable).
    static void SetUpTestSuite() {
        // Without the variable, the library comes from the build's binary folder; with it, from
        // the named folder.
        const char* folder = std::getenv(kLibraryFolderVariable);
        std::string error;
        // A failed load is reported with the loader's own error text.
        ASSERT_TRUE(com::ClassRegistry::loadLibrary(
            std::string(folder ? folder : KYD_BIN_DIR) + "/libKydObjects10.so", &error))
            << error;
    }
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the created folder's
        // name only after the call returns; that is why dir_ is assigned afterwards.
        std::string pattern = (fs::temp_directory_path() / "kydfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps TearDown from throwing when the folder is gone or cannot
        // be removed.
        fs::remove_all(dir_, ignored);
    }

    // Only creates the object and sets its path; the missing-file test shows that a path with no
    // file behind it does not fail here but only in the members called afterwards.
    static KydFilePtr open(const std::string& path) {
        auto file = com::createInstance<_KydFile>(CLSID_KydFile);
        file->setPath(path);
        return file;
    }
    // First and last are looked up by name in the given file, so both names must exist there; the
    // step counts in the selector's own units, and a negative step walks backwards.
    static KydLocationSelectorPtr locations(KydFilePtr file, const std::string& first,
                                            const std::string& last, std::int32_t step) {
        auto selector = com::createInstance<_KydLocationSelector>(CLSID_KydLocationSelector);
        selector->setFirst(file->Location(first));
        selector->setLast(file->Location(last));
        selector->setStepSize(step);
        return selector;
    }
    // The output of a command (standard output only); the settings go to the test's folder.
    std::string run(const std::string& arguments) const {
        // XDG_CONFIG_HOME points the viewer's settings at the test's folder. The program path and
        // every path the callers pass are wrapped in single quotes so that they stay one word for
        // the shell.
        const std::string command =
            "XDG_CONFIG_HOME='" + dir_.string() + "' '" + KYD_BIN_DIR + "/Kyd_View' " + arguments;
        std::string out;
        // Only standard output is captured; the viewer's error output goes straight through to the
        // test's log. If popen fails, the empty text comes back without a failure here, and the
        // callers' count checks report it.
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
                out.append(buffer, n);
            // A nonzero exit status of the command is a test failure, but whatever was read is
            // still returned.
            EXPECT_EQ(::pclose(pipe), 0) << command;
        }
        return out;
    }

    fs::path dir_;
};

// Consecutive separators give empty fields ("a,,b" gives three fields), but a trailing separator
// adds none ("a,b," gives two) and an empty line gives none at all.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

// "yyyy-mm-dd hh:mm:ss" of a Julian day, rounded to the second.
std::string timeText(double julian) {
    using namespace std::chrono;
    // Rounding to the nearest second absorbs the fraction a stored Julian day carries: 2415019.5
    // is one day after the epoch, 86400 seconds.
    const auto seconds =
        static_cast<std::int64_t>(std::llround((julian - kJulianOfDateZero) * 86400.0));
    const sys_days epoch = year{1899} / December / 30;
    const auto when = sys_seconds(epoch) + std::chrono::seconds(seconds);
    // floor<days> rounds towards minus infinity, so a time before the epoch still splits into a
    // date and a non-negative time of day.
    const year_month_day date(floor<days>(when));
    const hh_mm_ss clock(when - floor<days>(when));
    char text[64];
    // 2415019.5 gives "1899-12-31 00:00:00", the same form the viewer's listing and export use for
    // times.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), long(clock.seconds().count()));
    return text;
}

TEST_F(KydFileTest, ReadsWhatTheViewerListsAndExports) {
    // The viewer's listing: parameters and locations with their identifiers, the times.
    std::vector<std::pair<std::string, std::string>> parameters, locationList;
    std::vector<std::string> times;
    // Listing lines are tab separated as kind, identifier, text; any other line is skipped. For
    // times only the text in the third field is kept.
    std::istringstream listing(run("--list '" + kRiverHis + "'"));
    for (std::string line; std::getline(listing, line);) {
        const auto f = split(line, '\t');
        if (f.size() == 3 && f[0] == "parameter") parameters.emplace_back(f[1], f[2]);
        if (f.size() == 3 && f[0] == "location") locationList.emplace_back(f[1], f[2]);
        if (f.size() == 3 && f[0] == "time") times.push_back(f[2]);
    }
    // The sample river.his holds 5 parameters, 11 locations and 169 times, and every index below
    // relies on these counts.
    ASSERT_EQ(parameters.size(), 5u);
    ASSERT_EQ(locationList.size(), 11u);
    ASSERT_EQ(times.size(), 169u);

    KydFilePtr file = open(kRiverHis);
    ASSERT_EQ(file->ParameterCount(), 5);
    ASSERT_EQ(file->LocationCount(), 11);
    ASSERT_EQ(file->TimeCount(), 169);
    for (std::int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(file->ParameterNames()->Value1D(i).toString(), parameters[i].second);
        // Identifiers are compared as decimal text, the way the listing prints them.
        EXPECT_EQ(std::to_string(file->ParameterIDs()->ValueAsLong(i)), parameters[i].first);
    }
    for (std::int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(file->LocationNames()->Value1D(i).toString(), locationList[i].second);
        EXPECT_EQ(std::to_string(file->LocationIDs()->ValueAsLong(i)), locationList[i].first);
    }
    EXPECT_TRUE(file->Times()->IsDateTime());
    for (std::int32_t t = 0; t < 169; ++t)
        EXPECT_EQ(timeText(file->Times()->ValueAsDouble(t)), times[t]) << t;

    // The viewer's export of the whole file: a row per time, a column per parameter and location.
    const fs::path csv = dir_ / "river.csv";
    // The /CONVERT option and its target are quoted together so that the shell passes them as one
    // argument.
    run("'/CONVERT:" + csv.string() + "' '" + kRiverHis + "'");
    std::ifstream in(csv);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        const auto f = split(line, ',');
        // Only data rows are kept: a first field of 19 characters with '-' at its fifth, as in
        // "2026-06-01 00:00:00", which skips the header lines.
        if (!f.empty() && f[0].size() == 19 && f[0][4] == '-') rows.push_back(f);
    }
    ASSERT_EQ(rows.size(), 169u);
    for (std::int32_t p = 0; p < 5; ++p) {
        // With an empty name, p + 1 picks the p-th parameter of the listing, the block of 11
        // columns that starts at column 1 + 11 * p of the export.
        vitrum::DArrayPtr values = file->Parameter("", p + 1)->Values();
        ASSERT_EQ(values->Count(0), 11);
        // Locations run along dimension 0 and times along dimension 3, with the location varying
        // fastest: the flat index of location l at time t is l + 11 * t.
        ASSERT_EQ(values->Count(3), 169);
        for (std::int32_t t = 0; t < 169; ++t) {
            EXPECT_EQ(rows[t][0], times[t]);
            for (std::int32_t l = 0; l < 11; ++l)
                ASSERT_EQ(values->ValueAsSingle(l + 11 * t),
                          std::strtof(rows[t][1 + 11 * p + l].c_str(), nullptr))
                    << "parameter " << p << " location " << l << " time " << t;
        }
    }
    // One location over all times is the same column.
    vitrum::DArrayPtr serie = file->Parameter("Oxygen (mg/l)")->TotalTimeSerie("RIVER_6000");
    // RIVER_6000 is location 2 and Oxygen is parameter 2, so its series must equal export column
    // 25 at every time.
    ASSERT_EQ(serie->Count(-1), 169);
    for (std::int32_t t = 0; t < 169; ++t)
        EXPECT_EQ(serie->ValueAsSingle(t), std::strtof(rows[t][1 + 11 * 2 + 2].c_str(), nullptr));
}

TEST_F(KydFileTest, LookupsIgnoreCaseAndFindEntriesByNameIdentifierOrIndex) {
    KydFilePtr file = open(kRiverHis);
    // Lookup by name ignores case, and Name answers the file's own spelling rather than the one
    // asked for.
    EXPECT_EQ(file->Parameter("oXYgen (MG/L)")->IndexInList(), 2);
    EXPECT_EQ(file->Parameter("oXYgen (MG/L)")->Name(), "Oxygen (mg/l)");
    EXPECT_EQ(file->Parameter("Oxygen (mg/l)")->Unit(), "mg/l");
    // An unknown name still gives an object, one that reports Exists as false and an empty name.
    auto none = file->Parameter("Nitrate");
    EXPECT_FALSE(none->Exists());
    EXPECT_EQ(none->Name(), "");
    // Both an empty name with -1 here and a missing time with -5 below land on the first entry.
    EXPECT_EQ(file->Parameter("", -1)->IndexInList(), 0);
    EXPECT_EQ(file->Location("trib_3000")->ID(), 10);
    // With the number 4 given, the text "ignored" plays no part: the result is the entry picked by
    // the number.
    EXPECT_EQ(file->Location("ignored", 4)->Name(), "RIVER_11400");
    EXPECT_FALSE(file->Location("", 99)->Exists());

    // A missing variant stands for no time at all, so only the number decides the entry.
    EXPECT_EQ(file->Time(com::Variant::missing(), -5)->IndexInList(), 0);
    // A time as a date value or as a text that DateTimeX reads.
    const double fiveOClock = file->Times()->ValueAsDouble(5) - kJulianOfDateZero;
    EXPECT_EQ(file->Time(com::Variant::date(fiveOClock))->IndexInList(), 5);
    // Free text is read through DateTimeX; DateTime answers in the form "2026-Jun-01 05:00:00".
    EXPECT_EQ(file->Time("1 june 2026 05:00")->DateTime(), "2026-Jun-01 05:00:00");
    EXPECT_NEAR(file->Time("2026 Jun 01 05:00")->DateTimeX()->vbDate(), fiveOClock, 1e-9);
    // A time outside the file does not exist, has empty text and a null DateTimeX.
    EXPECT_FALSE(file->Time("2027 Jan 01")->Exists());
    EXPECT_EQ(file->Time("2027 Jan 01")->DateTime(), "");
    EXPECT_EQ(file->Time("2027 Jan 01")->DateTimeX(), nullptr);
    // Time indices run from 0 to 168, so 169 is one past the end.
    EXPECT_FALSE(file->Time(com::Variant::missing(), 169)->Exists())
        << "an index beyond the list is no time";
    EXPECT_EQ(file->LastTime()->IndexInList(), 168);

    // 169 hourly times span 168 hours, that is 7 days, with a step of 1/24 day.
    EXPECT_EQ(file->PeriodLengthInDays(), 7);
    EXPECT_NEAR(file->TimeStepSize(), 1.0 / 24, 1e-9);
    EXPECT_EQ(file->LocationDimensionCount(), 1);

    // The pattern ignores case like every other lookup; 8 of the 11 locations start with RIVER_.
    // The eighth match carries "8" as its key.
    const auto river = file->LocationCollection("river_*");
    ASSERT_EQ(river.size(), 8u);
    EXPECT_EQ(river[7].first, "8");
    EXPECT_EQ(river[7].second->Name(), "RIVER_28200");
    // The brackets in the pattern are matched literally.
    const auto percent = file->ParameterCollection("*(%)");
    ASSERT_EQ(percent.size(), 1u);
    EXPECT_EQ(percent[0].second->Name(), "O2 saturation (%)");
}

TEST_F(KydFileTest, SelectorCountsAndTheirTables) {
    auto time = com::createInstance<_KydTimeSelector>(CLSID_KydTimeSelector);
    struct TimeCase {
        double first, last, step;
        std::int32_t count;
    };
    // (12 - 10) / 0.75 = 2.67 gives three times: 10, 10.75 and 11.5. A zero step, a step pointing
    // away from last, and a count of 1e60 that no int32 holds each give 1.
    for (const TimeCase& c : std::vector<TimeCase>{
             {10, 12, 0.75, 3}, {10, 12, 0, 1}, {12, 10, 1, 1}, {0, 1e30, 1e-30, 1}}) {
        // Address exposes the selector's own table, so first and last are written straight into
        // it; only the step goes through a setter.
        double* table = time->Address();
        table[0] = c.first;
        table[1] = c.last;
        time->setStepSize(c.step);
        EXPECT_EQ(time->Count(), c.count) << c.first << " " << c.last << " " << c.step;
    }

    KydFilePtr file = open(kRiverHis);
    struct LocationCase {
        std::string first, last;
        std::int32_t step, count;
    };
    for (const LocationCase& c :
         std::vector<LocationCase>{{"RIVER_0", "TRIB_5700", 2, 6},
                                   {"RIVER_0", "RIVER_18000", 2, 3},  // 1 + 2.5 to even
                                   {"RIVER_0", "TRIB_5700", 0, 1},
                                   {"TRIB_5700", "RIVER_0", -1, 11},
                                   {"TRIB_5700", "RIVER_0", 1, 1}}) {
        auto selector = locations(file, c.first, c.last, c.step);
        // From RIVER_0 (index 0) to TRIB_5700 (index 10) in steps of 2 gives 10 / 2 + 1 = 6
        // locations. A zero step, or a step that points away from last, gives only the first; -1
        // from the last back to the first gives all 11.
        EXPECT_EQ(selector->Count(), c.count) << c.first << " " << c.last << " " << c.step;
        // The file has one location dimension, so the second always counts a single entry.
        EXPECT_EQ(selector->Count(1), 1);
    }
    // The wire format: first, last, step per dimension.
    auto selector = locations(file, "RIVER_1200", "TRIB_300", 3);
    const std::int32_t* table = selector->Address();
    // Three dimensions with three numbers each: the first holds 2, 9, 3, and the unused second and
    // third hold 0, 0, 1.
    EXPECT_EQ(std::vector<std::int32_t>(table, table + 9),
              (std::vector<std::int32_t>{2, 9, 3, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(selector->First()->Name(), "RIVER_1200");
    auto all = file->AllTimesSelector();
    EXPECT_EQ(all->Count(), 169);
    // The first slot of a time selector's table is the Julian day of its first time.
    EXPECT_EQ(all->Address()[0], file->FirstTime()->JulianDate());
}

TEST_F(KydFileTest, ValuesCarryCaptionsLabelsAndTheirAxes) {
    KydFilePtr file = open(kRiverHis);
    auto oxygen = file->Parameter("Oxygen (mg/l)");

    // One time: no time dimension, the time in the caption.
    vitrum::DArrayPtr atOneTime = oxygen->LocationValues(com::Variant::missing(), 5);
    EXPECT_EQ(atOneTime->DimensionCount(), 3);
    EXPECT_EQ(atOneTime->Count(-1), 11);
    EXPECT_EQ(atOneTime->Caption(-1), "Oxygen (mg/l) 2026 Jun 01 05:00");
    EXPECT_EQ(atOneTime->Name(), atOneTime->Caption(-1));
    // The parameter name "Oxygen (mg/l)" splits into the quantity before the brackets and the unit
    // inside them.
    EXPECT_EQ(atOneTime->Quantity(-1), "Oxygen");
    EXPECT_EQ(atOneTime->Unit(-1), "mg/l");
    EXPECT_EQ(atOneTime->Labels(0, 0)->Value1D(10).toString(), "TRIB_5700");
    EXPECT_EQ(atOneTime->PositionArray(0), nullptr)
        << "the tributary's distances fall back: no positions";

    // One location that is not the first: its name labels the one element and ends the caption.
    vitrum::DArrayPtr serie = oxygen->TotalTimeSerie("RIVER_6000");
    EXPECT_EQ(serie->Labels(0, 0)->Count(-1), 1);
    EXPECT_EQ(serie->Labels(0, 0)->Value1D(0).toString(), "RIVER_6000");
    EXPECT_EQ(serie->Caption(-1), "Oxygen (mg/l) RIVER_6000");
    EXPECT_EQ(serie->Count(3), 169);
    EXPECT_EQ(serie->DateTimeDimension(), 3);
    EXPECT_NEAR(serie->DateTime0()->JulianDate(), file->FirstTime()->JulianDate(), 1e-9);
    EXPECT_NEAR(serie->StepSize(3), 1.0 / 24, 1e-9);
    EXPECT_EQ(serie->Quantity(0), "Location");
    EXPECT_EQ(serie->Quantity(3), "Time");
    EXPECT_EQ(serie->MaxCount(), 2 * 169);
    EXPECT_EQ(oxygen->TotalTimeSerie("", 3)->Caption(-1), "Oxygen (mg/l) RIVER_6000")
        << "an identifier without a name picks that location";

    // The main river's stations, upstream to downstream: positions from their names, made once.
    auto mainRiver = locations(file, "RIVER_0", "RIVER_28200", 1);
    vitrum::DArrayPtr profile = oxygen->Values(mainRiver, file->AllTimesSelector());
    auto positions = profile->PositionArray(0);
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->Count(-1), 8);
    EXPECT_EQ(positions->ValueAsSingle(7), 28200.0f);
    EXPECT_EQ(profile->Caption(-1), "Oxygen (mg/l)");
    auto again = oxygen->Values(locations(file, "RIVER_0", "RIVER_28200", 1));
    // A second read of the same stations gets back the very same label and position objects,
    // compared as pointers, not a fresh copy.
    EXPECT_EQ(again->Labels(0, 0), profile->Labels(0, 0));
    EXPECT_EQ(again->PositionArray(0), positions);
    // Once extraction is off, even the stations whose names carry distances get no positions.
    file->setExtractLocationPositions(false);
    EXPECT_EQ(oxygen->Values(mainRiver)->PositionArray(0), nullptr);

    // Every other station downstream to upstream: labels in the order walked.
    vitrum::DArrayPtr backwards = oxygen->Values(locations(file, "RIVER_24000", "RIVER_0", -2));
    ASSERT_EQ(backwards->Count(0), 4);
    EXPECT_EQ(backwards->Labels(0, 0)->Value1D(1).toString(), "RIVER_12600");
    // Flat index 1 + 4 * 3 is the second station at time 3, because 4 locations are stored per
    // time.
    EXPECT_EQ(backwards->ValueAsSingle(1 + 4 * 3),
              oxygen->TotalTimeSerie("RIVER_12600")->ValueAsSingle(3));
}

// A small history file: one parameter, the given location identifiers (named "KM <id>"),
// two hourly records; value = 10 * identifier + record.
void writeHistory(const fs::path& path, const std::vector<std::int32_t>& ids) {
    // Layout: a blank 120-byte title, a 40-byte start line with a 3600 s time unit, the parameter
    // and location counts, a 20-byte parameter name, an identifier with a 20-byte name per
    // location, then per record its time and one float per location.
    std::string bytes;
    // Integers and floats go in the machine's own byte order, four bytes each.
    const auto put = [&](std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto text = [&](std::string t, std::size_t width) {
        // resize pads short text with spaces and cuts long text, so each field has exactly its
        // width.
        t.resize(width, ' ');
        bytes += t;
    };
    text("", 120);
    text("T0: 2026.06.01 00:00:00  (scu=    3600s)", 40);
    put(1);
    put(static_cast<std::int32_t>(ids.size()));
    text("Level (m)", 20);
    for (std::int32_t id : ids) {
        put(id);
        text("KM " + std::to_string(id), 20);
    }
    for (std::int32_t t = 0; t < 2; ++t) {
        put(t);
        for (std::int32_t id : ids) {
            // For identifiers {30, 20, 10}, record 1 at identifier 20 holds 201.
            const float v = 10.0f * id + t;
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    // The temporary stream writes and closes at the end of this statement, so the file is complete
    // before a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(KydFileTest, SelectionsStepThroughIdentifiersAndLabelsFollowThem) {
    // Evenly spaced identifiers: all locations, each once, labelled by the location read.
    writeHistory(dir_ / "tens.his", {30, 20, 10});
    KydFilePtr tens = open((dir_ / "tens.his").string());
    // Identifiers 30, 20, 10 are evenly spaced downwards, so the all-locations selector steps by
    // -10.
    EXPECT_EQ(tens->AllLocationsSelector()->StepSize(), -10);
    vitrum::DArrayPtr all = tens->FirstParameter()->Values();
    ASSERT_EQ(all->Count(0), 3);
    for (std::int32_t l = 0; l < 3; ++l) {
        const std::int32_t id = 30 - 10 * l;
        EXPECT_EQ(all->Labels(0, 0)->Value1D(l).toString(), "KM " + std::to_string(id));
        // l + 3 is location l of record 1, three values per record, so the value is 10 * id + 1.
        EXPECT_EQ(all->ValueAsSingle(l + 3), 10.0f * id + 1);
    }
    EXPECT_EQ(all->Quantity(-1), "Level");
    EXPECT_EQ(all->Unit(-1), "m");

    // Irregular identifiers: the selection runs from the first location's to the last one's;
    // an identifier the file lacks is an empty label over missing values.
    writeHistory(dir_ / "odd.his", {7, 3, 9});
    KydFilePtr odd = open((dir_ / "odd.his").string());
    // A null location selector takes all locations.
    vitrum::DArrayPtr some = odd->FirstParameter()->Values(nullptr, odd->AllTimesSelector());
    // Identifiers 7, 3, 9 give a walk from 7 to 9 in steps of 1: 7, 8 and 9. Identifier 8 is not
    // in the file, and 3 is never reached.
    ASSERT_EQ(some->Count(0), 3);
    const std::vector<std::string> labels{"KM 7", "", "KM 9"};
    for (std::int32_t l = 0; l < 3; ++l) {
        EXPECT_EQ(some->Labels(0, 0)->Value1D(l).toString(), labels[l]);
        EXPECT_EQ(some->isValidValue(l), !labels[l].empty());
    }
}

TEST_F(KydFileTest, MapSegmentsAreLocationsWithPositions) {
    KydFilePtr file = open(kRiverMap);
    // The 60 segments of the map file are read as locations named "segment <n>" with identifier n.
    ASSERT_EQ(file->LocationCount(), 60);
    EXPECT_EQ(file->LastLocation()->Name(), "segment 60");
    EXPECT_EQ(file->LastLocation()->ID(), 60);
    vitrum::DArrayPtr values = file->FirstParameter()->LocationValues(com::Variant::missing(), 0);
    ASSERT_NE(values->PositionArray(0), nullptr);
    // Each segment's position is its number, so index 59 sits at 60.
    EXPECT_EQ(values->PositionArray(0)->ValueAsSingle(59), 60.0f);
}

TEST_F(KydFileTest, MissingAndDamagedFilesGiveNothingButNeverACrash) {
    KydFilePtr missing = open((dir_ / "none.his").string());
    // A file that does not exist answers with a null list, an exception, an entry that does not
    // exist or a zero step, depending on the member.
    EXPECT_EQ(missing->LocationNames(), nullptr);
    EXPECT_THROW(missing->TimeCount(), com::ComError);
    EXPECT_FALSE(missing->FirstParameter()->Exists());
    EXPECT_EQ(missing->TimeStepSize(), 0);

    // A header that promises more names than the file holds: empty lists, missing values.
    {
        std::ofstream out(dir_ / "damaged.his", std::ios::binary);
        std::string header(160, ' ');
        // Three parameters and one million locations follow the 160 blank header bytes.
        const std::int32_t counts[2] = {3, 1000000};
        header.append(reinterpret_cast<const char*>(counts), sizeof counts);
        // 60 bytes are exactly three 20-character parameter names; no location records follow, so
        // the promised names cannot be read.
        header.append(60, 'P');
        out << header;
    }
    KydFilePtr damaged = open((dir_ / "damaged.his").string());
    // The names the header promised but the file lacks leave every count at zero.
    EXPECT_EQ(damaged->TimeCount(), 0);
    EXPECT_EQ(damaged->LocationCount(), 0);
    EXPECT_EQ(damaged->ParameterCount(), 0);
    vitrum::DArrayPtr nothing = damaged->FirstParameter()->Values();
    // Reading from the damaged file gives a single element that holds no valid value.
    EXPECT_EQ(nothing->Count(-1), 1);
    EXPECT_FALSE(nothing->isValidValue(0));
}

TEST_F(KydFileTest, AMissingReaderLibraryIsAnErrorOfTheMemberThatNeedsIt) {
    // The same test runs twice: the outer run builds a folder without the reader library and
    // starts this program again, and that second run, seeing the variable, takes this branch.
    if (const char* folder = std::getenv(kLibraryFolderVariable)) {
        // Run again (below) with the chart server in a folder without the reader library.
        KydFilePtr file = open(kRiverHis);
        try {
            file->ParameterNames();
            ADD_FAILURE() << "the lists loaded without the reader library";
        } catch (const com::ComError& e) {
            // The error number and the library's name in the description are what this second run
            // checks.
            EXPECT_EQ(e.number(), 53);
            EXPECT_NE(e.description().find("libTarvoKyd.so"), std::string::npos) << e.description();
        }
        // Each member that needs the reader library fails on its own, not only the first call.
        EXPECT_THROW(file->TimeCount(), com::ComError);
        EXPECT_THROW(file->Parameter("", 1)->Values(), com::ComError);
        // The next use tries again.
        fs::copy_file(fs::path(KYD_BIN_DIR) / "libTarvoKyd.so",
                      fs::path(folder) / "libTarvoKyd.so");
        EXPECT_EQ(file->ParameterCount(), 5);
        return;
    }
    // Every shared library of the build folder is linked into the test's folder except the reader
    // library; the copy made later in the second run lands beside these links.
    for (const auto& entry : fs::directory_iterator(KYD_BIN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" && name != "libTarvoKyd.so")
            fs::create_symlink(entry.path(), dir_ / name);
    }
    const std::string command =
        std::string(kLibraryFolderVariable) + "='" + dir_.string() + "' '" +
        fs::read_symlink("/proc/self/exe").string() +
        "' --gtest_filter=KydFileTest.AMissingReaderLibraryIsAnErrorOfTheMemberThatNeedsIt 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << out;
    // A zero exit status alone is not enough: the summary must report exactly one passed test.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST_F(KydFileTest, NewKydFileAndShowChartOfTheFunctionObject) {
    static int argc = 1;
    static char name[] = "chartserver_reader_tests";
    static char* argv[] = {name, nullptr};
    // QApplication keeps a reference to argc and the argument array, so these are static and
    // outlive it.
    QApplication app(argc, argv);

    auto functions = com::createInstance<_KydFunctions>(CLSID_KydFunctions);
    KydFilePtr file = functions->NewKydFile(kRiverHis);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Path(), kRiverHis);
    vitrum::DArrayPtr serie = file->Parameter("Oxygen (mg/l)")->TotalTimeSerie("RIVER_6000");

    // ShowChart waits until its window is closed: look at the window, then close it.
    int drawn = 0;
    bool closed = false;
    // ShowChart runs its own event loop until its window closes; this timer fires inside that
    // loop, inspects each visible top-level window by sampling every second pixel, and then closes
    // it, which lets ShowChart return.
    QTimer::singleShot(500, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            const QImage picture = window->grab().toImage();
            for (int y = 0; y < picture.height(); y += 2)
                for (int x = 0; x < picture.width(); x += 2) {
                    const QColor c = picture.pixelColor(x, y);
                    // The same test colouredPixels uses in the loading test: a red-green or
                    // green-blue gap above 60 means neither white, grey nor black.
                    if (std::abs(c.red() - c.green()) > 60 || std::abs(c.green() - c.blue()) > 60)
                        ++drawn;
                }
            if (const char* shots = std::getenv("KYD_CHART_SHOTS"))
                picture.save(QString(shots) + "/reader_total_time_serie.png");
            window->close();
            closed = true;
        }
    });
    functions->ShowChart(serie);
    EXPECT_TRUE(closed);
    EXPECT_GT(drawn, 50) << "the curve is drawn";
}

}  // namespace
}  // namespace kyd::chart
