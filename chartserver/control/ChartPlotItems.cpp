// Chart control: the drawing items made on QCustomPlot — the gap-keeping line graph,
// the tickers for date values, fixed increments and point texts, and the legend entries
// (the drawing items of the further series kinds are in ChartKindItems.cpp).
#include <algorithm>
#include <cmath>
#include <limits>

#include "chartserver/control/ChartImpl.h"
#include "chartserver/control/ChartSeriesKinds.h"

namespace kyd::chartctl {

// ---- GapGraph ---------------------------------------------------------------------

namespace {

// One stretch of valid points inside a pixel column, reduced to first, extreme and
// last values in data order.
struct Run {
    qsizetype count = 0;
    double firstKey = 0, firstValue = 0;
    double lastKey = 0, lastValue = 0;
    double minKey = 0, minValue = 0, maxKey = 0, maxValue = 0;

    void add(double key, double value) {
        if (count == 0) {
            firstKey = lastKey = minKey = maxKey = key;
            firstValue = lastValue = minValue = maxValue = value;
        } else {
            lastKey = key;
            lastValue = value;
            if (value < minValue) {
                minValue = value;
                minKey = key;
            }
            if (value > maxValue) {
                maxValue = value;
                maxKey = key;
            }
        }
        ++count;
    }
    // Emits the run: first, extreme and last points in key order, without repeats.
    void writeTo(QVector<QCPGraphData>* out) const {
        if (count == 0) return;
        QCPGraphData pts[4] = {
            {firstKey, firstValue}, {minKey, minValue}, {maxKey, maxValue}, {lastKey, lastValue}};
        std::stable_sort(
            std::begin(pts), std::end(pts),
            [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; });
        const int n = count == 1 ? 1 : 4;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && pts[i].key == pts[i - 1].key && pts[i].value == pts[i - 1].value) continue;
            out->append(pts[i]);
        }
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void GapGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                    const QCPGraphDataContainer::const_iterator& begin,
                                    const QCPGraphDataContainer::const_iterator& end) const {
    if (!lineData || begin == end) return;
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis) return;
    const qsizetype count = end - begin;
    const double firstPixel = keyAxis->coordToPixel(begin->key);
    const double lastPixel = keyAxis->coordToPixel((end - 1)->key);
    const double pixelSpan = std::fabs(lastPixel - firstPixel);
    if (!mAdaptiveSampling || keyAxis->scaleType() != QCPAxis::stLinear ||
        double(count) < 2 * pixelSpan + 2) {
        lineData->resize(int(count));
        std::copy(begin, end, lineData->begin());
        return;
    }
    // Pixel columns as key intervals: column c holds keys whose pixel lies in [c, c+1).
    const QCPRange range = keyAxis->range();
    const double pixelsPerKey =
        std::fabs(keyAxis->coordToPixel(range.upper) - keyAxis->coordToPixel(range.lower)) /
        range.size();
    if (!(pixelsPerKey > 0) || !std::isfinite(pixelsPerKey)) {
        lineData->resize(int(count));
        std::copy(begin, end, lineData->begin());
        return;
    }
    const double keyPerPixel = 1.0 / pixelsPerKey;
    auto firstFinite = begin;
    while (firstFinite != end && !std::isfinite(firstFinite->key)) ++firstFinite;
    if (firstFinite == end) return;
    const double origin = firstFinite->key;
    lineData->reserve(int(std::min<double>(double(count), pixelSpan * 6 + 16)));

