// Reading history and map files through the dataset held in Dataset: names,
// codes and descriptions, segments, times and the exchange of the value
// block's first two dimensions.
#include <gtest/gtest.h>

#include "DatasetTestSupport.h"
#include "viewer/plt/TVOPLTDataSet.h"

namespace kyd::dataset::test {
namespace {

// One hour as a fraction of a day. File times are day numbers, so kJan1 + 2 * kHour is the third
// hourly step and kJan1 + 1 is one day later.
constexpr double kHour = 1.0 / 24.0;

// Each digit shows where a value came from. Parameter 3, location 2 and time 1 give 321, so a
// wrong read shows up as a wrong digit. This holds while location and time stay below 10.
float sampleValue(int p, int l, int t) { return static_cast<float>(100 * p + 10 * l + t); }

class PltReadTest : public DatasetFixture {
  protected:
    // nPar parameters P1.., locations Loc A and Loc B, three hourly steps of
    // sampleValue; parDescriptions when given.
    std::string writeHis(int nPar, const std::vector<std::string>& parDescriptions = {},
                         const std::string& name = "river.his") {
        // Drops the held dataset before the file is created again, so kyd_ does not hold the older
        // file while it is rewritten.
        kyd_.Dataset(nullptr);
        const std::string file = path(name);
        plt::StringArray pars(1, std::vector<std::string>{});
        for (int p = 1; p <= nPar; ++p) pars.items.push_back("P" + std::to_string(p));
        // Location ids 101 and 202 are stored in the file, yet funGetLoc reports the codes 1 and
        // 2. The span runs from kJan1 to two hours later, which covers the three steps written
        // below.
        auto ds = plt::CreateHisFile(file, pars, plt::IntArray(1, {101, 202}),
                                     plt::StringArray(1, {"Loc A", "Loc B"}), kJan1,
                                     kJan1 + 2 * kHour, "run", "", "", 1);
        EXPECT_TRUE(ds);
        // Descriptions are written only when given, so writeHis(3) makes a file without any.
        if (!parDescriptions.empty()) ds->PutParDescriptions(plt::StringArray(1, parDescriptions));
        for (int t = 1; t <= 3; ++t) {
            // The block is indexed parameter first, then location: at(p, l) for p up to nPar and l
            // up to 2.
            plt::FloatArray2 block({1, 1}, {nPar, 2});
            for (int p = 1; p <= nPar; ++p)
                for (int l = 1; l <= 2; ++l) block.at(p, l) = sampleValue(p, l, t);
            ds->PutFloats(block, kJan1 + (t - 1) * kHour);
        }
        // The file is closed before it is opened again, so the reopened dataset sees all three
        // steps.
        ds->Close_();
        kyd_.Dataset(plt::OpenDataSet(file, 1));
        EXPECT_TRUE(kyd_.Dataset());
        return file;
    }
};

TEST_F(PltReadTest, ParametersLocationsAndTimesOfAHistoryFile) {
    const std::string file = writeHis(3);
    StringList list;
    IntList codes;
    // With false the codes are the 1-based positions in the file, not the stored location ids.
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0);
    EXPECT_EQ(list, names({"P1", "P2", "P3"}));
    EXPECT_EQ(codes, ints({1, 2, 3}));
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0);
    EXPECT_EQ(list, names({"Loc A", "Loc B"}));
    EXPECT_EQ(codes, ints({1, 2}));

    DoubleList times;
    bool equidistant = false;
    // With false the times come in the Julian numbering (kJulianJan1). With true they come in the
    // same day numbers used to write them. Steps exactly one hour apart make the series
    // equidistant.
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, false), 0);
    ASSERT_EQ(times.count(), 3);
    EXPECT_NEAR(times.items[2], kJulianJan1 + 2 * kHour, 1e-7);
    EXPECT_TRUE(equidistant);
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, true), 0);
    EXPECT_NEAR(times.items[0], kJan1, 1e-7);
    EXPECT_NEAR(times.items[1], kJan1 + kHour, 1e-7);
}

TEST_F(PltReadTest, DescriptionsNameTheDescribedEntriesOnly) {
    // Descriptions for parameters 2 and 5: two entries with codes 2 and 5.
    const std::string file = writeHis(5, {"", "Oxygen demand", " ", "", "Nitrate"});
    StringList list;
    IntList codes;
    // The codes keep the file positions of the described parameters (2 and 5) rather than being
    // renumbered 1 and 2. Entries that are empty or a single space count as undescribed.
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, true), 0);
    EXPECT_EQ(list, names({"Oxygen demand", "Nitrate"}));
    EXPECT_EQ(codes, ints({2, 5}));
    // Without the option the names stay.
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0);
    EXPECT_EQ(list.count(), 5);

    // All descriptions blank: the names are returned unchanged.
    const std::string blank = writeHis(2, {"", "  "}, "blank.his");
    // When no description has text, this falls back to the names and every code.
    ASSERT_EQ(kyd_.funGetPar(blank, list, codes, true), 0);
    EXPECT_EQ(list, names({"P1", "P2"}));
    EXPECT_EQ(codes, ints({1, 2}));
}

