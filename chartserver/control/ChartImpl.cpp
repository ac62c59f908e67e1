// Chart control, inside: the records' drawing items, the preparation before every
// drawing (bar data, axis modes, automatic limits, legend, layout) and the zoom
// bookkeeping.
#include "chartserver/control/ChartImpl.h"
#include "chartserver/control/ChartSeriesKinds.h"

#include <QLoggingCategory>
#include <QVBoxLayout>
#include <cmath>
#include <algorithm>
#include <limits>

namespace kyd::chartctl {

Q_LOGGING_CATEGORY(lcChart, "kyd.chart")

namespace {

// The axis a series' x values run along, and the one its y values run along.
AxisRecord* keyAxisOf(const SeriesRecord& s) {
    return s.kind() == DrawnKind::HorizBar ? s.vAxis.get() : s.hAxis.get();
}
AxisRecord* valueAxisOf(const SeriesRecord& s) {
    return s.kind() == DrawnKind::HorizBar ? s.hAxis.get() : s.vAxis.get();
}

// Bars and the other kinds drawn up from zero (ChartSeriesKinds.cpp).
bool isBarKind(DrawnKind k) { return drawsFromZero(k); }

// Automatic limits of value axes lie this share of the span beyond the data.
constexpr double kValueMargin = 0.04;

// Width of a legend column above or below the plot.
constexpr int kLegendColumnWidth = 180;

}  // namespace

ChartControl::Impl::Impl(ChartControl* owner) : q(owner) {
    plot = new QCustomPlot(owner);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot);
    plot->setAutoAddPlottableToLegend(false);
    plot->setBackground(background);
    axisRect = plot->axisRect();
    axisRect->setBackground(plotBackground);
    standard[int(AxisSide::Left)] =
        makeAxisRecord(axisRect->axis(QCPAxis::atLeft), AxisSide::Left, false);
    standard[int(AxisSide::Top)] =
        makeAxisRecord(axisRect->axis(QCPAxis::atTop), AxisSide::Top, false);
    standard[int(AxisSide::Right)] =
        makeAxisRecord(axisRect->axis(QCPAxis::atRight), AxisSide::Right, false);
    standard[int(AxisSide::Bottom)] =
        makeAxisRecord(axisRect->axis(QCPAxis::atBottom), AxisSide::Bottom, false);
    standard[int(AxisSide::Top)]->grid = false;
    standard[int(AxisSide::Right)]->grid = false;

    header = new QCPTextElement(plot, QString(), defaultHeaderFont());
    footer = new QCPTextElement(plot, QString(), owner->font());
    // Series draw on "main"; the mask lies over them, axes, texts and legend above it.
    plot->addLayer(QStringLiteral("mask"), plot->layer(QStringLiteral("main")),
                   QCustomPlot::limAbove);
    mask = new OutsideMask(plot, axisRect, QStringLiteral("mask"));
    header->setLayer(QStringLiteral("legend"));
    footer->setLayer(QStringLiteral("legend"));
    // Owned by the plot also while they sit in no layout (a hidden legend's box).
    body = new QCPLayoutGrid;
    body->setParent(plot);
    legendBox = new QCPLayoutGrid;
    legendBox->setParent(plot);
    spacerBefore = new QCPLayoutElement(plot);
    spacerAfter = new QCPLayoutElement(plot);
    legendBox->setMargins(QMargins(4, 4, 8, 4));
    plot->legend->setVisible(true);
    plot->legend->setBrush(QBrush(QColor(255, 255, 255, 230)));
    rebuildLayout();
    plot->setSelectionRectMode(QCP::srmCustom);
    // The crosshair follows the pointer on its own buffered layer (with the rubber band).
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    crosshair = new Crosshair(plot, axisRect, &rendering);
    emptyNote = new QCPItemText(plot);
    emptyNote->setLayer(QStringLiteral("legend"));
    emptyNote->setClipToAxisRect(false);
    emptyNote->position->setType(QCPItemPosition::ptAxisRectRatio);
    emptyNote->position->setAxisRect(axisRect);
    emptyNote->position->setCoords(0.5, 0.5);
    emptyNote->setPositionAlignment(Qt::AlignCenter);
    emptyNote->setColor(QColor(90, 90, 90));
    emptyNote->setVisible(false);
    plot->setMouseTracking(true);  // moves without a button are reported too
    QObject::connect(plot, &QCustomPlot::afterLayout, q, [this] {
        laidOutView = plot->viewport();
        laidOutArea = axisRect->rect();
    });
}

