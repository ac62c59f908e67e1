// Chart control: the axis handle, reading and writing its record; and what series
// show on a logarithmic axis.
#include "chartserver/control/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {
// Returned by the pixel conversions of an invalid handle.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// ---- ChartAxis ----------------------------------------------------------------------------

namespace {
// Only an axis still attached to a chart notifies it. removeCustomAxis clears owner, so writes to
// a removed axis change only its record.
void axisChanged(AxisRecord& a) {
    if (a.owner) a.owner->changed();
}
// Limits as they stand after the automatic ones were worked out.
QCPRange currentRange(AxisRecord& a) {
    // prepare() runs first so that automatic limits reflect the current data before the range is
    // read. A record without a drawing axis gives 0..0.
    if (!a.axis) return QCPRange(0, 0);
    if (a.owner) a.owner->prepare();
    return a.axis->range();
}
}  // namespace

// removeCustomAxis clears both owner and axis, so a handle on a removed custom axis turns invalid
// here even while its record is still alive.
bool ChartAxis::isValid() const {
    auto a = rec_.lock();
    return a && a->owner && a->axis;
}

// Compares the records' ownership, not their current contents. Two handles made from the same
// record stay equal after it expired, and two default-constructed handles are equal.
bool ChartAxis::operator==(const ChartAxis& other) const {
    return !rec_.owner_before(other.rec_) && !other.rec_.owner_before(rec_);
}

AxisSide ChartAxis::side() const {
    auto a = rec_.lock();
    return a ? a->side : AxisSide::Left;
}

bool ChartAxis::isHorizontal() const {
    auto a = rec_.lock();
    return a && a->horizontal();
}

bool ChartAxis::isCustom() const {
    auto a = rec_.lock();
    return a && a->custom;
}

// The position is found by a linear search of the owner's list. It moves down by one when an
// earlier custom axis is removed.
int ChartAxis::customIndex() const {
    auto a = rec_.lock();
    if (!a || !a->custom || !a->owner) return -1;
    const auto& list = a->owner->customAxes;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == a) return int(i);
    return -1;
}

QString ChartAxis::title() const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->label() : QString();
}

void ChartAxis::setTitle(const QString& title) {
    auto a = rec_.lock();
    if (!a || !a->axis) return;
    a->axis->setLabel(title);
    axisChanged(*a);
}

bool ChartAxis::isVisible() const {
    auto a = rec_.lock();
    return a && a->visible;
}

void ChartAxis::setVisible(bool visible) {
    auto a = rec_.lock();
    if (!a) return;
    a->visible = visible;
    axisChanged(*a);
}

bool ChartAxis::gridVisible() const {
    auto a = rec_.lock();
    return a && a->grid;
}

void ChartAxis::setGridVisible(bool visible) {
    auto a = rec_.lock();
    if (!a) return;
    a->grid = visible;
    axisChanged(*a);
}

double ChartAxis::minimum() const {
    auto a = rec_.lock();
    return a ? currentRange(*a).lower : 0;
}

double ChartAxis::maximum() const {
    auto a = rec_.lock();
    return a ? currentRange(*a).upper : 0;
}

// Non-finite values are ignored. The minimum is fixed before the range is read, so fixedMax
// receives the automatic upper limit worked out with the new minimum in place, while autoMax
// itself stays on.
void ChartAxis::setMinimum(double value) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(value)) return;
    a->fixedMin = value;
    a->autoMin = false;
    if (a->autoMax) a->fixedMax = currentRange(*a).upper;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

void ChartAxis::setMaximum(double value) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(value)) return;
    a->fixedMax = value;
    a->autoMax = false;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

// Reversed limits are swapped. For example, (10, 2) fixes the axis at 2..10.
void ChartAxis::setMinMax(double minimum, double maximum) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    if (maximum < minimum) std::swap(minimum, maximum);
    a->fixedMin = minimum;
    a->fixedMax = maximum;
    a->autoMin = a->autoMax = false;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

bool ChartAxis::automaticMinimum() const {
    auto a = rec_.lock();
    return a && a->autoMin;
}

