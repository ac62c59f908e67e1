// Chart control: the series handle, reading and writing its record.
#include "chartserver/control/ChartSeries.h"

#include <cmath>
#include <limits>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {
// Quiet NaN is the y of a null point and the value that x() and y() return for an index outside
// the points.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Look of a series changed: redraw; the legend follows.
void lookChanged(SeriesRecord& r, bool listChanged) {
    // A removed series keeps its new field values, but with no owner there is nothing to redraw.
    if (!r.owner) return;
    r.owner->applyLook(r);
    r.owner->legendStale = true;
    r.owner->changed();
    // Only name, title, type, colour and visibility pass true, as those show in the series list;
    // pen, marker and stairs changes only redraw.
    if (listChanged) r.owner->seriesListChanged();
}

// Index a point with key x goes to (after equal keys), as the data container inserts.
qsizetype insertPosition(const QCPGraphDataContainer& data, double x) {
    // An empty series, an x at or past the last key, or a NaN x (the comparison fails) appends;
    // otherwise upper_bound puts the point after equal keys, e.g. keys 1,2,2,5 and x = 2 give
    // index 3.
    if (data.isEmpty() || !(x < (data.constEnd() - 1)->key)) return data.size();
    auto it = std::upper_bound(data.constBegin(), data.constEnd(), x,
                               [](double v, const QCPGraphData& d) { return v < d.key; });
    return it - data.constBegin();
}

void insertPoint(SeriesRecord& r, double x, double y, const QString& text) {
    // The position is taken before add(), because after it the size and keys include the new
    // point.
    const qsizetype at = insertPosition(*r.data, x);
    // Texts are kept only once some point has one; a plain point added to a text-less series
    // leaves the list empty.
    const bool withTexts = !r.texts.isEmpty() || !text.isEmpty();
    // Pads earlier points with empty texts so the list lines up with the data, e.g. 3 points and a
    // text "a" at index 0 give "a","","","".
    if (withTexts) r.texts.resize(r.data->size());  // one text per point from now on
    r.data->add(QCPGraphData(x, y));
    if (withTexts) r.texts.insert(at, text);
    if (r.owner) r.owner->dataChanged(r);
}

bool valid(const SeriesRecord& r, qsizetype i) { return i >= 0 && i < r.data->size(); }

}  // namespace

// ---- ChartSeries ------------------------------------------------------------------------

bool ChartSeries::isValid() const {
    // A record can outlive its owner; such a handle counts as invalid even though reads still
    // return its fields.
    auto r = rec_.lock();
    return r && r->owner;
}

bool ChartSeries::operator==(const ChartSeries& other) const {
    // Compares by control block, so copies stay equal after the record is gone, and two default
    // handles are equal.
    return !rec_.owner_before(other.rec_) && !other.rec_.owner_before(rec_);
}

int ChartSeries::index() const {
    auto r = rec_.lock();
    return (r && r->owner) ? r->owner->indexOf(r.get()) : -1;
}

QString ChartSeries::name() const {
    auto r = rec_.lock();
    return r ? r->name : QString();
}

void ChartSeries::setName(const QString& name) {
    auto r = rec_.lock();
    // Skipping an unchanged value avoids a redraw and a list notification.
    if (!r || r->name == name) return;
    r->name = name;
    lookChanged(*r, true);
}

QString ChartSeries::title() const {
    auto r = rec_.lock();
    return r ? r->title : QString();
}

void ChartSeries::setTitle(const QString& title) {
    auto r = rec_.lock();
    if (!r || r->title == title) return;
    r->title = title;
    lookChanged(*r, true);
}

SeriesType ChartSeries::type() const {
    auto r = rec_.lock();
    return r ? r->type : SeriesType::Line;
}

void ChartSeries::setType(SeriesType type) {
    auto r = rec_.lock();
    if (!r || r->type == type) return;
    // Two types can share one drawn kind; the kind before the change decides whether the drawing
    // item must be rebuilt.
    const DrawnKind before = r->kind();
    r->type = type;
    // Without an owner, only the type is stored.
    if (!r->owner) return;
    if (!isDrawnAsItself(type))
        r->owner->debug(
            QStringLiteral("Chart: series \"%1\": kind %2 (%3) has no drawing here; drawn as %4")
                .arg(r->name)
                .arg(int(type))
                .arg(seriesTypeName(type), drawnKindName(chartctl::drawnKind(type))));
    if (before != r->kind()) {
        r->owner->rebuildPlottable(*r);
        // A new drawn kind has its own extents (bars from zero, whiskers, padding), so the cached
        // bounds must be computed again.
        r->boundsValid = false;
    }
    lookChanged(*r, true);
}

DrawnKind ChartSeries::drawnKind() const {
    auto r = rec_.lock();
    return r ? r->kind() : DrawnKind::Line;
}

QColor ChartSeries::color() const {
    auto r = rec_.lock();
    return r ? r->color : QColor();
}

