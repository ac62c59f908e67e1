// Chart control: the widget — series and axes management, header, footer and
// legend, hit tests, zoom, scroll and the mouse.
#include "chartserver/control/ChartControl.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "chartserver/control/ChartImpl.h"
#include "chartserver/control/ChartSeriesKinds.h"

namespace kyd::chartctl {

namespace {

// Colours for new series, in the order they are handed out: a well-known qualitative
// set of ten clearly different colours, then further ones unlike those (no yellow:
// it does not show on white).
const QColor kPalette[] = {
    QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
    QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
    QColor(188, 189, 34),  QColor(23, 190, 207), QColor(0, 0, 0),       QColor(40, 53, 147),
    QColor(136, 14, 79),   QColor(0, 121, 107),
};

// Only red, green and blue are compared, so a colour that differs only in transparency still
// counts as taken.
bool sameRgb(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

// The axis' limits with the distance of each from `centre` scaled by `factor`; on a
// logarithmic axis the distances in decades, so that the limits stay positive.
QCPRange scaledRange(const AxisRecord& a, double centre, double factor) {
    // Example on a linear axis: range 0..10, centre 4 and factor 0.5 give 2..7. On a log axis,
    // 1..100 with centre 10 and factor 0.5 give about 3.16..31.6. A log axis whose centre or lower
    // limit is not positive falls back to the linear rule.
    const QCPRange r = a.axis->range();
    if (a.logarithmic && centre > 0 && r.lower > 0)
        return QCPRange(centre * std::pow(r.lower / centre, factor),
                        centre * std::pow(r.upper / centre, factor));
    return QCPRange(centre + (r.lower - centre) * factor, centre + (r.upper - centre) * factor);
}

// Mouse events of other buttons than the left one go past the drawing widget's own
// handling, which would start its rubber band (selection rectangle) for any button.
class MouseFilter : public QObject {
  public:
    MouseFilter(ChartControl::Impl* d, QObject* parent) : QObject(parent), d_(d) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The destructor sets plot to null before deleting the drawing widget. While that happens,
        // all events pass through untouched.
        if (!d_->plot) return false;  // going away
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                // The left button goes on to the drawing widget, which runs the rubber band and
                // then reaches Impl through its mousePress or mouseRelease signal. Other buttons
                // are handled here and swallowed, so the widget starts no band and Impl does not
                // get the event twice.
                if (e->button() == Qt::LeftButton) return false;
                if (event->type() == QEvent::MouseButtonPress)
                    d_->mousePress(e);
                else
                    d_->mouseRelease(e);
                return true;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                // Only moves during a drag with a button other than the left one are taken here.
                // All other moves reach Impl::mouseMove through the widget's mouseMove signal.
                if (d_->pressButton == Qt::NoButton || d_->pressButton == Qt::LeftButton)
                    return false;
                d_->mouseMove(e);
                return true;
            }
            // Leaving the widget hides the crosshair; the event still goes on.
            case QEvent::Leave:
                d_->moveCrosshair(QPoint(), false);
                return false;
            default:
                return false;
        }
    }

  private:
    ChartControl::Impl* d_;
};

}  // namespace

ChartControl::ChartControl(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>(this)) {
    qRegisterMetaType<ChartAxis>();
    qRegisterMetaType<ChartSeries>();
    Impl* d = d_.get();
    QCustomPlot* plot = d->plot;
    setMinimumSize(120, 90);
    // Every draw is preceded by prepare(), so automatic limits and tickers are current whenever
    // the chart is drawn.
    connect(plot, &QCustomPlot::beforeReplot, this, [d] { d->prepare(); });
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) {
                // The band starts where the button went down; only drags that start on the
                // plot count, and the part beyond the plot is cut off.
                const QRect area = plotArea();
                // The band rectangle is not normalized here, so its top-left corner is the drag's
                // starting point, and a negative width means the drag went left.
                if (!area.contains(rect.topLeft())) return;
                if (rect.width() < 0)
                    undoZoom();  // dragged towards the left: one step back
                else
                    zoomToArea(rect.normalized().intersected(area));
            });
    // The filter is parented to the control and is deleted with it.
    plot->installEventFilter(new MouseFilter(d, this));
    connect(plot, &QCustomPlot::mousePress, this, [d](QMouseEvent* e) { d->mousePress(e); });
    connect(plot, &QCustomPlot::mouseMove, this, [d](QMouseEvent* e) { d->mouseMove(e); });
    connect(plot, &QCustomPlot::mouseRelease, this, [d](QMouseEvent* e) { d->mouseRelease(e); });
    // The first press of a double click may have started a band or a pan. That action is dropped
    // before the signal is emitted.
    connect(plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* e) {
        cancelMouseAction();
        emit doubleClicked(e->pos());
    });
    connect(plot, &QCustomPlot::mouseWheel, this, [d](QWheelEvent* e) { d->wheel(e); });
}

