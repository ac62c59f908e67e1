// Chart control: the polar dials (polar, radar, clock, wind rose).
#include "chartserver/control/ChartPolar.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kyd::chartctl {

namespace {

constexpr double kPi = std::numbers::pi;
// Multiplying degrees by this gives radians: 90 * kRadians is pi / 2.
constexpr double kRadians = kPi / 180.0;
const QColor kGrid(205, 205, 205);
const QColor kRim(150, 150, 150);
const QColor kText(90, 90, 90);

// pixelOf returns NaN coordinates for a missing key or value, so this test separates drawable
// points from gaps.
bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A round step (1, 2 or 5 times a power of ten) giving about `count` rings over `span`.
double ringStep(double span, int count) {
    // Rounds span / count up to the next 1, 2 or 5 times a power of ten, so there are at most
    // about `count` rings. For a span of 50 and 4 rings, exact is 12.5 and the magnitude 10; 10 is
    // too small, so 20 is chosen.
    const double exact = span / count;
    // An empty, reversed or non-finite span gives 0, and drawFrame then draws no inner rings.
    if (!(exact > 0) || !std::isfinite(exact)) return 0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(exact)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= exact) return m * magnitude;
    // Reached when exact lies above 5 times its magnitude, e.g. 7 gives 10.
    return 10 * magnitude;
}

// Returns the squared pixel distance from p to segment a–b. It projects p on the line and clamps t
// to [0, 1] so the nearest point stays on the segment. A zero-length segment measures to a.
// Callers compare the result against a squared distance.
double segmentDistance2(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return d.x() * d.x() + d.y() * d.y();
}

// Text beside `anchor`, pushed outwards along `dir` (a unit vector from the centre).
void drawOutside(QCPPainter* painter, const QFontMetricsF& metrics, const QPointF& anchor,
                 const QPointF& dir, const QString& text) {
    const QSizeF size(metrics.horizontalAdvance(text) + 2, metrics.height());
    const double x = anchor.x() - size.width() * (0.5 - 0.5 * std::clamp(dir.x() * 3, -1.0, 1.0));
    const double y = anchor.y() - size.height() * (0.5 - 0.5 * std::clamp(dir.y() * 3, -1.0, 1.0));
    painter->drawText(QRectF(QPointF(x, y), size), Qt::AlignCenter, text);
}

// Names of the eight main compass directions, used for the even ones of the wind rose's 16 spokes.
const char* const kCompass[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

}  // namespace

PolarItem::Geometry PolarItem::geometry() const {
    Geometry g;
    // Without a record or value axis the default Geometry (valid false) makes draw and pointNear
    // do nothing.
    if (!record_ || !mValueAxis) return g;
    const QRectF area = clipRect();
    // Room outside the rim for the angle labels.
    const double room = QFontMetricsF(mValueAxis->tickLabelFont()).height() * 1.6 + 4;
    // The rim takes half the plot area's smaller side, less room for the spoke labels outside it.
    g.radius = std::min(area.width(), area.height()) / 2 - room;
    g.centre = area.center();
    const QCPRange values = mValueAxis->range();
    g.outer = values.upper;
    // With y values present and none negative, and a positive upper limit, the centre stands for 0
    // even if the axis' lower limit is above it.
    g.inner = (record_->hasY && record_->yMin >= 0 && values.upper > 0) ? 0 : values.lower;
    // Keeps outer - inner positive, since pixelOf and drawFrame divide by it: a range of [5, 5]
    // becomes 5 to 6.
    if (!(g.outer > g.inner)) g.outer = g.inner + 1;
    g.spokes = int(record_->data->size());
    // Dials under 8 pixels of radius are not drawn.
    g.valid = g.radius >= 8;
    return g;
}

double PolarItem::angleOf(const Geometry& g, qsizetype index, double key) const {
    switch (mode) {
        case Mode::Polar:
            return key * kRadians;
        case Mode::WindRose:
            // Compass degrees (0 north, clockwise) become math angles: 90 (east) gives 0 and 0
            // (north) gives 90°.
            return (90 - key) * kRadians;
        case Mode::Clock: {
            // Date values by their time of day, plain numbers as hours.
            const double hours =
                record_->xDateTime ? (key - std::floor(key)) * 24 : key;
            // 30° per hour clockwise from 12: 3 gives 0° (east), and 18 gives -450°, the same as 6
            // o'clock.
            return (90 - hours * 30) * kRadians;
        }
        case Mode::Radar:
            // Points share the circle evenly in index order, whatever their keys. With 4 points,
            // index 1 lies at 0° (east). max(1, …) avoids dividing by zero.
            return (90 - 360.0 * double(index) / std::max(1, g.spokes)) * kRadians;
    }
    return 0;
}

