// Creating, writing and reading history and map files through TVOPLTDataSet.
#include <gtest/gtest.h>

#include <filesystem>

#include "PltTestSupport.h"
#include "viewer/plt/JulianTime.h"

using namespace kyd::plt;
using namespace kyd::plt::test;

namespace {

// Date values count in days, so one second is 1/86400. The 0.25 s match window of toTimeIndices is
// a quarter of this.
constexpr double kSecond = 1.0 / 86400.0;

}  // namespace

using PltDataSet = PltFixture;

// Reads the sample file's dimensions, times, header lines and the first two time steps with base
// 1.
TEST_F(PltDataSet, HistoryFileRoundTrip) {
    const std::string file = writeSampleHis();
    auto ds = OpenDataSet(file, 1);
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->isOpen());
    EXPECT_NE(ds->Handle(), 0);
    EXPECT_EQ(ds->ParNames(), StringArray(1, {"Oxygen", "Temperature", "Nitrate"}));
    EXPECT_EQ(ds->ParIntIds(), IntArray(1, {1, 2, 3}));
    EXPECT_EQ(ds->LocNames(), StringArray(1, {"Loc A", "Loc B"}));
    EXPECT_EQ(ds->LocIntIds(), IntArray(1, {101, 202}));
    EXPECT_EQ(ds->NPars(), 3);
    EXPECT_EQ(ds->NLocs(), 2);
    EXPECT_EQ(ds->NTimes(), 3);
    // With base 1 the time index values run from 1 to NTimes, here 1 to 3.
    EXPECT_EQ(ds->TimeIndices(), IntArray(1, {1, 2, 3}));
    const DoubleArray times = ds->Times();
    const DoubleArray julians = ds->Julians();
    ASSERT_EQ(times.count(), 3);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_NEAR(times[t], kStart + (t - 1) * kHour, 1e-9);
        // Julians holds each stored time converted by dateToJulian.
        EXPECT_NEAR(julians[t], dateToJulian(kStart + (t - 1) * kHour), 1e-9);
    }
    EXPECT_EQ(ds->RunID1(), "Run one");
    EXPECT_EQ(ds->RunID2(), "Second line");
    EXPECT_EQ(ds->RunID3(), "Third line");
    EXPECT_EQ(ds->RunID4().rfind("T0: 2001.01.01 00:00:00", 0), 0u);
    // No descriptions stored: blank ones.
    EXPECT_EQ(ds->ParDescriptions(), StringArray(1, {"", "", ""}));

    // Each call reads the next step in file order. The block's lower bounds follow Base and its
    // counts are (NPars, NLocs) = (3, 2).
    const FloatArray2 first = ds->GetNextFloats();
    EXPECT_EQ(first.lower, (std::array<std::int32_t, 2>{1, 1}));
    EXPECT_EQ(first.count, (std::array<std::int32_t, 2>{3, 2}));
    EXPECT_FLOAT_EQ(first.at(3, 2), sampleValue(3, 2, 1));
    EXPECT_NEAR(ds->LastTime(), kStart, 1e-9);
    const FloatArray2 second = ds->GetNextFloats();
    EXPECT_FLOAT_EQ(second.at(1, 2), sampleValue(1, 2, 2));
    EXPECT_NEAR(ds->LastTime(), kStart + kHour, 1e-9);
}

// The result follows the order of the index arrays, not file order: parameter 3 comes first.
TEST_F(PltDataSet, SelectionFromOneBasedArrays) {
    auto ds = OpenDataSet(writeSampleHis(), 1);
    ASSERT_TRUE(ds);
    const FloatArray3 values =
        ds->GetSelectionFloats(IntArray(1, {3, 1}), IntArray(1, {2}), IntArray(1, {1, 3}));
    EXPECT_EQ(values.lower, (std::array<std::int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(values.count, (std::array<std::int32_t, 3>{2, 1, 2}));
    // values.at(1, 1, 1) is parameter 3 at location 2, time 1.
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), sampleValue(3, 2, 1));
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), sampleValue(1, 2, 1));
    EXPECT_FLOAT_EQ(values.at(1, 1, 2), sampleValue(3, 2, 3));
    EXPECT_FLOAT_EQ(values.at(2, 1, 2), sampleValue(1, 2, 3));
}

