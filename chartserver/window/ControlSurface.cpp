// ControlSurface: the chart model on the chart control.
#include "chartserver/window/ControlSurface.h"

#include <QImage>
#include <QTimer>
#include <cmath>
#include <limits>

#include "platform/com/ComError.h"

namespace kyd::chart {

using chartctl::AxisSide;
using chartctl::ChartAxis;
using chartctl::ChartSeries;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// Converts the lines one by one in order; the reverse of sList below.
QStringList qList(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& l : lines) out << q(l);
    return out;
}

std::vector<std::string> sList(const QStringList& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(s(l));
    return out;
}

}  // namespace

ControlSurface::ControlSurface(chartctl::ChartControl* control) : control_(control) {
    using chartctl::ChartControl;
    // The control is the context of each connection, so the connections end when the control is
    // deleted. listener_ may still be null here (setListener comes later), so every forward checks
    // it first.
    QObject::connect(control, &ChartControl::zoomed, control, [this] {
        if (listener_) listener_->surfaceZoomed();
    });
    QObject::connect(control, &ChartControl::unzoomed, control, [this] {
        if (listener_) listener_->surfaceUndoZoomed();
    });
    QObject::connect(control, &ChartControl::scrolled, control, [this] {
        if (listener_) listener_->surfaceScrolled();
    });
    QObject::connect(control, &ChartControl::doubleClicked, control, [this](const QPoint& pos) {
        // A double-click on a legend entry opens the editor on that series (the window's).
        if (listener_ && control_ && control_->legendSeriesAt(pos) < 0)
            listener_->surfaceDoubleClicked();
    });
    // Limits that move for other reasons (series shown or hidden, limits typed in the
    // editor) refresh the boxes too, once the change is complete.
    QObject::connect(control, &ChartControl::limitsChanged, control, [this] {
        // Merges a burst of limitsChanged signals into one refresh: the first schedules a
        // zero-delay call after the current events, and the rest return until that call clears the
        // flag.
        if (refreshPending_) return;
        refreshPending_ = true;
        // guard_ is the context, so a refresh still pending when this surface is destroyed is
        // dropped instead of using a deleted this.
        QTimer::singleShot(0, guard_.get(), [this] {
            refreshPending_ = false;
            if (listener_) listener_->surfaceScrolled();
        });
    });
    QObject::connect(control, &ChartControl::mouseMoved, control,
                     [this](const QPoint& pos, Qt::KeyboardModifiers m) {
                         if (listener_)
                             listener_->surfaceMouseMoved(pos.x(), pos.y(),
                                                          m.testFlag(Qt::ShiftModifier));
                     });
}

// Removes the connections that link the control's signals back to the control as receiver, which
// includes the constructor's lambdas that capture this.
ControlSurface::~ControlSurface() {
    listener_ = nullptr;
    if (control_) QObject::disconnect(control_, nullptr, control_, nullptr);
}

// Every series accessor goes through this check. Example: with 3 series, i = 3 or -1 throws
// SubscriptOutOfRange, and so does any index once the control is gone.
ChartSeries ControlSurface::series(int i) const {
    if (!control_ || i < 0 || i >= control_->seriesCount())
        throw com::ComError(com::errors::SubscriptOutOfRange, "Chart", "No such series");
    return control_->series(i);
}

ChartAxis ControlSurface::axis(int a) const {
    // With no control, or an index below FirstCustomAxis that is not one of the four sides, the
    // result is a default ChartAxis.
    if (!control_) return {};
    switch (a) {
        case AxisLeft:
            return control_->axis(AxisSide::Left);
        case AxisTop:
            return control_->axis(AxisSide::Top);
        case AxisRight:
            return control_->axis(AxisSide::Right);
        case AxisBottom:
            return control_->axis(AxisSide::Bottom);
        default:
            // Custom axis n is numbered FirstCustomAxis + n.
            return a >= FirstCustomAxis ? control_->customAxis(a - FirstCustomAxis) : ChartAxis();
    }
}

// The reverse of axis(). A side that matches no case gives AxisLeft.
int ControlSurface::indexOf(const ChartAxis& a) const {
    if (a.isCustom()) return FirstCustomAxis + a.customIndex();
    switch (a.side()) {
        case AxisSide::Left:
            return AxisLeft;
        case AxisSide::Top:
            return AxisTop;
        case AxisSide::Right:
            return AxisRight;
        case AxisSide::Bottom:
            return AxisBottom;
    }
    return AxisLeft;
}