std::shared_ptr<AxisRecord> ChartControl::Impl::makeAxisRecord(QCPAxis* axis, AxisSide side,
                                                               bool custom) {
    auto a = std::make_shared<AxisRecord>();
    a->owner = this;
    a->axis = axis;
    a->side = side;
    a->custom = custom;
    a->grid = !custom;
    a->numberTicker = QSharedPointer<NumberTicker>::create();
    axis->setTicker(a->numberTicker);
    axis->setRange(0, 1);
    return a;
}

std::vector<std::shared_ptr<AxisRecord>> ChartControl::Impl::allAxes() const {
    std::vector<std::shared_ptr<AxisRecord>> out(std::begin(standard), std::end(standard));
    out.insert(out.end(), customAxes.begin(), customAxes.end());
    return out;
}

std::shared_ptr<AxisRecord> ChartControl::Impl::recordOf(const QCPAxis* axis) const {
    for (const auto& a : allAxes())
        if (a->axis == axis) return a;
    return {};
}

int ChartControl::Impl::indexOf(const SeriesRecord* r) const {
    for (size_t i = 0; i < series.size(); ++i)
        if (series[i].get() == r) return int(i);
    return -1;
}

SeriesRecord* ChartControl::Impl::seriesOfPlottable(const QCPAbstractPlottable* p) const {
    for (const auto& s : series)
        if (s->plottable == p) return s.get();
    return nullptr;
}

// ---- Series drawing items -------------------------------------------------------------

void ChartControl::Impl::rebuildPlottable(SeriesRecord& r) {
    QCPAxis* keyAxis = keyAxisOf(r)->axis;
    QCPAxis* valueAxis = valueAxisOf(r)->axis;
    // The drawing item of each kind: ChartSeriesKinds.cpp.
    if (r.plottable && !plottableFits(r)) {
        plot->removePlottable(r.plottable);
        r.plottable = nullptr;
    }
    if (!r.plottable) {
        r.plottable = makeSeriesPlottable(r, keyAxis, valueAxis);
        r.barsStale = true;
    } else {
        r.plottable->setKeyAxis(keyAxis);
        r.plottable->setValueAxis(valueAxis);
    }
    applyLook(r);
    // Drawing order follows series order.
    for (const auto& s : series)
        if (s->plottable) s->plottable->setLayer(s->plottable->layer());
    legendStale = true;
}