QPointF PolarItem::pixelOf(const Geometry& g, qsizetype index, const QCPGraphData& d) const {
    if (!std::isfinite(d.value) || !std::isfinite(d.key))
        return QPointF(std::nan(""), std::nan(""));
    // Radius runs linearly from inner at the centre to outer at the rim. Values below inner sit at
    // the centre; values above outer go past the rim. Example: inner 0, outer 50, rim 100 px,
    // value 20 gives 40 px.
    const double r = std::max(0.0, (d.value - g.inner) / (g.outer - g.inner)) * g.radius;
    const double a = angleOf(g, index, d.key);
    // y is negated because screen y grows downwards, keeping angles counter-clockwise on screen.
    return g.centre + QPointF(std::cos(a) * r, -std::sin(a) * r);
}

void PolarItem::drawFrame(QCPPainter* painter, const Geometry& g) const {
    const QFont font = mValueAxis->tickLabelFont();
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setBrush(Qt::NoBrush);
    // Fewer than 3 radar spokes cannot make a polygon, so such dials use circles.
    const bool web = mode == Mode::Radar && g.spokes >= 3;
    // A ring (a circle, or the radar's polygon) at radius r.
    auto ring = [&](double r) {
        if (!web) {
            painter->drawEllipse(g.centre, r, r);
            return;
        }
        QPolygonF polygon;
        for (int i = 0; i < g.spokes; ++i) {
            const double a = angleOf(g, i, 0);
            polygon << g.centre + QPointF(std::cos(a) * r, -std::sin(a) * r);
        }
        painter->drawPolygon(polygon);
    };
    // Rings at round values, labelled along the upward spoke.
    const double step = ringStep(g.outer - g.inner, 4);
    painter->setPen(QPen(kGrid, 1));
    QVector<std::pair<double, double>> labels;  // value, radius
    if (step > 0) {
        // Rings sit at the multiples of step strictly above inner and stop just short of outer,
        // where the rim is drawn. The 1e-6 tolerance absorbs rounding. For 0 to 50 with step 20
        // that gives rings at 20 and 40.
        for (double v = std::floor(g.inner / step + 1) * step; v < g.outer - step * 1e-6; v += step) {
            const double r = (v - g.inner) / (g.outer - g.inner) * g.radius;
            // A ring within 6 px of the rim is not drawn, but it keeps its label.
            if (g.radius - r > 6) ring(r);  // the rim stands for a ring just inside it
            labels.append({v, r});
        }
    }
    painter->setPen(QPen(kRim, 1));
    ring(g.radius);
    // Spokes, with their labels outside the rim.
    struct Spoke {
        double angle;
        QString label;
    };
    QVector<Spoke> spokes;
    switch (mode) {
        case Mode::Polar:
            for (int deg = 0; deg < 360; deg += 30)
                spokes.append({deg * kRadians, QStringLiteral("%1°").arg(deg)});
            break;
        case Mode::WindRose:
            for (int i = 0; i < 16; ++i)
                spokes.append({(90 - i * 22.5) * kRadians,
                               i % 2 ? QString() : QString::fromLatin1(kCompass[i / 2])});
            break;
        case Mode::Clock:
            for (int h = 0; h < 12; ++h)
                spokes.append({(90 - h * 30) * kRadians, QString::number(h == 0 ? 12 : h)});
            break;
        case Mode::Radar: {
            // Every spoke, labels thinned to about 36 round the dial.
            const int every = std::max(1, (g.spokes + 35) / 36);
            for (int i = 0; i < g.spokes; ++i) {
                QString label;
                if (i % every == 0) {
                    label = i < record_->texts.size() ? record_->texts[i] : QString();
                    if (label.isEmpty())
                        label = QString::number((record_->data->constBegin() + i)->key, 'g', 6);
                }
                spokes.append({angleOf(g, i, 0), metrics.elidedText(label, Qt::ElideRight, 90)});
            }
            break;
        }
    }
    for (const Spoke& s : spokes) {
        const QPointF dir(std::cos(s.angle), -std::sin(s.angle));
        painter->setPen(QPen(kGrid, 1));
        painter->drawLine(g.centre, g.centre + dir * g.radius);
        if (s.label.isEmpty()) continue;
        painter->setPen(kText);
        drawOutside(painter, metrics, g.centre + dir * (g.radius + 4), dir, s.label);
    }
    painter->setPen(kText);
    for (const auto& [v, r] : labels)
        painter->drawText(QPointF(g.centre.x() + 3, g.centre.y() - r - 2), QString::number(v, 'g', 5));
}

