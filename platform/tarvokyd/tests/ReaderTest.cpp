// The reader library on files written from the format description: lists, selections of
// values, and the counting of selector tables.
#include <cmath>

#include "ReaderTestSupport.h"

namespace tarvotest {
namespace {

class ReaderTest : public zvztest::TempDirTest {
  protected:
    // Every call rewrites test.his, so a test holds one history file at a time.
    Reader history(const std::vector<int32_t>& ids = {1, 2, 3, 4}, int nTimes = 6) {
        const std::string file = path("test.his");
        zvztest::writeBytes(file, zvztest::pltBytes(historyContent(ids, nTimes)));
        return Reader{file};
    }
};

TEST_F(ReaderTest, ListsOfAHistoryFile) {
    Reader r = history({7, 3, 12}, 5);
    // Each list has one dimension with its length in the second slot; "LOC" shows the name is
    // matched ignoring case.
    EXPECT_EQ(r.dims("tim"), (std::array<int32_t, 5>{1, 5, 0, 0, 0}));
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.dims("LOC"), (std::array<int32_t, 5>{1, 3, 0, 0, 0}));
    EXPECT_EQ(r.dims("par"), (std::array<int32_t, 5>{1, 3, 0, 0, 0}));

    const auto times = r.times(5);
    ASSERT_EQ(times.size(), 5u);
    for (int t = 0; t < 5; ++t) EXPECT_NEAR(times[t], kJulianT0 + t * kHour, 1e-9);
    // From T0 + 0.5 h to T0 + 2 h holds the records at 1 h and 2 h: two.
    EXPECT_EQ(r.times(5, kJulianT0 + 0.5 * kHour, kJulianT0 + 2 * kHour).size(), 2u);

    const auto locations = r.locations(3);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(locations.size(), 3u);
    // Names come back as 21-byte blank-padded fields, with the identifiers as written, in file
    // order.
    EXPECT_EQ(locations[0], std::make_pair(field("KM 7"), 7));
    EXPECT_EQ(locations[2], std::make_pair(field("KM 12"), 12));

    const auto parameters = r.parameters(3);
    ASSERT_EQ(parameters.size(), 3u);
    // The unit comes from the bracketed part of the name, round or square; "Flag" has none and
    // gets a blank field; identifiers are positions from 1.
    EXPECT_EQ(parameters[0],
              (std::array<std::string, 3>{field("Discharge (m3/s)"), field("m3/s"), "1"}));
    EXPECT_EQ(parameters[1],
              (std::array<std::string, 3>{field("Oxygen [mg/l]"), field("mg/l"), "2"}));
    EXPECT_EQ(parameters[2], (std::array<std::string, 3>{field("Flag"), field(""), "3"}));
}

TEST_F(ReaderTest, MapSegmentsAreNumberedAndNamed) {
    // historyContent gives three parameters and no locations; nSegs makes this a map of four
    // segments, so each record holds 12 values.
    PltContent c = historyContent({}, 2);
    c.nSegs = 4;
    c.records = {{0, std::vector<float>(12, 1.0f)}, {1, std::vector<float>(12, 2.0f)}};
    const std::string file = path("test.map");
    zvztest::writeBytes(file, zvztest::pltBytes(c));
    Reader r{file};
    EXPECT_EQ(r.dims("loc")[1], 4);
    const auto segments = r.locations(4);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[3], std::make_pair(field("segment 4"), 4));
    // Parameter 2 at segments 2 to 4 in the record at T0 + 1 h, all taken from the second record's
    // 2.0.
    EXPECT_EQ(
        r.values(2, {2, 4, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0 + kHour, kJulianT0 + kHour, 0}, 3),
        (std::vector<float>{2.0f, 2.0f, 2.0f}));
}

TEST_F(ReaderTest, PatternsSelectNamesIgnoringCaseUpToTheCapacity) {
    Reader r = history({1, 2, 10, 11}, 1);
    // "?" takes exactly one character, so KM 1 and KM 2 fail while KM 10 and KM 11 match, ignoring
    // case.
    const auto tens = r.locations(4, "km 1?");
    ASSERT_EQ(tens.size(), 2u);
    EXPECT_EQ(tens[0].second, 10);
    EXPECT_EQ(r.locations(1, "*").size(), 1u);  // capacity 1
    // An empty pattern matches every location.
    EXPECT_EQ(r.locations(4, "").size(), 4u);
    // Ignoring case, only "Oxygen [mg/l]" contains GEN.
    EXPECT_EQ(r.parameters(3, "*GEN*").size(), 1u);
}