// Reads as 0 once the control is gone, where the series accessors throw.
int ControlSurface::seriesCount() const { return control_ ? control_->seriesCount() : 0; }
std::string ControlSurface::seriesName(int i) const { return s(series(i).name()); }
void ControlSurface::setSeriesName(int i, const std::string& name) { series(i).setName(q(name)); }
std::string ControlSurface::seriesTitle(int i) const { return s(series(i).title()); }
void ControlSurface::setSeriesTitle(int i, const std::string& title) {
    series(i).setTitle(q(title));
}
bool ControlSurface::seriesActive(int i) const { return series(i).isVisible(); }
void ControlSurface::setSeriesActive(int i, bool active) { series(i).setVisible(active); }
int ControlSurface::seriesKind(int i) const { return static_cast<int>(series(i).type()); }
void ControlSurface::setSeriesKind(int i, int kind) {
    series(i).setType(chartctl::seriesTypeFromInt(kind));
}
std::uint32_t ControlSurface::seriesColor(int i) const {
    return chartctl::bgrFromColor(series(i).color());
}
void ControlSurface::setSeriesColor(int i, std::uint32_t color) {
    series(i).setColor(chartctl::colorFromBgr(color));
}
void ControlSurface::setSeriesMarkers(int i, bool on) {
    // Turning markers on forces circles; turning them off only hides them and keeps the current
    // style.
    auto s = series(i);
    if (on) s.setPointStyle(chartctl::PointStyle::Circle);
    s.setPointsVisible(on);
}

int ControlSurface::addSeries(int kind) {
    // Unlike the getters, which read as 0 or empty, adding to a closed window throws. The result
    // is the control's index of the new series.
    if (!control_)
        throw com::ComError(com::errors::ObjectNotSet, "Chart", "The chart window is closed");
    return control_->addSeries(chartctl::seriesTypeFromInt(kind)).index();
}

int ControlSurface::cloneSeries(int i) {
    // Called only for its check, which throws on a bad index or a closed control.
    series(i);
    return control_->cloneSeries(i).index();
}

void ControlSurface::exchangeSeries(int a, int b) {
    // Both indexes are checked before anything is exchanged.
    series(a);
    series(b);
    control_->exchangeSeries(a, b);
}

void ControlSurface::clearPoints(int i) { series(i).clear(); }

void ControlSurface::setPoints(int i, SeriesPoints points) {
    ChartSeries target = series(i);
    target.setXDateTime(points.xIsDateTime);
    // With no x values, x is the point's index. With no isNull flags, no point is null.
    const bool byIndex = points.x.empty();
    const bool nulls = !points.isNull.empty();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    target.setPoints(static_cast<qsizetype>(points.size()), [&](qsizetype k, double& x, double& y) {
        const auto u = static_cast<std::size_t>(k);
        x = byIndex ? double(k) : points.x[u];
        // A null point gets y = NaN. Example: y {5, 7}, x empty, isNull {false, true} gives (0, 5)
        // and (1, NaN).
        y = nulls && points.isNull[u] ? nan : points.y[u];
    });
    // Labels are replaced only when some are given; an empty list keeps the existing texts.
    if (!points.labels.empty()) target.setTexts(qList(points.labels));
}

int ControlSurface::pointCount(int i) const { return static_cast<int>(series(i).count()); }
bool ControlSurface::seriesXDateTime(int i) const { return series(i).xDateTime(); }
int ControlSurface::seriesHorizontalAxis(int i) const {
    return indexOf(series(i).horizontalAxis());
}
int ControlSurface::seriesVerticalAxis(int i) const { return indexOf(series(i).verticalAxis()); }
int ControlSurface::seriesAt(int x, int y) const {
    return control_ ? control_->seriesAt(QPoint(x, y)) : -1;
}
int ControlSurface::legendSeriesAt(int x, int y) const {
    return control_ ? control_->legendSeriesAt(QPoint(x, y)) : -1;
}
// The model works in BGR colours. With no control, the colour returned is 0 and no colour counts
// as free.
std::uint32_t ControlSurface::freeSeriesColor(bool checkBackground) const {
    return control_ ? chartctl::bgrFromColor(control_->freeSeriesColor(checkBackground)) : 0;
}
bool ControlSurface::isFreeSeriesColor(std::uint32_t color, bool checkBackground) const {
    return control_ && control_->isFreeSeriesColor(chartctl::colorFromBgr(color), checkBackground);
}

