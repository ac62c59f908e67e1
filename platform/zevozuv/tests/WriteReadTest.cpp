// Files written through the define and put operations: read back through the library, and
// their bytes checked against the format by the test's own reader.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>

#include "ZevozuvTestSupport.h"

using namespace zvztest;

namespace {

// Start of every file defined here. The 1 s unit in the generated header line shows that it falls
// at midnight.
const double kStart = julianOf(2026, 6, 1);  // 2026-06-01 00:00

class WriteReadTest : public TempDirTest {
  protected:
    // A history file of 2 parameters and 3 locations through _5A, still open for writing.
    int32_t defineHistory(const std::string& file, double end = kStart + 7) {
        // Run identifiers are passed 50 wide but stored 40 wide. Parameter names are passed 30
        // wide but stored 20 wide, so the second becomes "A name longer than t".
        std::string runIds = block({"River run", "Second line", "Third line"}, 50);
        std::string pars = block({"Oxygen (mg/l)", "A name longer than twenty"}, 30);
        std::string locs = block({"RIVER_0", "RIVER_1200", "TRIB_300"}, 20);
        int32_t type = 2, np = 2, nl = 3;
        int32_t ids[] = {11, 12, 13};
        double start = kStart;
        // The default span of 7 days keeps the unit at 1 s.
        return TVOFPLTDEFINE_5A(file.c_str(), static_cast<int32_t>(file.size()), runIds.data(), 50,
                                &type, &np, pars.data(), 30, &nl, ids, locs.data(), 20, &start,
                                &end);
    }

    // A failing ASSERT inside this void helper ends only the helper, not the calling test.
    static void put(int32_t handle, double julian, int t, int np = 2, int nl = 3) {
        std::vector<float> values = sampleRecord(np, nl, t);
        ASSERT_NE(TVOFPLTPUTFLOATS(&handle, &julian, &np, &nl, values.data()), 0)
            << lastErrorMessage();
    }
};

TEST_F(WriteReadTest, HistoryRoundTripThroughTheLibrary) {
    const std::string file = path("run.his");
    int32_t writer = defineHistory(file);
    ASSERT_GT(writer, 0) << lastErrorMessage();
    // Three records an hour apart, closed before reading back.
    for (int t = 0; t < 3; ++t) put(writer, kStart + t / 24.0, t);
    ASSERT_NE(TVOFPLTCLOSE(&writer), 0);

    int32_t h = openFile(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNPARS(&h), 2);
    EXPECT_EQ(TVOFPLTGETNLOCS(&h), 3);
    EXPECT_EQ(TVOFPLTGETNTIMES(&h), 3);
    EXPECT_EQ(TVOFGETLASTERROR(), 0);
    EXPECT_EQ(parNames(h, 2), (std::vector<std::string>{"Oxygen (mg/l)", "A name longer than t"}));
    EXPECT_EQ(locNames(h, 3), (std::vector<std::string>{"RIVER_0", "RIVER_1200", "TRIB_300"}));
    EXPECT_EQ(locIds(h, 3), (std::vector<int32_t>{11, 12, 13}));
    std::vector<double> times = julians(h, 3);
    for (int t = 0; t < 3; ++t) EXPECT_NEAR(times[t], kStart + t / 24.0, 1e-9);
    EXPECT_EQ(headerLine(h, 1), padded("River run", 40));
    // The fourth header line is generated from the start and the unit chosen at definition.
    EXPECT_EQ(headerLine(h, 4), "T0: 2026.06.01 00:00:00  (scu=       1s)");

    int32_t np = 2, nl = 3;
    // Each call returns the next record in order. A fourth call finds none and sets 21.
    for (int t = 0; t < 3; ++t) {
        std::vector<float> values(6);
        double julian = 0;
        ASSERT_NE(TVOFPLTGETNEXTFLOATS(&h, &np, &nl, &julian, values.data()), 0);
        EXPECT_EQ(values, sampleRecord(2, 3, t));
        EXPECT_NEAR(julian, kStart + t / 24.0, 1e-9);
    }
    std::vector<float> values(6);
    double julian = 0;
    EXPECT_EQ(TVOFPLTGETNEXTFLOATS(&h, &np, &nl, &julian, values.data()), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 21);
    TVOFPLTCLOSE(&h);
}

TEST_F(WriteReadTest, LibraryWritesTheDocumentedBytes) {
    const std::string file = path("bytes.his");
    int32_t writer = defineHistory(file);
    ASSERT_GT(writer, 0) << lastErrorMessage();
    // 90.4 s after the start is stored as the whole number 90.
    put(writer, kStart + 90.4 / 86400, 0);  // rounds to 90 s
    TVOFPLTCLOSE(&writer);

    const std::string bytes = readBytes(file);
    // 168 + 2*20 + 3*24 = 280. The file adds one record of 4 + 6*4 = 28 bytes.
    const size_t header = 168 + 2 * 20 + 3 * 24;
    ASSERT_EQ(bytes.size(), header + 4 + 6 * 4);
    EXPECT_EQ(bytes.substr(0, 40), padded("River run", 40));
    EXPECT_EQ(bytes.substr(80, 40), padded("Third line", 40));
    // Lines start every 40 bytes, so the fourth line starts at 120.
    EXPECT_EQ(bytes.substr(120, 40), "T0: 2026.06.01 00:00:00  (scu=       1s)");
    EXPECT_EQ(intAt(bytes, 160), 2);
    EXPECT_EQ(intAt(bytes, 164), 3);
    EXPECT_EQ(bytes.substr(168, 20), padded("Oxygen (mg/l)", 20));
    EXPECT_EQ(bytes.substr(188, 20), "A name longer than t");
    EXPECT_EQ(intAt(bytes, 208), 11);
    EXPECT_EQ(bytes.substr(212, 20), padded("RIVER_0", 20));
    // Location entries are 24 bytes (identifier then name) from offset 208, so the third
    // identifier is at 256.
    EXPECT_EQ(intAt(bytes, 208 + 2 * 24), 13);
    EXPECT_EQ(intAt(bytes, header), 90);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(floatAt(bytes, header + 4 + 4 * i), sampleRecord(2, 3, 0)[i]);
    }
}