// With base 0 the caller passes zero-based indices and gets zero-based arrays back.
TEST_F(PltDataSet, ZeroBasedIndicesAreHandedOverCountingFromOne) {
    auto ds = OpenDataSet(writeSampleHis(), 0);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->ParIndices(), IntArray(0, {0, 1, 2}));
    EXPECT_EQ(ds->LocIndices(), IntArray(0, {0, 1}));
    EXPECT_EQ(ds->ParNames().lower, 0);
    EXPECT_EQ(ds->toParNames(IntArray(0, {0})), StringArray(0, {"Oxygen"}));

    const IntArray pars(0, {0, 2});
    const IntArray locs(0, {1});
    const IntArray times(0, {0, 2});
    const FloatArray3 values = ds->GetSelectionFloats(pars, locs, times);
    EXPECT_EQ(values.lower, (std::array<std::int32_t, 3>{0, 0, 0}));
    // pars[0] = 0 is parameter 1, locs[0] = 1 is location 2, times[0] = 0 is time 1.
    EXPECT_FLOAT_EQ(values.at(0, 0, 0), sampleValue(1, 2, 1));
    // pars[1] = 2 is parameter 3, and times[1] = 2 is the third time step.
    EXPECT_FLOAT_EQ(values.at(1, 0, 1), sampleValue(3, 2, 3));
    // The caller's index arrays are unchanged after the call, so the shift to counting from one
    // was made on copies.
    EXPECT_EQ(pars, IntArray(0, {0, 2}));
    EXPECT_EQ(times, IntArray(0, {0, 2}));

    const FloatArray2 block = ds->GetNextFloats();
    EXPECT_FLOAT_EQ(block.at(0, 0), sampleValue(1, 1, 1));
}

// Three identifiers and names give three locations; two time steps are written in one call.
TEST_F(PltDataSet, WritesAllTimeStepsAtOnceAndRoundsTimesToTheSecond) {
    const std::string file = path("all.his");
    auto ds = CreateHisFile(file, StringArray(0, {"A", "B"}), IntArray(0, {7, 8, 9}),
                            StringArray(0, {"x", "y", "z"}), kStart, kStart + 1, "", "", "", 0);
    ASSERT_TRUE(ds);
    // A new file has no time steps until values are written.
    EXPECT_EQ(ds->NTimes(), 0);
    FloatArray3 values({0, 0, 0}, {2, 3, 2});
    for (int p = 0; p < 2; ++p)
        for (int l = 0; l < 3; ++l)
            for (int t = 0; t < 2; ++t) values.at(p, l, t) = sampleValue(p + 1, l + 1, t + 1);
    // 0.4 s past the start rounds down to kStart, and 60.6 s rounds up to 61 s, as the reopened
    // file shows below.
    ds->PutAllFloats(
        values, DoubleArray(0, {kStart + 0.4 * kSecond, kStart + 60 * kSecond + 0.6 * kSecond}));
    // The count is read again from the file after PutAllFloats.
    EXPECT_EQ(ds->NTimes(), 2);  // read again after writing
    ds->Close_();

    auto back = OpenDataSet(file, 1);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->Times()[1], kStart, 1e-9);
    EXPECT_NEAR(back->Times()[2], kStart + 61 * kSecond, 1e-9);
    const FloatArray3 read =
        back->GetSelectionFloats(IntArray(1, {1, 2}), IntArray(1, {1, 2, 3}), IntArray(1, {1, 2}));
    // Only the value vectors are compared because the lower bounds differ (0 when written, 1 when
    // read).
    EXPECT_EQ(read.values, values.values);
    // Without run identification the identifiers are not handed over: the
    // file numbers its locations itself.
    EXPECT_EQ(back->LocIntIds(), IntArray(1, {1, 2, 3}));
    // With no run identification given, the header line reads back empty.
    EXPECT_EQ(back->RunID1(), "");
}

// A map file has segments instead of named locations: NLocs is the segment count and LocNames is
// empty.
TEST_F(PltDataSet, MapFileWithNextTimeSteps) {
    const std::string file = path("segments.map");
    auto ds = CreateMapFile(file, StringArray(1, {"Salinity", "Depth"}), 4, kStart, kStart + 10,
                            "Map run", "", "", 1);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->NLocs(), 4);
    EXPECT_EQ(ds->LocNames().count(), 0);
    for (int t = 1; t <= 2; ++t) {
        // One step's block: lower bounds {1, 1}, counts {2 parameters, 4 segments}.
        FloatArray2 block({1, 1}, {2, 4});
        for (int p = 1; p <= 2; ++p)
            for (int l = 1; l <= 4; ++l) block.at(p, l) = sampleValue(p, l, t);
        ds->PutNextFloats(block);
    }
    ds->Close_();

    auto back = OpenDataSet(file, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NPars(), 2);
    EXPECT_EQ(back->NLocs(), 4);
    EXPECT_EQ(back->NTimes(), 2);
    EXPECT_EQ(back->RunID1(), "Map run");
    EXPECT_NEAR(back->Times()[1], kStart, 1e-9);
    const FloatArray3 read =
        back->GetSelectionFloats(IntArray(1, {2}), IntArray(1, {4, 1}), IntArray(1, {2}));
    EXPECT_FLOAT_EQ(read.at(1, 1, 1), sampleValue(2, 4, 2));
    EXPECT_FLOAT_EQ(read.at(1, 2, 1), sampleValue(2, 1, 2));
}

