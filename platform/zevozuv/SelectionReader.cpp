// Planned, batched reading of value selections.
#include "platform/zevozuv/SelectionReader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/zevozuv/FileIo.h"
#include "platform/zevozuv/PltError.h"

namespace zevozuv {

namespace {

// A gap of up to this many values between two wanted stretches is read rather than skipped:
// cheaper than another system call.
constexpr uint64_t kGapValues = 1024;
// No single read is longer than this many values (bounded scratch memory).
constexpr uint64_t kMaxRunValues = 2u << 20;
// Whole records are read this many bytes at a time.
constexpr uint64_t kBatchBytes = 8u << 20;

// Values contiguous in the record and in the output slice of one time step.
struct Segment {
    uint64_t recordValue;  // first value's position among the record's values
    uint64_t output;       // its position in the output slice
    uint64_t count;
};

// One read: values [first, end) of a record, serving segments [segBegin, segEnd).
struct Run {
    uint64_t first;
    uint64_t end;
    size_t segBegin;
    size_t segEnd;
};

// Index values paired with their positions in the caller's list, sorted by index.
std::vector<std::pair<uint64_t, uint64_t>> sortedIndices(std::span<const int32_t> indices,
                                                         int32_t count, const char* what) {
    std::vector<std::pair<uint64_t, uint64_t>> sorted;
    sorted.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 1 || indices[i] > count) {
            throw interfaceError(std::string(what) + " index " + std::to_string(indices[i]) +
                                 " out of range 1.." + std::to_string(count));
        }
        sorted.emplace_back(static_cast<uint64_t>(indices[i] - 1), i);
    }
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<Segment> makeSegments(const PltLayout& layout,
                                  const std::vector<std::pair<uint64_t, uint64_t>>& pars,
                                  const std::vector<std::pair<uint64_t, uint64_t>>& locs) {
    const uint64_t np = pars.size();
    const uint64_t nPars = static_cast<uint64_t>(layout.nPars());
    std::vector<Segment> segments;
    for (const auto& [loc, locPos] : locs) {
        for (const auto& [par, parPos] : pars) {
            const uint64_t recordValue = loc * nPars + par;
            const uint64_t output = parPos + np * locPos;
            if (!segments.empty()) {
                Segment& last = segments.back();
                if (recordValue == last.recordValue + last.count &&
                    output == last.output + last.count && last.count < kMaxRunValues) {
                    ++last.count;
                    continue;
                }
            }
            segments.push_back({recordValue, output, 1});
        }
    }
    return segments;
}

std::vector<Run> makeRuns(const std::vector<Segment>& segments) {
    std::vector<Run> runs;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const uint64_t end = s.recordValue + s.count;
        if (!runs.empty()) {
            Run& run = runs.back();
            const uint64_t newEnd = std::max(run.end, end);
            if (s.recordValue <= run.end + kGapValues && newEnd - run.first <= kMaxRunValues) {
                run.end = newEnd;
                run.segEnd = i + 1;
                continue;
            }
        }
        runs.push_back({s.recordValue, end, i, i + 1});
    }
    return runs;
}

void copySegments(const std::vector<Segment>& segments, const Run& run, const float* source,
                  float* slice) {
    for (size_t i = run.segBegin; i < run.segEnd; ++i) {
        const Segment& s = segments[i];
        std::memcpy(slice + s.output, source + (s.recordValue - run.first), s.count * sizeof(float));
    }
}

}  // namespace

void readSelection(int fd, const std::string& path, const PltLayout& layout, uint64_t nRecords,
                   std::span<const int32_t> pars, std::span<const int32_t> locs,
                   std::span<const int32_t> times, float* values) {
    const auto sortedPars = sortedIndices(pars, layout.nPars(), "Parameter");
    const auto sortedLocs = sortedIndices(locs, layout.nLocs(), "Location");
    for (int32_t t : times) {
        if (t < 1 || static_cast<uint64_t>(t) > nRecords) {
            throw interfaceError("Time index " + std::to_string(t) + " out of range 1.." +
                                 std::to_string(nRecords) + ": " + path);
        }
    }
    if (sortedPars.empty() || sortedLocs.empty() || times.empty()) return;

    const std::vector<Segment> segments = makeSegments(layout, sortedPars, sortedLocs);
    const std::vector<Run> runs = makeRuns(segments);
    const uint64_t sliceSize = static_cast<uint64_t>(pars.size()) * locs.size();
    const uint64_t recordValues = layout.recordSize() / sizeof(float);  // the time counts as one
    std::vector<float> scratch;

    // From the end of the wanted values of one record to the start of those of the next.
    const Run& only = runs.front();
    const bool batched = runs.size() == 1 &&
                         (layout.valuesPerRecord() - only.end) + 1 + only.first <= kGapValues;
    if (batched) {
        const uint64_t perBatch = std::max<uint64_t>(1, kBatchBytes / layout.recordSize());
        for (size_t i = 0; i < times.size();) {
            size_t k = 1;
            while (i + k < times.size() && k < perBatch && times[i + k] == times[i + k - 1] + 1) ++k;
            const uint64_t length = (k - 1) * recordValues + (only.end - only.first);
            scratch.resize(length);
            const uint64_t offset = layout.recordOffset(static_cast<uint64_t>(times[i] - 1)) +
                                    sizeof(int32_t) + only.first * sizeof(float);
            readExactlyAt(fd, scratch.data(), length * sizeof(float), offset, path);
            for (size_t j = 0; j < k; ++j) {
                copySegments(segments, only, scratch.data() + j * recordValues,
                             values + sliceSize * (i + j));
            }
            i += k;
        }
        return;
    }

    for (size_t i = 0; i < times.size(); ++i) {
        const uint64_t record = layout.recordOffset(static_cast<uint64_t>(times[i] - 1));
        float* slice = values + sliceSize * i;
        for (const Run& run : runs) {
            const uint64_t length = run.end - run.first;
            scratch.resize(length);
            readExactlyAt(fd, scratch.data(), length * sizeof(float),
                          record + sizeof(int32_t) + run.first * sizeof(float), path);
            copySegments(segments, run, scratch.data(), slice);
        }
    }
}

}  // namespace zevozuv