// ---- Mouse -------------------------------------------------------------------------------

void ChartControl::Impl::mousePress(QMouseEvent* e) {
    // Only one button is tracked at a time. Presses of other buttons are ignored until the tracked
    // button is released.
    if (pressButton != Qt::NoButton) return;  // a second button during a drag
    pressPos = e->pos();
    pressButton = e->button();
    pressMoved = false;
    panRecorded = false;
    if (e->button() == Qt::RightButton && pan) {
        panning = true;
        panLast = e->pos();
    }
}

void ChartControl::Impl::mouseMove(QMouseEvent* e) {
    // A press becomes a drag once the pointer has moved more than 3 pixels in Manhattan distance.
    // For example, (2, 2) is 4 pixels and counts, while (1, 2) is 3 and stays a click.
    if (pressButton != Qt::NoButton && (e->pos() - pressPos).manhattanLength() > 3)
        pressMoved = true;
    if (panning && pressMoved) {
        const QPoint delta = e->pos() - panLast;
        panLast = e->pos();
        // The scroll amounts are the negated motion, so the plotted content follows the pointer.
        if (!delta.isNull()) scrollRecorded(-delta.x(), -delta.y());
    }
    if (crosshairOn) moveCrosshair(e->pos(), true);
    emit q->mouseMoved(e->pos(), e->modifiers());
}

void ChartControl::Impl::mouseRelease(QMouseEvent* e) {
    // The release of a button other than the tracked one leaves the press state as it is.
    if (e->button() != pressButton) return;
    const bool click = !pressMoved;
    panning = false;
    pressButton = Qt::NoButton;
    if (!click) return;
    const QPoint pos = e->pos();
    // Hit tests run in a fixed order: legend, then a series within 6 pixels, then an axis, then
    // the background. Only the first match emits a signal.
    if (int s = q->legendSeriesAt(pos); s >= 0) {
        emit q->legendClicked(s, e->button(), e->modifiers(), pos);
        return;
    }
    qsizetype point = -1;
    if (int s = q->seriesAt(pos, 6.0, &point); s >= 0) {
        emit q->seriesClicked(s, point, e->button(), e->modifiers(), pos);
        return;
    }
    if (ChartAxis a = q->axisAt(pos); a.isValid()) {
        emit q->axisClicked(a, e->button(), pos);
        return;
    }
    emit q->backgroundClicked(e->button(), e->modifiers(), pos);
}

void ChartControl::Impl::wheel(QWheelEvent* e) {
    if (!wheelZoom) return;
    int delta = e->angleDelta().y();
    if (delta == 0) delta = e->angleDelta().x();  // Alt turns the wheel sideways
    if (delta == 0) return;
    // One wheel notch (120 units) gives 0.85, so distances to the pointer shrink to 85% (zoom in).
    // Two notches give 0.7225, and -120 gives about 1.18 (zoom out).
    const double factor = std::pow(0.85, delta / 120.0);
    // With Ctrl held, only the vertical axes zoom; otherwise only the horizontal ones do.
    const bool vertical = e->modifiers().testFlag(Qt::ControlModifier);
    const QPointF pos = e->position();
    // prepare() runs before the snapshot, so the stored step holds the limits as shown, automatic
    // ones included.
    prepare();
    ZoomStep before = snapshot();
    bool any = false;
    for (const auto& a : allAxes()) {
        if (!a->axis || !a->axis->visible() || a->horizontal() == vertical) continue;
        // The value under the pointer is the centre of the scaling, so it stays under the pointer.
        const double centre = a->axis->pixelToCoord(a->horizontal() ? pos.x() : pos.y());
        const QCPRange r = scaledRange(*a, centre, factor);
        setRange(*a, r.lower, r.upper);
        any = true;
    }
    if (!any) return;
    // One step for a turn of the wheel: events close together join the step before,
    // when that is still the last one in the history.
    constexpr qint64 kGestureMs = 400;
    // An event continues the gesture when it comes within 400 ms of the previous event, the newest
    // history step is the one this gesture pushed, and the direction (vertical or horizontal) is
    // the same. Undo then goes back past the whole turn at once.
    const bool sameGesture = wheelTimer.isValid() && wheelTimer.elapsed() < kGestureMs &&
                             !zoomHistory.empty() && zoomHistory.back().serial == wheelStep &&
                             wheelVertical == vertical;
    if (!sameGesture) {
        wheelStep = before.serial;
        wheelVertical = vertical;
        zoomHistory.push_back(std::move(before));
    }
    wheelTimer.start();
    prepare();
    changed();
    emit q->zoomed();
    emit q->limitsChanged();
}

