// Chart control: what each series kind asks of the control — its drawing item, its look,
// the data it draws besides the points, its extents. How each kind is drawn:
//   Line, fast line, area, point  a gap-keeping graph (ChartImpl.cpp)
//   Bar, horizontal bar, Gantt    bars from zero (Gantt: horizontal bars, one per point)
//   Volume                        thin bars from zero, a few pixels wide whatever the zoom
//   Error bar                     bars with error whiskers
//   Error                         markers with error whiskers
//       The whiskers reach ± 10 % of the series' value span (largest minus smallest valid
//       value) from each value: the series holds no error values of its own, and a share
//       of the span gives every point a whisker of the same readable size (10 % of the
//       value's magnitude when all values are equal, 0.1 when they are all zero).
//   Bubble                        translucent circles of one size: 3 × the point size
//   Shape                         each point a solid filled shape of the point style
//                                 (crosses and stars, which cannot be filled, as squares),
//                                 2.5 × the point size
//   Arrow                         an arrow from each point to the next
//   Bezier                        a smooth curve through the points
//   Candle                        a candle per point: open = the previous point's value (its
//                                 own after a missing value or at the start), close = its
//                                 value, high and low = the larger and smaller of the two;
//                                 rising candles in the series' colour, falling ones darker
//   Surface, contour              a colour map: each column of cells filled up to the value
//                                 interpolated at its x (from a quarter of the value span
//                                 below the lowest value), each cell coloured by its height
//                                 in shades of the series' colour (surface: smooth shades,
//                                 contour: six bands of equal height, like filled contour
//                                 levels); above the line and beside missing values nothing
//   Polar, radar, clock, wind rose  dials round the plot's centre (ChartPolar.h)
//   Pie                           slices centred in the plot area (ChartPie.h)
#include "chartserver/control/ChartSeriesKinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chartserver/control/ChartPie.h"
#include "chartserver/control/ChartPolar.h"

namespace kyd::chartctl {

namespace {

// Drawing items that one item class draws; a change of kind inside a family keeps the item.
enum class Family { Graph, Bars, ErrorBars, ErrorPoints, Arrow, Bezier, Candle, ValueMap, Polar, Pie };

constexpr const char* kFamilyProperty = "kydFamily";

Family familyOf(DrawnKind kind) {
    switch (kind) {
        case DrawnKind::Bar:
        case DrawnKind::HorizBar:
        case DrawnKind::Volume:
            return Family::Bars;
        case DrawnKind::ErrorBar:
            return Family::ErrorBars;
        case DrawnKind::Error:
            return Family::ErrorPoints;
        case DrawnKind::Arrow:
            return Family::Arrow;
        case DrawnKind::Bezier:
            return Family::Bezier;
        case DrawnKind::Candle:
            return Family::Candle;
        case DrawnKind::Surface:
        case DrawnKind::Contour:
            return Family::ValueMap;
        case DrawnKind::Polar:
        case DrawnKind::Radar:
        case DrawnKind::Clock:
        case DrawnKind::WindRose:
            return Family::Polar;
        case DrawnKind::Pie:
            return Family::Pie;
        case DrawnKind::Line:
        case DrawnKind::FastLine:
        case DrawnKind::Point:
        case DrawnKind::Area:
        case DrawnKind::Shape:
        case DrawnKind::Bubble:
            return Family::Graph;
    }
    return Family::Graph;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Share of the value span an error whisker reaches (see the top of this file).
constexpr double kErrorShare = 0.1;
// Bands of the contour kind.
constexpr int kContourLevels = 6;
// The colour maps fill up from this share of the value span below the lowest value.
constexpr double kMapBase = 0.25;

QCPScatterStyle::ScatterShape filledShapeOf(PointStyle style) {
    switch (style) {
        case PointStyle::Circle:
        case PointStyle::SmallDot:
            return QCPScatterStyle::ssCircle;
        case PointStyle::Triangle:
            return QCPScatterStyle::ssTriangle;
        case PointStyle::DownTriangle:
            return QCPScatterStyle::ssTriangleInverted;
        case PointStyle::Diamond:
            return QCPScatterStyle::ssDiamond;
        case PointStyle::Rectangle:
        case PointStyle::Cross:
        case PointStyle::DiagCross:
        case PointStyle::Star:
            return QCPScatterStyle::ssSquare;
    }
    return QCPScatterStyle::ssSquare;
}

// The usual marker of the series (as line series show it), for kinds with markers.
QCPScatterStyle markerOf(const SeriesRecord& r) {
    const int size = r.pointStyle == PointStyle::SmallDot ? std::max(2, r.pointSize / 2)
                                                          : std::max(3, r.pointSize);
    QCPScatterStyle style(markerShapeOf(r.pointStyle), r.color, r.color.lighter(150), size);
    style.setPen(QPen(r.color, 1));
    return style;
}

QColor mixed(const QColor& a, const QColor& b, double shareOfB) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * shareOfB),
                            float(a.greenF() + (b.greenF() - a.greenF()) * shareOfB),
                            float(a.blueF() + (b.blueF() - a.blueF()) * shareOfB));
}

