// Shared fixture of the dataset reader tests: a scratch folder, small file
// writers, the history/map library and a message service that records boxes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages/MessageService.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/plt/PltLibrary.h"

namespace kyd::dataset::test {

// 1 January 2001 00:00 as a date value and as a Julian day.
inline constexpr double kJan1 = 36892.0;
// 36892 + 2415018.5 = 2451910.5, the Julian day of 1 January 2001 at midnight.
inline constexpr double kJulianJan1 = kJan1 + 2415018.5;

inline StringList names(std::vector<std::string> items) { return StringList(1, std::move(items)); }
inline IntList ints(std::vector<std::int32_t> items) { return IntList(1, std::move(items)); }
inline DoubleList doubles(std::vector<double> items) { return DoubleList(1, std::move(items)); }

// The indices 1 ... n.
inline IntList allIndices(int n) {
    // allIndices(3) gives 1, 2, 3, and allIndices(0) gives an empty list.
    IntList list(1, std::vector<std::int32_t>{});
    for (int i = 1; i <= n; ++i) list.items.push_back(i);
    return list;
}

class DatasetFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(plt::InitLibrary(KYD_BIN_DIR, "")); }

    // Each test gets a fresh folder and a new recording service. The service is installed globally
    // so that boxes raised inside clsKyd can be read back through shown().
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ =
            std::filesystem::temp_directory_path() /
            ("dataset_readers_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        messages_ = std::make_shared<platform::ScriptedMessageService>();
        platform::setMessageService(messages_);
    }
    void TearDown() override {
        // The service is uninstalled first so that nothing after this test records into it.
        platform::setMessageService(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::string write(const std::string& name, const std::string& content) {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // The boxes recorded so far in this test, in the order they were raised.
    const std::vector<platform::MessageRequest>& shown() const { return messages_->shown(); }

    std::filesystem::path folder_;
    std::shared_ptr<platform::ScriptedMessageService> messages_;
    clsKyd kyd_;
};

}  // namespace kyd::dataset::test