void ChartControl::Impl::moveCrosshair(const QPoint& pos, bool inside) {
    if (!crosshair) return;
    // Nothing is redrawn when the crosshair stays hidden, or stays shown at the same position.
    const bool show = crosshairOn && inside && axisRect->rect().contains(pos);
    if (show == crosshair->shown && (!show || pos == crosshair->pos)) return;
    crosshair->shown = show;
    crosshair->pos = pos;
    // The crosshair's layer alone is drawn again (the data stay as they are).
    if (QCPLayer* layer = crosshair->layer()) layer->replot();
}

ChartControl::~ChartControl() {
    // The drawing widget goes first, while the state its signal handlers use still lives.
    QCustomPlot* plot = d_->plot;
    // The control is disconnected from the widget's signals, and plot is set to null, before
    // deletion. So neither the signal handlers nor MouseFilter act on the widget while it is being
    // destroyed.
    plot->disconnect(this);
    d_->plot = nullptr;
    delete plot;
}

// ---- Series ------------------------------------------------------------------------------

int ChartControl::seriesCount() const { return int(d_->series.size()); }

ChartSeries ChartControl::series(int index) const {
    // An index out of range gives a default, invalid handle.
    if (index < 0 || index >= seriesCount()) return {};
    return ChartAccess::makeSeries(d_->series[size_t(index)]);
}