    // Within a column every stretch of valid points between missing values becomes one
    // run (first, extreme and last point), a missing value one NaN point. The joins to
    // the neighbouring columns are always exact. A column holding more than kMaxRuns
    // stretches (missing values denser than pixels) draws the rest as one run: breaks
    // inside one pixel cannot be seen, and every break costs a separate polyline.
    constexpr int kMaxRuns = 2;
    bool lastWasBreak = false;
    auto it = begin;
    while (it != end) {
        if (!std::isfinite(it->key)) {  // no place on the axis
            ++it;
            continue;
        }
        const double column = std::floor((it->key - origin) * pixelsPerKey);
        double columnEnd = origin + (column + 1) * keyPerPixel;
        // Rounding can put the column's end at or before the key that opened it.
        if (!(it->key < columnEnd)) columnEnd = std::nextafter(it->key, HUGE_VAL);
        Run run;
        int runs = 0;
        double pendingBreakKey = kNaN;  // a missing value after the run's last point
        for (; it != end && it->key < columnEnd; ++it) {
            if (std::isnan(it->value)) {
                if (runs >= kMaxRuns) {
                    pendingBreakKey = it->key;
                    continue;
                }
                if (run.count) {
                    run.writeTo(lineData);
                    run = Run();
                    ++runs;
                    lastWasBreak = false;
                }
                if (!lastWasBreak) {
                    lineData->append(QCPGraphData(it->key, kNaN));
                    lastWasBreak = true;
                }
                continue;
            }
            pendingBreakKey = kNaN;
            run.add(it->key, it->value);
        }
        if (run.count) {
            run.writeTo(lineData);
            lastWasBreak = false;
        }
        if (!std::isnan(pendingBreakKey) && !lastWasBreak) {
            lineData->append(QCPGraphData(pendingBreakKey, kNaN));
            lastWasBreak = true;
        }
    }
}

void GapGraph::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    // Markers for isolated points, unless the graph draws markers at every point.
    if (!isolated || isolated->isEmpty() || !mScatterStyle.isNone() || isolatedStyle.isNone())
        return;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || !(keyAxis->range().size() > 0)) return;
    // The visible key range, widened by a marker so that half markers at the ends show.
    const double size = isolatedStyle.size() + 2;
    const double k0 = keyAxis->pixelToCoord(keyAxis->coordToPixel(keyAxis->range().lower) -
                                            (keyAxis->rangeReversed() ? -size : size));
    const double k1 = keyAxis->pixelToCoord(keyAxis->coordToPixel(keyAxis->range().upper) +
                                            (keyAxis->rangeReversed() ? -size : size));
    const double lo = std::min(k0, k1), hi = std::max(k0, k1);
    const auto less = [](const QCPGraphData& d, double v) { return d.key < v; };
    auto it = std::lower_bound(isolated->constBegin(), isolated->constEnd(), lo, less);
    applyScattersAntialiasingHint(painter);
    isolatedStyle.applyTo(painter, mPen);
    // Many isolated points on one pixel draw one marker.
    QPointF last(kNaN, kNaN);
    for (; it != isolated->constEnd() && it->key <= hi; ++it) {
        const QPointF p = coordsToPixels(it->key, it->value);
        if (std::fabs(p.x() - last.x()) < 1 && std::fabs(p.y() - last.y()) < 1) continue;
        isolatedStyle.drawShape(painter, p);
        last = p;
    }
}

QVector<QCPGraphData> GapGraph::lineDataForTest() const {
    QVector<QCPGraphData> out;
    QCPGraphDataContainer::const_iterator b, e;
    getVisibleDataBounds(b, e, QCPDataRange(0, dataCount()));
    getOptimizedLineData(&out, b, e);
    return out;
}

// ---- DayTicker ----------------------------------------------------------------------

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr double kUnixDays = 25569.0;  // 1970-01-01 as date value
inline double toSeconds(double days) { return (days - kUnixDays) * kSecondsPerDay; }
inline double toDays(double seconds) { return seconds / kSecondsPerDay + kUnixDays; }
}  // namespace

DayTicker::DayTicker() { setDateTimeSpec(Qt::UTC); }

double DayTicker::getTickStep(const QCPRange& range) {
    // The library takes the round step nearest to range / tick count, also a much
    // smaller one (14 days for 20): asked for a little less, its labels keep apart.
    const double seconds = (range.upper - range.lower) * kSecondsPerDay;
    const QCPRange wider(0, seconds * 1.15);
    double step = QCPAxisTickerDateTime::getTickStep(wider) / kSecondsPerDay;
    if (increment > 0 && range.size() / increment <= 500) {
        step = increment;
        const double s = step * kSecondsPerDay;
        mDateStrategy = s > 86400 * 28 - 1 ? dsUniformDayInMonth
                        : s > 86400 - 1    ? dsUniformTimeInDay
                                           : dsNone;
    }
    lastStep_ = step;
    return step;
}

