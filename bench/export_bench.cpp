// Batch conversion of large history files: the separated text export read
// and written block by block, its number text alone, and filling the lists
// from a map file of 10^6 segments. Files are made under the temporary folder.
//
//   export_bench                          the benchmarks
//   export_bench --make FILE NPAR NLOC NTIMES
//                                         writes a history file of that shape
//                                         (for side-by-side runs of the program)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/messages/MessageService.h"
#include "viewer/base/ProgramState.h"
#include "viewer/dataset/CsvWriter.h"
#include "viewer/dataset/FloatText.h"
#include "viewer/dataset/SlabReader.h"
#include "viewer/dataset/ValueBlocks.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/ui/SelectionList.h"

namespace fs = std::filesystem;

namespace {

fs::path folder() {
    static const fs::path f = fs::temp_directory_path() / "kyd_export_bench";
    return f;
}

void putName(std::ofstream& out, const std::string& name, std::size_t width) {
    std::string field = name.substr(0, width);
    field.resize(width, ' ');
    out.write(field.data(), static_cast<std::streamsize>(width));
}

void putInt(std::ofstream& out, std::int32_t v) { out.write(reinterpret_cast<char*>(&v), 4); }

// A history (or map, without location names) file written straight in the
// file format: hourly steps from 2001-01-01, values of every magnitude.
void makeFile(const fs::path& file, int nPar, int nLoc, int nTimes, bool map = false) {
    std::ofstream out(file, std::ios::binary);
    putName(out, "Export benchmark", 40);
    putName(out, "generated values", 40);
    putName(out, "", 40);
    putName(out, "T0: 2001.01.01 00:00:00  (scu=       1s)", 40);
    putInt(out, nPar);
    putInt(out, nLoc);
    for (int p = 0; p < nPar; ++p) putName(out, "Parameter " + std::to_string(p + 1), 20);
    if (!map)
        for (int l = 0; l < nLoc; ++l) {
            putInt(out, l + 1);
            putName(out, "RIVER_" + std::to_string(l * 100), 20);
        }
    std::vector<float> record(static_cast<std::size_t>(nPar) * static_cast<std::size_t>(nLoc));
    std::uint32_t state = 12345;
    for (int t = 0; t < nTimes; ++t) {
        for (std::size_t k = 0; k < record.size(); ++k) {
            state = state * 1664525u + 1013904223u;
            const float base = static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
            // Concentrations around 0.1 to 100 with a few missing values.
            record[k] = (state & 1023) == 0 ? -999.0f : base * std::pow(10.0f, (k % 4) - 1.0f);
        }
        putInt(out, t * 3600);
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size() * sizeof(float)));
    }
}

fs::path benchFile(const std::string& name, int nPar, int nLoc, int nTimes, bool map = false) {
    fs::create_directories(folder());
    const fs::path file = folder() / name;
    if (!fs::exists(file)) makeFile(file, nPar, nLoc, nTimes, map);
    return file;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    kyd::platform::setMessageService(std::make_shared<kyd::platform::ScriptedMessageService>());
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    kyd::plt::InitLibrary((fs::path(self).parent_path().parent_path() / "bin").string(), "");
    kyd::base::programState().dateFormat = "yyyy-mm-dd hh:mm:ss";
}

kyd::base::FileRec recordOf(const fs::path& file) {
    kyd::base::FileRec rec;
    rec.FileName = file.string();
    return rec;
}

