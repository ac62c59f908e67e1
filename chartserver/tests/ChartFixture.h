// Shared setup of the chart model tests: charts with an in-memory window (no
// toolkit window), scripted message boxes, and blocks built from plain arrays
// the way the viewer hands them over.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartserver/entry/KydFunctions.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/MemorySurface.h"
#include "platform/com/PlainArray.h"
#include "platform/messages/MessageService.h"

namespace kyd::chart::test {

// A (location, parameter, time) Single array from 1, filled with
// value(l, p, t), and its name lists.
struct Selection {
    com::PlainArray values;
    com::Variant locations, parameters, times;
};

inline com::Variant textList(const std::vector<std::string>& texts) {
    com::VariantList items(texts.begin(), texts.end());
    return com::Variant(com::PlainArray::fromValues(com::VarType::String, items, 1));
}

template <class F>
Selection makeSelection(const std::vector<std::string>& locations,
                        const std::vector<std::string>& parameters,
                        const std::vector<std::string>& times, F value) {
    Selection s;
    const auto L = static_cast<std::int32_t>(locations.size()),
               P = static_cast<std::int32_t>(parameters.size()),
               T = static_cast<std::int32_t>(times.size());
    s.values = com::PlainArray(com::VarType::Single, {{1, L}, {1, P}, {1, T}});
    float* data = s.values.dataAs<float>();
    for (std::int32_t t = 0; t < T; ++t)
        for (std::int32_t p = 0; p < P; ++p)
            for (std::int32_t l = 0; l < L; ++l) data[l + L * (p + P * t)] = value(l, p, t);
    s.locations = textList(locations);
    s.parameters = textList(parameters);
    s.times = textList(times);
    return s;
}

inline std::vector<std::string> numbered(const std::string& prefix, int n, int from = 1,
                                         int step = 1) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(prefix + std::to_string(from + i * step));
    return names;
}

// Hourly date texts from 2000-01-01 00:00.
inline std::vector<std::string> hourly(int n) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "2000-01-%02d %02d:00:00", 1 + i / 24, i % 24);
        texts.push_back(buf);
    }
    return texts;
}

// Settings and the registry store go to a folder of the test run, not to the
// user's configuration folder.
inline void useTestConfigFolder() {
    static const std::string folder = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kyd_chart_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("kyd_chart_config_" + std::to_string(::getpid())),
                                        ec);
        });
        return dir.string();
    }();
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useTestConfigFolder();
        savedFactory_ = KydChart::windowFactory();
        KydChart::setWindowFactory({});
        messages_ = std::make_shared<platform::ScriptedMessageService>();
        platform::setMessageService(messages_);
        chart_ = KydChart::create();
    }
    void TearDown() override {
        terminateAllCharts();
        platform::setMessageService(nullptr);
        KydChart::setWindowFactory(savedFactory_);
    }
    MemorySurface& surface() { return dynamic_cast<MemorySurface&>(*chart_->TChart()); }

    std::shared_ptr<KydChart> chart_;
    std::shared_ptr<platform::ScriptedMessageService> messages_;
    KydChart::WindowFactory savedFactory_;
};

}  // namespace kyd::chart::test