int DayTicker::getSubTickCount(double tickStep) {
    return QCPAxisTickerDateTime::getSubTickCount(tickStep * kSecondsPerDay);
}

QString DayTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    QString p = pattern;
    if (p.isEmpty()) {
        const double s = lastStep_ * kSecondsPerDay;
        if (s < 60)
            p = QStringLiteral("HH:mm:ss\nyyyy MMM dd");
        else if (s < 86400 - 1)
            p = QStringLiteral("HH:mm\nyyyy MMM dd");
        else if (s < 86400 * 28)
            p = QStringLiteral("yyyy MMM dd");
        else if (s < 86400 * 365)
            p = QStringLiteral("yyyy MMM");
        else
            p = QStringLiteral("yyyy");
    }
    const QDateTime dt = dateTimeFromDateValue(tick);
    return dt.isValid() ? dt.toString(p) : QString();
}

QVector<double> DayTicker::createTickVector(double tickStep, const QCPRange& range) {
    // Steps of a few whole days count from the first of each month (1, 6, 11, ... for
    // five days), dropping a last tick closer than half a step to the next month.
    const double days = std::round(tickStep);
    if (days >= 2 && days < 7 && std::fabs(tickStep - days) < 1e-9 && range.size() / days < 1000) {
        const QDateTime from = dateTimeFromDateValue(range.lower);
        const QDateTime to = dateTimeFromDateValue(range.upper);
        if (from.isValid() && to.isValid()) {
            QVector<double> ticks;
            QDate month(from.date().year(), from.date().month(), 1);
            for (; month <= to.date(); month = month.addMonths(1)) {
                const int length = month.daysInMonth();
                for (int d = 1; d <= length; d += int(days)) {
                    if (d > 1 && length - d + 1 < days / 2) break;
                    const double t = dateValueFromDateTime(
                        QDateTime(month.addDays(d - 1), QTime(0, 0), Qt::UTC));
                    if (t >= range.lower && t <= range.upper) ticks.append(t);
                }
            }
            return ticks;
        }
    }
    const QCPRange seconds(toSeconds(range.lower), toSeconds(range.upper));
    // Whole weeks start on Mondays (1970-01-05), other steps count from 1970-01-01.
    const double weeks = tickStep / 7;
    mTickOrigin =
        (tickStep >= 7 && std::fabs(weeks - std::round(weeks)) < 1e-9) ? 4 * kSecondsPerDay : 0;
    QVector<double> ticks =
        QCPAxisTickerDateTime::createTickVector(tickStep * kSecondsPerDay, seconds);
    for (double& t : ticks) t = toDays(t);
    return ticks;
}

// ---- NumberTicker ------------------------------------------------------------------

double NumberTicker::getTickStep(const QCPRange& range) {
    if (increment > 0 && range.size() / increment <= 500) return increment;
    // The smallest round step (1, 2, 2.5 or 5 times a power of ten) that gives at most
    // a quarter more ticks than wished.
    const double exact = range.size() / std::max(1, tickCount());
    if (!(exact > 0) || !std::isfinite(exact)) return QCPAxisTicker::getTickStep(range);
    const double least = 0.8 * exact;
    const double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * magnitude >= least) return m * magnitude;
    return 10 * magnitude;
}

// ---- OutsideMask ---------------------------------------------------------------------

void OutsideMask::draw(QCPPainter* painter) {
    if (!active || !rect_) return;
    const QRegion outside = QRegion(mParentPlot->viewport()) - QRegion(rect_->rect());
    for (const QRect& r : outside) painter->fillRect(r, color);
}

// ---- SeriesLegendItem ------------------------------------------------------------------

SeriesLegendItem::SeriesLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable, bool hidden)
    : QCPPlottableLegendItem(legend, plottable), hidden_(hidden) {
    if (hidden_) setTextColor(QColor(150, 150, 150));
}