int ChartControl::indexOfSeries(const QString& name) const {
    for (int i = 0; i < seriesCount(); ++i)
        if (d_->series[size_t(i)]->name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

ChartSeries ChartControl::seriesByName(const QString& name) const {
    return series(indexOfSeries(name));
}

ChartSeries ChartControl::addSeries(SeriesType type) {
    auto r = std::make_shared<SeriesRecord>();
    r->owner = d_.get();
    r->type = type;
    // The colour is chosen before the record joins the list, so the new series' own colour is not
    // compared against. The colour also avoids both backgrounds.
    r->color = freeSeriesColor(true);
    r->hAxis = d_->standard[int(AxisSide::Bottom)];
    r->vAxis = d_->standard[int(AxisSide::Left)];
    r->data = QSharedPointer<QCPGraphDataContainer>::create();
    d_->series.push_back(r);
    d_->rebuildPlottable(*r);
    if (!isDrawnAsItself(type))
        d_->debug(QStringLiteral("Chart: series kind %1 (%2) has no drawing here; drawn as %3")
                      .arg(int(type))
                      .arg(seriesTypeName(type), drawnKindName(drawnKind(type))));
    d_->changed();
    d_->seriesListChanged();
    return ChartAccess::makeSeries(r);
}

ChartSeries ChartControl::cloneSeries(int index) {
    if (index < 0 || index >= seriesCount()) return {};
    const SeriesRecord& src = *d_->series[size_t(index)];
    auto r = std::make_shared<SeriesRecord>();
    r->owner = d_.get();
    r->name = src.name;
    r->title = src.title;
    r->type = src.type;
    r->color = src.color;
    r->penWidth = src.penWidth;
    r->penStyle = src.penStyle;
    r->pointStyle = src.pointStyle;
    r->pointsVisible = src.pointsVisible;
    r->pointSize = src.pointSize;
    r->stairs = src.stairs;
    r->visible = src.visible;
    r->xDateTime = src.xDateTime;
    r->hAxis = src.hAxis;
    r->vAxis = src.vAxis;
    // The points are copied into a container of their own, so editing either series leaves the
    // other unchanged. The clone is added at the end of the list.
    r->data = QSharedPointer<QCPGraphDataContainer>::create(*src.data);
    r->texts = src.texts;
    d_->series.push_back(r);
    d_->rebuildPlottable(*r);
    d_->changed();
    d_->seriesListChanged();
    return ChartAccess::makeSeries(r);
}

void ChartControl::removeSeries(int index) {
    if (index < 0 || index >= seriesCount()) return;
    // The local copy of the record keeps it alive while its plottable is removed and its owner is
    // cleared. The series after it move down by one index.
    auto r = d_->series[size_t(index)];
    d_->series.erase(d_->series.begin() + index);
    if (r->plottable) d_->plot->removePlottable(r->plottable);
    r->plottable = nullptr;
    r->owner = nullptr;
    d_->changed();
    d_->seriesListChanged();
}

void ChartControl::removeAllSeries() {
    if (d_->series.empty()) return;
    for (auto& r : d_->series) {
        if (r->plottable) d_->plot->removePlottable(r->plottable);
        r->plottable = nullptr;
        r->owner = nullptr;
    }
    d_->series.clear();
    d_->changed();
    d_->seriesListChanged();
}

void ChartControl::exchangeSeries(int a, int b) {
    // Equal indices, or any index out of range, leave the list untouched.
    if (a == b || a < 0 || b < 0 || a >= seriesCount() || b >= seriesCount()) return;
    std::swap(d_->series[size_t(a)], d_->series[size_t(b)]);
    for (const auto& s : d_->series)
        if (s->plottable) s->plottable->setLayer(s->plottable->layer());
    d_->changed();
    d_->seriesListChanged();
}

void ChartControl::changeAllSeriesTypes(SeriesType type) {
    for (int i = 0; i < seriesCount(); ++i) series(i).setType(type);
}

QColor ChartControl::freeSeriesColor(bool checkBackground) const {
    for (const QColor& c : kPalette)
        if (isFreeSeriesColor(c, checkBackground)) return c;
    // All taken: spread further hues by the golden angle.
    for (int k = 0; k < 360; ++k) {
        // The starting hue is the series count times 137, and each further try steps 29 more
        // degrees. For example, with 3 series, k = 0 gives hue 51, which falls in the yellow band
        // and is skipped; k = 1 gives 80. Black is returned when no hue is free.
        const int hue = (int(d_->series.size()) * 137 + k * 29) % 360;
        if (hue >= 45 && hue <= 75) continue;  // yellows do not show on white
        const QColor c = QColor::fromHsv(hue, 220, 200);
        if (isFreeSeriesColor(c, checkBackground)) return c;
    }
    return QColor(0, 0, 0);
}

bool ChartControl::isFreeSeriesColor(const QColor& color, bool checkBackground) const {
    // With checkBackground, a colour equal to either background colour also counts as taken.
    if (checkBackground && (sameRgb(color, d_->background) || sameRgb(color, d_->plotBackground)))
        return false;
    for (const auto& s : d_->series)
        if (sameRgb(s->color, color)) return false;
    return true;
}

// ---- Axes --------------------------------------------------------------------------------

ChartAxis ChartControl::axis(AxisSide side) const {
    const int i = int(side);
    // Only the four standard sides (0..3) have axes here; any other value gives an invalid handle.
    if (i < 0 || i > 3) return {};
    return ChartAccess::makeAxis(d_->standard[i]);
}

int ChartControl::customAxisCount() const { return int(d_->customAxes.size()); }

ChartAxis ChartControl::customAxis(int index) const {
    if (index < 0 || index >= customAxisCount()) return {};
    return ChartAccess::makeAxis(d_->customAxes[size_t(index)]);
}

ChartAxis ChartControl::addCustomAxis(AxisSide side) {
    // Any side other than Left, Right and Top maps to the bottom axis type.
    QCPAxis::AxisType type = side == AxisSide::Left    ? QCPAxis::atLeft
                             : side == AxisSide::Right ? QCPAxis::atRight
                             : side == AxisSide::Top   ? QCPAxis::atTop
                                                       : QCPAxis::atBottom;
    QCPAxis* axis = d_->axisRect->addAxis(type);
    auto a = d_->makeAxisRecord(axis, side, true);
    d_->customAxes.push_back(a);
    d_->changed();
    return ChartAccess::makeAxis(a);
}

void ChartControl::removeCustomAxis(int index) {
    if (index < 0 || index >= customAxisCount()) return;
    auto a = d_->customAxes[size_t(index)];
    // Series on the removed axis move to the standard axis on the same side and are rebuilt. Then
    // the drawing axis is removed, and axis and owner are cleared, so handles on it report
    // isValid() false.
    auto fallback = d_->standard[int(a->side)];
    for (const auto& s : d_->series) {
        bool moved = false;
        if (s->hAxis == a) {
            s->hAxis = fallback;
            moved = true;
        }
        if (s->vAxis == a) {
            s->vAxis = fallback;
            moved = true;
        }
        if (moved) d_->rebuildPlottable(*s);
    }
    d_->customAxes.erase(d_->customAxes.begin() + index);
    if (a->axis) d_->axisRect->removeAxis(a->axis);
    a->axis = nullptr;
    a->owner = nullptr;
    d_->changed();
}

// ---- Header, footer, legend -----------------------------------------------------------

QStringList ChartControl::headerLines() const { return d_->headerLines; }

void ChartControl::setHeaderLines(const QStringList& lines) {
    d_->headerLines = lines;
    // Header and footer lines change the layout, so it is rebuilt. Font changes only mark the
    // chart changed.
    d_->rebuildLayout();
    d_->changed();
}

QStringList ChartControl::footerLines() const { return d_->footerLines; }

void ChartControl::setFooterLines(const QStringList& lines) {
    d_->footerLines = lines;
    d_->rebuildLayout();
    d_->changed();
}

QFont ChartControl::Impl::defaultHeaderFont() const {
    // The header font is the control's font at 1.25 times its size, in whichever unit the font
    // uses, and bold. For example, 10 pt becomes 12.5 pt, and 16 px becomes 20 px.
    QFont font = q->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    else if (font.pixelSize() > 0)
        font.setPixelSize(int(std::lround(font.pixelSize() * 1.25)));
    font.setBold(true);
    return font;
}

QFont ChartControl::headerFont() const { return d_->header->font(); }

void ChartControl::setHeaderFont(const QFont& font) {
    d_->header->setFont(font);
    d_->changed();  // the layout makes room for the new size when drawing
}

QFont ChartControl::footerFont() const { return d_->footer->font(); }

void ChartControl::setFooterFont(const QFont& font) {
    d_->footer->setFont(font);
    d_->changed();
}

bool ChartControl::legendVisible() const { return d_->legendVisible; }

void ChartControl::setLegendVisible(bool visible) {
    if (d_->legendVisible == visible) return;
    d_->legendVisible = visible;
    d_->rebuildLayout();
    d_->changed();
}

LegendPosition ChartControl::legendPosition() const { return d_->legendPosition; }

void ChartControl::setLegendPosition(LegendPosition position) {
    if (d_->legendPosition == position) return;
    d_->legendPosition = position;
    d_->rebuildLayout();
    d_->changed();
}

int ChartControl::legendSeriesAt(const QPoint& pos) const {
    QCPLegend* legend = d_->plot->legend;
    // Returns -1 when the legend is not placed or is hidden. Otherwise the legend item's plottable
    // is mapped back to a series index.
    if (!d_->legendPlaced || !legend->visible()) return -1;
    for (int i = 0; i < legend->itemCount(); ++i) {
        auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i));
        if (!item || !item->outerRect().contains(pos)) continue;
        return d_->indexOf(d_->seriesOfPlottable(item->plottable()));
    }
    return -1;
}

