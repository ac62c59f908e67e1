// The sample simulation: runs the river water-quality model over a week of hourly steps from
// 2026-06-01 00:00 and hands every step to the writers, which make the bundled sample data.
//
// Usage: river_simulation [output folder]   (default: the current folder)
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "samples/DatabaseSampleWriter.h"
#include "samples/DbfSampleWriter.h"
#include "samples/FixedFormatSampleWriter.h"
#include "samples/PltSampleWriter.h"
#include "samples/RiverModel.h"
#include "samples/SampleWriter.h"

using namespace kyd::samples;

namespace {

constexpr double kStartJulian = 2461192.5;  // 2026-06-01 00:00
// One week of hourly steps is 168; the output loop runs from 0 to 168 inclusive, so each writer
// gets 169 results, the first and last hour both included.
constexpr int kSteps = 7 * 24;              // hourly, one week
constexpr double kSpinUpHours = 48;         // the model runs in before the first output

// Builds the single description that every writer receives in begin() before any step. Its station
// and segment lists come straight from RiverModel, so they line up index for index with the
// vectors that stationValues() and segmentValues() return.
SampleLayout layoutOf() {
    SampleLayout layout;
    layout.runIds = {"River water quality simulation", "Sample data for the viewer",
                     "Run date 2026-06-01, hourly, 7 days"};
    layout.parameterNames = RiverModel::parameterNames();
    layout.parameterDescriptions = RiverModel::parameterDescriptions();
    for (const Station& station : RiverModel::stations()) {
        layout.stationNames.push_back(station.name);
        layout.stationDescriptions.push_back(station.description);
    }
    layout.segmentCount = RiverModel::segmentCount();
    for (int s = 0; s < layout.segmentCount; ++s) {
        layout.segmentDescriptions.push_back(RiverModel::segmentDescription(s));
    }
    layout.startJulian = kStartJulian;
    // 168 / 24.0 is 7.0, so the layout ends exactly seven days after the start. The 24.0 keeps the
    // division in floating point.
    layout.endJulian = kStartJulian + kSteps / 24.0;
    return layout;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    try {
        std::vector<std::unique_ptr<SampleWriter>> writers;
        writers.push_back(std::make_unique<PltSampleWriter>(folder));
        writers.push_back(std::make_unique<FixedFormatSampleWriter>(folder));
        writers.push_back(std::make_unique<DbfSampleWriter>(folder));
        writers.push_back(std::make_unique<DatabaseSampleWriter>(folder));

        const SampleLayout layout = layoutOf();
        // Every writer gets begin() before any writer sees a step.
        for (auto& writer : writers) writer->begin(layout);

        // Creating the model kSpinUpHours before the first output and advancing it by the same
        // amount means step 0 writes the spun-up state, not the starting state.
        RiverModel model(-kSpinUpHours);
        model.advance(kSpinUpHours);
        for (int step = 0; step <= kSteps; ++step) {
            // Step 0 writes without advancing; each later step moves the model one hour.
            if (step > 0) model.advance(1.0);
            const std::vector<float> stations = model.stationValues();
            const std::vector<float> segments = model.segmentValues();
            // The step's time is the start plus step / 24 days. For example, step 60 gives
            // kStartJulian + 2.5, which is noon on the third day.
            const SampleStep result{kStartJulian + step / 24.0, stations, segments};
            for (auto& writer : writers) writer->write(result);
        }
        // finish() is reached only when no writer and no model call threw. Any exception abandons
        // all writers, prints the error and returns 1.
        for (auto& writer : writers) writer->finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "river_simulation: %s\n", error.what());
        return 1;
    }
    std::printf("river_simulation: %d hourly steps written to %s\n", kSteps + 1, folder.c_str());
    return 0;
}