// Nothing happens, and no signal is sent, when the flag already has the requested value. Switching
// off freezes the limit at its current computed value, so the axis does not jump.
void ChartAxis::setAutomaticMinimum(bool automatic) {
    auto a = rec_.lock();
    if (!a || a->autoMin == automatic) return;
    if (!automatic) a->fixedMin = currentRange(*a).lower;
    a->autoMin = automatic;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

bool ChartAxis::automaticMaximum() const {
    auto a = rec_.lock();
    return a && a->autoMax;
}

void ChartAxis::setAutomaticMaximum(bool automatic) {
    auto a = rec_.lock();
    if (!a || a->autoMax == automatic) return;
    if (!automatic) a->fixedMax = currentRange(*a).upper;
    a->autoMax = automatic;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

// Detached axes report no data. Otherwise the owning chart works out the extent.
bool ChartAxis::dataRange(double& minimum, double& maximum) const {
    auto a = rec_.lock();
    return a && a->owner && a->owner->dataExtent(*a, minimum, maximum);
}

bool ChartAxis::automatic() const {
    auto a = rec_.lock();
    return a && a->autoMin && a->autoMax;
}

// The two calls work separately, so one call here can emit limitsChanged up to twice.
void ChartAxis::setAutomatic(bool automatic) {
    setAutomaticMinimum(automatic);
    setAutomaticMaximum(automatic);
}

// The date flag is worked out in prepare(), so prepare() runs before the flag is read.
bool ChartAxis::isDateTime() const {
    auto a = rec_.lock();
    if (!a) return false;
    if (a->owner) a->owner->prepare();
    return a->dateTime;
}

QString ChartAxis::dateTimeFormat() const {
    auto a = rec_.lock();
    return a ? a->dateFormat : QString();
}

void ChartAxis::setDateTimeFormat(const QString& pattern) {
    auto a = rec_.lock();
    if (!a) return;
    a->dateFormat = pattern;
    axisChanged(*a);
}

double ChartAxis::increment() const {
    auto a = rec_.lock();
    return a ? a->increment : 0;
}

void ChartAxis::setIncrement(double increment) {
    auto a = rec_.lock();
    // The test !(increment >= 0) rejects NaN as well as negative values.
    if (!a || !(increment >= 0)) return;
    a->increment = increment;
    axisChanged(*a);
}

AxisLabelStyle ChartAxis::labelStyle() const {
    auto a = rec_.lock();
    return a ? a->labelStyle : AxisLabelStyle::Auto;
}

void ChartAxis::setLabelStyle(AxisLabelStyle style) {
    auto a = rec_.lock();
    if (!a) return;
    a->labelStyle = style;
    axisChanged(*a);
}

bool ChartAxis::logarithmic() const {
    auto a = rec_.lock();
    return a && a->logarithmic;
}

void ChartAxis::setLogarithmic(bool on) {
    auto a = rec_.lock();
    // Nothing happens when the scale is already as requested, or when the record has no drawing
    // axis.
    if (!a || !a->axis || a->logarithmic == on) return;
    a->logarithmic = on;
    // The ticker follows in prepareAxis: decades, or back to dates, texts or numbers.
    a->axis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (a->owner) a->owner->prepare();  // new limits (and limitsChanged when they moved)
    axisChanged(*a);
}

int ChartAxis::decimals() const {
    auto a = rec_.lock();
    return a ? a->decimals : -1;
}

void ChartAxis::setDecimals(int decimals) {
    auto a = rec_.lock();
    if (!a || !a->axis) return;
    // Out-of-range requests are pulled to the nearest bound: 20 becomes 15, and -5 becomes -1.
    a->decimals = std::clamp(decimals, -1, 15);
    // Number tickers write with the axis' format; the date and text tickers ignore it.
    if (a->decimals >= 0) {
        a->axis->setNumberFormat(QStringLiteral("f"));
        a->axis->setNumberPrecision(a->decimals);
    } else {
        a->axis->setNumberFormat(QStringLiteral("gbd"));  // the drawing library's default
        a->axis->setNumberPrecision(6);
    }
    axisChanged(*a);
}

QFont ChartAxis::titleFont() const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->labelFont() : QFont();
}

void ChartAxis::setTitleFont(const QFont& font) {
    auto a = rec_.lock();
    if (!a || !a->axis) return;
    a->axis->setLabelFont(font);
    axisChanged(*a);
}

QFont ChartAxis::labelFont() const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->tickLabelFont() : QFont();
}

void ChartAxis::setLabelFont(const QFont& font) {
    auto a = rec_.lock();
    if (!a || !a->axis) return;
    a->axis->setTickLabelFont(font);
    axisChanged(*a);
}

double ChartAxis::valueToPixel(double value) const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->coordToPixel(value) : kNaN;
}

double ChartAxis::pixelToValue(double pixel) const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->pixelToCoord(pixel) : kNaN;
}

// ---- Series on a logarithmic axis ----------------------------------------------------------