// Light shades of the series' colour for low values, its colour, dark shades for high ones.
QCPColorGradient gradientOf(const QColor& color, bool banded) {
    QCPColorGradient g;
    g.clearColorStops();
    g.setColorStopAt(0, mixed(color, Qt::white, 0.85));
    g.setColorStopAt(0.55, color);
    g.setColorStopAt(1, color.darker(230));
    g.setColorInterpolation(QCPColorGradient::ciRGB);
    g.setNanHandling(QCPColorGradient::nhTransparent);
    g.setLevelCount(banded ? kContourLevels : 350);
    return g;
}

double errorOf(const SeriesRecord& r) {
    if (!r.hasY) return 0;
    double e = kErrorShare * (r.yMax - r.yMin);
    if (!(e > 0)) e = kErrorShare * std::max(std::fabs(r.yMin), std::fabs(r.yMax));
    if (!(e > 0)) e = kErrorShare;
    return std::isfinite(e) ? e : 0;
}

// Smallest distance between neighbouring x values; 0 with fewer than two.
double smallestGap(const QCPGraphDataContainer& data) {
    double gap = 0;
    double last = kNaN;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!std::isnan(last) && it->key > last && (gap == 0 || it->key - last < gap))
            gap = it->key - last;
        last = it->key;
    }
    return gap;
}

double volumeWidth(const SeriesRecord& r) { return std::max(2.0, std::round(3 * r.penWidth)); }

void syncCandles(SeriesRecord& r, CandleItem& candles) {
    QVector<QCPFinancialData> v;
    v.reserve(r.data->size());
    double previous = kNaN;
    for (auto it = r.data->constBegin(); it != r.data->constEnd(); ++it) {
        const double close = it->value;
        if (std::isfinite(close) && std::isfinite(it->key)) {
            const double open = std::isfinite(previous) ? previous : close;
            v.append(QCPFinancialData(it->key, open, std::max(open, close),
                                      std::min(open, close), close));
        }
        previous = close;  // a missing value leaves the next candle without an open
    }
    candles.data()->set(v, true);
    const double gap = smallestGap(*r.data);
    candles.setWidth(gap > 0 ? 0.45 * gap : 0.45);
}

// The value at `key` on the straight line between its neighbouring points; NaN beside a
// missing value.
double valueAt(const QCPGraphDataContainer& data, double key) {
    const auto less = [](double v, const QCPGraphData& d) { return v < d.key; };
    auto after = std::upper_bound(data.constBegin(), data.constEnd(), key, less);
    if (after == data.constBegin()) return kNaN;
    auto before = after - 1;
    if (before->key == key || after == data.constEnd()) return before->key == key ? before->value : kNaN;
    if (std::isnan(before->value) || std::isnan(after->value)) return kNaN;
    const double t = (key - before->key) / (after->key - before->key);
    return before->value + t * (after->value - before->value);
}

// The span of a series' valid values, never empty.
QCPRange valueSpan(const QCPGraphDataContainer& data) {
    bool any = false;
    double lo = 0, hi = 0;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!std::isfinite(it->value)) continue;
        lo = any ? std::min(lo, it->value) : it->value;
        hi = any ? std::max(hi, it->value) : it->value;
        any = true;
    }
    // Equal values: a span below them, so that they stand at the top of the shades.
    if (!(hi > lo)) lo = hi - (hi == 0 ? 1 : std::fabs(hi) * 0.1);
    return QCPRange(lo, hi);
}

