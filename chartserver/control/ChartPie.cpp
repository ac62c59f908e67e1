// Chart control: the pie.
#include "chartserver/control/ChartPie.h"

#include <QFontMetricsF>
#include <cmath>
#include <numbers>

namespace kyd::chartctl {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// Slices narrower than this many degrees get no label (it would sit on its neighbours').
constexpr double kSmallestLabelled = 4.0;

QString labelOf(const SeriesRecord& r, qsizetype point) {
    if (point < r.texts.size() && !r.texts[point].isEmpty()) return r.texts[point];
    return QString::number((r.data->constBegin() + point)->value, 'g', 4);
}

}  // namespace

QColor PieItem::sliceColor(const QColor& base, int slice) {
    if (slice == 0) return base;
    int h = 0, s = 0, v = 0;
    base.getHsv(&h, &s, &v);
    if (h < 0 || s < 30) {
        // Greys have no hue to turn: lighter and darker shades in turn.
        const int step = 18 * ((slice + 1) / 2);
        return QColor::fromHsv(0, 0, std::clamp(slice % 2 ? v - step : v + step, 40, 235));
    }
    // The golden angle keeps neighbouring slices apart however many there are.
    return QColor::fromHsv(int(std::lround(h + slice * 137.508)) % 360, s, v);
}

QVector<PieItem::Slice> PieItem::slices() const {
    QVector<Slice> out;
    if (!record_) return out;
    const auto& data = *record_->data;
    double total = 0;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        if (std::isfinite(it->value)) total += std::fabs(it->value);
    if (!(total > 0)) return out;
    // Clockwise from the top: QPainter counts angles counter-clockwise from the east.
    double angle = 90;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!std::isfinite(it->value) || it->value == 0) continue;  // a missing value: no slice
        const double span = -360.0 * std::fabs(it->value) / total;
        out.append({it - data.constBegin(), angle, span});
        angle += span;
    }
    return out;
}

QRectF PieItem::pieRect() const {
    // Room around the pie for the labels.
    const QRectF area = clipRect();
    const double room = QFontMetricsF(mParentPlot->font()).height() * 1.5 +
                        0.08 * std::min(area.width(), area.height());
    return frameSquare(room);
}

void PieItem::draw(QCPPainter* painter) {
    const QVector<Slice> list = slices();
    const QRectF pie = pieRect();
    if (list.isEmpty() || pie.width() < 4) return;
    applyDefaultAntialiasingHint(painter);
    painter->setAntialiasing(true);
    const QColor base = mBrush.color();
    // Outlines part the slices, unless they are too narrow for them (they would cover the
    // colours).
    const bool outlines = list.size() > 1 && list.size() <= 180;
    for (int i = 0; i < list.size(); ++i) {
        painter->setPen(outlines ? mPen : QPen(Qt::NoPen));
        painter->setBrush(sliceColor(base, i));
        if (list.size() == 1)
            painter->drawEllipse(pie);
        else
            painter->drawPie(pie, int(std::lround(list[i].start * 16)),
                             int(std::lround(list[i].span * 16)));
    }
    // Labels outside the rim, beside the middle of their slices.
    const QFont font = mParentPlot->font();
    painter->setFont(font);
    painter->setPen(QColor(60, 60, 60));
    const QFontMetricsF metrics(font);
    const QPointF centre = pie.center();
    const double radius = pie.width() / 2 + 6;
    for (const Slice& s : list) {
        if (std::fabs(s.span) < kSmallestLabelled) continue;
        const double mid = (s.start + s.span / 2) / kDegrees;
        const QPointF dir(std::cos(mid), -std::sin(mid));
        const QPointF anchor = centre + dir * radius;
        const QString text = metrics.elidedText(labelOf(*record_, s.point), Qt::ElideRight, 160);
        const QSizeF size(metrics.horizontalAdvance(text) + 2, metrics.height());
        // Left of the anchor on the left side, right of it on the right, centred at top
        // and bottom.
        const double x = anchor.x() - size.width() * (0.5 - 0.5 * std::clamp(dir.x() * 3, -1.0, 1.0));
        const double y = anchor.y() - size.height() * (0.5 - 0.5 * std::clamp(dir.y() * 3, -1.0, 1.0));
        painter->drawText(QRectF(QPointF(x, y), size), Qt::AlignCenter, text);
    }
}

qsizetype PieItem::pointNear(const QPointF& pos, double& dist2, bool) const {
    const QVector<Slice> list = slices();
    const QRectF pie = pieRect();
    if (list.isEmpty() || pie.width() < 4) return -1;
    const QPointF d = pos - pie.center();
    const double distance = std::hypot(d.x(), d.y());
    const double beyond = std::max(0.0, distance - pie.width() / 2);
    if (beyond * beyond >= dist2) return -1;
    // The slice in the pointer's direction, counted clockwise from the top like the slices.
    const double angle = std::atan2(-d.y(), d.x()) * kDegrees;
    const double fromTop = std::fmod(90 - angle + 720, 360);
    for (const Slice& s : list) {
        const double first = 90 - s.start, last = first - s.span;
        if (fromTop >= first - 1e-9 && fromTop <= last + 1e-9) {
            dist2 = beyond * beyond;
            return s.point;
        }
    }
    dist2 = beyond * beyond;
    return list.last().point;
}

void PieItem::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setAntialiasing(true);
    const double side = std::min(rect.width(), rect.height());
    const QRectF pie(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor base = iconGreyed ? QColor(215, 215, 215) : mBrush.color();
    const int spans[] = {150, 120, 90};
    int start = 90 * 16;
    for (int i = 0; i < 3; ++i) {
        painter->setPen(QPen(Qt::white, 1));
        painter->setBrush(sliceColor(base, i));
        painter->drawPie(pie, start, -spans[i] * 16);
        start -= spans[i] * 16;
    }
}

}  // namespace kyd::chartctl
