// Chart control, inside: the records' drawing items, the preparation before every
// drawing (bar data, axis modes, automatic limits, legend, layout) and the zoom
// bookkeeping.
#include "chartserver/control/ChartImpl.h"

#include <QLoggingCategory>
#include <QVBoxLayout>
#include <cmath>

namespace kyd::chartctl {

Q_LOGGING_CATEGORY(lcChart, "kyd.chart")

namespace {

QCPScatterStyle::ScatterShape shapeOf(PointStyle style) {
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

// The axis a series' x values run along, and the one its y values run along.
AxisRecord* keyAxisOf(const SeriesRecord& s) {
    return s.kind() == DrawnKind::HorizBar ? s.vAxis.get() : s.hAxis.get();
}
AxisRecord* valueAxisOf(const SeriesRecord& s) {
    return s.kind() == DrawnKind::HorizBar ? s.hAxis.get() : s.vAxis.get();
}

bool isBarKind(DrawnKind k) { return k == DrawnKind::Bar || k == DrawnKind::HorizBar; }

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

    QFont headerFont = owner->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    headerFont.setBold(true);
    header = new QCPTextElement(plot, QString(), headerFont);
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
    const bool wantBars = isBarKind(r.kind());
    if (r.plottable) {
        const bool isBars = qobject_cast<QCPBars*>(r.plottable) != nullptr;
        if (isBars != wantBars) {
            plot->removePlottable(r.plottable);
            r.plottable = nullptr;
        }
    }
    if (!r.plottable) {
        if (wantBars) {
            auto* bars = new QCPBars(keyAxis, valueAxis);
            r.barData = QSharedPointer<QCPBarsDataContainer>::create();
            bars->setData(r.barData);
            bars->setWidthType(QCPBars::wtPlotCoords);
            r.plottable = bars;
        } else {
            auto* graph = new GapGraph(keyAxis, valueAxis);
            graph->setData(r.data);
            r.plottable = graph;
            r.barData.reset();
        }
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
    QPen pen(r.color, r.penWidth);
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
            QCPScatterStyle style(shapeOf(r.pointStyle), r.color, r.color.lighter(150), size);
            style.setPen(QPen(r.color, 1));
            g->setScatterStyle(style);
        } else {
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        }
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
        b->setPen(QPen(r.color.darker(140), 1));
        b->setBrush(r.color);
    }
    r.plottable->setName(legendText(r));
    r.plottable->setVisible(r.visible);
}

void ChartControl::Impl::syncBars(SeriesRecord& r) {
    auto* bars = qobject_cast<QCPBars*>(r.plottable);
    if (!bars || !r.barsStale) return;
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
    r.barsStale = false;
}

void ChartControl::Impl::computeBounds(SeriesRecord& r) {
    r.hasX = r.hasY = false;
    r.nulls = 0;
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    for (auto it = r.data->constBegin(); it != r.data->constEnd(); ++it) {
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
    r.xMin = xlo;
    r.xMax = xhi;
    r.yMin = ylo;
    r.yMax = yhi;
    r.boundsValid = true;
}

void ChartControl::Impl::dataChanged(SeriesRecord& r) {
    r.boundsValid = false;
    r.barsStale = true;
    changed();
}

QString ChartControl::Impl::legendText(const SeriesRecord& r) const {
    return r.title.isEmpty() ? r.name : r.title;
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
    }
    bool moved = false;
    for (const auto& a : allAxes()) {
        prepareAxis(*a);
        moved |= applyLimits(*a);
    }
    if (legendStale) rebuildLegend();
    if (plot->viewport().size() != laidOutFor)
        rebuildLayout();  // the legend's wrap follows the size
    preparing = false;
    if (moved) emit q->limitsChanged();
}

void ChartControl::Impl::prepareAxis(AxisRecord& a) {
    if (!a.axis) return;
    const SeriesRecord* keyed = nullptr;
    bool used = false;
    for (const auto& s : series) {
        const bool onIt = s->hAxis.get() == &a || s->vAxis.get() == &a;
        if (!onIt) continue;
        if (s->visible) used = true;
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
        if (!a.textTicker) {
            a.textTicker = QSharedPointer<TextTicker>::create();
            QCPAxis* axis = a.axis;
            a.textTicker->pixelLength = [axis] {
                // Before the first layout the axis rect has no size yet: take the plot's.
                const bool h = axis->orientation() == Qt::Horizontal;
                const double rect = h ? axis->axisRect()->width() : axis->axisRect()->height();
                const QRect view = axis->parentPlot()->viewport();
                return rect >= 50 ? rect : 0.8 * (h ? view.width() : view.height());
            };
        }
        AxisRecord* rec = &a;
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
        if (a.axis->ticker() != a.textTicker) a.axis->setTicker(a.textTicker);
    } else {
        a.numberTicker->increment = a.increment;
        if (a.axis->ticker() != a.numberTicker) a.axis->setTicker(a.numberTicker);
    }
    a.tickMode = mode;
    const bool always = a.custom || a.side == AxisSide::Left || a.side == AxisSide::Bottom;
    const bool shown = a.visible && (always || used);
    a.axis->setVisible(shown);
    a.axis->setTickLabels(a.labelStyle != AxisLabelStyle::None);
    a.axis->grid()->setVisible(shown && a.grid);
}

bool ChartControl::Impl::applyLimits(AxisRecord& a) {
    if (!a.axis) return false;
    double lo = 0, hi = 0;
    bool found = false;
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
        for (const auto& s : series) {
            if (!s->visible) continue;
            if (!s->boundsValid) computeBounds(*s);
            const bool bars = isBarKind(s->kind());
            if (keyAxisOf(*s) == &a && s->hasX) {
                double half = 0;
                if (bars)
                    if (auto* b = qobject_cast<QCPBars*>(s->plottable)) half = b->width() / 2;
                take(s->xMin - half, s->xMax + half);
            }
            if (valueAxisOf(*s) == &a && s->hasY) {
                take(s->yMin, s->yMax);
                if (bars) take(0, 0);
            }
        }
        if (!found) {
            lo = 0;
            hi = 1;
        }
        if (hi == lo) {
            const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.05;
            lo -= pad;
            hi += pad;
        }
    }
    double newLo = a.autoMin ? lo : a.fixedMin;
    double newHi = a.autoMax ? hi : a.fixedMax;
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

void ChartControl::Impl::rebuildLegend() {
    QCPLegend* legend = plot->legend;
    legend->clearItems();
    int shown = 0;
    for (const auto& s : series) {
        if (!s->visible || !s->plottable) continue;
        s->plottable->setName(legendText(*s));
        legend->addItem(new QCPPlottableLegendItem(legend, s->plottable));
        ++shown;
    }
    const bool want = legendVisible && shown > 0;
    legendStale = false;
    if (want != legendPlaced) rebuildLayout();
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
    for (const auto& s : series) shown += (s->visible && s->plottable) ? 1 : 0;
    legendPlaced = legendVisible && shown > 0;
    legend->setVisible(legendPlaced);
    if (!legendPlaced) {
        body->addElement(0, 0, axisRect);
        return;
    }
    const bool vertical =
        legendPosition == LegendPosition::Left || legendPosition == LegendPosition::Right;
    // Many entries wrap into further columns (rows) instead of running off the chart.
    const QFontMetrics metrics(legend->font());
    const int rowHeight = std::max(1, metrics.height() + legend->rowSpacing() + 4);
    const QRect view = plot->viewport();
    laidOutFor = view.size();
    const int fit = vertical ? (view.height() - 60) / rowHeight : (view.width() - 40) / 180;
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
