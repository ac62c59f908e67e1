// Chart control: drawing items of the series kinds beyond lines, points, areas and bars —
// error whiskers, arrows, Bezier curves, candles, the value colour map, and the base of
// the items that draw a frame of their own (pie, dials).
#include <algorithm>
#include <cmath>

#include "chartserver/control/ChartSeriesKinds.h"

namespace kyd::chartctl {

namespace {

// Pen and body grey of greyed legend icons (`iconGreyed`): the darker one for outlines and falling
// bodies, the lighter one for rising bodies.
const QColor kIconGrey(170, 170, 170);
const QColor kIconGreyFill(215, 215, 215);

// Pixel positions made from NaN or infinite data, or from a failed coordinate transform, fail this
// test and are skipped or break a line.
bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A selection of exactly one point, the range [index, index + 1).
QVariant selectionOf(qsizetype index) {
    return QVariant::fromValue(QCPDataSelection(QCPDataRange(int(index), int(index) + 1)));
}

}  // namespace

// ---- FramedPlottable ---------------------------------------------------------------

FramedPlottable::FramedPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesRecord* record)
    : QCPAbstractPlottable(keyAxis, valueAxis), record_(record) {}

// Misses (-1) when unselectable, without a record, or outside the clip rectangle. Otherwise
// pointNear gets the squared reach (1600) in d2, and the distance returned is the square root of
// what d2 holds after the call.
double FramedPlottable::selectTest(const QPointF& pos, bool onlySelectable,
                                   QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || !record_) return -1;
    if (!clipRect().contains(pos.toPoint())) return -1;
    // Near enough for any tolerance the control asks with.
    constexpr double kReach = 40;
    double d2 = kReach * kReach;
    const qsizetype k = pointNear(pos, d2, false);
    if (k < 0) return -1;
    if (details) *details = selectionOf(k);
    return std::sqrt(d2);
}

// The key range comes from the record's cached x extent; the sign domain is ignored, and there is
// no range without a record or without x values.
QCPRange FramedPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = record_ && record_->hasX;
    return foundRange ? QCPRange(record_->xMin, record_->xMax) : QCPRange();
}

// The value range comes from the cached y extent over valid points; the sign domain and key range
// are ignored.
QCPRange FramedPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    foundRange = record_ && record_->hasY;
    return foundRange ? QCPRange(record_->yMin, record_->yMax) : QCPRange();
}

// The largest square centred in the clip rectangle, shrunk by `inset` on each side and never
// negative. Example: a 300×200 area with inset 10 gives a 180-pixel square.
QRectF FramedPlottable::frameSquare(double inset) const {
    const QRectF area = clipRect();
    const double side = std::max(0.0, std::min(area.width(), area.height()) - 2 * inset);
    return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
}

// ---- Whiskers ----------------------------------------------------------------------

template <class Data>
void Whiskers::draw(QCPPainter* painter, const QCPAbstractPlottable& item, const Data& data) const {
    QCPAxis* keyAxis = item.keyAxis();
    // `!(error > 0)` also turns a NaN error away, so nothing is drawn without a positive error, a
    // visible pen and both axes.
    if (!(error > 0) || pen.style() == Qt::NoPen || !keyAxis || !item.valueAxis()) return;
    const QCPRange range = keyAxis->range();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setAntialiasing(true);
    // Only points in the visible key range are visited, via the container's sorted lookups.
    for (auto it = data.findBegin(range.lower), end = data.findEnd(range.upper); it != end; ++it) {
        if (!std::isfinite(it->value) || !std::isfinite(it->key)) continue;
        const QPointF mid = item.coordsToPixels(it->key, it->value);
        QPointF lo = item.coordsToPixels(it->key, it->value - error);
        const QPointF hi = item.coordsToPixels(it->key, it->value + error);
        if (!finite(mid) || !finite(hi)) continue;
        // When only the lower end cannot be mapped, the whisker starts at the point itself.
        if (!finite(lo)) lo = mid;  // below zero on a logarithmic axis
        const QPointF along = hi - lo;
        const double length = std::hypot(along.x(), along.y());
        // Whiskers shorter than a pixel are skipped; this also keeps the division below away from
        // zero.
        if (length < 1) continue;
        // The cap is `along` turned a right angle and scaled to capHalfWidth. Example: along = (0,
        // -50) gives cap = (capHalfWidth, 0), a horizontal bar.
        const QPointF cap(-along.y() / length * capHalfWidth, along.x() / length * capHalfWidth);
        painter->drawLine(lo, hi);
        painter->drawLine(lo - cap, lo + cap);
        painter->drawLine(hi - cap, hi + cap);
    }
}

// Bars first, so the whiskers are drawn over them.
void ErrorBarsItem::draw(QCPPainter* painter) {
    QCPBars::draw(painter);
    whiskers.draw(painter, *this, *mDataContainer);
}