void syncValueMap(SeriesRecord& r, ValueMapItem& map) {
    if (!r.hasX || !r.hasY) {
        auto* empty = new QCPColorMapData(2, 2, QCPRange(0, 1), QCPRange(0, 1));
        empty->fill(kNaN);
        map.setData(empty);
        return;
    }
    const QCPRange values = valueSpan(*r.data);
    const double base = values.lower - kMapBase * values.size();
    const double x0 = r.xMin, x1 = r.xMax;
    // About 16 columns between neighbouring points, so that the shades follow the line
    // between them; rows of 1 % of the height.
    const int columns = x1 > x0 ? int(std::clamp<qsizetype>(r.data->size() * 16, 2, 2000)) : 2;
    constexpr int kRows = 200;
    const QCPRange keys = x1 > x0 ? QCPRange(x0, x1) : QCPRange(x0 - 0.5, x0 + 0.5);
    auto* cells = new QCPColorMapData(columns, kRows, keys, QCPRange(base, values.upper));
    const double halfColumn = x1 > x0 ? 0.5 * (x1 - x0) / (columns - 1) : 0;
    const double halfRow = 0.5 * (values.upper - base) / (kRows - 1);
    for (int c = 0; c < columns; ++c) {
        const double key = x1 > x0 ? x0 + (x1 - x0) * c / (columns - 1) : x0;
        // The highest the line gets across the column (NaN beside a missing value): cells
        // reaching the line are kept, and the drawing cuts them along it.
        double height = valueAt(*r.data, key);
        for (double edge : {key - halfColumn, key + halfColumn}) {
            const double h = valueAt(*r.data, std::clamp(edge, x0, x1));
            if (!std::isnan(h) && !std::isnan(height)) height = std::max(height, h);
        }
        for (int row = 0; row < kRows; ++row) {
            const double v = base + (values.upper - base) * row / (kRows - 1);
            cells->setCell(c, row, v - halfRow <= height ? v : kNaN);
        }
    }
    map.setData(cells);
    map.setDataRange(QCPRange(base, values.upper));
}

}  // namespace

QCPScatterStyle::ScatterShape markerShapeOf(PointStyle style) {
    switch (style) {
        case PointStyle::Rectangle:
            return QCPScatterStyle::ssSquare;
        case PointStyle::Circle:
            return QCPScatterStyle::ssCircle;
        case PointStyle::Triangle:
            return QCPScatterStyle::ssTriangle;
        case PointStyle::DownTriangle:
            return QCPScatterStyle::ssTriangleInverted;
        case PointStyle::Cross:
            return QCPScatterStyle::ssPlus;
        case PointStyle::DiagCross:
            return QCPScatterStyle::ssCross;
        case PointStyle::Star:
            return QCPScatterStyle::ssStar;
        case PointStyle::Diamond:
            return QCPScatterStyle::ssDiamond;
        case PointStyle::SmallDot:
            return QCPScatterStyle::ssDisc;
    }
    return QCPScatterStyle::ssSquare;
}

bool drawsFromZero(DrawnKind kind) {
    return kind == DrawnKind::Bar || kind == DrawnKind::HorizBar || kind == DrawnKind::Volume ||
           kind == DrawnKind::ErrorBar;
}

bool drawsOwnFrame(DrawnKind kind) { return familyOf(kind) == Family::Polar || kind == DrawnKind::Pie; }

QCPAbstractPlottable* makeSeriesPlottable(SeriesRecord& r, QCPAxis* keyAxis, QCPAxis* valueAxis) {
    const Family family = familyOf(r.kind());
    QCPAbstractPlottable* item = nullptr;
    r.barData.reset();
    switch (family) {
        case Family::Bars:
        case Family::ErrorBars: {
            QCPBars* bars = family == Family::ErrorBars ? new ErrorBarsItem(keyAxis, valueAxis)
                                                        : new QCPBars(keyAxis, valueAxis);
            r.barData = QSharedPointer<QCPBarsDataContainer>::create();
            bars->setData(r.barData);
            bars->setWidthType(QCPBars::wtPlotCoords);
            item = bars;
            break;
        }
        case Family::Graph:
        case Family::ErrorPoints:
        case Family::Arrow:
        case Family::Bezier: {
            GapGraph* graph = family == Family::ErrorPoints ? new ErrorPointsItem(keyAxis, valueAxis)
                              : family == Family::Arrow     ? new ArrowGraph(keyAxis, valueAxis)
                              : family == Family::Bezier    ? new BezierGraph(keyAxis, valueAxis)
                                                            : new GapGraph(keyAxis, valueAxis);
            graph->setData(r.data);
            graph->isolated = &r.isolated;
            item = graph;
            break;
        }
        case Family::Candle: {
            auto* candles = new CandleItem(keyAxis, valueAxis, &r);
            candles->setChartStyle(QCPFinancial::csCandlestick);
            candles->setWidthType(QCPFinancial::wtPlotCoords);
            candles->setTwoColored(true);
            item = candles;
            break;
        }
        case Family::ValueMap: {
            auto* map = new ValueMapItem(keyAxis, valueAxis, &r);
            map->setTightBoundary(false);
            item = map;
            break;
        }
        case Family::Polar:
            item = new PolarItem(keyAxis, valueAxis, &r);
            break;
        case Family::Pie:
            item = new PieItem(keyAxis, valueAxis, &r);
            break;
    }
    item->setProperty(kFamilyProperty, int(family));
    return item;
}

