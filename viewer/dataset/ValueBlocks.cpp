// Blocks of the value array, the binding of streamed values, value buffers.
#include "viewer/dataset/ValueBlocks.h"

#include <new>

namespace kyd::dataset {

namespace {

// The bindings in force, innermost first (an export runs on one thread).
thread_local const StreamedValues* innermost = nullptr;

// Two to the 21st floats of four bytes each; a count of zero maps back to this value.
constexpr std::size_t kDefaultBlockValues = std::size_t{1} << 21;  // 8 MB of floats
std::size_t blockValues = kDefaultBlockValues;

}  // namespace

// Loops time outermost and parameter innermost, so out moves one float per value in the
// interface's order p + par.count * (l + loc.count * t); e.g. with par.count 2 and loc.count 3, p
// 1, l 2, t 1 lands at 11.
void ArrayBlocks::read(Range par, Range loc, Range tim, float* out) {
    for (std::int32_t t = 0; t < tim.count; ++t)
        for (std::int32_t l = 0; l < loc.count; ++l)
            for (std::int32_t p = 0; p < par.count; ++p)
                *out++ =
                    values_.values[valueOffset(values_, static_cast<std::size_t>(loc.first + l),
                                               static_cast<std::size_t>(par.first + p),
                                               static_cast<std::size_t>(tim.first + t))];
}

// previous_ keeps the binding that was innermost, forming a per-thread stack.
StreamedValues::StreamedValues(const ValueArray& placeholder, ValueBlocks& source,
                               ExportProgress* progress)
    : placeholder_(placeholder), source_(source), progress_(progress), previous_(innermost) {
    innermost = this;
}

// Bindings must end in reverse order of creation, as scoped objects do, for this pop to restore
// the right one.
StreamedValues::~StreamedValues() { innermost = previous_; }

const StreamedValues* StreamedValues::of(const ValueArray& values) {
    // Matches by address, not contents, and the innermost binding of an array wins.
    for (const StreamedValues* b = innermost; b != nullptr; b = b->previous_)
        if (&b->placeholder_ == &values) return b;
    return nullptr;
}

std::size_t exportBlockValues() { return blockValues; }

void setExportBlockValues(std::size_t count) {
    blockValues = count == 0 ? kDefaultBlockValues : count;
}

std::unique_ptr<float[]> allocateValues(std::size_t count, const char* purpose) {
    try {
        return std::unique_ptr<float[]>(new float[count]);
    } catch (const std::bad_alloc&) {
        // Megabytes are rounded up: 300000 values are 1200000 bytes, shown as 2 MB.
        throw std::runtime_error("Not enough memory for " + std::to_string(count) + " values (" +
                                 std::to_string((count * sizeof(float) + (1 << 20) - 1) >> 20) +
                                 " MB) " + purpose);
    }
}

}  // namespace kyd::dataset
