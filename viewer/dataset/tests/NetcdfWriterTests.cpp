// The netCDF export read back through the netCDF library: the layout of
// history and map data, values bit for bit (missing values, NaN and
// infinities among them) in blocks of any size, exact times far from 1900,
// safe and distinct variable names, and targets kept whole when an export
// fails or is cancelled half-way.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "WriteTestSupport.h"
#include "platform/runtime/DateValue.h"
#include "viewer/dataset/NetcdfWriter.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset::test {
namespace {

namespace fs = std::filesystem;

// Floats are compared as bit patterns, so NaN equals itself and -0.0 differs from 0.0. memcpy
// copies the bits without aliasing the float.
std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A written file opened for reading.
class NcRead {
  public:
    // An open failure is recorded as a test failure rather than thrown, so the checks that follow
    // fail on their own.
    explicit NcRead(const std::string& file) {
        const int status = nc_open(file.c_str(), NC_NOWRITE, &id_);
        EXPECT_EQ(status, NC_NOERR) << nc_strerror(status);
    }
    // Closes only a valid id; id_ starts at -1.
    ~NcRead() {
        if (id_ >= 0) nc_close(id_);
    }

    // nullopt marks an absent dimension, which is how the history and map layouts are told apart.
    std::optional<std::size_t> dim(const char* name) const {
        int dimid = -1;
        std::size_t length = 0;
        if (nc_inq_dimid(id_, name, &dimid) != NC_NOERR) return std::nullopt;
        nc_inq_dimlen(id_, dimid, &length);
        return length;
    }
    // Probes without failing the test, whereas var below records a failure when the variable is
    // missing.
    bool has(const std::string& var) const {
        int varid;
        return nc_inq_varid(id_, var.c_str(), &varid) == NC_NOERR;
    }
    int var(const std::string& name) const {
        int varid = -1;
        EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &varid), NC_NOERR) << name;
        return varid;
    }
    // Dimension names in declared order, slowest first, for example {station, time}.
    std::vector<std::string> dimsOf(const std::string& name) const {
        int ndims = 0, dimids[NC_MAX_VAR_DIMS];
        nc_inq_var(id_, var(name), nullptr, nullptr, &ndims, dimids, nullptr);
        std::vector<std::string> dims;
        for (int i = 0; i < ndims; ++i) {
            char dimName[NC_MAX_NAME + 1];
            nc_inq_dimname(id_, dimids[i], dimName);
            dims.emplace_back(dimName);
        }
        return dims;
    }
    // A text attribute of a variable ("" for the global ones); nullopt when absent.
    std::optional<std::string> text(const std::string& varName, const char* att) const {
        const int varid = varName.empty() ? NC_GLOBAL : var(varName);
        std::size_t length = 0;
        nc_type type;
        // Any attribute type is read, but a non-text one is flagged. The string is sized to the
        // stored length, with no terminator.
        if (nc_inq_att(id_, varid, att, &type, &length) != NC_NOERR) return std::nullopt;
        EXPECT_EQ(type, NC_CHAR) << att;
        std::string value(length, '\0');
        nc_get_att_text(id_, varid, att, value.data());
        return value;
    }
    float floatAtt(const std::string& varName, const char* att) const {
        float value = 0;
        EXPECT_EQ(nc_get_att_float(id_, var(varName), att, &value), NC_NOERR) << att;
        return value;
    }
    std::vector<std::string> strings(const std::string& name) const {
        // The library allocates each string; they are copied into std::string before
        // nc_free_string releases them.
        std::vector<char*> texts(length(name));
        EXPECT_EQ(nc_get_var_string(id_, var(name), texts.data()), NC_NOERR);
        std::vector<std::string> result(texts.begin(), texts.end());
        nc_free_string(texts.size(), texts.data());
        return result;
    }
    template <class T>
    std::vector<T> values(const std::string& name) const {
        // Sized to the whole variable; any T other than float or double is read as int.
        std::vector<T> result(length(name));
        int status = NC_NOERR;
        if constexpr (std::is_same_v<T, float>)
            status = nc_get_var_float(id_, var(name), result.data());
        else if constexpr (std::is_same_v<T, double>)
            status = nc_get_var_double(id_, var(name), result.data());
        else
            status = nc_get_var_int(id_, var(name), result.data());
        EXPECT_EQ(status, NC_NOERR) << name;
        return result;
    }

    int id() const { return id_; }

  private:
    // The product of the variable's dimension lengths, which is 1 for a scalar.
    std::size_t length(const std::string& name) const {
        std::size_t n = 1;
        int ndims = 0, dimids[NC_MAX_VAR_DIMS];
        nc_inq_var(id_, var(name), nullptr, nullptr, &ndims, dimids, nullptr);
        for (int i = 0; i < ndims; ++i) {
            std::size_t length = 0;
            nc_inq_dimlen(id_, dimids[i], &length);
            n *= length;
        }
        return n;
    }
    int id_ = -1;
};

