// The values of an export read block by block instead of as one array: the
// writers ask for ranges of the selected parameters, locations and time steps
// and get them in the history/map library's order, so that an export of any
// size runs in bounded memory. The in-memory value array is one source; the
// data files themselves (SlabReader.h) are another.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "viewer/dataset/DatasetTypes.h"

namespace kyd::dataset {

// Positions [first, first + count) of one dimension of the selection, from 0.
struct Range {
    std::int32_t first = 0;
    std::int32_t count = 0;
};

class ValueBlocks {
  public:
    virtual ~ValueBlocks() = default;

    virtual std::int32_t nPar() const = 0;
    virtual std::int32_t nLoc() const = 0;
    virtual std::int32_t nTim() const = 0;

    // Fills out[p + par.count * (l + loc.count * t)] (p, l, t from the start of
    // each range) with the selection's values; the ranges lie inside the counts.
    // Throws std::runtime_error with a readable text when the values cannot be read.
    virtual void read(Range par, Range loc, Range tim, float* out) = 0;
};

// The value array [location, parameter, time] as a source of blocks.
class ArrayBlocks : public ValueBlocks {
  public:
    explicit ArrayBlocks(const ValueArray& values) : values_(values) {}
    std::int32_t nPar() const override { return values_.count[1]; }
    std::int32_t nLoc() const override { return values_.count[0]; }
    std::int32_t nTim() const override { return values_.count[2]; }
    void read(Range par, Range loc, Range tim, float* out) override;

  private:
    const ValueArray& values_;
};

// Told how far an export has come; may ask it to stop.
class ExportProgress {
  public:
    virtual ~ExportProgress() = default;
    // done of total values written, bytes of the target so far. False asks the
    // export to stop: it then throws ExportCancelled and leaves any earlier
    // target as it was.
    virtual bool update(std::uint64_t done, std::uint64_t total, std::uint64_t bytes) = 0;
};

class ExportCancelled : public std::runtime_error {
  public:
    ExportCancelled() : std::runtime_error("The export was cancelled") {}
};

// An export whose value array stands for values read from elsewhere: while a
// StreamedValues lives, the writers that can stream (separated text, history,
// map and netCDF files, workbooks, tables) read the values of `placeholder`
// from `source` in blocks and report to `progress`. Writers that cannot stream find the placeholder empty
// and fail with a readable text. The objects must outlive the binding.
class StreamedValues {
  public:
    StreamedValues(const ValueArray& placeholder, ValueBlocks& source,
                   ExportProgress* progress = nullptr);
    ~StreamedValues();
    StreamedValues(const StreamedValues&) = delete;
    StreamedValues& operator=(const StreamedValues&) = delete;

    // The binding of an array, nullptr when it holds its own values.
    static const StreamedValues* of(const ValueArray& values);

    ValueBlocks& source() const { return source_; }
    ExportProgress* progress() const { return progress_; }

  private:
    const ValueArray& placeholder_;
    ValueBlocks& source_;
    ExportProgress* progress_;
    const StreamedValues* previous_;
};

// The number of values the streaming writers read and format at a time
// (about 2 million); tests make it small to exercise the block edges.
std::size_t exportBlockValues();
void setExportBlockValues(std::size_t count);  // 0 restores the default

// A value buffer of count floats; throws std::runtime_error saying that there
// is not enough memory (and for what) when it cannot be had.
std::unique_ptr<float[]> allocateValues(std::size_t count, const char* purpose);

}  // namespace kyd::dataset
