// The selector tables of a value request, and how their identifiers and times are found in
// a file: counts, the locations and times they name, and the matching of those to the file's
// list positions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvokyd {

// Number of locations of one dimension of a location selection: 1 + (last - first) / step
// rounded half to even; 1 when that is below 1, beyond an int32 or the step is 0 (the
// chart server's selectors count the same way).
int64_t locationCount(int32_t first, int32_t last, int32_t step);

// Times of a selection are counted and stepped in whole milliseconds: a step taken as the
// difference of two Julian days (as clients take it from a file's times) is a few
// microseconds off, and over many steps that would lose or shift records. Files count time in
// whole seconds, so the rounding never moves a real time.
// Days as whole milliseconds; nothing when not finite or beyond an int64.
std::optional<int64_t> millisecondsOf(double days);

// Number of times of a time selection: 1 + whole part of (last - first) / step, both in whole
// milliseconds; 1 when that is below 1 or beyond an int32, or the step is below half a
// millisecond or a value is not finite.
int64_t timeCount(double first, double last, double step);

// The k-th time (from 0) of a selection that starts at `first` (a Julian day).
double timeOfSelection(double first, int64_t k, double step);

// Finds identifiers: the first list position (from 0) of each identifier.
class IdIndex {
  public:
    explicit IdIndex(std::span<const int32_t> ids);
    std::optional<int32_t> find(int64_t id) const;

  private:
    std::vector<std::pair<int32_t, int32_t>> sorted_;  // (id, position), by id then position
};

// Finds times: the list position (from 0) of the time nearest to a Julian day within a
// tolerance, the first in file order among equal times.
class TimeIndex {
  public:
    explicit TimeIndex(std::span<const double> julians);
    std::optional<int32_t> find(double julian, double toleranceDays) const;

  private:
    std::vector<std::pair<double, int32_t>> sorted_;  // (time, position)
};

// The tolerance for matching a selection's time with a file's: half a second, kept below half
// a step so that neighbours never match.
double timeTolerance(double step);

}  // namespace tarvokyd