int ControlSurface::customAxisCount() const { return control_ ? control_->customAxisCount() : 0; }
std::string ControlSurface::axisTitle(int a) const { return s(axis(a).title()); }
void ControlSurface::setAxisTitle(int a, const std::string& title) { axis(a).setTitle(q(title)); }
bool ControlSurface::axisVisible(int a) const { return axis(a).isVisible(); }
void ControlSurface::setAxisVisible(int a, bool visible) { axis(a).setVisible(visible); }
double ControlSurface::axisMinimum(int a) const { return axis(a).minimum(); }
double ControlSurface::axisMaximum(int a) const { return axis(a).maximum(); }
void ControlSurface::setAxisMinimum(int a, double value) { axis(a).setMinimum(value); }
void ControlSurface::setAxisMaximum(int a, double value) { axis(a).setMaximum(value); }
bool ControlSurface::axisAutomaticMinimum(int a) const { return axis(a).automaticMinimum(); }
bool ControlSurface::axisAutomaticMaximum(int a) const { return axis(a).automaticMaximum(); }
bool ControlSurface::axisDataRange(int a, double& minimum, double& maximum) const {
    return axis(a).dataRange(minimum, maximum);
}
void ControlSurface::setAxisAutomaticMinimum(int a, bool automatic) {
    axis(a).setAutomaticMinimum(automatic);
}
void ControlSurface::setAxisAutomaticMaximum(int a, bool automatic) {
    axis(a).setAutomaticMaximum(automatic);
}
bool ControlSurface::axisIsDateTime(int a) const { return axis(a).isDateTime(); }
std::string ControlSurface::axisDateTimeFormat(int a) const { return s(axis(a).dateTimeFormat()); }
void ControlSurface::setAxisDateTimeFormat(int a, const std::string& format) {
    axis(a).setDateTimeFormat(q(format));
}
int ControlSurface::axisLabelStyle(int a) const { return static_cast<int>(axis(a).labelStyle()); }
void ControlSurface::setAxisLabelStyle(int a, int style) {
    axis(a).setLabelStyle(static_cast<chartctl::AxisLabelStyle>(style));
}
void ControlSurface::setAxisLabelStep(int a, double step) { axis(a).setIncrement(step); }

std::vector<std::string> ControlSurface::headerLines() const {
    // A closed window reads as no lines, and setting lines does nothing.
    return control_ ? sList(control_->headerLines()) : std::vector<std::string>{};
}
void ControlSurface::setHeaderLines(const std::vector<std::string>& lines) {
    if (control_) control_->setHeaderLines(qList(lines));
}
std::vector<std::string> ControlSurface::footerLines() const {
    return control_ ? sList(control_->footerLines()) : std::vector<std::string>{};
}
void ControlSurface::setFooterLines(const std::vector<std::string>& lines) {
    if (control_) control_->setFooterLines(qList(lines));
}
bool ControlSurface::legendVisible() const { return control_ && control_->legendVisible(); }
void ControlSurface::setLegendVisible(bool visible) {
    if (control_) control_->setLegendVisible(visible);
}
bool ControlSurface::autoRepaint() const { return control_ && control_->autoRepaint(); }
void ControlSurface::setAutoRepaint(bool on) {
    if (control_) control_->setAutoRepaint(on);
}
void ControlSurface::repaint() {
    // Nothing is redrawn while autoRepaint is off, even on an explicit call.
    if (control_ && control_->autoRepaint()) control_->redraw();
}
void ControlSurface::undoZoom() {
    // Back to the limits before the first zoom; the control reports it (unzoomed).
    if (control_) control_->resetZoom();
}
bool ControlSurface::isZoomed() const { return control_ && control_->isZoomed(); }

// Only the horizontal range changes: the vertical range is set to the left axis's current limits.
void ControlSurface::zoomX(double from, double to) {
    if (!control_) return;
    const ChartAxis left = control_->axis(AxisSide::Left);
    control_->zoomTo(from, to, left.minimum(), left.maximum());
}

void ControlSurface::renderToImage(QImage& image) {
    if (control_) control_->renderToImage(image);
}
// A fixed conversion that does not need the control, so it works after the window is closed.
double ControlSurface::dateTimeStep(int step) const { return chartctl::dateTimeStepDays(step); }

}  // namespace kyd::chart
