// KydLocationSelector and KydTimeSelector.
#include "chartserver/reader/KydSelectors.h"

#include <cmath>
#include <limits>

#include "platform/com/ComError.h"

namespace kyd::chart {

// Counts locations from first to last by step as 1 + (last - first) / step, rounded to nearest
// with halves to even under the default rounding mode. First 10, last 30, step 10 gives 3. First
// 0, last 5, step 2 gives 2.5, which rounds to 2, so 3. A step pointing away from last, as 10 to
// 30 by -10, gives -1 and so 1.
std::int32_t locationSelectionCount(std::int32_t first, std::int32_t last, std::int32_t step) {
    // A step of 0 would divide by zero, so it counts as one location.
    if (step == 0) return 1;
    const double count =
        1 + std::nearbyint((static_cast<double>(last) - static_cast<double>(first)) / step);
    // Written as !(count >= 1) so that a NaN also falls to 1, like a count below 1 or beyond
    // int32.
    if (!(count >= 1) || count > std::numeric_limits<std::int32_t>::max()) return 1;
    return static_cast<std::int32_t>(count);
}

std::int32_t timeSelectionCount(double first, double last, double step) {
    // In whole milliseconds: a step taken as the difference of two Julian days is a few
    // microseconds off, which must not cost the last time of a selection. Files count time
    // in whole seconds.
    constexpr double kMillisecondsPerDay = 86400000.0;
    // Span and step both become whole milliseconds before dividing. A step of 1/24 day rounds to
    // 3600000 and a 3-hour span to 10800000 even when the Julian days differ by a hair, so the
    // count is 4, not 3.
    const double span = std::nearbyint((last - first) * kMillisecondsPerDay);
    const double stepMs = std::nearbyint(step * kMillisecondsPerDay);
    // Non-finite values, a zero step and magnitudes above 9e18 give 1. The bound stays under the
    // int64 maximum, so the casts below are defined.
    if (!std::isfinite(span) || !std::isfinite(stepMs) || stepMs == 0 || std::fabs(span) > 9e18 ||
        std::fabs(stepMs) > 9e18)
        return 1;
    const auto spanInt = static_cast<std::int64_t>(span);
    const auto stepInt = static_cast<std::int64_t>(stepMs);
    std::int64_t steps = spanInt / stepInt;
    // Integer division truncates toward zero; when the signs differ and a remainder is left, this
    // turns it into floor. Span -5, step 2: -5 / 2 is -2, made -3, count -2, reported as 1. Span
    // 5, step 2 gives 2, count 3.
    if (spanInt % stepInt != 0 && (spanInt < 0) != (stepInt < 0)) --steps;
    const std::int64_t count = steps + 1;
    if (count < 1 || count > std::numeric_limits<std::int32_t>::max()) return 1;
    return static_cast<std::int32_t>(count);
}

KydLocationSelector::KydLocationSelector() = default;

void* KydLocationSelector::interfacePointer(const com::Guid& iid) noexcept {
    // Answers the selector interface's IID with this object; other IIDs go to the com::Object
    // base.
    if (iid == _KydLocationSelector::IID) return static_cast<_KydLocationSelector*>(this);
    return Object::interfacePointer(iid);
}

// The index check shared by every per-dimension accessor except Count. Only 0, 1 and 2 exist, one
// row of three in table_ each.
std::size_t KydLocationSelector::dimension(std::int32_t DimensionIndex) {
    if (DimensionIndex < 0 || DimensionIndex > 2) {
        throw com::ComError(com::errors::SubscriptOutOfRange, "KydLocationSelector",
                            "Subscript out of range");
    }
    return static_cast<std::size_t>(DimensionIndex);
}

void KydLocationSelector::setFirst(KydLocationPtr location, std::int32_t DimensionIndex) {
    const std::size_t d = dimension(DimensionIndex);
    // The ID is read before the pointer is moved into first_, because the move empties location. A
    // null location leaves ID 0 in the table.
    table_[3 * d] = location ? location->ID() : 0;
    first_[d] = std::move(location);
}

void KydLocationSelector::setLast(KydLocationPtr location, std::int32_t DimensionIndex) {
    const std::size_t d = dimension(DimensionIndex);
    table_[3 * d + 1] = location ? location->ID() : 0;
    last_[d] = std::move(location);
}

void KydLocationSelector::setStepSize(std::int32_t step, std::int32_t DimensionIndex) {
    table_[3 * dimension(DimensionIndex) + 2] = step;
}

std::int32_t KydLocationSelector::StepSize(std::int32_t DimensionIndex) {
    return table_[3 * dimension(DimensionIndex) + 2];
}

KydLocationPtr KydLocationSelector::Last(std::int32_t DimensionIndex) {
    return last_[dimension(DimensionIndex)];
}

KydLocationPtr KydLocationSelector::First(std::int32_t DimensionIndex) {
    return first_[dimension(DimensionIndex)];
}

std::int32_t KydLocationSelector::Count(std::int32_t DimensionIndex) {
    // Unlike the other accessors, an index outside 0..2 does not throw here but gives 1.
    if (DimensionIndex < 0 || DimensionIndex > 2) return 1;
    const std::size_t d = static_cast<std::size_t>(DimensionIndex);
    return locationSelectionCount(table_[3 * d], table_[3 * d + 1], table_[3 * d + 2]);
}

void* KydTimeSelector::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == _KydTimeSelector::IID) return static_cast<_KydTimeSelector*>(this);
    return Object::interfacePointer(iid);
}

void KydTimeSelector::setFirst(KydTimePtr time) {
    // The table takes the Julian day and a null time writes 0. The step, table_[2], starts at 0,
    // so Count gives 1 until setStepSize is called.
    table_[0] = time ? time->JulianDate() : 0;
    first_ = std::move(time);
}

void KydTimeSelector::setLast(KydTimePtr time) {
    table_[1] = time ? time->JulianDate() : 0;
    last_ = std::move(time);
}

std::int32_t KydTimeSelector::Count() {
    return timeSelectionCount(table_[0], table_[1], table_[2]);
}

}  // namespace kyd::chart