TEST_F(ReaderTest, ValuesOfASelection) {
    Reader r = history({1, 2, 3, 4}, 6);
    struct Case {
        const char* what;
        std::array<int32_t, 9> loc;
        std::array<double, 3> time;
        std::vector<float> expected;  // -1: missing
    };
    // Fixture indices start at 0: identifier 3 is location index 2, and parameter 2 is index 1.
    const auto v = [](int p, int l, int t) { return fixtureValue(p, l, t); };
    // Location varies fastest: the second case gives ids 4 and 2 at 1 h, then 4 and 2 at 3 h.
    const std::vector<Case> cases = {
        {"one location, all times",
         {3, 3, 1, 0, 0, 1, 0, 0, 1},
         {kJulianT0, kJulianT0 + 5 * kHour, kHour},
         {v(1, 2, 0), v(1, 2, 1), v(1, 2, 2), v(1, 2, 3), v(1, 2, 4), v(1, 2, 5)}},
        {"every other location downwards, two times",
         {4, 2, -2, 0, 0, 1, 0, 0, 1},
         {kJulianT0 + 1 * kHour, kJulianT0 + 3 * kHour, 2 * kHour},
         {v(1, 3, 1), v(1, 1, 1), v(1, 3, 3), v(1, 1, 3)}},
        {"identifiers and times the file does not hold",
         {3, 6, 1, 0, 0, 1, 0, 0, 1},
         {kJulianT0 + 5 * kHour, kJulianT0 + 6 * kHour, kHour},
         {v(1, 2, 5), v(1, 3, 5), -1, -1, -1, -1, -1, -1}},
        {"a time between two records",
         {1, 1, 1, 0, 0, 1, 0, 0, 1},
         {kJulianT0 + 0.5 * kHour, 0, 0},
         {-1}},
        {"a second location dimension the file does not have",
         {1, 1, 1, 0, 1, 1, 0, 0, 1},
         {kJulianT0, kJulianT0, 0},
         {v(1, 0, 0), -1}},
    };
    for (const Case& c : cases) {
        // Asking for exactly the expected number of values also checks the reader's count of each
        // selection.
        const auto got = r.values(2, c.loc, c.time, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(r.error, 0) << c.what;
        std::vector<float> expected = c.expected;
        for (float& e : expected)
            if (e == -1) e = kMissing;
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST_F(ReaderTest, SelectionCountsFollowTheSelectorsRules) {
    Reader r = history({1, 2, 3, 4, 5, 6}, 6);
    // Location counts round half to even: 1 + 5 / 2 = 1 + 2.5 -> 3; step 0 counts 1.
    EXPECT_EQ(r.values(1, {1, 6, 2, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 3).size(), 3u);
    EXPECT_EQ(r.error, 0);
    // Step 0 counts one location, the first of the range.
    EXPECT_EQ(r.values(1, {1, 6, 0, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 1)[0],
              fixtureValue(0, 0, 0));
    EXPECT_EQ(r.error, 0);
    // Time counts take the whole part: first 10, last 12, step 0.75 -> 3; below 1 -> 1.
    r.values(1, {1, 1, 1, 0, 0, 1, 0, 0, 1}, {10, 12, 0.75}, 3);
    EXPECT_EQ(r.error, 0);
    // Last before first gives a count below 1, hence 1.
    r.values(1, {1, 1, 1, 0, 0, 1, 0, 0, 1}, {12, 10, 0.75}, 1);
    EXPECT_EQ(r.error, 0);
    // A number of values that does not match the selection is refused, all missing.
    const auto wrong = r.values(1, {1, 6, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 5);
    EXPECT_EQ(r.error, 22);
    EXPECT_EQ(wrong, std::vector<float>(5, kMissing));
}

TEST_F(ReaderTest, LongTimeSelectionsStillMatchEveryRecord) {
    // 20000 hourly records: the step, taken as a difference of two Julian days, is slightly
    // off; over thousands of steps that must not lose records.
    Reader r = history({1}, 20000);
    const auto times = r.times(20000);
    ASSERT_EQ(times.size(), 20000u);
    // The step is a difference of two stored Julian days, carrying the rounding the test is about.
    const double step = times[1] - times[0];
    const auto got =
        r.values(1, {1, 1, 1, 0, 0, 1, 0, 0, 1}, {times.front(), times.back(), step}, 20000);
    ASSERT_EQ(r.error, 0);
    // Every 997th record is checked, then the last, the one furthest from the first.
    for (int t = 0; t < 20000; t += 997) EXPECT_EQ(got[t], fixtureValue(0, 0, t)) << t;
    EXPECT_EQ(got.back(), fixtureValue(0, 0, 19999));
}

TEST_F(ReaderTest, AFileThatChangesIsReadAnew) {
    // A model still writing: more records on every look.
    Reader r = history({1, 2}, 3);
    const std::array<int32_t, 9> first{1, 1, 1, 0, 0, 1, 0, 0, 1};
    // The fourth record, at T0 + 3 h, which the first file does not have.
    const std::array<double, 3> fourth{kJulianT0 + 3 * kHour, kJulianT0 + 3 * kHour, 0};
    EXPECT_EQ(r.times(10).size(), 3u);
    EXPECT_EQ(r.values(1, first, fourth, 1)[0], kMissing);
    // Same name, longer file: five records now.
    zvztest::writeBytes(r.file, zvztest::pltBytes(historyContent({1, 2}, 5)));
    EXPECT_EQ(r.times(10).size(), 5u);
    EXPECT_EQ(r.values(1, first, fourth, 1)[0], fixtureValue(0, 0, 3));

    // Another file of the same size under the same name: days instead of hours.
    PltContent daily = historyContent({1, 2}, 5);
    // Only the time unit changes, from an hour to a day; the field keeps its width, so the file
    // keeps its size.
    daily.lines[3] = "T0: 2026.06.01 00:00:00  (scu=   86400s)";
    zvztest::writeBytes(r.file, zvztest::pltBytes(daily));
    const auto times = r.times(10);
    ASSERT_EQ(times.size(), 5u);
    // The fifth record now lies four days after T0, so the old time unit was not kept.
    EXPECT_NEAR(times[4], kJulianT0 + 4, 1e-9);
}

}  // namespace
}  // namespace tarvotest
