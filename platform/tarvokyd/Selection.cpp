// Counting selections and finding their identifiers and times in a file.
#include "platform/tarvokyd/Selection.h"

#include <algorithm>
#include <cmath>

namespace tarvokyd {

namespace {
// Half a second in days, the widest tolerance timeTolerance gives.
constexpr double kHalfSecond = 0.5 / 86400.0;
constexpr double kMillisecondsPerDay = 86400000.0;
}  // namespace

// The difference is taken in double, so first and last at the ends of the int32 range cannot
// overflow; nearbyint rounds half to even in the default rounding mode. Example: first 1, last 4,
// step 2 gives 1.5 steps, rounded to 2, so 3 locations; first 4, last 1, step 2 gives -1.5,
// rounded to -2, so count -1 and the result is 1.
int64_t locationCount(int32_t first, int32_t last, int32_t step) {
    if (step == 0) return 1;
    const double steps =
        std::nearbyint((static_cast<double>(last) - static_cast<double>(first)) / step);
    const double count = 1 + steps;
    return count < 1 || count > INT32_MAX ? 1 : static_cast<int64_t>(count);
}

std::optional<int64_t> millisecondsOf(double days) {
    const double ms = std::nearbyint(days * kMillisecondsPerDay);
    // The 9e18 bound keeps the cast below the int64 limit of about 9.22e18.
    if (!std::isfinite(ms) || std::fabs(ms) > 9e18) return std::nullopt;
    return static_cast<int64_t>(ms);
}

// Example: first 0, last 1, step 0.3 days gives a span of 86400000 ms and a step of 25920000 ms;
// 3.33 truncates to 3 steps, so 4 times.
int64_t timeCount(double first, double last, double step) {
    const auto span = millisecondsOf(last - first);
    const auto stepMs = millisecondsOf(step);
    if (!span || !stepMs || *stepMs == 0) return 1;
    int64_t steps = *span / *stepMs;  // towards zero; the whole part below is towards -inf
    // Integer division truncates towards zero; when the remainder is not zero and the signs
    // differ, one step less gives the floor. Example: span -1000, step 400 gives -2, corrected to
    // -3, so count -2 and the result is 1.
    if ((*span % *stepMs != 0) && ((*span < 0) != (*stepMs < 0))) --steps;
    const int64_t count = steps + 1;
    return count < 1 || count > INT32_MAX ? 1 : count;
}

// Multiplying k by the rounded step keeps the k-th time from drifting; the raw step is used only
// when it has no millisecond value.
double timeOfSelection(double first, int64_t k, double step) {
    const auto stepMs = millisecondsOf(step);
    if (!stepMs) return first + static_cast<double>(k) * step;
    return first + static_cast<double>(k) * static_cast<double>(*stepMs) / kMillisecondsPerDay;
}

// Sorting the (id, position) pairs puts equal identifiers in ascending position order.
IdIndex::IdIndex(std::span<const int32_t> ids) {
    sorted_.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        sorted_.emplace_back(ids[i], static_cast<int32_t>(i));
    }
    std::sort(sorted_.begin(), sorted_.end());
}

std::optional<int32_t> IdIndex::find(int64_t id) const {
    // Identifiers outside int32 cannot be in the list.
    if (id < INT32_MIN || id > INT32_MAX) return std::nullopt;
    // Pairing the id with INT32_MIN finds the first pair with that id, which has its smallest
    // position.
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(),
                                     std::make_pair(static_cast<int32_t>(id), INT32_MIN));
    if (it == sorted_.end() || it->first != id) return std::nullopt;
    return it->second;
}

TimeIndex::TimeIndex(std::span<const double> julians) {
    sorted_.reserve(julians.size());
    for (size_t i = 0; i < julians.size(); ++i) {
        sorted_.emplace_back(julians[i], static_cast<int32_t>(i));
    }
    std::sort(sorted_.begin(), sorted_.end());
}

std::optional<int32_t> TimeIndex::find(double julian, double toleranceDays) const {
    if (!std::isfinite(julian)) return std::nullopt;
    // Starts at the first time not below the window's lower end and scans only the times inside
    // the window.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(),
                               std::make_pair(julian - toleranceDays, INT32_MIN));
    std::optional<int32_t> best;
    double bestDistance = 0;
    for (; it != sorted_.end() && it->first <= julian + toleranceDays; ++it) {
        const double distance = std::fabs(it->first - julian);
        // Sorted by time, then position: the first of equal times wins.
        if (!best || distance < bestDistance) {
            best = it->second;
            bestDistance = distance;
        }
    }
    return best;
}

double timeTolerance(double step) {
    double tolerance = kHalfSecond;
    // Example: a one-minute step allows 0.49 minutes, about 29 seconds, so half a second stays; a
    // step of half a second allows 0.245 seconds.
    if (step != 0) tolerance = std::min(tolerance, 0.49 * std::fabs(step));
    return tolerance;
}

}  // namespace tarvokyd