// ---- Hit tests -----------------------------------------------------------------------------

int ChartControl::seriesAt(const QPoint& pos, double tolerance, qsizetype* pointIndex) const {
    // bestDistance starts at the tolerance, so only series closer than the tolerance can win.
    // selectTest gives a negative distance for a miss.
    int best = -1;
    double bestDistance = tolerance;
    qsizetype bestPoint = -1;
    for (int i = seriesCount() - 1; i >= 0; --i) {
        const SeriesRecord& s = *d_->series[size_t(i)];
        if (!s.visible || !s.plottable || s.data->isEmpty()) continue;
        QVariant details;
        double dist = s.plottable->selectTest(QPointF(pos), false, &details);
        // A hit inside a bar counts as distance 0, so a bar beats a line running nearby.
        if (dist >= 0 && qobject_cast<QCPBars*>(s.plottable)) dist = 0;  // inside a bar
        if (dist < 0 || dist > bestDistance) continue;
        // Series are checked from the last one down, and an equal distance later does not replace
        // the current best. So the series drawn on top wins a tie.
        if (best >= 0 && dist == bestDistance) continue;  // the one drawn on top wins a tie
        best = i;
        bestDistance = dist;
        bestPoint = -1;
        const QCPDataSelection sel = details.value<QCPDataSelection>();
        if (!sel.isEmpty()) {
            const int k = sel.dataRange().begin();
            // Bars keep data of their own, so the bar's key is looked up again in the series'
            // sorted points to give an index into the series' data.
            if (auto* bars = qobject_cast<QCPBars*>(s.plottable)) {
                if (k >= 0 && k < bars->data()->size()) {
                    const double key = (bars->data()->constBegin() + k)->key;
                    auto it =
                        std::lower_bound(s.data->constBegin(), s.data->constEnd(), key,
                                         [](const QCPGraphData& d, double v) { return d.key < v; });
                    bestPoint = it - s.data->constBegin();
                }
            } else {
                bestPoint = k;
            }
        }
    }
    if (pointIndex) *pointIndex = bestPoint;
    return best;
}