// Fails on the read after the first.
class FailingBlocks : public ArrayBlocks {
  public:
    using ArrayBlocks::ArrayBlocks;
    void read(Range par, Range loc, Range tim, float* out) override {
        // The post-increment lets the first read through and throws on every later one, so the
        // failure comes in the middle of an export.
        if (reads_++ > 0) throw std::runtime_error("Cannot read 'river.his': the disk went away");
        ArrayBlocks::read(par, loc, tim, out);
    }

  private:
    int reads_ = 0;
};

// Counts the calls; asks to stop at the given one (never when 0).
class Progress : public ExportProgress {
  public:
    explicit Progress(int stopAt = 0) : stopAt_(stopAt) {}
    // Returning false asks the export to stop. With stopAt_ 0 the count, which starts at 1, never
    // equals it.
    bool update(std::uint64_t done, std::uint64_t total, std::uint64_t) override {
        ++calls;
        lastDone = done;
        lastTotal = total;
        return calls != stopAt_;
    }
    int calls = 0;
    std::uint64_t lastDone = 0, lastTotal = 0;

  private:
    int stopAt_;
};

// A scratch folder; the writer needs nothing else.
class NetcdfWriterTest : public ::testing::Test {
  protected:
    // The process id and a counter keep the folders of parallel processes and successive tests
    // apart.
    void SetUp() override {
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("netcdf_writer_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The export block size is process-wide and several tests set it, so it is reset after
        // each test.
        setExportBlockValues(0);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string content(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sorted, so a whole-folder comparison shows any leftover temporary file.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Three parameters with units, four stations, five hourly steps, and a
    // NaN, infinities, a negative zero and missing values among the values.
    static Selection wideSelection() {
        Selection s;
        // The plain "Oxygen" must get a variable name distinct from the one taken by "Oxygen
        // (mg/l)".
        s.par = names({"Oxygen (mg/l)", "Temperature [degC]", "Oxygen"});
        s.loc = names({"Loc A", "Loc B", "Brücke 3", "Loc D"});
        s.ids = ints({11, 22, 33, 44});
        s.tim.items.clear();
        s.dates.clear();
        for (int t = 0; t < 5; ++t) {
            s.tim.items.push_back("2001-01-01 0" + std::to_string(t) + ":00:00");
            // Hourly steps, as fractions of a day.
            s.dates.push_back(kJan1 + t / 24.0);
        }
        s.fill(0.125f);
        // Indices are at(location, parameter, step), 1-based; 3.4e38 lies near the float maximum.
        s.values.at(1, 1, 1) = std::numeric_limits<float>::quiet_NaN();
        s.values.at(2, 2, 3) = -std::numeric_limits<float>::infinity();
        s.values.at(3, 3, 4) = kMissing;
        s.values.at(4, 2, 2) = -0.0f;
        s.values.at(3, 1, 5) = 3.4e38f;
        return s;
    }

    static ExportSelection selectionOf(const Selection& s) {
        // Holds a pointer to s.dates, so s must outlive the returned selection.
        return ExportSelection{s.par, s.loc, s.ids, s.tim, s.values, kMissing, &s.dates};
    }

    // Every value of every parameter's variable is the selection's, bit for bit.
    static void expectValues(const NcRead& nc, const Selection& s,
                             const std::vector<std::string>& vars) {
        for (int p = 0; p < s.par.count(); ++p) {
            const std::vector<float> v = nc.values<float>(vars[static_cast<std::size_t>(p)]);
            // Variables are station-major: location l at step t sits at l * nTim + t. With 5
            // steps, location 2 at step 3 is element 13.
            ASSERT_EQ(v.size(), static_cast<std::size_t>(s.tim.count() * s.loc.count()));
            for (int t = 0; t < s.tim.count(); ++t)
                for (int l = 0; l < s.loc.count(); ++l)
                    ASSERT_EQ(bitsOf(v[static_cast<std::size_t>(l * s.tim.count() + t)]),
                              bitsOf(s.values.at(l + 1, p + 1, t + 1)))
                        << vars[static_cast<std::size_t>(p)] << " step " << t << " location " << l;
        }
    }

    fs::path folder_;
};

TEST_F(NetcdfWriterTest, HistoryDataIsTimeSeriesAtNamedStations) {
    const Selection s = wideSelection();
    const std::string file = path("river.nc");
    // The info text has padding, CRLF line ends and a blank line. The title is its trimmed first
    // line, and source joins the non-blank lines with LF.
    writeNetcdfFile(file, "  Run 12: river  \r\n\r\nsecond line\nthird\n", "river.his",
                    selectionOf(s), NetcdfLayout{false, "Kyd_View 9.9"});

    const NcRead nc(file);
    EXPECT_EQ(nc.dim("time"), 5u);
    EXPECT_EQ(nc.dim("station"), 4u);
    EXPECT_FALSE(nc.dim("segment"));
    EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8");
    // Without the stations' positions the file is no CF time series collection.
    EXPECT_FALSE(nc.text("", "featureType"));
    EXPECT_EQ(nc.text("", "title"), "Run 12: river");
    EXPECT_EQ(nc.text("", "source"), "Run 12: river\nsecond line\nthird");
    EXPECT_EQ(nc.text("", "source_files"), "river.his");
    const std::string history = nc.text("", "history").value_or("");
    EXPECT_NE(history.find("Kyd_View 9.9"), std::string::npos) << history;
    EXPECT_NE(history.find("Z "), std::string::npos) << history;  // the UTC date before it

    // The first date is the reference, so the hourly steps become multiples of 3600 s.
    EXPECT_EQ(nc.text("time", "units"), "seconds since 2001-01-01 00:00:00");
    EXPECT_EQ(nc.text("time", "calendar"), "standard");
    EXPECT_EQ(nc.text("time", "standard_name"), "time");
    EXPECT_EQ(nc.values<double>("time"), (std::vector<double>{0, 3600, 7200, 10800, 14400}));

    // The names are the station dimension's coordinate variable.
    EXPECT_EQ(nc.dimsOf("station"), std::vector<std::string>{"station"});
    EXPECT_EQ(nc.strings("station"), s.loc.items);
    EXPECT_FALSE(nc.has("station_name"));
    // The ids are a separate variable, with -1 as their fill value.
    EXPECT_EQ(nc.values<int>("station_id"), (std::vector<int>{11, 22, 33, 44}));
    int idFill = 0;
    EXPECT_EQ(nc_get_att_int(nc.id(), nc.var("station_id"), "_FillValue", &idFill), NC_NOERR);
    EXPECT_EQ(idFill, -1);

    // The two oxygen parameters keep apart; units come from the brackets.
    const std::vector<std::string> vars = {"Oxygen", "Temperature", "Oxygen_2"};
    for (std::size_t p = 0; p < vars.size(); ++p) {
        SCOPED_TRACE(vars[p]);
        EXPECT_EQ(nc.dimsOf(vars[p]), (std::vector<std::string>{"station", "time"}));
        EXPECT_EQ(nc.text(vars[p], "long_name"), s.par.items[p]);
        EXPECT_EQ(nc.floatAtt(vars[p], "_FillValue"), kMissing);
        EXPECT_EQ(nc.floatAtt(vars[p], "missing_value"), kMissing);
        EXPECT_EQ(nc.text(vars[p], "coordinates"), "station_id");
        int storage = -1, shuffle = 0, deflate = 0, level = 0;
        std::size_t chunks[2] = {0, 0};
        nc_inq_var_chunking(nc.id(), nc.var(vars[p]), &storage, chunks);
        nc_inq_var_deflate(nc.id(), nc.var(vars[p]), &shuffle, &deflate, &level);
        EXPECT_EQ(storage, NC_CHUNKED);
        // The first chunk dimension equals the station count, 4. Shuffle and deflate at level 4
        // are checked together.
        EXPECT_EQ(chunks[0], 4u);  // all stations in a chunk
        EXPECT_TRUE(shuffle && deflate && level == 4);
    }
    EXPECT_EQ(nc.text("Oxygen", "units"), "mg/l");
    EXPECT_FALSE(nc.text("Oxygen", "units_original"));
    EXPECT_EQ(nc.text("Temperature", "units"), "degC");
    // A name with no bracket group gets neither a units attribute nor a units_original attribute.
    EXPECT_FALSE(nc.text("Oxygen_2", "units"));
    EXPECT_FALSE(nc.text("Oxygen_2", "units_original"));
    expectValues(nc, s, vars);
}

// Units as UDUNITS reads them, the text of the name kept beside them where it
// differs or does not translate; names and texts in UTF-8.
TEST_F(NetcdfWriterTest, UnitsAreWrittenAsUdunitsSpellsThemAndTheOriginalIsKept) {
    Selection s;
    // The last with a degree sign of the code page, as older files have it.
    s.par = names({"Temperature (oC)", "Salinity (psu)", "Flow [m3/s]", "Fraction (%)",
                   "Water level (m) (daily)", std::string("Temperatur (\xB0") + "C)"});
    // Location and title texts hold single-byte code-page characters, which are expected back in
    // UTF-8.
    s.loc = names({std::string("Br\xFC") + "cke"});
    s.fill(1.0f);
    writeNetcdfFile(path("units.nc"), "Lauf \xE4", "", selectionOf(s), NetcdfLayout{});
    const NcRead nc(path("units.nc"));
    // units holds the UDUNITS spelling and units_original the text in brackets, written only where
    // the two differ or no spelling exists. For Water level only the last group, daily, counts as
    // units, and the earlier (m) goes into the variable name.
    const struct {
        const char* var;
        std::optional<std::string> units, original;
    } expected[] = {{"Temperature", "degC", "oC"},
                    {"Salinity", std::nullopt, "psu"},
                    {"Flow", "m3/s", std::nullopt},
                    {"Fraction", "percent", "%"},
                    {"Water_level_m", std::nullopt, "daily"},
                    {"Temperatur", "degC", "\u00B0C"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.var);
        EXPECT_EQ(nc.text(e.var, "units"), e.units);
        EXPECT_EQ(nc.text(e.var, "units_original"), e.original);
    }
    EXPECT_EQ(nc.text("Temperatur", "long_name"), "Temperatur (\u00B0C)");
    EXPECT_EQ(nc.strings("station"), std::vector<std::string>{"Br\u00FCcke"});
    EXPECT_EQ(nc.text("", "title"), "Lauf \u00E4");
}

TEST_F(NetcdfWriterTest, MapDataHasSegmentsAndNoFeatureType) {
    const Selection s = wideSelection();
    const std::string file = path("field.nc");
    // Map layout: segment replaces station, there are no ids and so no coordinates attribute, and
    // the empty info text leaves no title.
    writeNetcdfFile(file, "", "field.map", selectionOf(s), NetcdfLayout{true, "Kyd_View 9.9"});
    const NcRead nc(file);
    EXPECT_EQ(nc.dim("segment"), 4u);
    EXPECT_FALSE(nc.dim("station"));
    EXPECT_FALSE(nc.text("", "featureType"));
    EXPECT_FALSE(nc.text("", "title"));
    EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8");
    EXPECT_EQ(nc.strings("segment"), s.loc.items);
    EXPECT_FALSE(nc.has("station_id"));
    EXPECT_EQ(nc.dimsOf("Temperature"), (std::vector<std::string>{"segment", "time"}));
    EXPECT_FALSE(nc.text("Temperature", "coordinates"));
    expectValues(nc, s, {"Oxygen", "Temperature", "Oxygen_2"});
}

TEST_F(NetcdfWriterTest, StreamedInBlocksOfAnySizeWritesEveryValue) {
    const Selection s = wideSelection();
    const std::string file = path("streamed.nc");
    // Block sizes run from one value to the whole 3 x 4 x 5 = 60. They include 7 and 13, which
    // divide neither a step nor the total, and 0.
    for (std::size_t block : {1, 2, 5, 7, 12, 13, 60, 0}) {
        SCOPED_TRACE(block);
        setExportBlockValues(block);
        ArrayBlocks source(s.values);
        Progress progress;
        writeNetcdfFile(file, "info", "river.his", selectionOf(s), NetcdfLayout{}, source,
                        &progress);
        // The last progress report covers all 60 values, whatever the block size.
        EXPECT_EQ(progress.lastDone, 60u);
        EXPECT_EQ(progress.lastTotal, 60u);
        expectValues(NcRead(file), s, {"Oxygen", "Temperature", "Oxygen_2"});
    }
    // The array bound to a source is written from the source.
    setExportBlockValues(7);
    ArrayBlocks source(s.values);
    const ValueArray placeholder;
    // While binding lives, the empty placeholder stands for source, so the writer takes every
    // value from source.
    const StreamedValues binding(placeholder, source);
    writeNetcdfFile(file, "info", "river.his",
                    ExportSelection{s.par, s.loc, s.ids, s.tim, placeholder, kMissing, &s.dates},
                    NetcdfLayout{});
    expectValues(NcRead(file), s, {"Oxygen", "Temperature", "Oxygen_2"});
}

TEST_F(NetcdfWriterTest, TimesAreExactSecondsFarFrom1900) {
    namespace rt = platform::runtime;
    struct Case {
        std::vector<double> dates;
        std::string units, calendar;
        std::vector<double> seconds;
    };
    // The first date is the reference even when a later one is earlier (-60 s), and its fractional
    // seconds appear in the units. For 1500: the years 1504 to 1596 give 24 leap days, and 1600, a
    // leap year under the Gregorian rule, gives one more, so 1600-03-01 is 36525 days on.
    const Case cases[] = {
        {{rt::dateTimeSerial(1850, 1, 1, 6, 0, 0), rt::dateTimeSerial(1850, 1, 1, 7, 0, 0),
          rt::dateTimeSerial(1850, 1, 2, 6, 0, 0)},
         "seconds since 1850-01-01 06:00:00",
         "standard",
         {0, 3600, 86400}},
        // Across day 0, where the date values' fraction turns round.
        {{rt::dateTimeSerial(1899, 12, 29, 23, 0, 0), rt::dateTimeSerial(1899, 12, 30, 0, 0, 0),
          rt::dateTimeSerial(1899, 12, 30, 1, 0, 0)},
         "seconds since 1899-12-29 23:00:00",
         "standard",
         {0, 3600, 7200}},
        {{rt::dateTimeSerial(2150, 6, 30, 22, 0, 0), rt::dateTimeSerial(2150, 6, 30, 23, 0, 0),
          rt::dateTimeSerial(2150, 7, 1, 0, 0, 0)},
         "seconds since 2150-06-30 22:00:00",
         "standard",
         {0, 3600, 7200}},
        {{rt::dateTimeSerial(2001, 1, 1, 12, 30, 0.25), rt::dateTimeSerial(2001, 1, 1, 12, 30, 1),
          rt::dateTimeSerial(2001, 1, 1, 12, 29, 0.25)},
         "seconds since 2001-01-01 12:30:00.250",
         "standard",
         {0, 0.75, -60}},
        // Before the Gregorian reform the standard calendar would be the Julian one.
        {{rt::dateTimeSerial(1500, 3, 1, 0, 0, 0), rt::dateTimeSerial(1500, 3, 2, 0, 0, 0),
          rt::dateTimeSerial(1600, 3, 1, 0, 0, 0)},
         "seconds since 1500-03-01 00:00:00",
         "proleptic_gregorian",
         {0, 86400, 36524.0 * 86400 + 86400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        Selection s;
        s.dates = c.dates;
        writeNetcdfFile(path("t.nc"), "", "", selectionOf(s), NetcdfLayout{});
        const NcRead nc(path("t.nc"));
        EXPECT_EQ(nc.text("time", "units"), c.units);
        EXPECT_EQ(nc.text("time", "calendar"), c.calendar);
        // Compared for exact equality, so a rounding error of any size fails.
        EXPECT_EQ(nc.values<double>("time"), c.seconds);
        EXPECT_FALSE(nc.has("time_label"));
    }

    // Steps that are no dates are numbered, their texts kept beside.
    Selection s;
    s.tim = names({"step one", "step two", "step three"});
    // No dates pointer is given: the steps are numbered 1 to 3, and their texts go into
    // time_label, which the value variables then list in coordinates.
    writeNetcdfFile(path("steps.nc"), "", "",
                    ExportSelection{s.par, s.loc, s.ids, s.tim, s.values, kMissing},
                    NetcdfLayout{});
    const NcRead nc(path("steps.nc"));
    EXPECT_FALSE(nc.text("time", "units"));
    EXPECT_EQ(nc.values<double>("time"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(nc.strings("time_label"), s.tim.items);
    EXPECT_EQ(nc.text("BOD", "coordinates"), "time_label station_id");
    expectValues(nc, s, {"BOD", "COD"});
}

TEST(NetcdfNamesTest, ParameterNamesBecomeSafeDistinctVariableNames) {
    // Bracket groups are cut off. Names that clash with dimension names or with earlier results
    // get _2, so Oxygen_2 clashing with an earlier Oxygen_2 gives Oxygen_2_2. A leading digit gets
    // p_, other characters become single underscores, and a name made only of a bracket group uses
    // its text. A non-ASCII name becomes parameter, and an unclosed bracket is kept as text.
    const std::vector<std::string> parameters = {
        "Oxygen (mg/l)",  "Oxygen [mg/l]", "time",          "station",
        "2nd run (m3/s)", "NH4-N, total",  "(mg/l)",        "Ä",
        "Oxygen_2",       "x (a (b) c)",   "open (bracket", "segment"};
    const std::vector<std::string> expected = {
        "Oxygen", "Oxygen_2",  "time_2",     "station_2", "p_2nd_run",    "NH4_N_total",
        "mg_l",   "parameter", "Oxygen_2_2", "x",         "open_bracket", "segment_2"};
    EXPECT_EQ(netcdfVariableNames(parameters), expected);
    EXPECT_EQ(netcdfUnits("Oxygen (mg/l)"), "mg/l");
    // The last bracket group is the units, trimmed. Nested brackets stay inside it, and an
    // unclosed bracket gives no units.
    EXPECT_EQ(netcdfUnits("Flow [ m3/s ] (daily)"), "daily");
    EXPECT_EQ(netcdfUnits("x (a (b) c)"), "a (b) c");
    EXPECT_EQ(netcdfUnits("open (bracket"), "");
    EXPECT_EQ(netcdfUnits("pH"), "");
}

TEST_F(NetcdfWriterTest, AFailedOrCancelledExportKeepsTheEarlierTargetAndLeavesNothingBehind) {
    const Selection s = wideSelection();
    setExportBlockValues(12);  // one step a block: five blocks
    const std::string file = write("old.nc", "earlier content");
    {
        // The second read throws, so the write breaks off after one block.
        FailingBlocks source(s.values);
        try {
            writeNetcdfFile(file, "", "", selectionOf(s), NetcdfLayout{}, source, nullptr);
            // Reached only when nothing is thrown.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot read 'river.his': the disk went away");
        }
    }
    {
        ArrayBlocks source(s.values);
        // The second update returns false, and the export throws ExportCancelled.
        Progress stop(2);
        EXPECT_THROW(writeNetcdfFile(file, "", "", selectionOf(s), NetcdfLayout{}, source, &stop),
                     ExportCancelled);
        EXPECT_EQ(stop.calls, 2);
    }
    // Both broken exports leave the old file untouched and no other file in the folder.
    EXPECT_EQ(content(file), "earlier content");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"old.nc"});
}

TEST_F(NetcdfWriterTest, ErrorsNameTheTargetAndTheCause) {
    const Selection s = wideSelection();
    const std::string missingFolder = path("no such folder/out.nc");
    try {
        writeNetcdfFile(missingFolder, "", "", selectionOf(s), NetcdfLayout{});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message is the target path followed by the system's error text.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create '" + missingFolder + "': No such file or directory");
    }

    // A write that the system refuses half-way (the file size limit stands in
    // for a full disk): random values do not compress below the limit.
    Selection big;
    // 20000 steps for the default selection's parameters and locations, filled below with random
    // floats in [0, 1).
    big.values = makeValueArray(big.loc.count(), big.par.count(), 20000, 0.0f);
    big.tim.items.assign(20000, "");
    big.dates.clear();
    for (int t = 0; t < 20000; ++t) big.dates.push_back(kJan1 + t / 24.0);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (float& v : big.values.values) v = any(random);
    const std::string file = write("big.nc", "earlier content");
    setExportBlockValues(4000);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process. The limit and the handler are restored before any assertion can return early.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // 64 KiB, far below what the random values need.
    limited.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::string error;
    try {
        writeNetcdfFile(file, "", "", selectionOf(big), NetcdfLayout{});
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    // rfind at position 0 checks that the message starts with the target.
    EXPECT_EQ(error.rfind("Cannot write '" + file + "': ", 0), 0u) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(content(file), "earlier content");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"big.nc"});
}

// Values made on demand: a selection of any size without its array.
class Waves : public ValueBlocks {
  public:
    // read fills the parameter fastest, then the location, then the step. Each value depends only
    // on (p, l, t), so the test can recompute any single one.
    Waves(int nPar, int nLoc, int nTim) : nPar_(nPar), nLoc_(nLoc), nTim_(nTim) {}
    std::int32_t nPar() const override { return nPar_; }
    std::int32_t nLoc() const override { return nLoc_; }
    std::int32_t nTim() const override { return nTim_; }
    void read(Range par, Range loc, Range tim, float* out) override {
        for (int t = tim.first; t < tim.first + tim.count; ++t)
            for (int l = loc.first; l < loc.first + loc.count; ++l)
                for (int p = par.first; p < par.first + par.count; ++p)
                    *out++ = std::sin(0.001f * static_cast<float>(t)) * static_cast<float>(l) +
                             static_cast<float>(p);
    }

  private:
    int nPar_, nLoc_, nTim_;
};

TEST_F(NetcdfWriterTest, ALargeExportHoldsABlockInMemoryNotTheFile) {
    // 40 MB of values; the library would keep every chunk of every variable
    // in its caches until the file is closed.
    const int nPar = 20, nLoc = 50, nTim = 10000;
    StringList par = names({}), loc = names({}), tim = names({});
    std::vector<double> dates;
    for (int p = 0; p < nPar; ++p) par.items.push_back("P" + std::to_string(p));
    for (int l = 0; l < nLoc; ++l) loc.items.push_back("L" + std::to_string(l));
    for (int t = 0; t < nTim; ++t) tim.items.push_back(""), dates.push_back(kJan1 + t / 24.0);
    const IntList ids = ints({});
    const ValueArray bound;
    // bound is empty, so every value comes from Waves.
    setExportBlockValues(200000);
    // Measured in a child process, whose peak starts where the parent stands.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // ru_maxrss is in kilobytes on Linux, so the export may raise the peak by less than 16 MB,
        // well below the 40 MB of values. _exit gives 2 on an exception and 1 on too much memory,
        // and skips the child's test teardown.
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        Waves source(nPar, nLoc, nTim);
        try {
            writeNetcdfFile(path("large.nc"), "", "",
                            ExportSelection{par, loc, ids, tim, bound, kMissing, &dates},
                            NetcdfLayout{}, source, nullptr);
        } catch (...) {
            ::_exit(2);
        }
        ::getrusage(RUSAGE_SELF, &after);
        ::_exit(after.ru_maxrss - before.ru_maxrss < 16 * 1024 ? 0 : 1);  // kB
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the export took more memory than a few blocks";
    const NcRead nc(path("large.nc"));
    const std::vector<float> values = nc.values<float>("P7");
    ASSERT_EQ(values.size(), std::size_t{nLoc} * nTim);
    std::vector<float> expected(1);
    // Checks the first, one-third and last elements. Element i is station i / nTim at step i %
    // nTim in the station-major layout, and the reference value is recomputed for parameter 7.
    for (const std::size_t i : {std::size_t{0}, values.size() / 3, values.size() - 1}) {
        const auto l = static_cast<std::int32_t>(i / nTim), t = static_cast<std::int32_t>(i % nTim);
        Waves(nPar, nLoc, nTim).read({7, 1}, {l, 1}, {t, 1}, expected.data());
        EXPECT_EQ(values[i], expected[0]) << i;
    }
}

}  // namespace
}  // namespace kyd::dataset::test