void ChartControl::Impl::applyLook(SeriesRecord& r) {
    if (!r.plottable) return;
    QPen pen(r.color, r.penWidth, r.penStyle);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    const DrawnKind kind = r.kind();
    if (auto* g = dynamic_cast<GapGraph*>(r.plottable)) {
        const bool points =
            kind == DrawnKind::Point || (r.pointsVisible && kind != DrawnKind::FastLine);
        if (kind == DrawnKind::Point)
            g->setLineStyle(QCPGraph::lsNone);
        else
            g->setLineStyle(r.stairs ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        if (points) {
            const int size =
                r.pointStyle == PointStyle::SmallDot ? std::max(2, r.pointSize / 2) : r.pointSize;
            QCPScatterStyle style(markerShapeOf(r.pointStyle), r.color, r.color.lighter(150), size);
            style.setPen(QPen(r.color, 1));
            g->setScatterStyle(style);
        } else {
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        }
        // Points without a valid neighbour draw no line: they get a marker anyway.
        // The pen width comes unchecked from templates and the editor (any size, even
        // infinite): the marker size it asks for is kept within an int.
        const double widthMarker =
            std::min(std::ceil(r.penWidth * 3), double(std::numeric_limits<int>::max()));
        const int isolatedSize =
            std::max({5, r.pointStyle == PointStyle::SmallDot ? r.pointSize / 2 : r.pointSize,
                      int(widthMarker)});
        QCPScatterStyle lone(markerShapeOf(r.pointStyle), r.color, r.color, isolatedSize);
        lone.setPen(QPen(r.color, std::max(1.0, r.penWidth)));
        g->isolatedStyle = lone;
        if (kind == DrawnKind::Area) {
            QColor fill = r.color;
            fill.setAlpha(110);
            g->setBrush(fill);
        } else {
            g->setBrush(Qt::NoBrush);
        }
        g->setAntialiased(kind != DrawnKind::FastLine);
        g->setAdaptiveSampling(true);
        g->setPen(pen);
    } else if (auto* b = qobject_cast<QCPBars*>(r.plottable)) {
        b->setPen(QPen(r.color.darker(140), 1, r.penStyle));
        b->setBrush(r.color);
    }
    applyKindLook(r, pen);
    r.plottable->setName(legendText(r));
    r.plottable->setVisible(r.visible);
}

void ChartControl::Impl::syncBars(SeriesRecord& r) {
    if (!r.barsStale) return;
    auto* bars = qobject_cast<QCPBars*>(r.plottable);
    if (!bars) {
        syncKindData(r);  // candles, colour cells (ChartSeriesKinds.cpp); lines need nothing
        return;
    }
    QVector<QCPBarsData> v;
    v.reserve(r.data->size());
    double minGap = 0;
    double lastKey = std::nan("");
    for (auto it = r.data->constBegin(); it != r.data->constEnd(); ++it) {
        if (!std::isnan(lastKey) && it->key > lastKey) {
            const double gap = it->key - lastKey;
            if (minGap == 0 || gap < minGap) minGap = gap;
        }
        lastKey = it->key;
        if (!std::isnan(it->value))
            v.append(QCPBarsData(it->key, it->value));  // a null point has no bar
    }
    r.barData->set(v, true);
    bars->setWidth(minGap > 0 ? 0.8 * minGap : 0.8);
    syncKindData(r);  // thin volume bars
    r.barsStale = false;
}

void ChartControl::Impl::computeBounds(SeriesRecord& r) {
    r.hasX = r.hasY = false;
    r.nulls = 0;
    r.isolated.clear();
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    // A point opening a stretch of valid values stays a candidate for being isolated
    // until the next point: a valid one ends the candidacy, a missing one confirms it.
    const QCPGraphData* lone = nullptr;
    bool previousValid = false;
    for (auto it = r.data->constBegin(); it != r.data->constEnd(); ++it) {
        const bool validHere = !std::isnan(it->value) && std::isfinite(it->key);
        if (validHere) {
            lone = previousValid ? nullptr : (std::isfinite(it->value) ? &*it : nullptr);
        } else if (lone) {
            r.isolated.append(*lone);
            lone = nullptr;
        }
        previousValid = validHere;
        if (std::isfinite(it->key)) {
            if (!r.hasX) {
                xlo = xhi = it->key;
                r.hasX = true;
            } else {
                xlo = std::min(xlo, it->key);
                xhi = std::max(xhi, it->key);
            }
        }
        const double v = it->value;
        if (std::isnan(v)) {
            ++r.nulls;
            continue;
        }
        if (!std::isfinite(v)) continue;
        if (!r.hasY) {
            ylo = yhi = v;
            r.hasY = true;
        } else if (v < ylo)
            ylo = v;
        else if (v > yhi)
            yhi = v;
    }
    if (lone) r.isolated.append(*lone);
    r.xMin = xlo;
    r.xMax = xhi;
    r.yMin = ylo;
    r.yMax = yhi;
    extendKindBounds(r);  // what some kinds draw beyond their points (ChartSeriesKinds.cpp)
    r.boundsValid = true;
}

void ChartControl::Impl::dataChanged(SeriesRecord& r) {
    r.boundsValid = false;
    r.logView.stale = true;
    r.barsStale = true;
    if (!r.visible) legendStale = true;  // listed or not with points or without
    if (r.visible) legendStale = true;   // "(no values)" or not
    changed();
}

QString ChartControl::Impl::legendText(const SeriesRecord& r) const {
    const QString text = r.title.isEmpty() ? r.name : r.title;
    // A series whose every point is missing says so instead of seeming drawn.
    const bool noValues = r.boundsValid && !r.hasY && !r.data->isEmpty();
    return noValues ? text + " " + chartTr("(no values)") : text;
}

void ChartControl::Impl::updateEmptyNote() {
    // Series with points, none of them valid: the chart tells why it stays empty.
    bool points = false, values = false;
    for (const auto& s : series) {
        if (!s->visible || s->data->isEmpty()) continue;
        points = true;
        values |= s->hasY;
    }
    const bool show = points && !values;
    if (show) emptyNote->setText(chartTr("No values to show: every selected value is missing"));
    emptyNote->setVisible(show);
}

// ---- Preparation before drawing -----------------------------------------------------

void ChartControl::Impl::syncViewport() {
    // A widget that is not shown gets no resize events: its drawing area follows its
    // size here, so that pixel positions match what renderToImage(size()) draws.
    if (!q->isVisible() && !q->size().isEmpty() && plot->viewport().size() != q->size())
        plot->setViewport(q->rect());
}

void ChartControl::Impl::prepare() {
    if (preparing) return;
    preparing = true;
    if (!rendering) syncViewport();
    for (const auto& s : series) {
        if (!s->boundsValid) computeBounds(*s);
        syncBars(*s);
        syncLogView(*s);
    }
    bool moved = false;
    for (const auto& a : allAxes()) {
        prepareAxis(*a);
        moved |= applyLimits(*a);
    }
    // The legend's wrap and the length of its entries follow the size.
    if (legendStale || plot->viewport().size() != laidOutFor) rebuildLegend();
    fitTicks();
    updateEmptyNote();
    preparing = false;
    if (moved) emit q->limitsChanged();
}

void ChartControl::Impl::prepareAxis(AxisRecord& a) {
    if (!a.axis) return;
    const SeriesRecord* keyed = nullptr;
    bool used = false;
    bool framedOnly = false;  // every visible series on it draws its own frame
    for (const auto& s : series) {
        const bool onIt = s->hAxis.get() == &a || s->vAxis.get() == &a;
        if (!onIt) continue;
        if (s->visible) {
            framedOnly = (used ? framedOnly : true) && drawsOwnFrame(s->kind());
            used = true;
        }
        if (!keyed && keyAxisOf(*s) == &a) keyed = s.get();
    }
    a.dateTime = keyed && keyed->xDateTime;
    using Mode = AxisRecord::TickMode;
    Mode mode = a.dateTime ? Mode::Date : Mode::Number;
    const bool hasTexts = keyed && !keyed->texts.isEmpty();
    if (a.labelStyle == AxisLabelStyle::Text && hasTexts) mode = Mode::Text;
    if (a.labelStyle == AxisLabelStyle::Auto && hasTexts && !a.dateTime) mode = Mode::Text;
    if (mode == Mode::Date) {
        if (!a.dayTicker) a.dayTicker = QSharedPointer<DayTicker>::create();
        a.dayTicker->pattern = a.dateFormat.isEmpty() ? QString() : qtDateTimePattern(a.dateFormat);
        a.dayTicker->increment = a.increment;
        if (a.axis->ticker() != a.dayTicker) a.axis->setTicker(a.dayTicker);
    } else if (mode == Mode::Text) {
        AxisRecord* rec = &a;
        if (!a.textTicker) {
            a.textTicker = QSharedPointer<TextTicker>::create();
            a.textTicker->pixelLength = [rec] {
                return rec->owner ? rec->owner->axisLength(*rec) : 600.0;
            };
        }
        a.textTicker->source = [rec](const QCPRange& range, int maxCount,
                                     QVector<double>& positions, QVector<QString>& texts) {
            for (const auto& s : rec->owner->series) {
                if (keyAxisOf(*s) != rec || s->texts.isEmpty()) continue;
                const auto less = [](const QCPGraphData& d, double v) { return d.key < v; };
                const auto first =
                    std::lower_bound(s->data->constBegin(), s->data->constEnd(), range.lower, less);
                const auto last = std::lower_bound(first, s->data->constEnd(),
                                                   std::nextafter(range.upper, HUGE_VAL), less);
                const qsizetype from = first - s->data->constBegin();
                const qsizetype to =
                    std::min<qsizetype>(last - s->data->constBegin(), s->texts.size());
                const qsizetype stride =
                    std::max<qsizetype>(1, (to - from + maxCount - 1) / std::max(1, maxCount));
                for (qsizetype i = from; i < to; i += stride) {
                    positions.append((s->data->constBegin() + i)->key);
                    texts.append(s->texts[i]);
                }
                return;
            }
        };
        a.textTicker->font = a.axis->tickLabelFont();
        a.textTicker->vertical = !a.horizontal();
        if (a.axis->ticker() != a.textTicker) a.axis->setTicker(a.textTicker);
    } else if (a.logarithmic) {
        if (!a.logTicker) a.logTicker = QSharedPointer<QCPAxisTickerLog>::create();
        if (a.axis->ticker() != a.logTicker) a.axis->setTicker(a.logTicker);
    } else {
        a.numberTicker->increment = a.increment;
        if (a.axis->ticker() != a.numberTicker) a.axis->setTicker(a.numberTicker);
    }
    a.tickMode = mode;
    const bool always = a.custom || a.side == AxisSide::Left || a.side == AxisSide::Bottom;
    // Pies and dials draw their own frame: an axis carrying only them shows nothing.
    const bool shown = a.visible && !framedOnly && (always || used);
    a.axis->setVisible(shown);
    a.axis->setTickLabels(a.labelStyle != AxisLabelStyle::None);
    a.axis->grid()->setVisible(shown && a.grid);
}

bool ChartControl::Impl::dataExtent(const AxisRecord& a, double& lo, double& hi) {
    bool found = false;
    auto take = [&](double l, double h) {
        lo = found ? std::min(lo, l) : l;
        hi = found ? std::max(hi, h) : h;
        found = true;
    };
    for (const auto& s : series) {
        if (!s->visible) continue;
        if (!s->boundsValid) computeBounds(*s);
        if (keyAxisOf(*s) == &a && s->hasX) take(s->xMin, s->xMax);
        if (valueAxisOf(*s) == &a && s->hasY) take(s->yMin, s->yMax);
    }
    return found;
}

bool ChartControl::Impl::applyLimits(AxisRecord& a) {
    if (!a.axis) return false;
    double lo = 0, hi = 0;
    bool found = false;
    bool valueAxis = false;  // some series' y values run along this axis
    bool barsHere = false;   // ... and some of them are bars (the zero line stays)
    if (a.autoMin || a.autoMax) {
        auto take = [&](double l, double h) {
            if (!found) {
                lo = l;
                hi = h;
                found = true;
            } else {
                lo = std::min(lo, l);
                hi = std::max(hi, h);
            }
        };
        // A logarithmic axis shows positive values only; its limits come from those
        // (and bars on it have no zero line).
        const bool log = a.logarithmic;
        for (const auto& s : series) {
            if (!s->visible) continue;
            if (!s->boundsValid) computeBounds(*s);
            const bool bars = isBarKind(s->kind());
            const SeriesRecord::LogView& lv = s->logView;
            if (keyAxisOf(*s) == &a && log) {
                if (lv.hasX) take(lv.xMin, lv.xMax);
            } else if (keyAxisOf(*s) == &a && s->hasX) {
                const double half = keyPadding(*s);  // half a bar or candle, a bubble
                take(s->xMin - half, s->xMax + half);
            }
            if (valueAxisOf(*s) == &a && log) {
                if (lv.hasY) take(lv.yMin, lv.yMax);
                valueAxis = true;
            } else if (valueAxisOf(*s) == &a && s->hasY) {
                take(s->yMin, s->yMax);
                valueAxis = true;
                if (bars) {
                    take(0, 0);
                    barsHere = true;
                }
            }
        }
        if (!found) {
            lo = log ? 1 : 0;
            hi = log ? 10 : 1;
        } else if (hi == lo) {
            // One value: a date axis shows a day either side (and so dates, not a span
            // of years), other axes 5 % of the value.
            const double pad = (a.dateTime && !valueAxis) ? 1.0
                               : lo == 0                  ? 1
                                                          : std::fabs(lo) * 0.05;
            lo -= pad;
            hi += pad;
        }
        if (found && valueAxis && log) {
            // The margin as a share of the decades shown.
            const double bottom = a.autoMin ? lo : a.fixedMin;
            const double top = a.autoMax ? hi : a.fixedMax;
            double ratio = bottom > 0 ? top / bottom : 0;
            if (!(ratio > 1) || !std::isfinite(ratio)) ratio = hi / lo;
            const double factor = std::pow(ratio, kValueMargin);
            if (std::isfinite(factor) && factor > 1) {
                lo /= factor;
                hi *= factor;
            }
        } else if (found && valueAxis) {
            // A margin beyond the data on each automatic side, so that values at the
            // limits are not drawn on the frame; measured on the span shown.
            const double bottom = a.autoMin ? lo : a.fixedMin;
            const double top = a.autoMax ? hi : a.fixedMax;
            double span = top - bottom;
            if (!(span > 0) || !std::isfinite(span)) span = hi - lo;
            const double margin = kValueMargin * span;
            if (std::isfinite(margin)) {
                if (!(barsHere && lo == 0)) lo -= margin;
                if (!(barsHere && hi == 0)) hi += margin;
            }
        }
    }
    double newLo = a.autoMin ? lo : a.fixedMin;
    double newHi = a.autoMax ? hi : a.fixedMax;
    if (a.logarithmic) {
        // Fixed limits at or below zero have no place on a logarithmic axis: the
        // other limit (or one decade) decides.
        if (!(newHi > 0)) newHi = newLo > 0 ? newLo * 1000 : 10;
        if (!(newLo > 0)) newLo = newHi / 1000;
    }
    if (!(newHi > newLo)) {
        const double pad = std::max(1e-9, std::fabs(newLo) * 1e-6);
        if (a.autoMax || !a.autoMin)
            newHi = newLo + pad;
        else
            newLo = newHi - pad;
    }
    const QCPRange old = a.axis->range();
    if (old.lower == newLo && old.upper == newHi) return false;
    a.axis->setRange(newLo, newHi);
    return true;
}

// ---- Ticks --------------------------------------------------------------------------

double ChartControl::Impl::axisLength(const AxisRecord& a) const {
    // The coming layout keeps what lay around the plot in the last one (axes, legend,
    // header); before the first layout, 80 % of the drawing.
    const bool h = a.horizontal();
    const QRect view = plot->viewport();
    const QRect laid = laidOutView;
    const QRect rect = laidOutArea;
    const int whole = h ? view.width() : view.height();
    if (rect.width() > 0 && rect.height() > 0 && !laid.isEmpty()) {
        const int around = h ? laid.width() - rect.width() : laid.height() - rect.height();
        const int length = whole - around;
        if (length >= 50) return length;
    }
    return 0.8 * whole;
}

void ChartControl::Impl::fitTicks() {
    // About one label per so many pixels (dates are wider than most numbers; vertical
    // axes stack labels one line high).
    constexpr double kHorizontalSpacing = 100, kDateSpacing = 100, kVerticalSpacing = 70;
    int sideRoom = 0;  // half the widest label a horizontal axis may put at an end
    for (const auto& a : allAxes()) {
        if (!a->axis) continue;
        const double length = axisLength(*a);
        const double spacing = !a->horizontal()                            ? kVerticalSpacing
                               : a->tickMode == AxisRecord::TickMode::Date ? kDateSpacing
                                                                           : kHorizontalSpacing;
        const int count = std::clamp(int(std::lround(length / spacing)), 2, 40);
        if (a->numberTicker) a->numberTicker->setTickCount(count);
        if (a->dayTicker) a->dayTicker->setTickCount(count);
        if (!a->horizontal() || !a->axis->visible() || !a->axis->tickLabels()) continue;
        const QFontMetrics metrics(a->axis->tickLabelFont());
        int widest = 0;
        if (a->tickMode == AxisRecord::TickMode::Text) {
            for (const auto& s : series) {
                if (keyAxisOf(*s) != a.get() || s->texts.isEmpty()) continue;
                // The first and the last label sit nearest the ends.
                for (const QString& t : {s->texts.first(), s->texts.last()})
                    widest = std::max(widest, metrics.horizontalAdvance(t.left(30)));
                break;
            }
        } else if (a->tickMode == AxisRecord::TickMode::Date) {
            widest = metrics.horizontalAdvance(QStringLiteral("0000 Mmm 00"));
        } else {
            const QCPRange r = a->axis->range();
            // As the axis writes its numbers (automatic or a fixed count of decimals).
            const QString numberFormat = a->axis->numberFormat();
            const char format = numberFormat.isEmpty() ? 'g' : numberFormat.at(0).toLatin1();
            const int precision = a->axis->numberPrecision();
            widest =
                std::max(metrics.horizontalAdvance(QString::number(r.lower, format, precision)),
                         metrics.horizontalAdvance(QString::number(r.upper, format, precision)));
        }
        sideRoom = std::max(sideRoom, widest / 2 + 4);
    }
    // Labels crossing the drawing's border are left out, and the legend beside the plot
    // would cover them: room for them beside the plot.
    const int halfLine = QFontMetrics(q->font()).height() / 2 + 2;
    axisRect->setMinimumMargins(QMargins(sideRoom, halfLine, sideRoom, halfLine));
}

// ---- Legend and layout ---------------------------------------------------------------

bool ChartControl::Impl::isListed(const SeriesRecord& r) const {
    // A hidden series without points would show nothing when shown again.
    return r.plottable && (r.visible || !r.data->isEmpty());
}

void ChartControl::Impl::rebuildLegend() {
    QCPLegend* legend = plot->legend;
    legend->clearItems();
    // Every series has an entry, hidden ones greyed (a click shows them again). The
    // legend beside the plot takes at most a quarter of the width: long entries are
    // shortened to fit the columns it wraps into, smaller icons when it wraps; what
    // does not fit is counted in a last entry.
    std::vector<SeriesRecord*> listed;
    for (const auto& s : series)
        if (isListed(*s)) listed.push_back(s.get());
    const int entries = int(listed.size());
    const QRect view = plot->viewport();
    const bool vertical =
        legendPosition == LegendPosition::Left || legendPosition == LegendPosition::Right;
    const QFontMetrics metrics(legend->font());
    const int rows = std::max(1, (view.height() - 60) / legendRowHeight());
    const bool compact = vertical && entries > rows;
    legend->setIconSize(compact ? QSize(20, 12) : QSize(32, 18));
    legend->setIconTextPadding(compact ? 4 : 7);
    const int iconPart = legend->iconSize().width() + legend->iconTextPadding();
    int textWidth = kLegendColumnWidth - iconPart;
    int capacity = entries;
    if (vertical) {
        constexpr int kShortestText = 50;
        const int room = view.width() / 4 - legend->margins().left() - legend->margins().right() -
                         legendBox->margins().left() - legendBox->margins().right();
        const int fitting = std::max(1, (room + legend->columnSpacing()) /
                                            (iconPart + kShortestText + legend->columnSpacing()));
        const int columns = std::clamp((entries + rows - 1) / rows, 1, fitting);
        textWidth = (room - (columns - 1) * legend->columnSpacing()) / columns - iconPart;
        capacity = rows * columns;
    }
    textWidth = std::max(textWidth, 30);
    const int shown = entries > capacity ? capacity - 1 : entries;
    for (int i = 0; i < shown; ++i) {
        SeriesRecord* s = listed[size_t(i)];
        s->plottable->setName(metrics.elidedText(legendText(*s), Qt::ElideRight, textWidth));
        auto* item = new SeriesLegendItem(legend, s->plottable, !s->visible);
        item->setMargins(QMargins());
        legend->addItem(item);
    }
    if (shown < entries)
        legend->addItem(
            new MoreLegendItem(legend, chartTr("+%1 more").arg(entries - shown)));
    legendStale = false;
    rebuildLayout();
}

int ChartControl::Impl::legendRowHeight() const {
    const QFontMetrics metrics(plot->legend->font());
    return std::max(1, metrics.height() + plot->legend->rowSpacing() + 4);
}

void ChartControl::Impl::rebuildLayout() {
    QCPLayoutGrid* main = plot->plotLayout();
    QCPLegend* legend = plot->legend;
    for (int i = 0; i < main->elementCount(); ++i) main->takeAt(i);
    for (int i = 0; i < body->elementCount(); ++i) body->takeAt(i);
    for (int i = 0; i < legendBox->elementCount(); ++i) legendBox->takeAt(i);
    if (legend->layout()) legend->layout()->take(legend);
    main->simplify();
    body->simplify();
    legendBox->simplify();

    laidOutFor = plot->viewport().size();
    int row = 0;
    int bodyRow = 0;
    header->setText(headerLines.join(QLatin1Char('\n')));
    footer->setText(footerLines.join(QLatin1Char('\n')));
    header->setVisible(!headerLines.isEmpty());
    footer->setVisible(!footerLines.isEmpty());
    if (!headerLines.isEmpty()) main->addElement(row++, 0, header);
    bodyRow = row;
    main->addElement(row++, 0, body);
    if (!footerLines.isEmpty()) main->addElement(row++, 0, footer);
    for (int r = 0; r < main->rowCount(); ++r)
        main->setRowStretchFactor(r, r == bodyRow ? 1.0 : 0.001);

    int shown = 0;
    for (const auto& s : series) shown += isListed(*s) ? 1 : 0;
    legendPlaced = legendVisible && shown > 0;
    legend->setVisible(legendPlaced);
    if (!legendPlaced) {
        body->addElement(0, 0, axisRect);
        return;
    }
    const bool vertical =
        legendPosition == LegendPosition::Left || legendPosition == LegendPosition::Right;
    // Many entries wrap into further columns (rows) instead of running off the chart.
    const QRect view = plot->viewport();
    const int fit = vertical ? (view.height() - 60) / legendRowHeight()
                             : (view.width() - 40) / kLegendColumnWidth;
    legend->setWrap(std::max(1, fit));
    legend->setFillOrder(vertical ? QCPLayoutGrid::foRowsFirst : QCPLayoutGrid::foColumnsFirst,
                         true);
    if (vertical) {
        legendBox->addElement(0, 0, spacerBefore);
        legendBox->addElement(1, 0, legend);
        legendBox->addElement(2, 0, spacerAfter);
        legendBox->setRowStretchFactors({1.0, 0.001, 1.0});
    } else {
        legendBox->addElement(0, 0, spacerBefore);
        legendBox->addElement(0, 1, legend);
        legendBox->addElement(0, 2, spacerAfter);
        legendBox->setColumnStretchFactors({1.0, 0.001, 1.0});
    }
    switch (legendPosition) {
        case LegendPosition::Right:
            body->addElement(0, 0, axisRect);
            body->addElement(0, 1, legendBox);
            body->setColumnStretchFactors({1.0, 0.001});
            break;
        case LegendPosition::Left:
            body->addElement(0, 0, legendBox);
            body->addElement(0, 1, axisRect);
            body->setColumnStretchFactors({0.001, 1.0});
            break;
        case LegendPosition::Top:
            body->addElement(0, 0, legendBox);
            body->addElement(1, 0, axisRect);
            body->setRowStretchFactors({0.001, 1.0});
            break;
        case LegendPosition::Bottom:
            body->addElement(0, 0, axisRect);
            body->addElement(1, 0, legendBox);
            body->setRowStretchFactors({1.0, 0.001});
            break;
    }
}

// ---- Zoom bookkeeping ---------------------------------------------------------------

ZoomStep ChartControl::Impl::snapshot() const {
    ZoomStep step;
    step.serial = ++stepSerial;
    for (const auto& a : allAxes())
        step.axes.push_back({a, a->autoMin, a->autoMax, a->fixedMin, a->fixedMax});
    return step;
}

void ChartControl::Impl::restore(const ZoomStep& step) {
    for (const auto& st : step.axes) {
        auto a = st.axis.lock();
        if (!a) continue;
        a->autoMin = st.autoMin;
        a->autoMax = st.autoMax;
        a->fixedMin = st.fixedMin;
        a->fixedMax = st.fixedMax;
    }
}

void ChartControl::Impl::setRange(AxisRecord& a, double lo, double hi) {
    if (hi < lo) std::swap(lo, hi);
    a.autoMin = a.autoMax = false;
    a.fixedMin = lo;
    a.fixedMax = hi;
}

// ---- Notifications -------------------------------------------------------------------

void ChartControl::Impl::changed() {
    if (autoRepaint) plot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartControl::Impl::seriesListChanged() {
    legendStale = true;
    emit q->seriesListChanged();
}

void ChartControl::Impl::debug(const QString& line) const {
    if (debugSink)
        debugSink(line);
    else
        qCDebug(lcChart).noquote() << line;
}

void ChartControl::Impl::drawTo(QCPPainter* painter, const QSize& size) {
    // Laid out for the picture's size, then back to the widget's.
    syncViewport();
    const QRect widgetViewport = plot->viewport();
    plot->setViewport(QRect(QPoint(0, 0), size));
    rendering = true;
    prepare();
    plot->toPainter(painter, size.width(), size.height());
    rendering = false;
    plot->setViewport(widgetViewport);
}

}  // namespace kyd::chartctl
