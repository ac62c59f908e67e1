// Fuzzing the slab reader of the streaming export: the values of a selection read block by
// block from two history or map files and merged (the first file's value wins), as an export
// too large to gather reads them.
//
// Input: eight bytes of settings, then the first file, optionally followed by "#2ND#\n" and
// the second file (without it, the first file is read twice, once as a map file). Settings:
// rows of parameters, locations and times of the selection (1 to 8 each); the block size of
// each dimension (parameters and locations 1 to 4, times 1 to 8); and a seed that decides
// which rows each file holds and under which of its own indices (up to one beyond its count).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DatasetReading.h"
#include "FuzzSupport.h"
#include "viewer/dataset/SlabReader.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"

namespace {

using kyd::dataset::Range;
using kyd::dataset::SlabReader;
using kyd::dataset::SourceFile;

constexpr size_t kCountsOffset = 160;
constexpr int32_t kMaxMapSegments = 4096;

// Which of the file's indices (from 1) row `row` of a dimension holds, or -1.
std::vector<int32_t> indices(int32_t rows, int32_t fileCount, uint32_t seed) {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < rows; ++r) {
        const uint32_t pick = (seed >> (3 * (r % 8))) + static_cast<uint32_t>(r);
        const int32_t k = static_cast<int32_t>(pick % static_cast<uint32_t>(fileCount + 2));
        out.push_back(k == 0 ? -1 : k);
    }
    return out;
}

// The location count in a history or map file's header, 0 when the header is cut short.
int32_t segmentsClaimed(std::string_view file) {
    int32_t n = 0;
    if (file.size() >= kCountsOffset + 8) std::memcpy(&n, file.data() + kCountsOffset + 4, 4);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyd::fuzz::prepareDatasetReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile first("slab/a.his");
    static kyd::fuzz::MemoryFile second("slab/b.his");
    static kyd::fuzz::MemoryFile secondAsMap("slab/b.map");
    kyd::fuzz::InputHeader header(data, size);
    const int32_t nPar = header.byte() % 8 + 1, nLoc = header.byte() % 8 + 1,
                  nTim = header.byte() % 8 + 1;
    const uint8_t blocks = header.byte();
    const uint32_t seed = header.u32();
    const auto [a, b] = kyd::fuzz::splitAt(header.rest(), "#2ND#\n");
    first.set(a);
    // Read as a map file, a file without a time step may claim up to a million segments,
    // and opening it names and describes each: right, but slow, so such files are read as
    // history files only (whose header holds every location, so its size bounds them).
    const bool twice = b.empty() && segmentsClaimed(a) <= kMaxMapSegments;
    (twice ? secondAsMap : second).set(b.empty() ? a : b);

    std::vector<SourceFile> files;
    uint32_t fileSeed = seed;
    for (const auto* file : {&first, twice ? &secondAsMap : &second}) {
        auto dataset = kyd::plt::OpenDataSet(file->path(), 1);
        if (!dataset) continue;
        SourceFile source{file->path(), dataset, {}, {}, {}};
        source.parIndex = indices(nPar, dataset->NPars(), fileSeed);
        source.locIndex = indices(nLoc, dataset->NLocs(), fileSeed * 7 + 1);
        source.timIndex = indices(nTim, dataset->NTimes(), fileSeed * 13 + 5);
        files.push_back(std::move(source));
        fileSeed = fileSeed * 2654435761u + 1;
    }
    if (files.empty()) return 0;

    try {
        SlabReader reader(files, nPar, nLoc, nTim, -999.0f);
        const int32_t step[3] = {blocks % 4 + 1, (blocks >> 2) % 4 + 1, (blocks >> 4) % 8 + 1};
        std::vector<float> out;
        for (int32_t t = 0; t < nTim; t += step[2])
            for (int32_t l = 0; l < nLoc; l += step[1])
                for (int32_t p = 0; p < nPar; p += step[0]) {
                    const Range par{p, std::min(step[0], nPar - p)};
                    const Range loc{l, std::min(step[1], nLoc - l)};
                    const Range tim{t, std::min(step[2], nTim - t)};
                    out.assign(static_cast<size_t>(par.count * loc.count * tim.count), 0.0f);
                    reader.read(par, loc, tim, out.data());
                }
    } catch (const std::runtime_error&) {
        // A file the library refuses to read is reported, not a fault.
    }
    return 0;
}