PointHit ChartControl::pointAt(const QPoint& pos, double tolerance) const {
    PointHit hit;
    // A negative or NaN tolerance gives an empty hit. Distances are compared squared, starting
    // from the tolerance squared.
    if (!(tolerance >= 0)) return hit;
    double best = tolerance * tolerance;
    const auto less = [](const QCPGraphData& d, double v) { return d.key < v; };
    // The series drawn last lies on top: it is looked at first and wins ties.
    for (int i = seriesCount() - 1; i >= 0; --i) {
        const SeriesRecord& s = *d_->series[size_t(i)];
        if (!s.visible || !s.plottable || s.data->isEmpty()) continue;
        QCPAxis* keyAxis = s.plottable->keyAxis();
        QCPAxis* valueAxis = s.plottable->valueAxis();
        if (!keyAxis || !valueAxis) continue;
        const bool keyHorizontal = keyAxis->orientation() == Qt::Horizontal;
        const double along = keyHorizontal ? pos.x() : pos.y();
        const double across = keyHorizontal ? pos.y() : pos.x();
        // Only points whose key lies within the tolerance of the pointer can be near.
        const double k0 = keyAxis->pixelToCoord(along - tolerance);
        const double k1 = keyAxis->pixelToCoord(along + tolerance);
        // The two keys can come out in either order, for example on a reversed axis, hence min and
        // max. With a tolerance of 6 at x = 100, the keys at pixels 94 and 106 bound the search.
        const double lo = std::min(k0, k1), hi = std::max(k0, k1);
        const auto keyRecord = d_->recordOf(keyAxis);
        const bool dates = keyRecord && keyRecord->dateTime;
        const auto begin = s.data->constBegin();
        // Pies and dials place their points themselves (ChartSeriesKinds.h).
        if (const auto* framed = dynamic_cast<const FramedPlottable*>(s.plottable)) {
            double d2 = best;
            const qsizetype k = framed->pointNear(QPointF(pos), d2, true);
            if (k >= 0) {
                best = d2;
                hit = {i, k, (begin + k)->key, (begin + k)->value, dates};
            }
            continue;
        }
        // Points are sorted by key, so only the points between lo and hi are measured.
        for (auto it = std::lower_bound(begin, s.data->constEnd(), lo, less);
             it != s.data->constEnd() && it->key <= hi; ++it) {
            if (!std::isfinite(it->value)) continue;
            const double da = keyAxis->coordToPixel(it->key) - along;
            const double dc = valueAxis->coordToPixel(it->value) - across;
            const double d2 = da * da + dc * dc;
            // A point exactly at the tolerance distance is taken only while nothing has been found
            // yet. After that, a tie keeps the earlier hit, which belongs to the series drawn on
            // top.
            if (d2 < best || (d2 == best && hit.series < 0)) {
                best = d2;
                hit.series = i;
                hit.point = it - begin;
                hit.x = it->key;
                hit.y = it->value;
                hit.xDateTime = dates;
            }
        }
    }
    return hit;
}

