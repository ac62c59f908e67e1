// Reading a whole history file through libzevozuv as one selection, next to reading the same
// file sequentially with read() (what `cat FILE > /dev/null` does), both from the page cache.
// The file (about 300 MB) is written once through the library into a temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zevozuv/zevozuv.h"

namespace {

// The file holds kPars × kLocs × kTimes single-precision values: 10 × 5000 × 1500 = 75,000,000
// floats, or 300,000,000 bytes of data.
constexpr int32_t kPars = 10;
constexpr int32_t kLocs = 5000;
constexpr int32_t kTimes = 1500;
constexpr double kStart = 2461192.5;  // 2026-06-01

// makeFile sets both before any benchmark runs, and both benchmarks read them.
std::string gFile;
int64_t gFileSize = 0;

// Builds a fixed-width name table: each name is the prefix and its 1-based number, padded with
// spaces or cut to `width`. For example, block("Par", 2, 20) gives "Par1" and 16 spaces, then
// "Par2" and 16 spaces, 40 characters in all.
std::string block(const std::string& prefix, int n, int width) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string name = prefix + std::to_string(i + 1);
        name.resize(static_cast<size_t>(width), ' ');
        out += name;
    }
    return out;
}

bool makeFile(const std::string& folder) {
    gFile = folder + "/bench.his";
    std::string pars = block("Par", kPars, 20), locs = block("Loc", kLocs, 20);
    int32_t type = 2, np = kPars, nl = kLocs;
    // The time span is kTimes steps of one hour (1/24 day) after the start.
    double start = kStart, end = kStart + kTimes / 24.0;
    int32_t h = TVOFPLTDEFINE_2A(gFile.c_str(), static_cast<int32_t>(gFile.size()), &type, &np,
                                 pars.data(), 20, &nl, locs.data(), 20, &start, &end);
    // A handle of 0 means the file could not be defined.
    if (h == 0) return false;
    // One time step's values, np × nl floats, refilled for each step with i % 97 + t so that the
    // steps differ.
    std::vector<float> values(static_cast<size_t>(kPars) * kLocs);
    for (int32_t t = 0; t < kTimes; ++t) {
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97 + t);
        double julian = kStart + t / 24.0;
        if (TVOFPLTPUTFLOATS(&h, &julian, &np, &nl, values.data()) == 0) return false;
    }
    TVOFPLTCLOSE(&h);
    // Measured after closing, so the size covers everything written. Both benchmarks report this
    // size per iteration, so their throughputs compare directly.
    gFileSize = static_cast<int64_t>(std::filesystem::file_size(gFile));
    return true;
}

void BM_WholeFileAsOneSelection(benchmark::State& state) {
    // The dataset is opened once, outside the timed loop. The index lists below name every
    // parameter, location and time (1-based), so one selection call reads the whole file.
    int32_t h = TVOFPLTGETDATASET(gFile.c_str(), static_cast<int32_t>(gFile.size()));
    std::vector<int32_t> pars, locs, times;
    for (int32_t i = 1; i <= kPars; ++i) pars.push_back(i);
    for (int32_t i = 1; i <= kLocs; ++i) locs.push_back(i);
    for (int32_t i = 1; i <= kTimes; ++i) times.push_back(i);
    // Room for the whole selection, 75,000,000 floats.
    std::vector<float> values(pars.size() * locs.size() * times.size());
    int32_t np = kPars, nl = kLocs, nt = kTimes;
    for (auto _ : state) {
        if (TVOFPLTGETSELECTIONFLOATS(&h, &np, pars.data(), &nl, locs.data(), &nt, times.data(),
                                      values.data()) == 0) {
            state.SkipWithError("selection failed");
            break;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * gFileSize);
    TVOFPLTCLOSE(&h);
}

void BM_SequentialRead(benchmark::State& state) {
    int fd = ::open(gFile.c_str(), O_RDONLY);
    // Each iteration rewinds to the start and reads 1 MiB chunks until read() returns 0 at the end
    // or -1 on an error.
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * gFileSize);
    ::close(fd);
}

// Real (wall-clock) time is reported, not CPU time, for both benchmarks.
BENCHMARK(BM_WholeFileAsOneSelection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // mkdtemp replaces the trailing XXXXXX in place inside the string's buffer, so `folder` then
    // holds the created folder's name.
    std::string folder = (std::filesystem::temp_directory_path() / "zevozuv-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr || !makeFile(folder)) {
        std::fprintf(stderr, "could not write the benchmark file in %s\n", folder.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder and the file in it are removed only after the benchmarks have run.
    std::filesystem::remove_all(folder);
    return 0;
}
