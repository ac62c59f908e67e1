// Fuzzing the history/map file library through its C interface, the way the viewer reads a
// file: open, counts, names, identifiers, descriptions, header lines, times, the records in
// turn and a selection.
//
// Input: the bytes of the data file, optionally followed by "#DSC#\n" and the text of its
// description file. Each input is read both as a history file and as a map file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/zevozuv/zevozuv.h"

namespace {

// Counts and sizes a read is attempted with; larger ones still go to the library, which must
// refuse them, but the harness does not allocate for them.
constexpr int32_t kMaxItems = 1 << 16;
constexpr int64_t kMaxValues = 1 << 20;

struct Files {
    kyd::fuzz::MemoryFile his{"data/f.his"};
    kyd::fuzz::MemoryFile hisDescriptions{"data/f.his.dsc"};
    kyd::fuzz::MemoryFile map{"data/f.map"};
    kyd::fuzz::MemoryFile mapDescriptions{"data/f.map.dsc"};
};

void readNames(int32_t handle, int32_t np, int32_t nl) {
    for (int32_t width : {20, 7, 33}) {
        if (np > 0 && np <= kMaxItems) {
            std::vector<char> block(static_cast<size_t>(np) * width);
            TVOFPLTGETPARS(&handle, &np, block.data(), width);
        }
        if (nl > 0 && nl <= kMaxItems) {
            std::vector<char> block(static_cast<size_t>(nl) * width);
            TVOFPLTGETLOCS(&handle, &nl, block.data(), width);
        }
    }
    if (nl > 0 && nl <= kMaxItems) {
        std::vector<int32_t> ids(static_cast<size_t>(nl));
        TVOFPLTGETINTIDS(&handle, &nl, ids.data());
    }
    for (int32_t kind : {1, 2}) {
        int32_t n = kind == 1 ? np : nl;
        if (n < 1 || n > kMaxItems) continue;
        std::vector<char> block(static_cast<size_t>(n) * 60);
        TVOFPLTGETDESCRIPTIONS(&handle, &kind, &n, block.data(), 60);
    }
    char line[1000];
    for (int32_t i = 0; i <= 5; ++i) TVOFPLTGETHEADERLINE(&handle, &i, line);
}

void readValues(int32_t handle, int32_t np, int32_t nl, int32_t nt) {
    if (nt > 0 && nt <= kMaxItems) {
        std::vector<double> times(static_cast<size_t>(nt));
        TVOFPLTGETTIMES(&handle, &nt, times.data());
        int32_t more = nt + 1;
        std::vector<double> beyond(static_cast<size_t>(more));
        TVOFPLTGETTIMES(&handle, &more, beyond.data());
    }
    // A record of a map file may be far larger than the file when it holds none.
    const int64_t perRecord = static_cast<int64_t>(np) * nl;
    if (np < 1 || nl < 1 || nt < 1 || perRecord > kMaxValues) return;
    std::vector<float> record(static_cast<size_t>(perRecord));
    double julian = 0;
    for (int32_t t = 0; t < std::min(nt, 3) + 1; ++t)
        TVOFPLTGETNEXTFLOATS(&handle, &np, &nl, &julian, record.data());
    // First and last of every dimension, repeated, then one beyond the counts.
    std::vector<int32_t> pars{1, np, 1}, locs{nl, 1}, times{nt, 1, (nt + 1) / 2};
    int32_t npSel = 3, nlSel = 2, ntSel = 3;
    std::vector<float> values(static_cast<size_t>(npSel * nlSel * ntSel));
    TVOFPLTGETSELECTIONFLOATS(&handle, &npSel, pars.data(), &nlSel, locs.data(), &ntSel,
                              times.data(), values.data());
    pars[2] = np + 1;
    times[2] = nt + 1;
    TVOFPLTGETSELECTIONFLOATS(&handle, &npSel, pars.data(), &nlSel, locs.data(), &ntSel,
                              times.data(), values.data());
}

void readFile(const std::string& path) {
    int32_t handle = TVOFPLTGETDATASET(path.c_str(), static_cast<int32_t>(path.size()));
    if (handle == 0) return;
    const int32_t np = TVOFPLTGETNPARS(&handle);
    const int32_t nl = TVOFPLTGETNLOCS(&handle);
    const int32_t nt = TVOFPLTGETNTIMES(&handle);
    readNames(handle, np, nl);
    readValues(handle, np, nl, nt);
    TVOFPLTCLOSE(&handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files files;
    const auto [bytes, descriptions] =
        kyd::fuzz::splitAt(std::string_view(reinterpret_cast<const char*>(data), size), "#DSC#\n");
    files.his.set(bytes);
    files.hisDescriptions.set(descriptions);
    files.map.set(bytes);
    files.mapDescriptions.set(descriptions);
    readFile(files.his.path());
    readFile(files.map.path());
    return 0;
}