double PolarItem::petalWidth() const {
    // The smallest angle between neighbouring directions, round the compass.
    QVector<double> directions;
    for (auto it = record_->data->constBegin(); it != record_->data->constEnd(); ++it)
        if (std::isfinite(it->key)) directions.append(std::fmod(std::fmod(it->key, 360) + 360, 360));
    std::sort(directions.begin(), directions.end());
    double smallest = 360;
    for (int i = 0; i < directions.size(); ++i) {
        // The last direction is compared with the first plus 360, so the gap across north counts
        // too.
        const double next = i + 1 < directions.size() ? directions[i + 1] : directions[0] + 360;
        // Repeated directions are skipped so they do not make the width zero. With one direction,
        // or none, smallest stays 360 and the clamp gives 45.
        if (next - directions[i] > 1e-9) smallest = std::min(smallest, next - directions[i]);
    }
    // Example: eight directions 45° apart give petals 36° wide.
    return std::clamp(0.8 * smallest, 4.0, 45.0);
}

QPainterPath PolarItem::petal(const Geometry& g, qsizetype index, const QCPGraphData& d,
                              double width) const {
    QPainterPath path;
    const QPointF tip = pixelOf(g, index, d);
    if (!finite(tip)) return path;
    // The radius is taken from the tip's pixel, so petals keep pixelOf's scaling and clamping.
    const double r = std::hypot(tip.x() - g.centre.x(), tip.y() - g.centre.y());
    const double middle = angleOf(g, index, d.key) / kRadians;
    path.moveTo(g.centre);
    // QPainterPath arc angles are degrees counter-clockwise from 3 o'clock, the same convention as
    // angleOf. Going from the centre to the arc and closing the path makes a wedge centred on the
    // point's direction.
    path.arcTo(QRectF(g.centre.x() - r, g.centre.y() - r, 2 * r, 2 * r), middle - width / 2, width);
    path.closeSubpath();
    return path;
}

void PolarItem::draw(QCPPainter* painter) {
    const Geometry g = geometry();
    if (!g.valid) return;
    painter->setAntialiasing(true);
    drawFrame(painter, g);
    const auto& data = *record_->data;
    const int n = int(data.size());
    QVector<QPointF> px(n);
    for (int i = 0; i < n; ++i) px[i] = pixelOf(g, i, *(data.constBegin() + i));
    if (mode == Mode::WindRose) {
        const double width = petalWidth();
        painter->setPen(mPen);
        QColor fill = mBrush.color();
        // Petals are filled translucent so that overlapping ones stay visible.
        fill.setAlpha(170);
        painter->setBrush(fill);
        for (int i = 0; i < n; ++i)
            if (finite(px[i])) painter->drawPath(petal(g, i, *(data.constBegin() + i), width));
        if (marker.isNone()) return;
        marker.applyTo(painter, mPen);
        for (int i = 0; i < n; ++i)
            if (finite(px[i])) marker.drawShape(painter, px[i]);
        return;
    }
    // Only the radar joins its last point back to the first, and only from 3 points.
    const bool wrap = closed() && n >= 3;
    // The filled outline of the closed kinds: one polygon with the centre for every
    // stretch of valid points, so that the wedges beside a missing value stay empty.
    if (closed() && mBrush.style() != Qt::NoBrush) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mBrush);
        int firstMissing = -1;
        for (int i = 0; i < n; ++i)
            if (!finite(px[i])) {
                firstMissing = i;
                break;
            }
        if (firstMissing < 0 && n >= 3) {
            painter->drawPolygon(QPolygonF(px));
        } else if (firstMissing >= 0) {
            // Walk round once, starting after a missing value.
            QPolygonF run;
            // The walk starts just after the first missing point and ends on it (k == n), so the
            // last run is always flushed. Example: 6 points with index 2 missing visit 3, 4, 5, 0,
            // 1 and draw them as one polygon with the centre.
            for (int k = 1; k <= n; ++k) {
                const QPointF& p = px[(firstMissing + k) % n];
                if (finite(p)) {
                    run << p;
                    continue;
                }
                // A run of a single point has no area and is dropped.
                if (run.size() >= 2) painter->drawPolygon(QPolygonF(run) << g.centre);
                run.clear();
            }
        }
    }
    // Lines (hands for the clock).
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    // Marks points that a drawn line touches; the lone style marks only the rest.
    QVector<bool> joined(n, false);
    if (mode == Mode::Clock) {
        for (int i = 0; i < n; ++i)
            if (finite(px[i])) {
                painter->drawLine(g.centre, px[i]);
                joined[i] = true;
            }
    } else {
        const int segments = wrap ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % n;
            // A missing end skips the segment, so the line breaks at gaps.
            if (!finite(px[i]) || !finite(px[j])) continue;
            painter->drawLine(px[i], px[j]);
            joined[i] = joined[j] = true;
        }
    }
    // Markers: at every point, or at the points no line shows.
    const bool all = !marker.isNone();
    const QCPScatterStyle& style = all ? marker : lone;
    if (style.isNone()) return;
    style.applyTo(painter, mPen);
    for (int i = 0; i < n; ++i)
        if (finite(px[i]) && (all || !joined[i])) style.drawShape(painter, px[i]);
}

