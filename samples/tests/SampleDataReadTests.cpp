// The committed sample data read back through the dataset access class: the fixed-format text
// file, the dBase table and the interface file with its database must give the history file's
// parameters and stations, every third hour of its times and its values at those times.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/messages/MessageService.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/PltLibrary.h"

namespace kyd::samples::test {
namespace {

using dataset::DoubleList;
using dataset::IntList;
using dataset::StringList;
using dataset::ValueArray;

const std::filesystem::path kData = KYD_SAMPLE_DATA_DIR;
constexpr double kJulianOfDateZero = 2415018.5;
constexpr int kHourStep = 3;
constexpr double kHour = 1.0 / 24.0;

IntList indices(const std::vector<std::int32_t>& items) { return IntList(1, items); }
IntList oneToN(std::size_t n) {
    std::vector<std::int32_t> items;
    for (std::size_t i = 1; i <= n; ++i) items.push_back(static_cast<std::int32_t>(i));
    return indices(items);
}
std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

struct SampleFile {
    const char* name;
    float tolerance;  // the dBase table keeps six decimals; the others the float itself
};
void PrintTo(const SampleFile& file, std::ostream* out) { *out << file.name; }

// The reference: the history file read through the same class.
struct History {
    std::vector<std::string> parameters;
    std::vector<std::string> stations;
    std::vector<double> times;  // date values
};

class SampleDataReadTest : public ::testing::TestWithParam<SampleFile> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(plt::InitLibrary(KYD_BIN_DIR, "")); }

    void SetUp() override {
        messages_ = std::make_shared<platform::ScriptedMessageService>();
        platform::setMessageService(messages_);
        // The interface file names its database by a bare file name, which the reader opens
        // from the working folder.
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(kData);

        his_ = (kData / "river.his").string();
        history_.Dataset(plt::OpenDataSet(his_, 1));
        ASSERT_TRUE(history_.Dataset());
        StringList names;
        IntList codes;
        ASSERT_EQ(history_.funGetPar(his_, names, codes, false), 0);
        reference_.parameters = names.items;
        ASSERT_EQ(history_.funGetLoc(his_, names, codes, false), 0);
        reference_.stations = names.items;
        DoubleList times;
        bool equidistant = false;
        ASSERT_EQ(history_.funGetTim(his_, times, equidistant, true), 0);
        reference_.times = times.items;
        ASSERT_EQ(reference_.parameters.size(), 5u);
        ASSERT_EQ(reference_.stations.size(), 11u);
        ASSERT_EQ(reference_.times.size(), 169u);
    }

    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
        platform::setMessageService(nullptr);
    }

    std::string file() const { return (kData / GetParam().name).string(); }

    // Every parameter and station, the given hours (from the first time): values
    // [station, parameter, time] of `reader` reading `name`, whose own indices are
    // `fileTimeIndices`.
    dataset::KydError readValues(dataset::clsKyd& reader, const std::string& name,
                                 const std::vector<int>& hours, const IntList& fileTimeIndices,
                                 ValueArray& values) {
        std::vector<std::string> texts;
        std::vector<double> julians;
        for (int hour : hours) {
            const double dateValue = reference_.times[static_cast<std::size_t>(hour)];
            julians.push_back(dateValue + kJulianOfDateZero);
            // 2026-06-01 00:00 is date value 46174.
            const int day = 1 + static_cast<int>(dateValue - 46174.0);
            char text[32];
            std::snprintf(text, sizeof text, "2026-06-%02d %02d:00:00", day, hour % 24);
            texts.emplace_back(text);
        }
        return reader.funGetVal(
            name, StringList(1, reference_.parameters), oneToN(reference_.parameters.size()),
            StringList(1, reference_.stations), oneToN(reference_.stations.size()),
            StringList(1, texts), DoubleList(1, julians), fileTimeIndices, values, 1, 1, true, true,
            false);
    }

    std::shared_ptr<platform::ScriptedMessageService> messages_;
    std::filesystem::path previousFolder_;
    std::string his_;
    dataset::clsKyd history_;
    History reference_;
    dataset::clsKyd kyd_;
};

TEST_P(SampleDataReadTest, ParametersAndStationsAreThoseOfTheHistoryFile) {
    StringList names;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(file(), names, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(names.items), sorted(reference_.parameters));
    ASSERT_EQ(kyd_.funGetLoc(file(), names, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(names.items), sorted(reference_.stations));
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_P(SampleDataReadTest, TimesAreEveryThirdHourOfTheHistoryFile) {
    DoubleList times;
    bool equidistant = false;
    ASSERT_EQ(kyd_.funGetTim(file(), times, equidistant, true), 0) << kyd_.strLastError();
    std::vector<double> got = times.items;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), (reference_.times.size() - 1) / kHourStep + 1);
    EXPECT_NEAR(got.front(), reference_.times.front(), 1e-7);  // 2026-06-01 00:00
    EXPECT_NEAR(got.front(), 46174.0, 1e-7);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], reference_.times[i * kHourStep], 1e-7) << "time " << i;
    EXPECT_NEAR(got[1] - got[0], kHourStep * kHour, 1e-7);
}

TEST_P(SampleDataReadTest, ValuesAreThoseOfTheHistoryFile) {
    // The first and last time, and the main river's flood peak at noon on 3 June.
    const std::vector<int> hours = {0, 60, 168};
    ValueArray expected;
    IntList hisTimes = indices({1, 61, 169});
    ASSERT_EQ(readValues(history_, his_, hours, hisTimes, expected), 0);
    ValueArray got;
    ASSERT_EQ(readValues(kyd_, file(), hours, oneToN(hours.size()), got), 0) << kyd_.strLastError();
    ASSERT_EQ(got.values.size(), expected.values.size());
    ASSERT_EQ(got.values.size(), 5u * 11u * 3u);
    for (std::size_t i = 0; i < got.values.size(); ++i)
        ASSERT_NEAR(got.values[i], expected.values[i], GetParam().tolerance) << "element " << i;
    EXPECT_TRUE(messages_->shown().empty());
}

INSTANTIATE_TEST_SUITE_P(CommittedFiles, SampleDataReadTest,
                         ::testing::Values(SampleFile{"river.fix", 0.0f},
                                           SampleFile{"river_dbf/river.dbf", 1e-5f},
                                           SampleFile{"river.kyd", 0.0f}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(name.rfind('.') + 1);
                         });

}  // namespace
}  // namespace kyd::samples::test
