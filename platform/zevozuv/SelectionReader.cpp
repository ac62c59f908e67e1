// Planned, batched reading of value selections.
#include "platform/zevozuv/SelectionReader.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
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
// Reads straight into the caller's array go this far in one call, in at most this many parts.
constexpr uint64_t kDirectBatchBytes = 64u << 20;
constexpr uint64_t kMaxVectors = 1024;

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
        std::memcpy(slice + s.output, source + (s.recordValue - run.first),
                    s.count * sizeof(float));
    }
}

// How many time indices from `i` on are consecutive record numbers, at most `limit`.
size_t consecutive(std::span<const int32_t> times, size_t i, uint64_t limit) {
    size_t k = 1;
    while (i + k < times.size() && k < limit && times[i + k] == times[i + k - 1] + 1) ++k;
    return k;
}

// Consecutive records read in one call into a scratch buffer, then copied out.
void readBatch(int fd, const std::string& path, const PltLayout& layout,
               std::span<const int32_t> times, const std::vector<Segment>& segments, const Run& run,
               uint64_t sliceSize, float* values, std::vector<float>& scratch) {
    const uint64_t recordValues = layout.recordSize() / sizeof(float);  // the time counts as one
    const uint64_t length = (times.size() - 1) * recordValues + (run.end - run.first);
    scratch.resize(length);
    const uint64_t offset = layout.recordOffset(static_cast<uint64_t>(times[0] - 1)) +
                            sizeof(int32_t) + run.first * sizeof(float);
    readExactlyAt(fd, scratch.data(), length * sizeof(float), offset, path);
    for (size_t j = 0; j < times.size(); ++j) {
        copySegments(segments, run, scratch.data() + j * recordValues, values + sliceSize * j);
    }
}

// The selection is one stretch of each record that lands contiguously in the output: read
// consecutive records straight into the output with vectored reads, the bytes between the
// stretches going to a small discard buffer.
void readDirect(int fd, const std::string& path, const PltLayout& layout,
                std::span<const int32_t> times, const Segment& segment, uint64_t sliceSize,
                float* values) {
    const uint64_t wanted = segment.count * sizeof(float);
    const uint64_t gap = layout.recordSize() - wanted;
    std::vector<char> discard(gap);
    const uint64_t perBatch = std::min<uint64_t>(
        kMaxVectors / 2, std::max<uint64_t>(1, kDirectBatchBytes / layout.recordSize()));
    std::vector<iovec> parts;
    std::vector<float> scratch;
    const Run run{segment.recordValue, segment.recordValue + segment.count, 0, 1};
    const std::vector<Segment> single{segment};
    for (size_t i = 0; i < times.size();) {
        const size_t k = consecutive(times, i, perBatch);
        parts.clear();
        for (size_t j = 0; j < k; ++j) {
            if (j > 0 && gap > 0) parts.push_back({discard.data(), gap});
            parts.push_back({values + sliceSize * (i + j) + segment.output, wanted});
        }
        const uint64_t offset = layout.recordOffset(static_cast<uint64_t>(times[i] - 1)) +
                                sizeof(int32_t) + segment.recordValue * sizeof(float);
        const uint64_t total = k * wanted + (k - 1) * gap;
        ssize_t got;
        do {
            got = ::preadv(fd, parts.data(), static_cast<int>(parts.size()),
                           static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw errorFromErrno(errno, "Read error", path, false);
        if (static_cast<uint64_t>(got) != total) {
            // Cut short (a signal, a limit of the system, the file shrinking): the slower way.
            readBatch(fd, path, layout, times.subspan(i, k), single, run, sliceSize,
                      values + sliceSize * i, scratch);
        }
        i += k;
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
    std::vector<float> scratch;

    // From the end of the wanted values of one record to the start of those of the next.
    const Run& only = runs.front();
    const bool batched =
        runs.size() == 1 && (layout.valuesPerRecord() - only.end) + 1 + only.first <= kGapValues;
    if (batched && only.segEnd - only.segBegin == 1 &&
        segments[only.segBegin].count == only.end - only.first) {
        readDirect(fd, path, layout, times, segments[only.segBegin], sliceSize, values);
        return;
    }
    if (batched) {
        const uint64_t perBatch = std::max<uint64_t>(1, kBatchBytes / layout.recordSize());
        for (size_t i = 0; i < times.size();) {
            const size_t k = consecutive(times, i, perBatch);
            readBatch(fd, path, layout, times.subspan(i, k), segments, only, sliceSize,
                      values + sliceSize * i, scratch);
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
