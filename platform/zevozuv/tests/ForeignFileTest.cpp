// Files written by the test's own writer, straight from the format description, read through
// the library: names, identifiers, header lines, time references and values.
#include "ZevozuvTestSupport.h"

using namespace zvztest;

namespace {

// Fixture whose history() gives file contents that pltBytes turns into the bytes of a history
// file, so the library reads input it did not write itself.
class ForeignFileTest : public TempDirTest {
  protected:
    // Builds three parameters, four locations and five records. Only the fourth header line
    // changes from call to call, and that line carries the time reference.
    PltContent history(const std::string& line4) {
        PltContent c;
        // The empty second line and the third line with leading blanks show that header lines come
        // back as stored, padded and not trimmed.
        c.lines = {"Model run 7", "", "  indented third", line4};
        c.pars = {"Oxygen (mg/l)", "BOD5 (mg/l)", "Temperature (oC)"};
        // The negative identifier -3 shows that identifiers are kept as signed values. The
        // one-letter name X shows a name far shorter than its slot.
        c.locs = {{101, "RIVER_0"}, {205, "RIVER_1200"}, {-3, "TRIB_300"}, {7, "X"}};
        // Record t is stamped 3600 * t in the file's unit. With a 1 s unit the records are an hour
        // apart, which is why the check below adds t / 24.0 days.
        for (int t = 0; t < 5; ++t) c.records.emplace_back(3600 * t, sampleRecord(3, 4, t));
        return c;
    }
};

TEST_F(ForeignFileTest, HistoryFileReadsAsWritten) {
    const std::string file = path("foreign.his");
    writeBytes(file, pltBytes(history("T0: 2001.01.01 00:00:00  (scu=       1s)")));
    int32_t h = openFile(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNPARS(&h), 3);
    EXPECT_EQ(TVOFPLTGETNLOCS(&h), 4);
    EXPECT_EQ(TVOFPLTGETNTIMES(&h), 5);
    EXPECT_EQ(parNames(h, 3),
              (std::vector<std::string>{"Oxygen (mg/l)", "BOD5 (mg/l)", "Temperature (oC)"}));
    EXPECT_EQ(locNames(h, 4), (std::vector<std::string>{"RIVER_0", "RIVER_1200", "TRIB_300", "X"}));
    EXPECT_EQ(locIds(h, 4), (std::vector<int32_t>{101, 205, -3, 7}));
    EXPECT_EQ(headerLine(h, 3), padded("  indented third", 40));
    // Fewer names than the file has, into narrower slots.
    int32_t two = 2;
    // The buffer is prefilled with '#' so the check shows that exactly two 6-wide slots were
    // filled and nothing past them. Each name is cut to 6 characters, so "RIVER_0" and
    // "RIVER_1200" both become "RIVER_".
    std::string narrow(2 * 6, '#');
    ASSERT_NE(TVOFPLTGETLOCS(&h, &two, narrow.data(), 6), 0);
    EXPECT_EQ(narrow, "RIVER_RIVER_");

    std::vector<double> times = julians(h, 5);
    const double t0 = julianOf(2001, 1, 1);
    for (int t = 0; t < 5; ++t) EXPECT_NEAR(times[t], t0 + t / 24.0, 1e-9);

    // The result is ordered with times outermost, then locations, then parameters. A selection of
    // everything therefore equals the five sample records laid end to end.
    std::vector<float> all = selection(h, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5});
    std::vector<float> expected;
    for (int t = 0; t < 5; ++t) {
        auto r = sampleRecord(3, 4, t);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(all, expected);
    TVOFPLTCLOSE(&h);
}

// Each case rewrites the same file with a different fourth header line. The expected T0 and unit
// are derived from that line, for example 04:05:06 is 4*3600 + 5*60 + 6 = 14706 s. An impossible
// date, a line without the T0 prefix and an empty line all fall back to day 2415018.5 with a 1 s
// unit. A missing or zero unit also means 1 s.
TEST_F(ForeignFileTest, TimeReferenceVariants) {
    struct Case {
        const char* line4;
        double t0;    // Julian day of T0
        double unit;  // seconds
    } cases[] = {
        {"T0: 2001.01.01 00:00:00  (scu=       1s)", julianOf(2001, 1, 1), 1},
        {"T0: 2001-02-03 04:05:06  (scu=      60s)", julianOf(2001, 2, 3) + 14706 / 86400.0, 60},
        {"T0: 1999/12/31 23:00:00  (scu=    3600s)", julianOf(1999, 12, 31) + 23 / 24.0, 3600},
        {"T0: 2024.02.29 12:00:00  (scu=   86400s)", julianOf(2024, 2, 29) + 0.5, 86400},
        {"T0: 2001.01.01 00:00:00", julianOf(2001, 1, 1), 1},  // no unit: 1 s
        {"T0: 2001.01.01 00:00:00  (scu=       0s)", julianOf(2001, 1, 1), 1},
        {"T0: 2023.02.29 00:00:00  (scu=      60s)", 2415018.5, 1},  // no such day
        {"Time: 2001.01.01 00:00:00 (scu=60s)", 2415018.5, 1},
        {"", 2415018.5, 1},
    };
    for (const Case& c : cases) {
        const std::string file = path("t0.his");
        writeBytes(file, pltBytes(history(c.line4)));
        int32_t h = openFile(file);
        ASSERT_GT(h, 0) << c.line4 << ": " << lastErrorMessage();
        std::vector<double> times = julians(h, 5);
        EXPECT_NEAR(times[0], c.t0, 1e-9) << c.line4;
        // The third record is stamped 7200 units, so it lies 7200 * unit / 86400 days after T0.
        // With a 60 s unit that is 5 days.
        EXPECT_NEAR(times[2], c.t0 + 7200 * c.unit / 86400, 1e-9) << c.line4;
        TVOFPLTCLOSE(&h);
    }
}

// A map file has a segment count instead of named locations. The library numbers the segments 1 to
// 6 itself, as the identifier check shows.
TEST_F(ForeignFileTest, MapFileAndTrailingPartialRecord) {
    PltContent c;
    c.lines = {"Grid", "", "", "T0: 2010.05.01 00:00:00  (scu=       1s)"};
    c.pars = {"Discharge (m3/s)", "Oxygen (mg/l)"};
    c.nSegs = 6;
    for (int t = 0; t < 3; ++t) c.records.emplace_back(600 * t, sampleRecord(2, 6, t));
    const std::string file = path("grid.MAP");
    std::string bytes = pltBytes(c);
    // A record here is 4 + 2*6*4 = 52 bytes, so 17 extra bytes make no whole record and are not
    // counted as a time.
    bytes += std::string(17, '\1');  // a record still being written
    writeBytes(file, bytes);

    int32_t h = openFile(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNLOCS(&h), 6);
    EXPECT_EQ(TVOFPLTGETNTIMES(&h), 3);
    // The incomplete tail is not reported as an error.
    EXPECT_EQ(TVOFGETLASTERROR(), 0);
    EXPECT_EQ(locIds(h, 6), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // sampleValue takes zero-based indices, so parameter 2, segment 6 and time 3 become (1, 5, 2).
    EXPECT_EQ(selection(h, {2}, {6}, {3}), (std::vector<float>{sampleValue(1, 5, 2)}));
    int32_t four = 4;
    std::vector<double> times(4);
    // Asking for four times when three exist fails as a whole with error 21, rather than returning
    // the three it has.
    EXPECT_EQ(TVOFPLTGETTIMES(&h, &four, times.data()), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 21);
    TVOFPLTCLOSE(&h);
}

}  // namespace