// Names longer than their width come back cut to the first 20 characters, for both parameters and
// locations.
TEST_F(PltDataSet, LongNamesAreCutToTheirWidth) {
    const std::string file = path("long.his");
    auto ds = CreateHisFile(
        file, StringArray(1, {"A parameter name that is far too long", "Next"}), IntArray(1, {1}),
        StringArray(1, {"A location name longer than twenty"}), kStart, kStart, "r", "", "", 1);
    ASSERT_TRUE(ds);
    ds->Close_();
    auto back = OpenDataSet(file, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ParNames(), StringArray(1, {"A parameter name tha", "Next"}));
    EXPECT_EQ(back->LocNames(), StringArray(1, {"A location name long"}));
}

// Descriptions of 43 and 47 characters stay whole, both in the open writer and after reopening,
// unlike names.
TEST_F(PltDataSet, DescriptionsAreStoredWholeForBothKinds) {
    const std::string file = path("described.his");
    auto ds = CreateHisFile(file, StringArray(1, {"P1", "P2"}), IntArray(1, {1}),
                            StringArray(1, {"L1"}), kStart, kStart + 1, "r", "", "", 1);
    ASSERT_TRUE(ds);
    const std::string longText = "Dissolved oxygen at the surface, daily mean";
    ds->PutParDescriptions(StringArray(1, {longText, "second"}));
    ds->PutLocDescriptions(StringArray(1, {"Gauging station below the weir at the old mill"}));
    EXPECT_EQ(ds->ParDescriptions(), StringArray(1, {longText, "second"}));
    ds->Close_();

    auto back = OpenDataSet(file, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ParDescriptions(), StringArray(1, {longText, "second"}));
    EXPECT_EQ(back->LocDescriptions(),
              StringArray(1, {"Gauging station below the weir at the old mill"}));
    // Asking for every location index gives the same array as the property.
    EXPECT_EQ(back->toLocDescriptions(IntArray(1, {1})), back->LocDescriptions());
}

TEST_F(PltDataSet, IndexSearches) {
    auto ds = OpenDataSet(writeSampleHis(), 1);
    ASSERT_TRUE(ds);
    // Reverse file order: the second pass from the start finds the rest.
    EXPECT_EQ(ds->toLocIndices(StringArray(1, {"Loc B", "Loc A"})), IntArray(1, {2, 1}));
    // Name matching ignores case ("nitrate", "OXYGEN") but not a trailing blank ("Oxygen "). A
    // repeated name is found again, an unknown one gives -1, and the result keeps the lower bound
    // 5.
    EXPECT_EQ(ds->toParIndices(StringArray(5, {"nitrate", "OXYGEN", "Oxygen ", "Nitrate", "none"})),
              IntArray(5, {3, 1, -1, 3, -1}));
    EXPECT_EQ(ds->toParIndices(StringArray(1, {"none", "Temperature"})), IntArray(1, {-1, 2}));
    // Identifier 202 is location 2 and 5 is absent (-1). The result keeps the lower bound 0 while
    // the indices found are one-based, since this data set has base 1.
    EXPECT_EQ(ds->toLocIndicesFromIntIds(IntArray(0, {202, 5, 101})), IntArray(0, {2, -1, 1}));
    EXPECT_EQ(ds->toParIndicesFromIntIds(IntArray(1, {2, 3})), IntArray(1, {2, 3}));

    const double step2 = kStart + kHour;
    // Offsets of 0.2 s on either side of step 2 match it. 0.3 s past step 2, or 0.3 s before the
    // first step, falls outside the window.
    EXPECT_EQ(ds->toTimeIndices(DoubleArray(1, {step2 + 0.2 * kSecond, step2 - 0.2 * kSecond,
                                                step2 + 0.3 * kSecond, kStart - 0.3 * kSecond})),
              IntArray(1, {2, 2, -1, -1}));
}