void ChartSeries::setColor(const QColor& color) {
    auto r = rec_.lock();
    if (!r || r->color == color) return;
    r->color = color;
    lookChanged(*r, true);
}

double ChartSeries::penWidth() const {
    auto r = rec_.lock();
    return r ? r->penWidth : 0;
}

void ChartSeries::setPenWidth(double width) {
    auto r = rec_.lock();
    // The negated test also rejects NaN; an equal width is not skipped and still redraws.
    if (!r || !(width >= 0)) return;
    r->penWidth = width;
    lookChanged(*r, false);
}

Qt::PenStyle ChartSeries::penStyle() const {
    auto r = rec_.lock();
    return r ? r->penStyle : Qt::SolidLine;
}

void ChartSeries::setPenStyle(Qt::PenStyle style) {
    auto r = rec_.lock();
    // Styles outside NoPen..DashDotDotLine are dropped, and an unchanged style causes no redraw.
    if (!r || style < Qt::NoPen || style > Qt::DashDotDotLine || r->penStyle == style) return;
    r->penStyle = style;
    lookChanged(*r, false);
}

PointStyle ChartSeries::pointStyle() const {
    auto r = rec_.lock();
    return r ? r->pointStyle : PointStyle::Rectangle;
}

void ChartSeries::setPointStyle(PointStyle style) {
    auto r = rec_.lock();
    if (!r) return;
    r->pointStyle = style;
    lookChanged(*r, false);
}

bool ChartSeries::pointsVisible() const {
    auto r = rec_.lock();
    return r && r->pointsVisible;
}

void ChartSeries::setPointsVisible(bool visible) {
    auto r = rec_.lock();
    if (!r) return;
    r->pointsVisible = visible;
    lookChanged(*r, false);
}

int ChartSeries::pointSize() const {
    auto r = rec_.lock();
    return r ? r->pointSize : 0;
}

void ChartSeries::setPointSize(int size) {
    auto r = rec_.lock();
    // Sizes below 1 are ignored.
    if (!r || size < 1) return;
    r->pointSize = size;
    lookChanged(*r, false);
}

bool ChartSeries::stairs() const {
    auto r = rec_.lock();
    return r && r->stairs;
}

void ChartSeries::setStairs(bool stairs) {
    auto r = rec_.lock();
    if (!r) return;
    r->stairs = stairs;
    lookChanged(*r, false);
}

bool ChartSeries::isVisible() const {
    auto r = rec_.lock();
    return r && r->visible;
}

void ChartSeries::setVisible(bool visible) {
    auto r = rec_.lock();
    if (!r || r->visible == visible) return;
    r->visible = visible;
    lookChanged(*r, true);
}

bool ChartSeries::xDateTime() const {
    auto r = rec_.lock();
    return r && r->xDateTime;
}

void ChartSeries::setXDateTime(bool dateTime) {
    auto r = rec_.lock();
    if (!r || r->xDateTime == dateTime) return;
    r->xDateTime = dateTime;
    // Only the axis labelling depends on this flag, so no look or legend update is made.
    if (r->owner) r->owner->changed();
}

ChartAxis ChartSeries::horizontalAxis() const {
    auto r = rec_.lock();
    return r ? ChartAccess::makeAxis(r->hAxis) : ChartAxis();
}

void ChartSeries::setHorizontalAxis(const ChartAxis& axis) {
    auto r = rec_.lock();
    auto a = ChartAccess::record(axis);
    // The axis must be horizontal and belong to the same control; the drawing item is made against
    // its axes, so it is rebuilt.
    if (!r || !a || !r->owner || a->owner != r->owner || !a->horizontal() || r->hAxis == a) return;
    r->hAxis = a;
    r->owner->rebuildPlottable(*r);
    r->owner->changed();
}

ChartAxis ChartSeries::verticalAxis() const {
    auto r = rec_.lock();
    return r ? ChartAccess::makeAxis(r->vAxis) : ChartAxis();
}

void ChartSeries::setVerticalAxis(const ChartAxis& axis) {
    auto r = rec_.lock();
    auto a = ChartAccess::record(axis);
    // Same as the horizontal case, but a horizontal axis is refused here.
    if (!r || !a || !r->owner || a->owner != r->owner || a->horizontal() || r->vAxis == a) return;
    r->vAxis = a;
    r->owner->rebuildPlottable(*r);
    r->owner->changed();
}

qsizetype ChartSeries::count() const {
    auto r = rec_.lock();
    return r ? r->data->size() : 0;
}

void ChartSeries::clear() {
    auto r = rec_.lock();
    // Nothing to clear means no dataChanged notification.
    if (!r || (r->data->isEmpty() && r->texts.isEmpty())) return;
    r->data->clear();
    r->texts.clear();
    if (r->owner) r->owner->dataChanged(*r);
}

void ChartSeries::addPoint(double x, double y, const QString& text) {
    if (auto r = rec_.lock()) insertPoint(*r, x, y, text);
}

