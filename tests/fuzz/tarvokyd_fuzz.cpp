// Fuzzing the result-file reader library through its C interface, with the call sequence of
// the chart server's file object: dimensions, times, locations and parameters (all, and by a
// pattern), then the values of a few parameters for a selection of locations and times.
//
// Input: the bytes of a history or map file, optionally followed by "#PAT#\n" and a name
// pattern. Each input is read both as a history file and as a map file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/tarvokyd/tarvokyd.h"

namespace {

// Room for at most this many items is offered: a map file may claim far more segments than
// it holds values for, and the reader must still answer within the room.
constexpr int32_t kMaxItems = 4096;
constexpr int32_t kMaxSelected = 64;
constexpr size_t kField = 21;

struct Call {
    std::string file;  // padded with blanks, as the chart server passes it
    int32_t zero = 0, one = 1, error = 0;
    std::array<int16_t, 128> work{};

    int32_t dimension(const char* name) {
        int32_t dims[5] = {};
        int32_t isTime = name[0] == 't' ? 1 : 0;
        GETDIM(file.c_str(), &zero, name, &isTime, &zero, &zero, dims, &error, work.data());
        return error == 0 ? dims[1] : 0;
    }
};

std::vector<double> times(Call& c, int32_t n) {
    n = std::min(n, kMaxItems);
    if (n < 1) return {};
    std::vector<double> all(static_cast<size_t>(n)), types(static_cast<size_t>(n));
    const double everything[2] = {-1e30, 1e30};
    int32_t defs = 1, count = 0;
    GETTME(c.file.c_str(), &c.zero, everything, &defs, &c.zero, &c.zero, &n, all.data(),
           types.data(), &count, &c.error, c.work.data());
    all.resize(static_cast<size_t>(std::clamp(count, 0, n)));
    if (all.size() > 1) {
        // Two ranges, one given backwards, that overlap.
        const double ranges[4] = {all.back(), all[all.size() / 2], all.front(), all[1]};
        std::vector<double> some(all.size()), someTypes(all.size());
        defs = 2;
        GETTME(c.file.c_str(), &c.zero, ranges, &defs, &c.zero, &c.zero, &n, some.data(),
               someTypes.data(), &count, &c.error, c.work.data());
    }
    return all;
}

std::vector<int32_t> locations(Call& c, int32_t n, const std::string& pattern) {
    n = std::min(n, kMaxItems);
    if (n < 1) return {};
    std::vector<char> names(static_cast<size_t>(n) * kField);
    std::vector<int32_t> types(static_cast<size_t>(n)), ids(static_cast<size_t>(n));
    int32_t count = 0;
    GETLOC(c.file.c_str(), &c.zero, pattern.c_str(), &c.one, &c.zero, &c.zero, &n, names.data(),
           types.data(), ids.data(), &count, &c.error, c.work.data());
    ids.resize(static_cast<size_t>(std::clamp(count, 0, n)));
    return ids;
}

void parameters(Call& c, int32_t n, const std::string& pattern) {
    n = std::min(n, kMaxItems);
    if (n < 1) return;
    std::vector<char> names(static_cast<size_t>(n) * kField), units(names.size());
    std::vector<int32_t> types(static_cast<size_t>(n)), ids(static_cast<size_t>(n));
    int32_t count = 0;
    GETPAR(c.file.c_str(), &c.zero, pattern.c_str(), &c.one, &c.zero, &c.zero, &n, &c.zero,
           names.data(), units.data(), types.data(), ids.data(), &count, &c.error, c.work.data());
}

// The values of one parameter. The reader counts a time selection in whole milliseconds; the
// count the harness works out may be one off, so the neighbours are tried when it is refused.
void values(Call& c, int32_t parameter, const std::array<int32_t, 9>& locSel, int64_t nLoc,
            const std::array<double, 3>& timeSel, int64_t nTime) {
    float missing = -999.0f;
    for (int64_t n : {nLoc * nTime, nLoc * (nTime - 1), nLoc * (nTime + 1)}) {
        if (n < 1 || n > kMaxSelected * kMaxSelected) continue;
        std::vector<float> out(static_cast<size_t>(n));
        int32_t count = static_cast<int32_t>(n);
        GETMAT(c.file.c_str(), &c.zero, &parameter, locSel.data(), timeSel.data(), &missing,
               &c.one, &count, out.data(), &c.error, c.work.data());
        if (c.error != 22) return;
    }
}

void readFile(const std::string& path, const std::string& pattern) {
    Call c{path + std::string(64, ' ')};
    const std::vector<double> julians = times(c, c.dimension("tim"));
    const int32_t nl = c.dimension("loc");
    const std::vector<int32_t> ids = locations(c, nl, "*");
    // A pattern is tried on every location: up to a million segments for a map file that
    // holds no time step yet. Such scans are right but slow, and left out here.
    if (nl <= kMaxItems) locations(c, nl, pattern);
    const int32_t np = c.dimension("par");
    parameters(c, np, "*");
    parameters(c, np, pattern);
    if (ids.empty() || julians.empty()) return;

    // Consecutive identifiers from the first, and all times from the first to the last.
    const int64_t nLoc = std::min<int64_t>(kMaxSelected, ids.size());
    const int64_t lastId = std::min<int64_t>(int64_t{ids[0]} + nLoc - 1, INT32_MAX);
    const std::array<int32_t, 9> locSel{ids[0], static_cast<int32_t>(lastId), 1, 1, 1, 1, 1, 1, 1};
    const int64_t nTime = std::min<int64_t>(kMaxSelected, julians.size());
    const double step = nTime > 1 ? (julians[nTime - 1] - julians[0]) / double(nTime - 1) : 0.0;
    const std::array<double, 3> timeSel{julians[0], julians[nTime - 1], step};
    for (int32_t parameter : {1, np, np + 1})
        values(c, parameter, locSel, lastId - ids[0] + 1, timeSel, nTime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile his("data/f.his");
    static kyd::fuzz::MemoryFile map("data/f.map");
    const auto [bytes, pattern] =
        kyd::fuzz::splitAt(std::string_view(reinterpret_cast<const char*>(data), size), "#PAT#\n");
    // The pattern is a NUL-terminated text: it ends at a NUL inside it. Matching costs the
    // product of the lengths of name and pattern; the chart server's patterns are short, and
    // long ones would only slow the harness down.
    const std::string like(pattern.substr(0, std::min<size_t>(pattern.find('\0'), 64)));
    his.set(bytes);
    map.set(bytes);
    readFile(his.path(), like);
    readFile(map.path(), like);
    return 0;
}
