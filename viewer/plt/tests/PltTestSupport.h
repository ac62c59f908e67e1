// Shared fixture of the history/map binding tests: the real I/O library from
// the build's program folder, a scratch folder and a small history file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"
#include "viewer/plt/TvoError.h"

namespace kyd::plt::test {

// 1 January 2001 00:00 as a date value.
inline constexpr double kStart = 36892.0;
inline constexpr double kHour = 1.0 / 24.0;

// Value of parameter p, location l, time t (all counted from 1) in the sample file.
inline float sampleValue(int p, int l, int t) { return static_cast<float>(100 * p + 10 * l + t); }

// Switches RaiseErrors for one test and puts the earlier value back.
class RaiseErrorsScope {
  public:
    explicit RaiseErrorsScope(bool on) : previous_(RaiseErrors()) { RaiseErrors(on); }
    ~RaiseErrorsScope() { RaiseErrors(previous_); }

  private:
    bool previous_;
};

class PltFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibrary(KYD_BIN_DIR, "")); }

    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("plt_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A history file of 3 parameters, 2 locations (ids 101, 202) and 3 hourly
    // time steps holding sampleValue; closed again.
    std::string writeSampleHis(const std::string& name = "sample.his") {
        const std::string file = path(name);
        auto ds = CreateHisFile(file, StringArray(1, {"Oxygen", "Temperature", "Nitrate"}),
                                IntArray(1, {101, 202}), StringArray(1, {"Loc A", "Loc B"}), kStart,
                                kStart + 2 * kHour, "Run one", "Second line", "Third line", 1);
        EXPECT_TRUE(ds);
        for (int t = 1; t <= 3; ++t) {
            FloatArray2 block({1, 1}, {3, 2});
            for (int p = 1; p <= 3; ++p)
                for (int l = 1; l <= 2; ++l) block.at(p, l) = sampleValue(p, l, t);
            ds->PutFloats(block, kStart + (t - 1) * kHour);
        }
        ds->Close_();
        return file;
    }

    std::filesystem::path folder_;
};

// Expects fn to raise TvoError with this number and description, source "TVO".
inline void expectTvoError(const std::function<void()>& fn, int number,
                           const std::string& description) {
    try {
        fn();
        ADD_FAILURE() << "no error raised, expected: " << description;
    } catch (const TvoError& e) {
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.source(), "TVO");
        EXPECT_EQ(e.description(), description);
    }
}

}  // namespace kyd::plt::test