void SeriesLegendItem::draw(QCPPainter* painter) {
    QCPAbstractPlottable* p = plottable();
    if (!hidden_ || !p) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    // The icon of a hidden series in grey: its look lent for the moment of drawing
    // (the series itself is not drawn).
    const QColor grey(170, 170, 170);
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    QPen greyPen = pen;
    greyPen.setColor(grey);
    p->setPen(greyPen);
    if (brush.style() != Qt::NoBrush) p->setBrush(QColor(215, 215, 215));
    auto* graph = qobject_cast<QCPGraph*>(p);
    const QCPScatterStyle scatter = graph ? graph->scatterStyle() : QCPScatterStyle();
    if (graph && !scatter.isNone()) {
        QCPScatterStyle greyScatter = scatter;
        greyScatter.setPen(QPen(grey, scatter.pen().widthF()));
        greyScatter.setBrush(QColor(215, 215, 215));
        graph->setScatterStyle(greyScatter);
    }
    // Icons drawn from more than pen and brush (candles, colour maps, pies) grey themselves.
    auto* greyable = dynamic_cast<GreyableIcon*>(p);
    if (greyable) greyable->iconGreyed = true;
    QCPPlottableLegendItem::draw(painter);
    if (greyable) greyable->iconGreyed = false;
    p->setPen(pen);
    p->setBrush(brush);
    if (graph && !scatter.isNone()) graph->setScatterStyle(scatter);
}

// ---- MoreLegendItem ------------------------------------------------------------------

void MoreLegendItem::draw(QCPPainter* painter) {
    painter->setFont(mFont);
    painter->setPen(QPen(QColor(110, 110, 110)));
    painter->drawText(mRect, Qt::AlignLeft | Qt::AlignVCenter, text_);
}

QSize MoreLegendItem::minimumOuterSizeHint() const {
    const QFontMetrics metrics(mFont);
    const int height = std::max(metrics.height(), mParentLegend->iconSize().height());
    return QSize(metrics.horizontalAdvance(text_) + mMargins.left() + mMargins.right(),
                 height + mMargins.top() + mMargins.bottom());
}

// ---- Crosshair ---------------------------------------------------------------------

void Crosshair::draw(QCPPainter* painter) {
    if (!shown || !rect_ || (rendering_ && *rendering_)) return;
    const QRect r = rect_->rect();
    if (!r.contains(pos)) return;
    painter->setPen(pen);
    painter->drawLine(QPoint(r.left(), pos.y()), QPoint(r.right(), pos.y()));
    painter->drawLine(QPoint(pos.x(), r.top()), QPoint(pos.x(), r.bottom()));
}

// ---- TextTicker ---------------------------------------------------------------------

void TextTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                          QVector<double>* subTicks, QVector<QString>* tickLabels) {
    ticks.clear();
    if (subTicks) subTicks->clear();
    if (tickLabels) tickLabels->clear();
    if (!source) return;
    QVector<double> positions;
    QVector<QString> texts;
    source(range, 2000, positions, texts);
    // Labelled points inside the range.
    QVector<int> inside;
    for (int i = 0; i < positions.size(); ++i)
        if (positions[i] >= range.lower && positions[i] <= range.upper && !texts[i].isEmpty())
            inside.append(i);
    if (inside.isEmpty()) return;
    const double length = pixelLength ? pixelLength() : 600.0;
    // Room for the longest label (at most 30 characters wide) and a gap; labels on a
    // vertical axis stack one line high.
    const QFontMetrics metrics(font);
    int widest = 0;
    if (!vertical)
        for (int i : inside)
            widest = std::max(widest, metrics.horizontalAdvance(texts[i].left(30)));
    const double labelPixels = vertical ? metrics.height() + 8.0 : widest + 16.0;
    const int room = std::max(1, int(length / labelPixels));
    const int every = std::max<int>(1, int(std::ceil(double(inside.size()) / room)));
    for (int k = 0; k < inside.size(); k += every) {
        ticks.append(positions[inside[k]]);
        if (tickLabels) tickLabels->append(texts[inside[k]]);
    }
}

}  // namespace kyd::chartctl