ChartAxis ChartControl::axisAt(const QPoint& pos) const {
    for (const auto& a : d_->allAxes()) {
        // The first visible axis, in allAxes order, with any part under the point wins.
        if (!a->axis || !a->axis->visible()) continue;
        if (a->axis->getPartAt(QPointF(pos)) != QCPAxis::spNone) return ChartAccess::makeAxis(a);
    }
    return {};
}

QRect ChartControl::plotArea() const { return d_->axisRect->rect(); }

// ---- Zoom and scroll ---------------------------------------------------------------------

void ChartControl::zoomToArea(const QRect& area) {
    const QRect r = area.normalized();
    // Areas smaller than 3 × 3 pixels are ignored. The +1 on right and bottom includes the last
    // pixel row and column of the area.
    if (r.width() < 3 || r.height() < 3) return;
    d_->prepare();
    ZoomStep before = d_->snapshot();
    bool any = false;
    for (const auto& a : d_->allAxes()) {
        if (!a->axis || !a->axis->visible()) continue;
        const double p0 = a->horizontal() ? r.left() : r.top();
        const double p1 = a->horizontal() ? r.right() + 1 : r.bottom() + 1;
        d_->setRange(*a, a->axis->pixelToCoord(p0), a->axis->pixelToCoord(p1));
        any = true;
    }
    // A zoom step is recorded only when at least one visible axis took the new range.
    if (!any) return;
    d_->zoomHistory.push_back(std::move(before));
    d_->prepare();
    d_->changed();
    emit zoomed();
    emit limitsChanged();
}

void ChartControl::zoomTo(double xMinimum, double xMaximum, double yMinimum, double yMaximum) {
    d_->prepare();
    // A step is always recorded. Only the standard Bottom and Left axes are set; custom, Top and
    // Right axes keep their limits.
    d_->zoomHistory.push_back(d_->snapshot());
    d_->setRange(*d_->standard[int(AxisSide::Bottom)], xMinimum, xMaximum);
    d_->setRange(*d_->standard[int(AxisSide::Left)], yMinimum, yMaximum);
    d_->prepare();
    d_->changed();
    emit zoomed();
    emit limitsChanged();
}

void ChartControl::zoomPercent(double percent) {
    if (!(percent > 0)) return;
    d_->prepare();
    d_->zoomHistory.push_back(d_->snapshot());
    // Example: 200% gives factor 0.5, halving the distances to the centre (zoom in), and 50% gives
    // 2. On a log axis the centre is the geometric mean, so 1..100 has centre 10.
    const double factor = 100.0 / percent;
    for (const auto& a : d_->allAxes()) {
        if (!a->axis || !a->axis->visible()) continue;
        const QCPRange r = a->axis->range();
        const double centre = a->logarithmic ? std::sqrt(r.lower * r.upper) : r.center();
        const QCPRange z = scaledRange(*a, centre, factor);
        d_->setRange(*a, z.lower, z.upper);
    }
    d_->prepare();
    d_->changed();
    emit zoomed();
    emit limitsChanged();
}

void ChartControl::undoZoom() {
    if (d_->zoomHistory.empty()) return;
    // Undo restores the newest step. resetZoom restores the oldest step, the state before the
    // first zoom, and clears the history.
    d_->restore(d_->zoomHistory.back());
    d_->zoomHistory.pop_back();
    d_->prepare();
    d_->changed();
    emit unzoomed();
    emit limitsChanged();
}

void ChartControl::resetZoom() {
    if (d_->zoomHistory.empty()) return;
    d_->restore(d_->zoomHistory.front());
    d_->zoomHistory.clear();
    d_->prepare();
    d_->changed();
    emit unzoomed();
    emit limitsChanged();
}

bool ChartControl::isZoomed() const { return !d_->zoomHistory.empty(); }
int ChartControl::zoomDepth() const { return int(d_->zoomHistory.size()); }
bool ChartControl::rubberBandEnabled() const { return d_->rubberBand; }

void ChartControl::setRubberBandEnabled(bool enabled) {
    d_->rubberBand = enabled;
    // In custom mode the drawing widget only reports the band, through the accepted signal handled
    // in the constructor; it does not zoom by itself.
    d_->plot->setSelectionRectMode(enabled ? QCP::srmCustom : QCP::srmNone);
}

