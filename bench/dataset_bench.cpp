// Reading values from large data files through the dataset access class: a
// fixed-format text file of 10^6 lines and a dBase table of 10^6 rows, each
// made once in a scratch folder (10 parameters x 100 locations x 1000 hourly
// time steps).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/DateFormat.h"
#include "viewer/dataset/clsKyd.h"

namespace {

using namespace kyd::dataset;
namespace fs = std::filesystem;

constexpr int kPars = 10;
constexpr int kLocs = 100;
constexpr int kTimes = 1000;
constexpr double kStart = 36892.0;  // 2001-01-01
constexpr double kHour = 1.0 / 24.0;
// Added to date values to give the Julian numbers passed in the selection.
constexpr double kJulianDateZero = 2415018.5;

std::string parName(int p) { return "Par" + std::to_string(p); }
std::string locName(int l) {
    char buffer[16];
    // Three digits, zero-padded, e.g. Loc007, so every name has 6 characters.
    std::snprintf(buffer, sizeof buffer, "Loc%03d", l);
    return buffer;
}
std::string timeText(int t) {
    return kyd::platform::runtime::formatDate(kStart + t * kHour, "yyyy-mm-dd hh:mm:ss");
}
// Encodes all three indices: valueOf(2, 5, 300) = 2000 + 5 + 0.3 = 2005.3.
float valueOf(int p, int l, int t) { return static_cast<float>(p * 1000 + l + t * 0.001); }

// Fits text to exactly width characters, padding with spaces or cutting off the end.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct Files {
    fs::path folder;
    std::string fix;
    std::string dbf;
};

void writeFixedFormat(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    // Three header lines, then one CRLF-terminated line per value.
    out << "Benchmark data\r\nGenerated\r\nParameter           Location            Date\r\n";
    std::string line;
    // Parameter varies fastest, then location, then time; the columns start at 0, 20 and 40, and
    // the value at 59 after the 19-character time.
    for (int t = 0; t < kTimes; ++t) {
        const std::string time = padded(timeText(t), 19);
        for (int l = 0; l < kLocs; ++l)
            for (int p = 0; p < kPars; ++p) {
                line = padded(parName(p), 20) + padded(locName(l), 20) + time;
                line += std::to_string(valueOf(p, l, t));
                line += "\r\n";
                out << line;
            }
    }
}

// A dBase III table with SUBST C(20), STAT C(20), DATE D, TIME N(6,0), VALUE N(20,6).
void writeDbf(const std::string& file) {
    struct Field {
        const char* name;
        char type;
        unsigned char length;
        unsigned char decimals;
    };
    const Field fields[] = {{"SUBST", 'C', 20, 0},
                            {"STAT", 'C', 20, 0},
                            {"DATE", 'D', 8, 0},
                            {"TIME", 'N', 6, 0},
                            {"VALUE", 'N', 20, 6}};
    const int nFields = 5;
    // Record length 75: one deletion-flag byte plus the five field widths.
    const int recordLength = 1 + 20 + 20 + 8 + 6 + 20;
    // Header of 193 bytes: the 32-byte table header, one 32-byte descriptor per field, and the
    // 0x0D terminator.
    const int headerLength = 32 + 32 * nFields + 1;
    // 10 × 100 × 1000 = 10^6 records, one per value.
    const std::uint32_t records = kPars * kLocs * kTimes;

    std::ofstream out(file, std::ios::binary);
    unsigned char header[32] = {};
    header[0] = 0x03;
    header[1] = 101;
    header[2] = 1;
    header[3] = 1;
    // The record count fills bytes 4–7; header and record lengths go as 16-bit little-endian
    // values at bytes 8–9 and 10–11.
    std::memcpy(header + 4, &records, 4);
    header[8] = headerLength & 0xFF;
    header[9] = headerLength >> 8;
    header[10] = recordLength & 0xFF;
    header[11] = recordLength >> 8;
    out.write(reinterpret_cast<const char*>(header), 32);
    for (const Field& f : fields) {
        unsigned char descriptor[32] = {};
        // Field name in the first bytes of the descriptor, zero-filled after; type at byte 11,
        // length at 16, decimals at 17.
        std::memcpy(descriptor, f.name, std::strlen(f.name));
        descriptor[11] = static_cast<unsigned char>(f.type);
        descriptor[16] = f.length;
        descriptor[17] = f.decimals;
        out.write(reinterpret_cast<const char*>(descriptor), 32);
    }
    out.put('\x0D');
    std::string record;
    char number[32];
    for (int t = 0; t < kTimes; ++t) {
        const double when = kStart + t * kHour;
        const std::string day = kyd::platform::runtime::formatDate(when, "yyyymmdd");
        const int hhmm = std::stoi(kyd::platform::runtime::formatDate(when, "hhnn"));
        // The formatted time is read as an integer and right-aligned in 6 characters, matching
        // TIME N(6,0).
        std::snprintf(number, sizeof number, "%6d", hhmm);
        const std::string time = number;
        for (int l = 0; l < kLocs; ++l)
            for (int p = 0; p < kPars; ++p) {
                std::snprintf(number, sizeof number, "%20.6f", valueOf(p, l, t));
                // Blank deletion flag (record kept) + SUBST + STAT + DATE + TIME + VALUE, 75 bytes
                // in all.
                record =
                    " " + padded(parName(p), 20) + padded(locName(l), 20) + day + time + number;
                out << record;
            }
    }
    // End-of-file marker after the last record.
    out.put('\x1A');
}