TEST_F(WriteReadTest, DefineWithoutRunIdsAndMapFiles) {
    int32_t type = 2, np = 1, nl = 2, nSegs = 4;
    double start = kStart, end = kStart + 1;
    std::string pars = block({"Temperature (oC)"}, 20);
    std::string locs = block({"A", "B"}, 20);

    const std::string his = path("plain.his");
    // _2A takes no identifiers and no run identifiers. The file gets identifiers 1 and 2 and a
    // blank first header line.
    int32_t h = TVOFPLTDEFINE_2A(his.c_str(), static_cast<int32_t>(his.size()), &type, &np,
                                 pars.data(), 20, &nl, locs.data(), 20, &start, &end);
    ASSERT_GT(h, 0) << lastErrorMessage();
    TVOFPLTCLOSE(&h);
    h = openFile(his);
    EXPECT_EQ(locIds(h, 2), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(headerLine(h, 1), std::string(40, ' '));
    TVOFPLTCLOSE(&h);

    std::string runIds = block({"Map run", "", ""}, 40);
    const std::string map = path("grid.map");
    // _14A defines a map with run identifiers and 4 segments. Its header has no location entries.
    h = TVOFPLTDEFINE_14A(map.c_str(), static_cast<int32_t>(map.size()), runIds.data(), 40, &type,
                          &np, pars.data(), 20, &nSegs, &start, &end);
    ASSERT_GT(h, 0) << lastErrorMessage();
    int32_t four = 4;
    for (int t = 0; t < 2; ++t) {
        std::vector<float> values = sampleRecord(1, 4, t);
        ASSERT_NE(TVOFPLTPUTNEXTFLOATS(&h, &np, &four, values.data()), 0) << lastErrorMessage();
    }
    TVOFPLTCLOSE(&h);
    const std::string bytes = readBytes(map);
    // 168 + 20 header, then two records of 4 + 4*4 bytes.
    ASSERT_EQ(bytes.size(), 168u + 20 + 2 * (4 + 16));
    EXPECT_EQ(intAt(bytes, 164), 4);
    // The second record starts at 208. The fourth value follows its 4-byte time and three floats.
    EXPECT_EQ(floatAt(bytes, 188 + 20 + 4 + 12), sampleValue(0, 3, 1));

    h = openFile(map);
    ASSERT_GT(h, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNLOCS(&h), 4);
    // Map segments have no stored names, so they come back empty.
    EXPECT_EQ(locNames(h, 4), (std::vector<std::string>(4, "")));
    EXPECT_EQ(locIds(h, 4), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(headerLine(h, 1), padded("Map run", 40));
    EXPECT_EQ(selection(h, {1}, {4, 1}, {2}),
              (std::vector<float>{sampleValue(0, 3, 1), sampleValue(0, 0, 1)}));
    TVOFPLTCLOSE(&h);

    // Defining the existing map again truncates it to the 188-byte header.
    h = TVOFPLTDEFINE_12A(map.c_str(), static_cast<int32_t>(map.size()), &type, &np, pars.data(),
                          20, &nSegs, &start, &end);
    ASSERT_GT(h, 0) << lastErrorMessage();
    TVOFPLTCLOSE(&h);
    EXPECT_EQ(readBytes(map).size(), 188u);  // replaced: header only
}

TEST_F(WriteReadTest, PutNextFloatsSpacing) {
    const std::string file = path("next.his");
    int32_t h = defineHistory(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    int32_t np = 2, nl = 3;
    std::vector<float> values = sampleRecord(2, 3, 0);
    // First at T0, second one unit later; then the last interval repeats.
    ASSERT_NE(TVOFPLTPUTNEXTFLOATS(&h, &np, &nl, values.data()), 0);
    ASSERT_NE(TVOFPLTPUTNEXTFLOATS(&h, &np, &nl, values.data()), 0);
    // With the intervals 1 and 3599 units, the next calls repeat 3599 and give 7199 and 10798.
    put(h, kStart + 3600.0 / 86400, 0);
    ASSERT_NE(TVOFPLTPUTNEXTFLOATS(&h, &np, &nl, values.data()), 0);
    ASSERT_NE(TVOFPLTPUTNEXTFLOATS(&h, &np, &nl, values.data()), 0);
    const std::string bytes = readBytes(file);
    // 168 + 2*20 + 3*24 = 280 header bytes, and 4 + 6*4 = 28 bytes per record.
    const size_t header = 168 + 40 + 72, record = 28;
    std::vector<int32_t> times;
    for (size_t at = header; at < bytes.size(); at += record) times.push_back(intAt(bytes, at));
    EXPECT_EQ(times, (std::vector<int32_t>{0, 1, 3600, 7199, 10798}));
    TVOFPLTCLOSE(&h);
}

// The cases lie on either side of the 32-bit limit of 2147483647 units. 24000 days are 2.07e9 s,
// while 25000 days are 2.16e9 s and get minutes. 1.5e6 days are 2.16e9 minutes and get hours, and
// 1e8 days are 2.4e9 hours and get days. A negative span keeps 1 s.
TEST_F(WriteReadTest, TimeUnitGrowsWithTheSpan) {
    struct Case {
        double spanDays;
        const char* unit;
    } cases[] = {{7, "       1"},     {24000, "       1"}, {25000, "      60"},
                 {1.5e6, "    3600"}, {1e8, "   86400"},   {-5, "       1"}};
    for (const Case& c : cases) {
        const std::string file = path("span.his");
        int32_t h = defineHistory(file, kStart + c.spanDays);
        ASSERT_GT(h, 0) << lastErrorMessage();
        EXPECT_EQ(headerLine(h, 4), std::string("T0: 2026.06.01 00:00:00  (scu=") + c.unit + "s)")
            << c.spanDays;
        if (c.spanDays == 25000) {
            // One hour in a unit of 60 s is stored as 60.
            put(h, kStart + 1.0 / 24, 0);  // one hour = 60 units of a minute
            int32_t n = 1;
            double julian = 0;
            TVOFPLTGETTIMES(&h, &n, &julian);
            EXPECT_NEAR(julian, kStart + 1.0 / 24, 1e-9);
            EXPECT_EQ(intAt(readBytes(file), 168 + 40 + 72), 60);
        }
        TVOFPLTCLOSE(&h);
    }
}

// A reader opened while the writer is still open sees a new record as soon as it is put, and the
// writer handle can read too.
TEST_F(WriteReadTest, ReaderSeesRecordsOfAFileBeingWritten) {
    const std::string file = path("live.his");
    int32_t writer = defineHistory(file);
    ASSERT_GT(writer, 0) << lastErrorMessage();
    put(writer, kStart, 0);
    int32_t reader = openFile(file);
    ASSERT_GT(reader, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNTIMES(&reader), 1);
    put(writer, kStart + 1, 1);
    EXPECT_EQ(TVOFPLTGETNTIMES(&reader), 2);
    EXPECT_EQ(selection(reader, {2}, {3}, {2}), (std::vector<float>{sampleValue(1, 2, 1)}));
    EXPECT_EQ(TVOFPLTGETNTIMES(&writer), 2);
    EXPECT_EQ(selection(writer, {1}, {1}, {1, 2}),
              (std::vector<float>{sampleValue(0, 0, 0), sampleValue(0, 0, 1)}));

    // A handle opened for reading does not write.
    int32_t np = 2, nl = 3;
    double julian = kStart + 2;
    std::vector<float> values(6);
    // A handle from opening is read-only, so put fails with 14.
    EXPECT_EQ(TVOFPLTPUTFLOATS(&reader, &julian, &np, &nl, values.data()), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 14);
    // Nor may another definition replace the file under the writer.
    EXPECT_EQ(defineHistory(file), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 12);
    // Wrong dimensions are refused and write nothing.
    int32_t wrong = 2;
    // The location count 2 does not match the file's 3, so the put fails with 22 and the reader
    // still counts 2 records.
    EXPECT_EQ(TVOFPLTPUTFLOATS(&writer, &julian, &np, &wrong, values.data()), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
    EXPECT_EQ(TVOFPLTGETNTIMES(&reader), 2);

    TVOFPLTCLOSE(&writer);
    TVOFPLTCLOSE(&reader);
    // A closed handle is invalid for every later call.
    EXPECT_EQ(TVOFPLTGETNTIMES(&reader), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
}

TEST_F(WriteReadTest, FailedWriteLeavesWholeRecordsOnly) {
    const std::string file = path("full.his");
    int32_t h = defineHistory(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    const off_t header = 168 + 40 + 72, record = 28;
    // A file size limit in the middle of the second record stands in for a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, passing the size limit makes the write fail instead of killing the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // The limit is 280 + 28 + 14 = 322 bytes. The first record fits, and the second would cross
    // the limit halfway.
    limited.rlim_cur = static_cast<rlim_t>(header + record + record / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    put(h, kStart, 0);
    int32_t np = 2, nl = 3;
    std::vector<float> values = sampleRecord(2, 3, 1);
    double julian = kStart + 1;
    const int32_t result = TVOFPLTPUTFLOATS(&h, &julian, &np, &nl, values.data());
    const int32_t error = TVOFGETLASTERROR();
    // The limit and handler are restored right after the call, before any check, so nothing else
    // in the test runs under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, 92);
    // The failed put leaves 308 bytes, the header and one whole record, with no partial bytes.
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(header + record));
    // Writing goes on where the last whole record ended.
    put(h, kStart + 2, 2);
    EXPECT_EQ(TVOFPLTGETNTIMES(&h), 2);
    EXPECT_EQ(selection(h, {1}, {1}, {2}), (std::vector<float>{sampleValue(0, 0, 2)}));
    TVOFPLTCLOSE(&h);
}

TEST_F(WriteReadTest, DescriptionsInTheCompanionFile) {
    const std::string file = path("described.his");
    int32_t h = defineHistory(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    int32_t kindPars = 1, kindLocs = 2, two = 2, three = 3;
    std::string got(3 * 60, '#');
    // Before anything is added, each 60-wide slot comes back filled with blanks.
    ASSERT_NE(TVOFPLTGETDESCRIPTIONS(&h, &kindLocs, &three, got.data(), 60), 0);
    EXPECT_EQ(got, std::string(180, ' '));  // none yet

    std::string pars = block({"Dissolved oxygen", "\"quoted\" text"}, 60);
    std::string locs = block({"Upstream boundary", "", "Tributary mouth"}, 20);
    ASSERT_NE(TVOFPLTADDDESCRIPTIONS(&h, &kindPars, &two, pars.data(), 60), 0);
    ASSERT_NE(TVOFPLTADDDESCRIPTIONS(&h, &kindLocs, &three, locs.data(), 20), 0);
    TVOFPLTCLOSE(&h);
    // The companion file is an INI-style text at the data file's name plus ".dsc". An empty
    // description is not written. A value containing quotes is wrapped in an extra pair, and it
    // reads back as it was given.
    EXPECT_EQ(readBytes(file + ".dsc"),
              "[Parameters]\n1=Dissolved oxygen\n2=\"\"quoted\" text\"\n"
              "[Locations]\n1=Upstream boundary\n3=Tributary mouth\n");

    h = openFile(file);
    std::string parText(2 * 60, '#');
    ASSERT_NE(TVOFPLTGETDESCRIPTIONS(&h, &kindPars, &two, parText.data(), 60), 0);
    EXPECT_EQ(splitBlock(parText, 60),
              (std::vector<std::string>{"Dissolved oxygen", "\"quoted\" text"}));
    std::string locText(3 * 10, '#');
    ASSERT_NE(TVOFPLTGETDESCRIPTIONS(&h, &kindLocs, &three, locText.data(), 10), 0);
    // A width of 10 cuts each description to 10 characters.
    EXPECT_EQ(splitBlock(locText, 10), (std::vector<std::string>{"Upstream b", "", "Tributary"}));
    int32_t badKind = 3;
    EXPECT_EQ(TVOFPLTGETDESCRIPTIONS(&h, &badKind, &two, parText.data(), 60), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
    TVOFPLTCLOSE(&h);

    // A new definition of the file drops the old descriptions.
    h = defineHistory(file);
    ASSERT_GT(h, 0);
    EXPECT_FALSE(std::filesystem::exists(file + ".dsc"));
    TVOFPLTCLOSE(&h);
}

TEST_F(WriteReadTest, LibraryConstantsAndVersion) {
    EXPECT_EQ(TVOFGETMAXPARLEN(), 20);
    EXPECT_EQ(TVOFGETMAXLOCLEN(), 20);
    EXPECT_EQ(TVOFGETHISRUNIDSIZE(), 40);
    EXPECT_EQ(TVOFGETMAXDESCRLEN(), 60);
    char version[30];
    std::memset(version, ' ', sizeof version);
    ASSERT_NE(TVOFGETVERSION(version, 30), 0);
    // With room, the version string ends in a NUL, which EXPECT_STREQ relies on.
    EXPECT_STREQ(version, "1.07.0");
    char tiny[4];
    ASSERT_NE(TVOFGETVERSION(tiny, 4), 0);  // cut at the buffer's end, no NUL
    EXPECT_EQ(std::string(tiny, 4), "1.07");
    // TVOFINIT and TVOFINITBYFILE both return 0 here.
    EXPECT_EQ(TVOFINIT(), 0);
    EXPECT_EQ(TVOFINITBYFILE("any.ini", 7), 0);
}

}  // namespace