bool plottableFits(const SeriesRecord& r) {
    return r.plottable &&
           r.plottable->property(kFamilyProperty).toInt() == int(familyOf(r.kind()));
}

void applyKindLook(SeriesRecord& r, const QPen& pen) {
    const QColor color = r.color;
    switch (r.kind()) {
        case DrawnKind::Bubble:
            if (auto* g = dynamic_cast<GapGraph*>(r.plottable)) {
                g->setLineStyle(QCPGraph::lsNone);
                QColor fill = color;
                fill.setAlpha(120);
                QCPScatterStyle bubble(QCPScatterStyle::ssCircle, color, fill,
                                       std::max(6, 3 * r.pointSize));
                bubble.setPen(QPen(color.darker(120), 1.2));
                g->setScatterStyle(bubble);
            }
            break;
        case DrawnKind::Shape:
            if (auto* g = dynamic_cast<GapGraph*>(r.plottable)) {
                g->setLineStyle(QCPGraph::lsNone);
                QCPScatterStyle shape(filledShapeOf(r.pointStyle), color.darker(150), color,
                                      std::max(8, int(std::lround(2.5 * r.pointSize))));
                shape.setPen(QPen(color.darker(150), 1));
                g->setScatterStyle(shape);
            }
            break;
        case DrawnKind::Error:
            if (auto* g = dynamic_cast<ErrorPointsItem*>(r.plottable)) {
                g->setLineStyle(QCPGraph::lsNone);
                g->setScatterStyle(markerOf(r));
                g->whiskers.pen = QPen(color.darker(130), std::max(1.0, r.penWidth));
                g->whiskers.capHalfWidth = std::max(4, r.pointSize / 2 + 2);
            }
            break;
        case DrawnKind::ErrorBar:
            if (auto* b = dynamic_cast<ErrorBarsItem*>(r.plottable)) {
                b->whiskers.pen = QPen(color.darker(260), std::max(1.5, r.penWidth));
                b->whiskers.capHalfWidth = 5;
            }
            break;
        case DrawnKind::Arrow:
        case DrawnKind::Bezier:
            // Steps have no arrows or curves of their own: the segments join the points.
            if (auto* g = dynamic_cast<GapGraph*>(r.plottable)) g->setLineStyle(QCPGraph::lsLine);
            break;
        case DrawnKind::Bar:
        case DrawnKind::HorizBar:
            // Back from the volume kind's pixel widths.
            if (auto* b = qobject_cast<QCPBars*>(r.plottable))
                if (b->widthType() != QCPBars::wtPlotCoords) {
                    b->setWidthType(QCPBars::wtPlotCoords);
                    r.barsStale = true;
                }
            break;
        case DrawnKind::Volume:
            if (auto* b = qobject_cast<QCPBars*>(r.plottable)) {
                b->setPen(Qt::NoPen);
                b->setWidthType(QCPBars::wtAbsolute);
                b->setWidth(volumeWidth(r));
            }
            break;
        case DrawnKind::Candle:
            if (auto* c = dynamic_cast<CandleItem*>(r.plottable)) {
                // Rising (and flat) candles all in the series' colour, falling ones darker.
                const QPen outline(color.darker(170), std::max(1.0, r.penWidth));
                c->setPen(outline);
                c->setBrush(color);
                c->setPenPositive(QPen(color, std::max(1.0, r.penWidth)));
                c->setPenNegative(outline);
                c->setBrushPositive(color);
                c->setBrushNegative(color.darker(170));
            }
            break;
        case DrawnKind::Surface:
        case DrawnKind::Contour:
            if (auto* m = dynamic_cast<ValueMapItem*>(r.plottable)) {
                const bool banded = r.kind() == DrawnKind::Contour;
                m->setGradient(gradientOf(color, banded));
                m->setInterpolate(!banded);
                m->setPen(pen);
                m->setBrush(color);
            }
            break;
        case DrawnKind::Polar:
        case DrawnKind::Radar:
        case DrawnKind::Clock:
        case DrawnKind::WindRose:
            if (auto* p = dynamic_cast<PolarItem*>(r.plottable)) {
                const DrawnKind k = r.kind();
                p->mode = k == DrawnKind::Radar      ? PolarItem::Mode::Radar
                          : k == DrawnKind::Clock    ? PolarItem::Mode::Clock
                          : k == DrawnKind::WindRose ? PolarItem::Mode::WindRose
                                                     : PolarItem::Mode::Polar;
                QPen line = pen;
                line.setCapStyle(Qt::RoundCap);
                p->setPen(line);
                QColor fill = color;
                fill.setAlpha(70);
                p->setBrush(fill);
                const bool markers = r.pointsVisible || k == DrawnKind::Clock;
                p->marker = markers ? markerOf(r) : QCPScatterStyle(QCPScatterStyle::ssNone);
                if (!markers) {
                    // Points without a drawn neighbour still show (see GapGraph).
                    QCPScatterStyle lone = markerOf(r);
                    lone.setBrush(color);
                    p->lone = lone;
                }
            }
            break;
        case DrawnKind::Pie:
            r.plottable->setPen(QPen(Qt::white, 1.5));
            r.plottable->setBrush(color);
            break;
        default:
            break;
    }
}