// dist2 is both input and output. Only a hit strictly closer than the squared distance passed in
// replaces it, and -1 means none was closer.
qsizetype PolarItem::pointNear(const QPointF& pos, double& dist2, bool pointsOnly) const {
    const Geometry g = geometry();
    if (!g.valid) return -1;
    const auto& data = *record_->data;
    const int n = int(data.size());
    QVector<QPointF> px(n);
    qsizetype best = -1;
    for (int i = 0; i < n; ++i) {
        px[i] = pixelOf(g, i, *(data.constBegin() + i));
        if (!finite(px[i])) continue;
        const QPointF d = px[i] - pos;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        if (d2 < dist2) {
            dist2 = d2;
            best = i;
        }
    }
    if (pointsOnly) return best;
    if (mode == Mode::WindRose) {
        // Inside a petal.
        const double width = petalWidth();
        for (int i = 0; i < n; ++i)
            if (finite(px[i]) && petal(g, i, *(data.constBegin() + i), width).contains(pos)) {
                dist2 = 0;
                return i;
            }
        return best;
    }
    // The lines too; a hit on one reports its nearer end.
    auto nearer = [&](int i, int j) {
        const QPointF a = px[i] - pos, b = px[j] - pos;
        return a.x() * a.x() + a.y() * a.y() <= b.x() * b.x() + b.y() * b.y() ? i : j;
    };
    const bool wrap = closed() && n >= 3;
    for (int i = 0; i < n; ++i) {
        if (!finite(px[i])) continue;
        if (mode == Mode::Clock) {
            // Clock hands are measured from the centre to each point.
            const double d2 = segmentDistance2(pos, g.centre, px[i]);
            if (d2 < dist2) {
                dist2 = d2;
                best = i;
            }
            continue;
        }
        const int j = (i + 1) % n;
        // The segment from the last point to the first counts only when the outline wraps.
        if ((!wrap && j == 0) || !finite(px[j])) continue;
        const double d2 = segmentDistance2(pos, px[i], px[j]);
        if (d2 < dist2) {
            dist2 = d2;
            best = nearer(i, j);
        }
    }
    return best;
}

void PolarItem::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setAntialiasing(true);
    const QPointF c = rect.center();
    if (mode == Mode::WindRose) {
        // Petals of different lengths round the icon's centre.
        const double r = rect.height() * 0.5;
        QColor fill = mBrush.color();
        fill.setAlpha(170);
        QPen pen = mPen;
        // The pen is capped at 1 px so the outline does not swamp the small petals.
        pen.setWidthF(std::min(pen.widthF(), 1.0));
        painter->setPen(pen);
        painter->setBrush(fill);
        // Pairs of direction in degrees and length as a share of the icon's half height.
        const double petals[][2] = {{90, 1.0}, {0, 0.6}, {225, 0.85}, {315, 0.45}};
        for (const auto& [angle, length] : petals) {
            const double rr = r * length;
            QPainterPath path(c);
            path.arcTo(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), angle - 20, 40);
            path.closeSubpath();
            painter->drawPath(path);
        }
        return;
    }
    if (closed()) {
        // A small filled outline.
        const double h = rect.height() * 0.45, w = rect.width() * 0.35;
        QPolygonF shape;
        shape << c + QPointF(0, -h) << c + QPointF(w, -h * 0.1) << c + QPointF(w * 0.5, h)
              << c + QPointF(-w * 0.6, h * 0.7) << c + QPointF(-w, -h * 0.3);
        painter->setPen(mPen);
        painter->setBrush(mBrush);
        painter->drawPolygon(shape);
        return;
    }
    painter->setPen(mPen);
    painter->drawLine(QPointF(rect.left(), c.y()), QPointF(rect.right(), c.y()));
    // While iconGreyed is set, the icon shows only the line.
    if (!marker.isNone() && !iconGreyed) {
        marker.applyTo(painter, mPen);
        marker.drawShape(painter, c);
    }
}

}  // namespace kyd::chartctl
