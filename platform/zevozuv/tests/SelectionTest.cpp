// Reading selections of values: single values, runs, whole records, orders and repeats,
// reads split over large records, and the checks of the 1-based indices.
#include "ZevozuvTestSupport.h"

using namespace zvztest;

namespace {

// Values of a selection computed from sampleValue.
std::vector<float> expectedSelection(const std::vector<int32_t>& pars,
                                     const std::vector<int32_t>& locs,
                                     const std::vector<int32_t>& times) {
    // Times are outermost and parameters innermost, the order the library returns. The 1-based
    // indices become zero-based for sampleValue.
    std::vector<float> out;
    for (int32_t t : times) {
        for (int32_t l : locs) {
            for (int32_t p : pars) out.push_back(sampleValue(p - 1, l - 1, t - 1));
        }
    }
    return out;
}

std::vector<int32_t> range(int32_t first, int32_t last, int32_t step = 1) {
    std::vector<int32_t> out;
    // Inclusive of last. A negative step counts down, for example range(3000, 1, -1).
    for (int32_t i = first; step > 0 ? i <= last : i >= last; i += step) out.push_back(i);
    return out;
}

class SelectionTest : public TempDirTest {
  protected:
    // A history (or map) file written by the test's own writer.
    int32_t openSample(int nPars, int nLocs, int nTimes, bool map = false) {
        PltContent c;
        c.lines = {"", "", "", "T0: 2020.01.01 00:00:00  (scu=       1s)"};
        for (int p = 0; p < nPars; ++p) c.pars.push_back("P" + std::to_string(p));
        if (map) {
            c.nSegs = nLocs;
        } else {
            for (int l = 0; l < nLocs; ++l) c.locs.emplace_back(l + 1, "L" + std::to_string(l));
        }
        for (int t = 0; t < nTimes; ++t) c.records.emplace_back(t, sampleRecord(nPars, nLocs, t));
        const std::string file = path(map ? "sel.map" : "sel.his");
        writeBytes(file, pltBytes(c));
        return openFile(file);
    }
};

TEST_F(SelectionTest, SelectionsOfEveryShape) {
    // 4 parameters times 3000 locations gives 12000 values per record.
    int32_t h = openSample(4, 3000, 6);  // records of 12000 values: gaps decide the reads
    ASSERT_GT(h, 0) << lastErrorMessage();
    struct Case {
        const char* name;
        std::vector<int32_t> pars, locs, times;
    } cases[] = {
        {"single value", {3}, {1500}, {4}},
        {"first and last value", {1}, {1, 3000}, {1, 6}},
        {"whole records, consecutive", range(1, 4), range(1, 3000), range(1, 6)},
        {"whole records, scattered times", range(1, 4), range(1, 3000), {6, 2, 4, 4}},
        {"all locations, one parameter", {2}, range(1, 3000), {3, 5}},
        {"a run of locations", range(1, 4), range(100, 400), {1, 2, 3}},
        {"every 500th location", {4, 1}, range(1, 3000, 500), {2}},
        {"reverse order and repeats", {4, 3, 3, 1}, {3000, 2, 2, 1}, {6, 1}},
        {"all but the first location", range(1, 4), range(2, 3000), range(1, 6)},
        {"locations descending", range(1, 4), range(3000, 1, -1), {5}},
    };
    // Each shape is compared with the values sampleValue predicts. Repeated and reversed indices
    // must appear in the result in the order asked. "Every 500th location" picks 1, 501, 1001,
    // 1501, 2001 and 2501.
    for (const Case& c : cases) {
        EXPECT_EQ(selection(h, c.pars, c.locs, c.times), expectedSelection(c.pars, c.locs, c.times))
            << c.name;
    }
    TVOFPLTCLOSE(&h);
}

TEST_F(SelectionTest, RecordLargerThanOneRead) {
    // 2.2 million values per record: more than one read holds.
    const int nLocs = 2200000;
    // One parameter and 2.2 million segments make a record of 8.8 MB plus its 4-byte time. The two
    // times are then read in reverse order.
    int32_t h = openSample(1, nLocs, 2, true);
    ASSERT_GT(h, 0) << lastErrorMessage();
    std::vector<int32_t> all = range(1, nLocs);
    EXPECT_EQ(selection(h, {1}, all, {2, 1}), expectedSelection({1}, all, {2, 1}));
    TVOFPLTCLOSE(&h);
}

// An index out of range anywhere makes the whole selection fail with 22 and return nothing. That
// includes one bad time among good ones.
TEST_F(SelectionTest, IndicesAreCheckedBeforeReading) {
    int32_t h = openSample(2, 3, 4);
    ASSERT_GT(h, 0) << lastErrorMessage();
    struct Case {
        const char* name;
        std::vector<int32_t> pars, locs, times;
    } cases[] = {
        {"parameter 0", {0}, {1}, {1}},        {"parameter past the end", {3}, {1}, {1}},
        {"location 0", {1}, {0}, {1}},         {"location past the end", {1}, {4}, {1}},
        {"negative location", {1}, {-1}, {1}}, {"time 0", {1}, {1}, {0}},
        {"time past the end", {1}, {1}, {5}},  {"one bad time among good", {1}, {1}, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(selection(h, c.pars, c.locs, c.times).empty()) << c.name;
        EXPECT_EQ(TVOFGETLASTERROR(), 22) << c.name;
    }
    EXPECT_EQ(selection(h, {2}, {3}, {4}), expectedSelection({2}, {3}, {4}));
    EXPECT_EQ(TVOFGETLASTERROR(), 0);  // reset by the successful call

    // Counts below 1 and missing arrays.
    int32_t one = 1, zero = 0, minus = -4, index = 1;
    float value;
    // The cases are a parameter count of 0, a location count of -4, a null parameter array, a null
    // time count and a null output array. Each must return 0.
    EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &zero, &index, &one, &index, &one, &index, &value), 0);
    EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &one, &index, &minus, &index, &one, &index, &value), 0);
    EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &one, nullptr, &one, &index, &one, &index, &value), 0);
    EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &one, &index, &one, &index, nullptr, &index, &value),
              0);
    EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &one, &index, &one, &index, &one, &index, nullptr), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
    TVOFPLTCLOSE(&h);
}

}  // namespace