void syncKindData(SeriesRecord& r) {
    switch (r.kind()) {
        case DrawnKind::Volume:
            if (auto* b = qobject_cast<QCPBars*>(r.plottable)) {
                b->setWidthType(QCPBars::wtAbsolute);
                b->setWidth(volumeWidth(r));
            }
            break;
        case DrawnKind::Candle:
            if (auto* c = dynamic_cast<CandleItem*>(r.plottable)) {
                syncCandles(r, *c);
                r.barsStale = false;
            }
            break;
        case DrawnKind::Surface:
        case DrawnKind::Contour:
            if (auto* m = dynamic_cast<ValueMapItem*>(r.plottable)) {
                syncValueMap(r, *m);
                r.barsStale = false;
            }
            break;
        default:
            break;
    }
}

void extendKindBounds(SeriesRecord& r) {
    switch (r.kind()) {
        case DrawnKind::Error:
        case DrawnKind::ErrorBar: {
            const double e = errorOf(r);
            if (auto* g = dynamic_cast<ErrorPointsItem*>(r.plottable)) g->whiskers.error = e;
            if (auto* b = dynamic_cast<ErrorBarsItem*>(r.plottable)) b->whiskers.error = e;
            if (r.hasY) {
                r.yMin -= e;
                r.yMax += e;
            }
            break;
        }
        case DrawnKind::Surface:
        case DrawnKind::Contour:
            if (r.hasY) {
                const QCPRange values = valueSpan(*r.data);  // as syncValueMap fills
                r.yMin = values.lower - kMapBase * values.size();
            }
            break;
        case DrawnKind::Bubble:
            // Room for the large circles at the ends of the value range.
            if (r.hasY) {
                const double pad = 0.08 * (r.yMax - r.yMin);
                r.yMin -= pad;
                r.yMax += pad;
            }
            break;
        default:
            break;
    }
}

double keyPadding(const SeriesRecord& r) {
    switch (r.kind()) {
        case DrawnKind::Bar:
        case DrawnKind::HorizBar:
        case DrawnKind::ErrorBar:
            if (auto* b = qobject_cast<QCPBars*>(r.plottable))
                if (b->widthType() == QCPBars::wtPlotCoords) return b->width() / 2;
            return 0;
        case DrawnKind::Candle:
            if (auto* c = qobject_cast<QCPFinancial*>(r.plottable)) return c->width() / 2;
            return 0;
        case DrawnKind::Bubble:
        case DrawnKind::Shape:
            return r.hasX ? 0.05 * (r.xMax - r.xMin) : 0;
        case DrawnKind::Volume:
        case DrawnKind::Error:
            // Whole bars and whiskers at the ends, not halves.
            return r.hasX ? 0.03 * (r.xMax - r.xMin) : 0;
        default:
            return 0;
    }
}

qsizetype nearestValidPoint(const SeriesRecord& r, double key) {
    const auto& data = *r.data;
    const auto less = [](const QCPGraphData& d, double v) { return d.key < v; };
    const auto begin = data.constBegin(), end = data.constEnd();
    const auto at = std::lower_bound(begin, end, key, less);
    auto right = at;
    while (right != end && std::isnan(right->value)) ++right;
    auto left = at;
    bool leftFound = false;
    while (left != begin) {
        --left;
        if (!std::isnan(left->value)) {
            leftFound = true;
            break;
        }
    }
    if (right == end && !leftFound) return -1;
    if (right == end) return left - begin;
    if (!leftFound) return right - begin;
    return (key - left->key <= right->key - key) ? left - begin : right - begin;
}

}  // namespace kyd::chartctl