std::vector<std::string> numbered(const std::string& prefix, int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

std::vector<std::int32_t> allOf(int n) {
    std::vector<std::int32_t> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// The whole file to separated text; 200 MB of values. The argument is the
// x-axis: 3 time steps down the lines (a batch conversion of several steps),
// 1 a line per parameter, 2 a line per location.
void BM_CsvExportStreamed(benchmark::State& state) {
    setUp();
    const int nPar = 20, nLoc = 500, nTimes = 5000;
    const fs::path source = benchFile("export_200mb.his", nPar, nLoc, nTimes);
    const kyd::dataset::StringList par(1, numbered("Parameter ", nPar));
    const kyd::dataset::StringList loc(1, numbered("RIVER_", nLoc));
    const kyd::dataset::StringList tim(1, numbered("2001-01-01 step ", nTimes));
    const kyd::dataset::IntList ids(1, allOf(nLoc));
    const kyd::dataset::ValueArray placeholder;
    const kyd::dataset::ExportSelection data{par, loc, ids, tim, placeholder, -999.0, nullptr};
    const fs::path target = folder() / "export_200mb.csv";
    for (auto _ : state) {
        kyd::dataset::SlabReader reader(
            {{source.string(), nullptr, allOf(nPar), allOf(nLoc), allOf(nTimes)}}, nPar, nLoc,
            nTimes, -999.0f);
        kyd::dataset::writeCsvFile(target.string(), "info", source.string(), data,
                                   {",", ".", static_cast<int>(state.range(0))}, reader, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(target)));
    fs::remove(target);
}

// The number text alone, per value.
void BM_FloatText(benchmark::State& state) {
    std::vector<float> values(1 << 16);
    std::uint32_t s = 1;
    for (float& v : values) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(s >> 8) / static_cast<float>(1 << 20);
    }
    char out[kyd::dataset::kFloatTextMax];
    for (auto _ : state)
        for (float v : values) benchmark::DoNotOptimize(kyd::dataset::writeFloatText(out, v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(values.size()));
}

// The lists from a map file of n segments (names made, merged, indexed).
void BM_ListsFromMapSegments(benchmark::State& state) {
    setUp();
    const int n = static_cast<int>(state.range(0));
    const fs::path file =
        benchFile("segments_" + std::to_string(n) + ".map", 2, n, 2, /*map=*/true);
    for (auto _ : state) {
        std::vector<kyd::base::FileRec> files{recordOf(file)};
        kyd::shell::FileContents c = kyd::shell::readFileContents(files, {});
        benchmark::DoNotOptimize(c.locations.data());
    }
    state.SetComplexityN(n);
}

// Two history files of n locations each, half of the second's names new: the
// second file's names are merged into the first's rows.
void BM_ListsMergingTwoFiles(benchmark::State& state) {
    setUp();
    const int n = static_cast<int>(state.range(0));
    const fs::path first = benchFile("names_a_" + std::to_string(n) + ".his", 1, n, 2);
    const fs::path second = folder() / ("names_b_" + std::to_string(n) + ".his");
    if (!fs::exists(second)) {
        // The same layout with every location name shifted by half the count.
        makeFile(second, 1, n, 2);
        std::fstream io(second, std::ios::in | std::ios::out | std::ios::binary);
        for (int l = 0; l < n; ++l) {
            io.seekp(168 + 20 + 24 * static_cast<std::streamoff>(l) + 4);
            std::string name = "RIVER_" + std::to_string((l + n / 2) * 100);
            name.resize(20, ' ');
            io.write(name.data(), 20);
        }
    }
    for (auto _ : state) {
        std::vector<kyd::base::FileRec> files{recordOf(first), recordOf(second)};
        kyd::shell::FileContents c = kyd::shell::readFileContents(files, {});
        benchmark::DoNotOptimize(c.locations.data());
        state.counters["rows"] = static_cast<double>(c.locations.size());
    }
}

// Counting the selection of a list of n rows, all selected (each click in a
// list asks whether every list has a selection, and the checkbox the count).
void BM_SelectionCount(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "export_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
    (void)app;
    kyd::shell::SelectionList list(false);
    std::vector<std::pair<QString, int>> items;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) items.emplace_back(QString::number(i), i + 1);
    list.names()->setItems(std::move(items));
    kyd::shell::ListSelectRange(&list, true, -1, -1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kyd::shell::ListHasSelection(&list));
        benchmark::DoNotOptimize(kyd::shell::ListSelCount(&list));
    }
}

}  // namespace

BENCHMARK(BM_ListsMergingTwoFiles)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SelectionCount)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CsvExportStreamed)
    ->Arg(3)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_FloatText);
BENCHMARK(BM_ListsFromMapSegments)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--make") == 0) {
        makeFile(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