// Whiskers first, so the graph's line and markers cover them.
void ErrorPointsItem::draw(QCPPainter* painter) {
    whiskers.draw(painter, *this, *mDataContainer);
    GapGraph::draw(painter);
}

// ---- ArrowGraph --------------------------------------------------------------------

namespace {

// The head grows with the pen width, counted as at least 1. Example: width 2 gives a head 12 wide
// and 17 long.
QCPLineEnding arrowHeadFor(const QPen& pen) {
    const double w = std::max(1.0, pen.widthF());
    return QCPLineEnding(QCPLineEnding::esSpikeArrow, 6 + 3 * w, 9 + 4 * w);
}

void drawArrow(QCPPainter* painter, const QPointF& from, const QPointF& to,
               const QCPLineEnding& head) {
    painter->drawLine(from, to);
    const QCPVector2D dir(to - from);
    // A head only where the segment is long enough to show it apart from the line.
    if (dir.length() > 1.5 * head.length()) head.draw(painter, QCPVector2D(to), dir);
}

}  // namespace

// Each pair of neighbouring pixel points becomes one arrow. Nothing is drawn with an absent or
// fully transparent pen.
void ArrowGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
    applyDefaultAntialiasingHint(painter);
    const QCPLineEnding head = arrowHeadFor(painter->pen());
    for (int i = 1; i < lines.size(); ++i) {
        const QPointF& a = lines[i - 1];
        const QPointF& b = lines[i];
        // Equal points have no direction for a head, so they draw nothing.
        if (!finite(a) || !finite(b) || a == b) continue;  // missing values break the chain
        drawArrow(painter, a, b, head);
    }
}

// The icon is a horizontal line with its head at the right end. The head is cut to a third of the
// icon's width and 80% of its height so it fits.
void ArrowGraph::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    const double y = rect.center().y();
    QCPLineEnding head = arrowHeadFor(mPen);
    head.setLength(std::min(head.length(), rect.width() / 3));
    head.setWidth(std::min(head.width(), rect.height() * 0.8));
    painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    head.draw(painter, QCPVector2D(rect.right(), y), QCPVector2D(1, 0));
}

// ---- BezierGraph -------------------------------------------------------------------

void BezierGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    // As in ArrowGraph, an invisible pen draws nothing.
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);
    // Each stretch between missing values is one path. The control points of the segment
    // p1 -> p2 lie a sixth of (p2 - p0) and (p3 - p1) from its ends (Catmull-Rom); their x is
    // kept between the segment's ends, so that the curve never runs back in x.
    const int n = int(lines.size());
    // `start` skips non-finite points, and `stop` runs to the end of the following finite stretch.
    int start = 0;
    while (start < n) {
        while (start < n && !finite(lines[start])) ++start;
        int stop = start;
        while (stop < n && finite(lines[stop])) ++stop;
        // A stretch of a single point has no segment and draws nothing.
        if (stop - start >= 2) {
            QPainterPath path(lines[start]);
            for (int i = start; i + 1 < stop; ++i) {
                // At the ends of a stretch the missing neighbour is replaced by the end point
                // itself. Example: (0,0), (10,10), (20,0) gives the first segment c1 = (1.67,
                // 1.67) and c2 = (6.67, 10).
                const QPointF& p0 = lines[std::max(start, i - 1)];
                const QPointF& p1 = lines[i];
                const QPointF& p2 = lines[i + 1];
                const QPointF& p3 = lines[std::min(stop - 1, i + 2)];
                QPointF c1 = p1 + (p2 - p0) / 6;
                QPointF c2 = p2 - (p3 - p1) / 6;
                const double xlo = std::min(p1.x(), p2.x()), xhi = std::max(p1.x(), p2.x());
                c1.setX(std::clamp(c1.x(), xlo, xhi));
                c2.setX(std::clamp(c2.x(), xlo, xhi));
                path.cubicTo(c1, c2, p2);
            }
            painter->drawPath(path);
        }
        // `stop` is at a non-finite point or at n, so the next round goes on from there.
        start = stop;
    }
}

// ---- CandleItem --------------------------------------------------------------------

double CandleItem::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    QVariant inner;
    const double dist = QCPFinancial::selectTest(pos, onlySelectable, &inner);
    // On a miss, or when no details are wanted, QCustomPlot's own result is passed through.
    if (dist < 0 || !details || !record_) return dist;
    // The candle list leaves missing values out: its index is not the point's.
    const QCPDataSelection sel = inner.value<QCPDataSelection>();
    if (sel.isEmpty()) return dist;
    // The first index of the hit is turned into its candle's key. The details are replaced only
    // when nearestValidPoint finds a point for that key.
    const int k = sel.dataRange().begin();
    if (k < 0 || k >= mDataContainer->size()) return dist;
    const double key = (mDataContainer->constBegin() + k)->key;
    const qsizetype point = nearestValidPoint(*record_, key);
    if (point >= 0) *details = selectionOf(point);
    return dist;
}

