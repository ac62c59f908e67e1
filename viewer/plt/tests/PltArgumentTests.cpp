// The argument errors of the binding: raised always, number 100, source "TVO".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PltTestSupport.h"

using namespace kyd::plt;
using namespace kyd::plt::test;

using PltArguments = PltFixture;

namespace {

// One row of the table: a label for the failure trace, a call that must throw, and the exact
// description it must carry.
struct ArgumentCase {
    const char* what;
    std::function<void()> call;
    std::string description;
};

}  // namespace

// All argument errors are checked in one table, each against number 100 and its exact text.
TEST_F(PltArguments, ErrorTable) {
    RaiseErrorsScope quiet(false);  // argument errors do not depend on it
    const std::string sample = writeSampleHis();
    // One data set per base, so the base checks of the selection and put calls can be reached for
    // both 0 and 1.
    auto one = OpenDataSet(sample, 1);
    auto zero = OpenDataSet(sample, 0);
    ASSERT_TRUE(one && zero);
    // Both writers have two parameters and one location, so a valid block is counts {2, 1}.
    // writer0 is the same file layout with base 0.
    auto writer = CreateHisFile(path("w.his"), StringArray(1, {"P1", "P2"}), IntArray(1, {1}),
                                StringArray(1, {"L"}), kStart, kStart + 1, "", "", "", 1);
    auto writer0 = CreateHisFile(path("w0.his"), StringArray(0, {"P1", "P2"}), IntArray(0, {1}),
                                 StringArray(0, {"L"}), kStart, kStart + 1, "", "", "", 0);
    ASSERT_TRUE(writer && writer0);
    const std::string target = path("new.his");
    const StringArray pars(1, {"P"});
    const StringArray locs(1, {"L"});
    const IntArray ids(1, {1});
    // 41 characters, one more than the 40 accepted in RunIdOfExactlyTheWidthIsAccepted.
    const std::string longId(41, 'x');

    const std::vector<ArgumentCase> cases = {
        {"bind twice", [&] { one->InitOpen(one->Handle(), 1); }, "Already initialised"},
        {"handle zero", [&] { TVOPLTDataSet().InitOpen(0, 1); }, "Zero is not a valid handle"},
        {"open base 2", [&] { OpenDataSet(sample, 2); },
         "Illegal argument, Base must be zero or one"},
        {"create base -1",
         [&] { CreateHisFile(target, pars, ids, locs, kStart, kStart, "", "", "", -1); },
         "Illegal argument, Base must be zero or one"},
        {"no parameters",
         [&] {
             // The array has lower bound 1 but no elements, so it fails on emptiness even though
             // its base matches.
             CreateHisFile(target, StringArray(1, {}), ids, locs, kStart, kStart, "", "", "", 1);
         },
         "Illegal argument, Array contains no elements"},
        {"one-based names, base 0",
         [&] {
             // Here only the parameter names are one-based while the base is 0, and that alone
             // triggers the zero-based message.
             CreateHisFile(target, pars, IntArray(0, {1}), StringArray(0, {"L"}), kStart, kStart,
                           "", "", "", 0);
         },
         "Illegal argument, Zero based arrays expected"},
        {"zero-based ids, base 1",
         [&] {
             // Only the identifiers have the wrong lower bound; names and parameters are one-based
             // like the base.
             CreateHisFile(target, pars, IntArray(0, {1}), locs, kStart, kStart, "", "", "", 1);
         },
         "Illegal argument, One based arrays expected"},
        {"ids count",
         [&] {
             // Two identifiers for a single location name: the counts must agree.
             CreateHisFile(target, pars, IntArray(1, {1, 2}), locs, kStart, kStart, "", "", "", 1);
         },
         "Illegal argument, LocIntIds should contain NLocs elements"},
        {"map parameters zero-based, base 1",
         [&] { CreateMapFile(target, StringArray(0, {"P"}), 2, kStart, kStart, "", "", "", 1); },
         "Illegal argument, One based arrays expected"},
        {"his run id too long",
         [&] { CreateHisFile(target, pars, ids, locs, kStart, kStart, "ok", longId, "", 1); },
         "Illegal argument, aRunID2 >40"},
        {"map run id too long",
         [&] { CreateMapFile(target, pars, 2, kStart, kStart, "", "", longId, 1); },
         "Illegal argument, RunID3 >40"},
        {"selection without locations",
         [&] { one->GetSelectionFloats(IntArray(1, {1}), IntArray(1, {}), IntArray(1, {1})); },
         "Illegal argument, Array contains no elements"},
        {"selection one-based times, base 0",
         [&] { zero->GetSelectionFloats(IntArray(0, {0}), IntArray(0, {0}), IntArray(1, {1})); },
         "Illegal argument, Zero based arrays expected"},
        {"put empty values", [&] { writer->PutFloats(FloatArray2(), kStart); },
         "Illegal argument, values() contains no elements"},
        {"put zero-based values, base 1",
         [&] {
             // Lower bounds {0, 0} against base 1. The put checks word this as "1 based" with a
             // digit, unlike the "One based" of the creation checks.
             writer->PutNextFloats(FloatArray2({0, 0}, {2, 1}));
         },
         "Illegal argument, 1 based arrays expected"},
        {"put one-based values, base 0",
         [&] {
             writer0->PutFloats(FloatArray2({1, 0}, {2, 1}), kStart);
         },
         "Illegal argument, 0 based arrays expected"},
        {"put wrong dimension, base 1",
         [&] {
             // The bounds are right, but counts {1, 2} are swapped against (NPars, NLocs) = (2,
             // 1).
             writer->PutFloats(FloatArray2({1, 1}, {1, 2}), kStart);
         },
         "Illegal argument, Dimension of the array has to be (NPars, NLocs)"},
        {"put wrong dimension, base 0",
         [&] {
             // Counts {3, 1} against two parameters, with base 0, gives the base-0 form of the
             // dimension message.
             writer0->PutNextFloats(FloatArray2({0, 0}, {3, 1}));
         },
         "Illegal argument, Dimension of the array has to be (NPars -1, NLocs - 1)"},
        {"put all wrong times, base 1",
         [&] {
             // Parameter and location counts match, but the array holds two times while one time
             // is given. The message names the dimensions in the order (NTimes, NLocs, NPars).
             writer->PutAllFloats(FloatArray3({1, 1, 1}, {2, 1, 2}), DoubleArray(1, {kStart}));
         },
         "Illegal argument, Dimension of the array has to be (NTimes, NLocs , NPars)"},
        {"put all wrong dimension, base 0",
         [&] {
             // Counts {1, 1, 1} fail because writer0 has two parameters.
             writer0->PutAllFloats(FloatArray3({0, 0, 0}, {1, 1, 1}), DoubleArray(0, {kStart}));
         },
         "Illegal argument, Dimension of the array has to be (NTimes - 1, NLocs - 1, NPars -1)"},
        {"loc descriptions count",
         [&] {
             // Two descriptions for the single location.
             writer->PutLocDescriptions(StringArray(1, {"a", "b"}));
         },
         "Illegal argument, Array should contain NLocs elements"},
        {"par descriptions count", [&] { writer->PutParDescriptions(StringArray(1, {"a"})); },
         "Illegal argument, Array should contain NPars elements"},
        {"par descriptions base",
         [&] {
             // The count of two matches NPars, so only the lower bound 0 against base 1 is wrong.
             writer->PutParDescriptions(StringArray(0, {"a", "b"}));
         },
         "Illegal argument, One based arrays expected"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must raise number 100 with exactly its own description.
        expectTvoError(c.call, 100, c.description);
    }
    // None of the rejected creations left a file at target, so these errors are raised before
    // anything is created on disk.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A rejected creation must not touch a file that already exists at the same path.
TEST_F(PltArguments, BadArgumentsLeaveAnExistingFileAlone) {
    const std::string file = writeSampleHis("keep.his");
    // The size is taken before the failing calls so any rewrite or truncation would show.
    const auto size = std::filesystem::file_size(file);
    expectTvoError(
        [&] {
            CreateHisFile(file, StringArray(1, {"P"}), IntArray(1, {1}), StringArray(1, {"L"}),
                          kStart, kStart, std::string(41, 'x'), "", "", 1);
        },
        100, "Illegal argument, aRunID1 >40");
    // A map creation with no parameters, aimed at the same existing history file.
    expectTvoError(
        [&] { CreateMapFile(file, StringArray(1, {}), 2, kStart, kStart, "", "", "", 1); }, 100,
        "Illegal argument, Array contains no elements");
    ASSERT_TRUE(std::filesystem::exists(file));
    // An unchanged size shows neither failing call opened the file for writing.
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

TEST_F(PltArguments, RunIdOfExactlyTheWidthIsAccepted) {
    auto ds = CreateHisFile(path("full.his"), StringArray(1, {"P"}), IntArray(1, {1}),
                            StringArray(1, {"L"}), kStart, kStart, std::string(40, 'r'), "", "", 1);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->RunID1(), std::string(40, 'r'));
}
