// MemorySurface: state-only chart surface.
#include "chartserver/model/MemorySurface.h"

#include <algorithm>
#include <cmath>

#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {
// Distinct colours handed out to new series, as 0x00BBGGRR.
constexpr std::uint32_t kPalette[] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x000080,
                                      0x808000, 0x800080, 0x008080, 0x808080, 0x00FF00, 0xFFFF00,
                                      0x800000, 0xC0C0C0, 0x004080, 0x408000};
}  // namespace

// Starts with one default Axis for each axis number below FirstCustomAxis and no custom axes;
// setCustomAxisCount later grows or shrinks the list past that point.
MemorySurface::MemorySurface() : axes_(FirstCustomAxis) {}

// Every series accessor goes through this check, so a bad index throws a SubscriptOutOfRange
// ComError instead of reaching the vector.
MemorySurface::Series& MemorySurface::at(int i) {
    if (i < 0 || i >= seriesCount())
        throw com::ComError(com::errors::SubscriptOutOfRange, "Chart", "No such series");
    return series_[static_cast<std::size_t>(i)];
}

// Reuses the range check of the non-const overload; the cast only drops const for that call, and
// the result is handed back as const.
const MemorySurface::Series& MemorySurface::at(int i) const {
    return const_cast<MemorySurface*>(this)->at(i);
}

MemorySurface::Axis& MemorySurface::ax(int i) {
    if (i < 0 || i >= static_cast<int>(axes_.size()))
        throw com::ComError(com::errors::SubscriptOutOfRange, "Chart", "No such axis");
    return axes_[static_cast<std::size_t>(i)];
}

const MemorySurface::Axis& MemorySurface::ax(int i) const {
    return const_cast<MemorySurface*>(this)->ax(i);
}

int MemorySurface::addSeries(int kind) {
    Series s;
    s.kind = kind;
    // The new series takes the first palette colour that no series holds yet.
    s.color = freeSeriesColor(true);
    series_.push_back(std::move(s));
    return seriesCount() - 1;
}

// Keeps every setting of series i, colour and axes included, but starts with no points; the entry
// is copied before push_back, so growing the vector cannot leave a dangling reference.
int MemorySurface::cloneSeries(int i) {
    Series s = at(i);
    s.points = {};
    series_.push_back(std::move(s));
    return seriesCount() - 1;
}

void MemorySurface::exchangeSeries(int a, int b) { std::swap(at(a), at(b)); }

std::uint32_t MemorySurface::freeSeriesColor(bool checkBackground) const {
    for (auto c : kPalette)
        if (isFreeSeriesColor(c, checkBackground)) return c;
    // With all sixteen colours in use, the colour cycles by series count: when 16 series exist,
    // the next one gets the first entry again.
    return kPalette[series_.size() % std::size(kPalette)];
}

bool MemorySurface::isFreeSeriesColor(std::uint32_t color, bool checkBackground) const {
    if (checkBackground && color == 0xFFFFFF) return false;
    return std::none_of(series_.begin(), series_.end(),
                        [&](const Series& s) { return s.color == color; });
}

// Scans the points of active series whose matching axis (horizontal for top and bottom, vertical
// otherwise) is this axis. Horizontal values are the x values, or the point index when there are
// none, so three points without x give 0..2. Vertical values skip points flagged null.
void MemorySurface::dataRange(int axis, double& lo, double& hi) const {
    // Sentinels that any real value beats; if no point was seen, lo stays above hi and both become
    // 0 below.
    lo = 1e300;
    hi = -1e300;
    const bool horizontal = axis == AxisTop || axis == AxisBottom;
    for (const auto& s : series_) {
        if (!s.active) continue;
        if ((horizontal ? s.horizontalAxis : s.verticalAxis) != axis) continue;
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            if (!horizontal && !s.points.isNull.empty() && s.points.isNull[k]) continue;
            const double v =
                horizontal ? (s.points.x.empty() ? double(k) : s.points.x[k]) : s.points.y[k];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (lo > hi) lo = hi = 0;
}

// A fixed limit is returned as stored; an automatic one is recomputed from the data on every call,
// so it follows setPoints at once.
double MemorySurface::axisMinimum(int axis) const {
    const Axis& a = ax(axis);
    if (!a.autoMinimum) return a.minimum;
    double lo, hi;
    dataRange(axis, lo, hi);
    return lo;
}

double MemorySurface::axisMaximum(int axis) const {
    const Axis& a = ax(axis);
    if (!a.autoMaximum) return a.maximum;
    double lo, hi;
    dataRange(axis, lo, hi);
    return hi;
}

void MemorySurface::setAxisMinimum(int axis, double value) {
    ax(axis).minimum = value;
    ax(axis).autoMinimum = false;
}

void MemorySurface::setAxisMaximum(int axis, double value) {
    ax(axis).maximum = value;
    ax(axis).autoMaximum = false;
}

// Only horizontal axes can be date axes here: the first series drawn against the axis decides, and
// a vertical axis always reads false.
bool MemorySurface::axisIsDateTime(int axis) const {
    const bool horizontal = axis == AxisTop || axis == AxisBottom;
    for (const auto& s : series_)
        if (horizontal && s.horizontalAxis == axis) return s.points.xIsDateTime;
    return false;
}

// Only the left and bottom axes go back to automatic limits; other axes keep any fixed limits. The
// listener hears of it after the state has changed.
void MemorySurface::undoZoom() {
    zoomed_ = false;
    for (int a : {AxisLeft, AxisBottom}) {
        ax(a).autoMinimum = true;
        ax(a).autoMaximum = true;
    }
    if (listener_) listener_->surfaceUndoZoomed();
}

void MemorySurface::zoomTo(double xMin, double xMax, double yMin, double yMax) {
    setAxisMinimum(AxisBottom, xMin);
    setAxisMaximum(AxisBottom, xMax);
    setAxisMinimum(AxisLeft, yMin);
    setAxisMaximum(AxisLeft, yMax);
    zoomed_ = true;
    if (listener_) listener_->surfaceZoomed();
}

void MemorySurface::setCustomAxisCount(int n) {
    customAxes_ = n;
    axes_.resize(static_cast<std::size_t>(FirstCustomAxis + n));
}

double MemorySurface::dateTimeStep(int step) const {
    // One second, minute, hour, day, week, month, year and some in-between steps.
    static const double steps[] = {1.0 / 86400, 5.0 / 86400, 10.0 / 86400, 30.0 / 86400, 1.0 / 1440,
                                   5.0 / 1440,  10.0 / 1440, 15.0 / 1440,  30.0 / 1440,  1.0 / 24,
                                   2.0 / 24,    6.0 / 24,    12.0 / 24,    1.0,          2.0,
                                   3.0,         7.0,         14.0,         30.0,         61.0,
                                   91.0,        182.0,       365.0};
    // Out-of-range steps give 0. Example: step 4 gives 1/1440 day, one minute, and step 13 gives
    // one day.
    if (step < 0 || step >= static_cast<int>(std::size(steps))) return 0;
    return steps[step];
}

}  // namespace kyd::chart