// A rising candle at 30% of the width and a falling one at 70%, each body a fifth of the icon wide
// and the middle half of its wick.
void CandleItem::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    // A rising and a falling candle.
    painter->setAntialiasing(true);
    const double w = rect.width() / 5;
    for (int i = 0; i < 2; ++i) {
        const bool rising = i == 0;
        const double x = rect.left() + rect.width() * (rising ? 0.3 : 0.7);
        const QPen pen = iconGreyed ? QPen(kIconGrey, 1) : (rising ? mPenPositive : mPenNegative);
        const QBrush brush =
            iconGreyed ? QBrush(rising ? kIconGreyFill : kIconGrey)
                       : (rising ? mBrushPositive : mBrushNegative);
        const double top = rect.top() + rect.height() * (rising ? 0.1 : 0.25);
        const double bottom = rect.top() + rect.height() * (rising ? 0.75 : 0.9);
        painter->setPen(pen);
        painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        painter->setBrush(brush);
        const double h = bottom - top;
        painter->drawRect(QRectF(x - w / 2, top + h * 0.25, w, h * 0.5));
    }
}

// ---- ValueMapItem ------------------------------------------------------------------

double ValueMapItem::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    // A hit inside the drawn cells counts as distance 0. Everything else misses with -1.
    if ((onlySelectable && mSelectable == QCP::stNone) || !record_ || !mKeyAxis || !mValueAxis)
        return -1;
    if (!clipRect().contains(pos.toPoint())) return -1;
    double key = 0, value = 0;
    pixelsToCoords(pos, key, value);
    const QCPRange keys = mMapData->keyRange(), values = mMapData->valueRange();
    // Both the value and the key must lie inside the map's ranges, ends included.
    if (!values.contains(value) || !(key >= keys.lower && key <= keys.upper)) return -1;
    // A NaN cell is empty: above the line through the points, or in a gap.
    if (std::isnan(mMapData->data(key, value))) return -1;  // above the values, or in a gap
    const qsizetype point = nearestValidPoint(*record_, key);
    if (point < 0) return -1;
    if (details) *details = selectionOf(point);
    return 0;  // inside the drawn cells
}

void ValueMapItem::draw(QCPPainter* painter) {
    if (!record_ || !mKeyAxis || !mValueAxis) return;
    // The cells reach up to the line through the points in steps of a cell; cut along the
    // line itself (the region under each stretch of valid points). Very long series have
    // cells finer than pixels and need no cut.
    constexpr qsizetype kMostCut = 4000;
    const auto& data = *record_->data;
    // Above 4000 points the cells are narrower than pixels, so the map is drawn without the cut.
    if (data.size() > kMostCut) {
        QCPColorMap::draw(painter);
        return;
    }
    // The lower edge of the value range is the floor each stretch's region is closed down to.
    const double base = mMapData->valueRange().lower;
    QPainterPath under;
    QPolygonF stretch;
    double firstKey = 0, lastKey = 0;
    // Closes the current stretch: down to the base at its last key, back at its first key, then
    // added as one subpath. Stretches of fewer than two points are dropped.
    auto close = [&] {
        if (stretch.size() >= 2) {
            stretch << coordsToPixels(lastKey, base) << coordsToPixels(firstKey, base);
            under.addPolygon(stretch);
            under.closeSubpath();
        }
        stretch.clear();
    };
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        // A missing value or non-finite key ends the current stretch.
        if (std::isnan(it->value) || !std::isfinite(it->key)) {
            close();
            continue;
        }
        if (stretch.isEmpty()) firstKey = it->key;
        lastKey = it->key;
        stretch << coordsToPixels(it->key, it->value);
    }
    close();
    painter->save();
    // The clip is intersected with the existing one, and restore() puts the painter's clip back
    // afterwards.
    painter->setClipPath(under, Qt::IntersectClip);
    QCPColorMap::draw(painter);
    painter->restore();
}

void ValueMapItem::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    // The gradient from low to high values.
    QLinearGradient shades(rect.topLeft(), rect.topRight());
    QCPColorGradient gradient = mGradient;
    // Between 2 and 12 colour stops, depending on the gradient's level count.
    const int steps = std::clamp(gradient.levelCount(), 2, 12);
    for (int i = 0; i < steps; ++i) {
        const double t = double(i) / (steps - 1);
        QColor c = QColor::fromRgb(gradient.color(t, QCPRange(0, 1)));
        if (iconGreyed) {
            // Greys are kept light (150 to 235). Example: a colour of grey value 90 becomes 180.
            const int grey = 150 + qGray(c.rgb()) / 3;
            c = QColor(grey, grey, grey);
        }
        shades.setColorAt(t, c);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(shades);
    // The bar leaves 15% of the icon's height free above and below.
    painter->drawRect(rect.adjusted(0, rect.height() * 0.15, 0, -rect.height() * 0.15));
}

}  // namespace kyd::chartctl