TEST_F(PltReadTest, MapFilesNameTheirSegments) {
    const std::string file = path("river.map");
    auto ds =
        plt::CreateMapFile(file, plt::StringArray(1, {"P"}), 3, kJan1, kJan1 + 1, "map", "", "", 1);
    ASSERT_TRUE(ds);
    // The file holds one parameter over three segments. Its map file has no location names, and
    // funGetLoc makes them up as "segment n".
    ds->PutFloats(plt::FloatArray2({1, 1}, {1, 3}), kJan1);
    ds->Close_();
    kyd_.Dataset(plt::OpenDataSet(file, 1));
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0);
    EXPECT_EQ(list, names({"segment 1", "segment 2", "segment 3"}));
    EXPECT_EQ(codes, ints({1, 2, 3}));
}

TEST_F(PltReadTest, ValuesComeAsLocationParameterTime) {
    const std::string file = writeHis(3);
    ValueArray values;
    // The name lists are in reversed order, and the ints give each entry's position in the file.
    // Values land at their position in the selection, so values.at(1, 1, 1) is Loc B, P3, t3,
    // which is sampleValue(3, 2, 3) = 323.
    ASSERT_EQ(kyd_.funGetVal(file, names({"P3", "P1"}), ints({3, 1}), names({"Loc B", "Loc A"}),
                             ints({2, 1}), names({"t3", "t1"}), doubles({0, 0}), ints({3, 1}),
                             values, 0, 0, false, true, false),
              0);
    for (int l = 1; l <= 2; ++l)
        for (int p = 1; p <= 2; ++p)
            for (int t = 1; t <= 2; ++t) {
                // These three lines turn a selection position back into the file position that the
                // reversed lists name.
                const int fileLoc = l == 1 ? 2 : 1;
                const int filePar = p == 1 ? 3 : 1;
                const int fileTime = t == 1 ? 3 : 1;
                EXPECT_FLOAT_EQ(values.at(l, p, t), sampleValue(filePar, fileLoc, fileTime));
            }
}

TEST_F(PltReadTest, RowsTheFileLacksKeepTheirValuesAndTheRestIsStillRead) {
    const std::string file = writeHis(2);
    ValueArray values = makeValueArray(2, 2, 1, 7.0f);
    // An index of -1 marks an entry the file lacks. Its cells keep the 7.0 that makeValueArray
    // filled in, while P2 at Loc A, step 2, is still read (212).
    ASSERT_EQ(kyd_.funGetVal(file, names({"P2", "Other"}), ints({2, -1}),
                             names({"Loc A", "Elsewhere"}), ints({1, -1}), names({"t2"}),
                             doubles({0}), ints({2}), values, 1, 0, true, true, true),
              0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), sampleValue(2, 1, 2));
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), 7.0f);
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), 7.0f);
    EXPECT_FLOAT_EQ(values.at(2, 2, 1), 7.0f);
}

TEST_F(PltReadTest, MissingDatasetAndLibraryFailures) {
    const std::string file = writeHis(1);
    StringList list;
    IntList codes;
    ValueArray values;

    kyd_.Dataset(nullptr);
    // Reading with no dataset held gives code 21 and leaves an error text.
    EXPECT_EQ(kyd_.funGetPar(file, list, codes, false), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());

    // A selection index the file does not have: the library's error and text.
    kyd_.ClearLastError();
    kyd_.Dataset(plt::OpenDataSet(file, 1));
    // Parameter index 9 goes beyond the file's single parameter. The code and message returned are
    // the library's own last error.
    const auto code =
        kyd_.funGetVal(file, names({"P1"}), ints({9}), names({"Loc A"}), ints({1}), names({"t1"}),
                       doubles({0}), ints({1}), values, 0, 0, true, true, true);
    EXPECT_NE(code, 0);
    EXPECT_EQ(code, plt::LastErrorCode());
    EXPECT_EQ(kyd_.strLastError(), plt::LastErrorMessage());
    // After the failed read, the requested cell holds -999.99.
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), -999.99f);
}

}  // namespace
}  // namespace kyd::dataset::test