bool ChartControl::Impl::scroll(double dxPixels, double dyPixels) {
    prepare();
    bool any = false;
    for (const auto& a : allAxes()) {
        if (!a->axis || !a->axis->visible()) continue;
        const double delta = a->horizontal() ? dxPixels : dyPixels;
        if (delta == 0) continue;
        // The shift is measured from the plot's left or top edge. On a linear axis it is the value
        // difference across delta pixels. On a log axis it is a ratio, so the span in decades is
        // kept; for example, ratio 10 moves 1..100 to 10..1000.
        const double p = a->horizontal() ? axisRect->left() : axisRect->top();
        const QCPRange r = a->axis->range();
        if (a->logarithmic) {  // the same number of decades
            const double ratio = a->axis->pixelToCoord(p + delta) / a->axis->pixelToCoord(p);
            if (!(ratio > 0) || !std::isfinite(ratio)) continue;
            setRange(*a, r.lower * ratio, r.upper * ratio);
        } else {
            const double shift = a->axis->pixelToCoord(p + delta) - a->axis->pixelToCoord(p);
            setRange(*a, r.lower + shift, r.upper + shift);
        }
        any = true;
    }
    if (any) prepare();
    return any;
}

void ChartControl::Impl::scrollRecorded(double dxPixels, double dyPixels) {
    ZoomStep before = snapshot();
    // The snapshot is taken before scrolling. Nothing is recorded or emitted when no axis moved.
    if (!scroll(dxPixels, dyPixels)) return;
    // A drag's pan is one step, made at its first move.
    if (!(panning && panRecorded)) {
        zoomHistory.push_back(std::move(before));
        if (panning) panRecorded = true;
    }
    changed();
    emit q->scrolled();
    emit q->limitsChanged();
}

void ChartControl::scrollBy(double dxPixels, double dyPixels) {
    d_->scrollRecorded(dxPixels, dyPixels);
}

bool ChartControl::panEnabled() const { return d_->pan; }
void ChartControl::setPanEnabled(bool enabled) { d_->pan = enabled; }
bool ChartControl::wheelZoomEnabled() const { return d_->wheelZoom; }
void ChartControl::setWheelZoomEnabled(bool enabled) { d_->wheelZoom = enabled; }

void ChartControl::cancelMouseAction() {
    if (d_->plot->selectionRect() && d_->plot->selectionRect()->isActive())
        d_->plot->selectionRect()->cancel();
    // Clearing pressButton makes mouseRelease ignore the pending release, so no click is emitted
    // for it.
    d_->panning = false;
    d_->pressButton = Qt::NoButton;
}

bool ChartControl::crosshairVisible() const { return d_->crosshairOn; }

void ChartControl::setCrosshairVisible(bool on) {
    if (d_->crosshairOn == on) return;
    d_->crosshairOn = on;
    // The pointer's screen position is mapped into the drawing widget, and the crosshair is shown
    // only while the pointer is over it.
    const QPoint pointer = d_->plot->mapFromGlobal(QCursor::pos());
    d_->moveCrosshair(pointer, on && d_->plot->underMouse());
}

// ---- Appearance and redrawing -----------------------------------------------------------

QColor ChartControl::backgroundColor() const { return d_->background; }

void ChartControl::setBackgroundColor(const QColor& color) {
    // Both background colours are also checked by freeSeriesColor when it picks new series
    // colours.
    d_->background = color;
    d_->plot->setBackground(color);
    d_->changed();
}

QColor ChartControl::plotBackgroundColor() const { return d_->plotBackground; }

void ChartControl::setPlotBackgroundColor(const QColor& color) {
    d_->plotBackground = color;
    d_->axisRect->setBackground(color);
    d_->changed();
}

bool ChartControl::autoRepaint() const { return d_->autoRepaint; }

void ChartControl::setAutoRepaint(bool on) {
    const bool was = d_->autoRepaint;
    d_->autoRepaint = on;
    // A redraw happens only when auto-repaint is switched from off to on.
    if (on && !was) redraw();
}

// The replot is queued, so several calls before the event loop runs lead to one draw.
void ChartControl::redraw() { d_->plot->replot(QCustomPlot::rpQueuedRefresh); }

void ChartControl::setDebugSink(std::function<void(const QString&)> sink) {
    d_->debugSink = std::move(sink);
}

}  // namespace kyd::chartctl
