// Filling the lists from large files: a history file with 10^5 locations, one
// with 10^6 time steps, and two of those whose time steps interleave.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/messages/MessageService.h"
#include "viewer/base/ProgramState.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/FileContents.h"

namespace fs = std::filesystem;
using namespace kyd::shell;
using namespace kyd::base;

namespace {

fs::path folder() {
    // Named with the process id so parallel runs use separate folders; static so every call
    // returns the same path.
    static fs::path f = fs::temp_directory_path() / ("kyd_contents_bench_" + std::to_string(::getpid()));
    return f;
}

std::string makeHis(const std::string& name, int nLoc, int nTimes, double startDay, double stepDays) {
    fs::path file = folder() / name;
    // An existing file is reused, so times_a.his is written once and shared by two benchmarks.
    if (fs::exists(file)) return file.string();
    kyd::plt::StringArray pars(1, {"Oxygen (mg/l)"});
    std::vector<std::string> locNames;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < nLoc; ++i) {
        locNames.push_back("RIVER_" + std::to_string(i * 100));
        ids.push_back(i + 1);
    }
    auto ds = kyd::plt::CreateHisFile(file.string(), pars, kyd::plt::IntArray(1, ids),
                                      kyd::plt::StringArray(1, locNames), startDay,
                                      startDay + stepDays * nTimes, "bench", "", "", 1);
    kyd::plt::FloatArray2 values({1, 1}, {1, nLoc});
    // One row of nLoc values is written per time step t, at startDay + t·stepDays.
    for (int t = 0; t < nTimes; ++t) ds->PutFloats(values, startDay + t * stepDays);
    return file.string();
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    fs::create_directories(folder());
    kyd::platform::setMessageService(std::make_shared<kyd::platform::ScriptedMessageService>());
    char self[4096];
    // readlink does not terminate the text, hence the size − 1 and the manual terminator; a
    // failure (n = −1) leaves an empty path.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    // The library folder is bin beside the executable's parent folder:
    // .../build/bench/contents_bench gives .../build/bin.
    kyd::plt::InitLibrary((fs::path(self).parent_path().parent_path() / "bin").string(), "");
    ProgramState& s = programState();
    s.dateFormat = "yyyy-mm-dd hh:mm:ss";
    s.timeNonEquiWarning = false;
}

void load(benchmark::State& state, const std::vector<std::string>& files) {
    for (auto _ : state) {
        std::vector<FileRec> recs;
        // Records are rebuilt each iteration, so the timing covers the whole read from the file
        // names on.
        for (const auto& f : files) recs.push_back(FileRec{f});
        FileContents c = readFileContents(recs, ContentsOptions{});
        benchmark::DoNotOptimize(c.timeTexts.data());
        state.counters["rows"] = static_cast<double>(c.locations.size() + c.timeTexts.size());
    }
}

void BM_ManyLocations(benchmark::State& state) {
    setUp();
    load(state, {makeHis("locations.his", 100000, 2, 46000.0, 1.0 / 24)});
}

void BM_ManyTimeSteps(benchmark::State& state) {
    setUp();
    load(state, {makeHis("times_a.his", 1, 1000000, 46000.0, 1.0 / 1440)});
}

void BM_InterleavedTimeSteps(benchmark::State& state) {
    setUp();
    // The second file starts half a step (30 s) later with the same 1-minute step, so the two time
    // lists alternate when merged.
    load(state, {makeHis("times_a.his", 1, 1000000, 46000.0, 1.0 / 1440),
                 makeHis("times_b.his", 1, 1000000, 46000.0 + 0.5 / 1440, 1.0 / 1440)});
}

}  // namespace

BENCHMARK(BM_ManyLocations)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyTimeSteps)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InterleavedTimeSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