const Files& files() {
    // Both files are made once, on the first call; later calls return the same paths.
    static const Files made = [] {
        Files f;
        f.folder = fs::temp_directory_path() / ("dataset_bench_" + std::to_string(::getpid()));
        fs::create_directories(f.folder);
        f.fix = (f.folder / "large.fix").string();
        f.dbf = (f.folder / "large.dbf").string();
        writeFixedFormat(f.fix);
        writeDbf(f.dbf);
        return f;
    }();
    return made;
}

// Each list is built with 1 as its first argument, and the indices pushed into them are 1-based.
struct Selection {
    StringList par{1, std::vector<std::string>{}};
    IntList parIdx{1, std::vector<std::int32_t>{}};
    StringList loc{1, std::vector<std::string>{}};
    IntList locIdx{1, std::vector<std::int32_t>{}};
    StringList tim{1, std::vector<std::string>{}};
    DoubleList julians{1, std::vector<double>{}};
    IntList timIdx{1, std::vector<std::int32_t>{}};
};

// Every step-th item of each dimension.
Selection select(int parStep, int locStep, int timeStep) {
    Selection s;
    for (int p = 0; p < kPars; p += parStep) {
        s.par.items.push_back(parName(p));
        s.parIdx.items.push_back(p + 1);
    }
    for (int l = 0; l < kLocs; l += locStep) {
        s.loc.items.push_back(locName(l));
        s.locIdx.items.push_back(l + 1);
    }
    for (int t = 0; t < kTimes; t += timeStep) {
        s.tim.items.push_back(timeText(t));
        // Times are given three ways: as text, as Julian number and as 1-based index.
        s.julians.items.push_back(kStart + t * kHour + kJulianDateZero);
        s.timIdx.items.push_back(t + 1);
    }
    return s;
}

void readValues(benchmark::State& state, const std::string& file, int parStep, int locStep,
                int timeStep) {
    // select(5, 10, 10) picks parameters 0 and 5, locations 0, 10, ..., 90 and times 0, 10, ...,
    // 990: 2 × 10 × 100 = 2000 values.
    const Selection s = select(parStep, locStep, timeStep);
    // all is true only when every step is 1, and is passed for all three dimensions.
    const bool all = parStep == 1 && locStep == 1 && timeStep == 1;
    // One reader object serves every iteration.
    clsKyd kyd;
    ValueArray values;
    for (auto _ : state) {
        const KydError code = kyd.funGetVal(file, s.par, s.parIdx, s.loc, s.locIdx, s.tim,
                                            s.julians, s.timIdx, values, 0, 0, all, all, all);
        // A nonzero code stops the benchmark with the code and the last error text; the break ends
        // the loop.
        if (code != 0) {
            state.SkipWithError(
                ("code " + std::to_string(code) + ": " + kyd.strLastError()).c_str());
            break;
        }
        benchmark::DoNotOptimize(values.values.data());
    }
    // Set once, from the result of the last iteration.
    state.counters["values"] = static_cast<double>(values.values.size());
}

void BM_FixedFormatAllValues(benchmark::State& state) { readValues(state, files().fix, 1, 1, 1); }
void BM_FixedFormatSomeValues(benchmark::State& state) {
    readValues(state, files().fix, 5, 10, 10);
}
void BM_DbfAllValues(benchmark::State& state) { readValues(state, files().dbf, 1, 1, 1); }
void BM_DbfSomeValues(benchmark::State& state) { readValues(state, files().dbf, 5, 10, 10); }

void BM_FixedFormatTimes(benchmark::State& state) {
    clsKyd kyd;
    DoubleList times;
    bool equidistant = false;
    for (auto _ : state) {
        if (kyd.funGetTim(files().fix, times, equidistant, true) != 0) {
            state.SkipWithError(kyd.strLastError().c_str());
            break;
        }
    }
    state.counters["times"] = times.count();
}

void BM_DbfLocations(benchmark::State& state) {
    clsKyd kyd;
    StringList names;
    IntList codes;
    for (auto _ : state) {
        if (kyd.funGetLoc(files().dbf, names, codes, false) != 0) {
            state.SkipWithError(kyd.strLastError().c_str());
            break;
        }
    }
    state.counters["locations"] = names.count();
}

void BM_DbfTimes(benchmark::State& state) {
    clsKyd kyd;
    DoubleList times;
    bool equidistant = false;
    for (auto _ : state) {
        if (kyd.funGetTim(files().dbf, times, equidistant, true) != 0) {
            state.SkipWithError(kyd.strLastError().c_str());
            break;
        }
    }
    state.counters["times"] = times.count();
}

BENCHMARK(BM_FixedFormatAllValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixedFormatSomeValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixedFormatTimes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfAllValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfSomeValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfLocations)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Removes the scratch folder after the run.
struct Cleanup {
    // Builds the same path as files() from the process id; the error_code overload keeps a removal
    // failure from throwing during exit.
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("dataset_bench_" + std::to_string(::getpid())),
                       ec);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