void ChartSeries::addNullPoint(double x, const QString& text) {
    if (auto r = rec_.lock()) insertPoint(*r, x, kNaN, text);
}

void ChartSeries::addValue(double y, const QString& text) {
    // x is the current count, e.g. points at 0, 1, 2 give x = 3; a larger existing x still sorts
    // the new point before it.
    if (auto r = rec_.lock()) insertPoint(*r, double(r->data->size()), y, text);
}

void ChartSeries::addNullValue(const QString& text) {
    if (auto r = rec_.lock()) insertPoint(*r, double(r->data->size()), kNaN, text);
}

void ChartSeries::setPoints(std::span<const double> x, std::span<const double> y) {
    // Pairs beyond the shorter span are ignored.
    const size_t n = std::min(x.size(), y.size());
    setPoints(qsizetype(n), [&](qsizetype i, double& px, double& py) {
        px = x[size_t(i)];
        py = y[size_t(i)];
    });
}

void ChartSeries::setPoints(qsizetype count,
                            const std::function<void(qsizetype, double&, double&)>& fill) {
    auto r = rec_.lock();
    if (!r) return;
    // A negative count gives an empty series.
    QVector<QCPGraphData> v(std::max<qsizetype>(0, count));
    bool sorted = true;
    for (qsizetype i = 0; i < v.size(); ++i) {
        double x = 0, y = 0;
        fill(i, x, y);
        v[i].key = x;
        v[i].value = y;
        // The negated test also flags a NaN key, so any NaN before the end triggers the sort;
        // already sorted input skips it.
        if (i > 0 && !(x >= v[i - 1].key)) sorted = false;
    }
    // Points without a place (NaN x) go to the end, where appending puts them too.
    if (!sorted)
        std::stable_sort(v.begin(), v.end(), [](const QCPGraphData& a, const QCPGraphData& b) {
            // NaN keys rank after every number and tie with each other; the stable sort keeps
            // input order among ties, e.g. keys 3, NaN, 1 become 1, 3, NaN.
            return std::isnan(b.key) ? !std::isnan(a.key) : a.key < b.key;
        });
    // The true flag tells the container the vector is already sorted, so it skips its own sort.
    r->data->set(v, true);
    // Old texts would no longer match the new points.
    r->texts.clear();
    if (r->owner) r->owner->dataChanged(*r);
}

void ChartSeries::setTexts(const QStringList& texts) {
    auto r = rec_.lock();
    if (!r) return;
    r->texts.clear();
    bool any = false;
    // A list of only empty strings leaves the series without texts, so hasTexts() is false.
    for (const QString& t : texts) any |= !t.isEmpty();
    if (any) {
        // Sized to the point count: extra texts are dropped and missing ones stay empty, e.g. 4
        // points and "a","b" give "a","b","","".
        r->texts.resize(r->data->size());
        for (qsizetype i = 0; i < r->texts.size() && i < texts.size(); ++i) r->texts[i] = texts[i];
    }
    if (r->owner) r->owner->dataChanged(*r);
}

bool ChartSeries::hasTexts() const {
    auto r = rec_.lock();
    return r && !r->texts.isEmpty();
}

void ChartSeries::deletePoint(qsizetype index) {
    auto r = rec_.lock();
    if (!r || !valid(*r, index)) return;
    // The points are copied out, the one at index is removed, and the rest is written back;
    // removal keeps the order, so the sorted flag holds.
    QVector<QCPGraphData> v(r->data->constBegin(), r->data->constEnd());
    v.remove(index);
    r->data->set(v, true);
    // The guard covers a series without texts, where the list is empty.
    if (index < r->texts.size()) r->texts.remove(index);
    if (r->owner) r->owner->dataChanged(*r);
}

double ChartSeries::x(qsizetype index) const {
    auto r = rec_.lock();
    return (r && valid(*r, index)) ? (r->data->constBegin() + index)->key : kNaN;
}

double ChartSeries::y(qsizetype index) const {
    auto r = rec_.lock();
    return (r && valid(*r, index)) ? (r->data->constBegin() + index)->value : kNaN;
}

// An invalid index also reads NaN, so it counts as null.
bool ChartSeries::isNull(qsizetype index) const { return std::isnan(y(index)); }

QString ChartSeries::text(qsizetype index) const {
    auto r = rec_.lock();
    // Checked against the text list, which is empty when the series has no texts.
    return (r && index >= 0 && index < r->texts.size()) ? r->texts[index] : QString();
}

qsizetype ChartSeries::nullCount() const {
    auto r = rec_.lock();
    if (!r) return 0;
    // The owner's bounds pass caches the null count; without an owner, or if the cache stays
    // invalid, the NaN values are counted here.
    if (!r->boundsValid && r->owner) r->owner->computeBounds(*r);
    if (!r->boundsValid) {
        qsizetype n = 0;
        for (auto it = r->data->constBegin(); it != r->data->constEnd(); ++it)
            n += std::isnan(it->value);
        return n;
    }
    return r->nulls;
}

}  // namespace kyd::chartctl