// In a list with no entries a search yields 0, not -1. The new map file has no location names and
// no times yet.
TEST_F(PltDataSet, SearchesInAnEmptyListGiveZero) {
    auto ds = CreateMapFile(path("empty.map"), StringArray(1, {"P"}), 3, kStart, kStart + 1, "", "",
                            "", 1);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->toLocIndices(StringArray(1, {"a", "b"})), IntArray(1, {0, 0}));
    EXPECT_EQ(ds->toTimeIndices(DoubleArray(1, {kStart})), IntArray(1, {0}));
}

TEST_F(PltDataSet, ItemLookups) {
    auto ds = OpenDataSet(writeSampleHis(), 1);
    ASSERT_TRUE(ds);
    // The result keeps the lower bound 3 of the index array.
    EXPECT_EQ(ds->toLocNames(IntArray(3, {2, 1})), StringArray(3, {"Loc B", "Loc A"}));
    EXPECT_EQ(ds->toLocIntIds(IntArray(1, {2})), IntArray(1, {202}));
    EXPECT_EQ(ds->toParIntIds(IntArray(1, {3})), IntArray(1, {3}));
    EXPECT_EQ(ds->SelectionParNames(IntArray(1, {2})), StringArray(1, {"Temperature"}));
    EXPECT_EQ(ds->SelectionLocIntIds(IntArray(1, {1})), IntArray(1, {101}));
    EXPECT_EQ(ds->SelectionParIntIds(IntArray(1, {1})), IntArray(1, {1}));
    EXPECT_EQ(ds->SelectionLocNames(IntArray(1, {1})), StringArray(1, {"Loc A"}));
    EXPECT_NEAR(ds->SelectionTimes(IntArray(1, {3}))[1], kStart + 2 * kHour, 1e-9);
    EXPECT_NEAR(ds->toTimes(IntArray(1, {2}))[1], kStart + kHour, 1e-9);
    // An index outside the stored range throws std::out_of_range, not TvoError: 4 with three
    // parameters, and -1.
    EXPECT_THROW(ds->toParNames(IntArray(1, {4})), std::out_of_range);
    EXPECT_THROW(ds->toLocNames(IntArray(1, {-1})), std::out_of_range);
}

// After Close_, every checked member, including a second Close_, raises error 100 "DataSet is
// closed".
TEST_F(PltDataSet, ClosedDataSetRefusesTheCheckedOperations) {
    auto ds = OpenDataSet(writeSampleHis(), 1);
    ASSERT_TRUE(ds);
    ds->Close_();
    EXPECT_FALSE(ds->isOpen());
    const std::vector<std::function<void()>> checked = {
        [&] { ds->NPars(); },
        [&] { ds->NLocs(); },
        [&] { ds->NTimes(); },
        [&] { ds->ParNames(); },
        [&] { ds->LocNames(); },
        [&] { ds->LocIntIds(); },
        [&] { ds->ParIntIds(); },
        [&] { ds->ParDescriptions(); },
        [&] { ds->LocDescriptions(); },
        [&] { ds->Times(); },
        [&] { ds->Julians(); },
        [&] { ds->LastTime(); },
        [&] { ds->Close_(); },
        [&] { ds->GetNextFloats(); },
        [&] { ds->SelectionParNames(IntArray(1, {1})); },
        [&] { ds->TimeIndices(); },
    };
    for (std::size_t i = 0; i < checked.size(); ++i) {
        SCOPED_TRACE(i);
        expectTvoError(checked[i], 100, "DataSet is closed");
    }
    // The conversions read the copies directly.
    EXPECT_EQ(ds->toParNames(IntArray(1, {1})), StringArray(1, {"Oxygen"}));
    EXPECT_EQ(ds->toParIndices(StringArray(1, {"Nitrate"})), IntArray(1, {3}));
}

TEST_F(PltDataSet, DestructionClosesTheFile) {
    const std::string file = path("closing.his");
    {
        auto ds = CreateHisFile(file, StringArray(1, {"P"}), IntArray(1, {1}),
                                StringArray(1, {"L"}), kStart, kStart + 1, "", "", "", 1);
        ASSERT_TRUE(ds);
        // A one-step block with one parameter and one location, written before the writer goes out
        // of scope.
        ds->PutNextFloats(FloatArray2({1, 1}, {1, 1}));
    }
    // Once the writer is gone the file can be defined anew.
    auto again = CreateHisFile(file, StringArray(1, {"Q"}), IntArray(1, {1}), StringArray(1, {"L"}),
                               kStart, kStart + 1, "", "", "", 1);
    ASSERT_TRUE(again);
    // The names come from the new definition, so the earlier file was replaced rather than
    // appended to.
    EXPECT_EQ(again->ParNames(), StringArray(1, {"Q"}));
}