void ChartControl::Impl::syncLogView(SeriesRecord& r) {
    // When either axis of the series is logarithmic, its graph is handed a filtered copy of the
    // points. r.logView caches that copy, the list of isolated points, and the extents of the
    // positive keys and values.
    SeriesRecord::LogView& lv = r.logView;
    auto* graph = qobject_cast<QCPGraph*>(r.plottable);
    // Only a graph drawing the series' own points gets the filtered copy; graphs fed
    // with data of their own are left alone.
    const bool ownData =
        graph && (graph->data() == r.data || (lv.data && graph->data() == lv.data));
    auto* gapGraph = dynamic_cast<GapGraph*>(graph);
    // Puts the series' own points back on the graph and points a GapGraph at the series' own
    // isolated list.
    auto useOwnData = [&] {
        if (ownData && graph->data() != r.data) graph->setData(r.data);
        if (ownData && gapGraph) gapGraph->isolated = &r.isolated;
    };
    if (!r.hAxis->logarithmic && !r.vAxis->logarithmic) {
        useOwnData();
        // With neither axis logarithmic, the cached view is reset to its defaults and the copy is
        // dropped.
        lv = SeriesRecord::LogView();
        return;
    }
    // The positive extents are rebuilt only when the data went stale. Only finite values above
    // zero count; for example, values {-1, 0, 2, 5} give yMin 2 and yMax 5. hasX or hasY stays
    // false when no point qualifies.
    if (lv.stale) {
        lv.hasX = lv.hasY = false;
        for (auto it = r.data->constBegin(); it != r.data->constEnd(); ++it) {
            if (it->key > 0 && std::isfinite(it->key)) {
                lv.xMin = lv.hasX ? std::min(lv.xMin, it->key) : it->key;
                lv.xMax = lv.hasX ? std::max(lv.xMax, it->key) : it->key;
                lv.hasX = true;
            }
            if (it->value > 0 && std::isfinite(it->value)) {
                lv.yMin = lv.hasY ? std::min(lv.yMin, it->value) : it->value;
                lv.yMax = lv.hasY ? std::max(lv.yMax, it->value) : it->value;
                lv.hasY = true;
            }
        }
    }
    // Bit 1 means the graph's key axis is logarithmic, and bit 2 means its value axis is. For
    // example, a log vertical axis under horizontal keys gives 2. The scale types are read from
    // the graph's own axes.
    int filter = 0;
    if (ownData) {
        const auto isLog = [](const QCPAxis* axis) {
            return axis && axis->scaleType() == QCPAxis::stLogarithmic;
        };
        filter = (isLog(graph->keyAxis()) ? 1 : 0) | (isLog(graph->valueAxis()) ? 2 : 0);
    }
    if (filter == 0) {
        // Bars and other kinds: the drawing library puts values at or below zero
        // outside the plot, where they are clipped.
        useOwnData();
        lv.data.reset();
    } else {
        // Points that have no place on the axis become missing values: the line breaks
        // there instead of running off the plot.
        if (lv.stale || filter != lv.filter || !lv.data) {
            QVector<QCPGraphData> points(r.data->constBegin(), r.data->constEnd());
            for (QCPGraphData& p : points)
                if (((filter & 1) && !(p.key > 0)) || ((filter & 2) && !(p.value > 0)))
                    p.value = kNaN;
            // A point left between missing values draws no line: it gets a marker.
            lv.isolated.clear();
            // An index outside the list counts as not drawn. So a first point whose second point
            // is missing also counts as isolated; for example, with values 1, NaN, 3, NaN, both
            // index 0 and index 2 get markers.
            const auto drawn = [&](qsizetype i) {
                return i >= 0 && i < points.size() && !std::isnan(points[i].value) &&
                       std::isfinite(points[i].key);
            };
            for (qsizetype i = 0; i < points.size(); ++i)
                if (drawn(i) && !drawn(i - 1) && !drawn(i + 1) && std::isfinite(points[i].value))
                    lv.isolated.append(points[i]);
            lv.data = QSharedPointer<QCPGraphDataContainer>::create();
            // The points were copied from a sorted container in key order, so they are handed over
            // as already sorted.
            lv.data->set(points, true);
        }
        if (graph->data() != lv.data) graph->setData(lv.data);
        if (gapGraph) gapGraph->isolated = &lv.isolated;
    }
    // The filter and stale flag are kept for the next call, which uses them to decide whether to
    // rebuild the copy.
    lv.filter = filter;
    lv.stale = false;
}

}  // namespace kyd::chartctl
