// KydChart once its series are built: titles of value axes that series of several
// quantities share, and fixed limits that would leave all of the data out of view.
#include <algorithm>

#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"

namespace kyd::chart {

namespace {

// Key for telling series apart by the quantity and unit of their data array; the defaulted
// equality lets std::find compare both fields at once.
struct QuantityUnitPair {
    std::string quantity, unit;
    bool operator==(const QuantityUnitPair&) const = default;
};

// "Oxygen, BOD5 (mg/l)" when the quantities share their unit, else
// "Temperature (oC), Oxygen (mg/l)"; at most three named, then ", ...".
std::string sharedTitle(const std::vector<QuantityUnitPair>& pairs) {
    // The caller passes at least two pairs, so front() has an element. With four pairs all in mg/l
    // the loop names A, B and C, then appends ", ..." and finally " (mg/l)", giving "A, B, C, ...
    // (mg/l)".
    constexpr std::size_t kNamed = 3;
    const bool oneUnit = std::all_of(pairs.begin(), pairs.end(),
                                     [&](const auto& p) { return p.unit == pairs.front().unit; });
    std::string title;
    for (std::size_t i = 0; i < pairs.size() && i < kNamed; ++i) {
        if (i) title += ", ";
        title += pairs[i].quantity;
        // With mixed units each named quantity carries its own unit in brackets; a pair with an
        // empty unit gets no brackets.
        if (!oneUnit && !pairs[i].unit.empty()) title += " (" + pairs[i].unit + ")";
    }
    if (pairs.size() > kNamed) title += ", ...";
    if (oneUnit && !pairs.front().unit.empty()) title += " (" + pairs.front().unit + ")";
    return title;
}

}  // namespace

// Groups series by the vertical axis of their control series and gives each axis shared by two or
// more distinct quantity and unit pairs a combined title. Anything the surface throws ends the
// whole pass quietly.
void KydChart::titleSharedValueAxes() {
    auto s = surfaceIfAny();
    if (!s) return;
    try {
        std::map<int, std::vector<QuantityUnitPair>> byAxis;
        for (const auto& series : series_) {
            const int t = series->findControlSeries();
            const auto a = series->DArray();
            // Series with no control series (negative index) or no data array play no part.
            if (t < 0 || !a) continue;
            auto& pairs = byAxis[s->seriesVerticalAxis(t)];
            // Index -1 is the same index applyCaptions uses for the vertical axes.
            const QuantityUnitPair pair{a->Quantity(-1), a->Unit(-1)};
            // Duplicates are dropped, so an axis whose series all have one quantity and unit keeps
            // a single pair and is left alone below.
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
        }
        for (const auto& [axis, pairs] : byAxis) {
            if (pairs.size() < 2) continue;
            // Only a title the series gave the axis is replaced, not one the user set.
            const std::string current = s->axisTitle(axis);
            // Automatic means empty, equal to the title this code set last time, or equal to the
            // single-quantity "Quantity (unit)" title of any pair. Looking up
            // sharedAxisTitles_[axis] adds an empty entry, which the readers below skip.
            const bool automatic =
                current.empty() || current == sharedAxisTitles_[axis] ||
                std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
                    return current == (p.unit.empty() ? p.quantity : p.quantity + " (" + p.unit + ")");
                });
            if (!automatic) continue;
            const std::string title = sharedTitle(pairs);
            s->setAxisTitle(axis, title);
            // Remembered so that the next pass, sharedTitlesAsDefault and
            // resetSharedValueAxisTitles can tell this title from one the user typed.
            sharedAxisTitles_[axis] = title;
        }
    } catch (...) {
    }
}

// Only an axis with at least one fixed limit is checked. If the shown range misses all the data,
// both limits go back to automatic. With data 10 to 20 and fixed limits 25 to 30, shownMin 25 is
// above hi 20, so the axis is reset; limits 15 to 30 overlap the data and are kept.
void KydChart::keepDataInView() {
    auto s = surfaceIfAny();
    if (!s) return;
    try {
        for (int axis : {AxisBottom, AxisLeft}) {
            const bool autoMin = s->axisAutomaticMinimum(axis);
            const bool autoMax = s->axisAutomaticMaximum(axis);
            if (autoMin && autoMax) continue;
            double lo = 0, hi = 0;
            // An axis whose data range cannot be read is left as it is.
            if (!s->axisDataRange(axis, lo, hi)) continue;
            const double shownMin = s->axisMinimum(axis), shownMax = s->axisMaximum(axis);
            if (shownMax >= lo && shownMin <= hi) continue;  // some data in view
            s->setAxisAutomaticMinimum(axis, true);
            s->setAxisAutomaticMaximum(axis, true);
        }
    } catch (...) {
    }
}

// Replaces each remembered shared title that is still shown with DefaultAxisTitle and returns the
// replaced ones for putBackAxisTitles. A title the user has changed since is neither replaced nor
// returned.
std::map<int, std::string> KydChart::sharedTitlesAsDefault() {
    std::map<int, std::string> shared;
    auto s = surfaceIfAny();
    if (!s) return shared;
    try {
        for (const auto& [axis, title] : sharedAxisTitles_)
            if (!title.empty() && s->axisTitle(axis) == title) {
                shared[axis] = title;
                s->setAxisTitle(axis, DefaultAxisTitle);
            }
    } catch (...) {
    }
    return shared;
}

// Writes back titles taken by sharedTitlesAsDefault; sharedAxisTitles_ is not touched.
void KydChart::putBackAxisTitles(const std::map<int, std::string>& titles) {
    auto s = surfaceIfAny();
    if (!s) return;
    try {
        for (const auto& [axis, title] : titles) s->setAxisTitle(axis, title);
    } catch (...) {
    }
}

// The memory is cleared even without a surface, so a later titleSharedValueAxes pass treats no
// shown title as its own.
void KydChart::resetSharedValueAxisTitles() {
    auto s = surfaceIfAny();
    if (s)
        try {
            for (const auto& [axis, title] : sharedAxisTitles_)
                if (!title.empty() && s->axisTitle(axis) == title)
                    s->setAxisTitle(axis, DefaultAxisTitle);
        } catch (...) {
        }
    sharedAxisTitles_.clear();
}

}  // namespace kyd::chart
