// Chart control: the axis handle, reading and writing its record.
#include "chartserver/control/ChartAxis.h"

#include <cmath>
#include <limits>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// ---- ChartAxis ----------------------------------------------------------------------------

namespace {
void axisChanged(AxisRecord& a) {
    if (a.owner) a.owner->changed();
}
// Limits as they stand after the automatic ones were worked out.
QCPRange currentRange(AxisRecord& a) {
    if (!a.axis) return QCPRange(0, 0);
    if (a.owner) a.owner->prepare();
    return a.axis->range();
}
}  // namespace

bool ChartAxis::isValid() const {
    auto a = rec_.lock();
    return a && a->owner && a->axis;
}

bool ChartAxis::operator==(const ChartAxis& other) const {
    return !rec_.owner_before(other.rec_) && !other.rec_.owner_before(rec_);
}

AxisSide ChartAxis::side() const {
    auto a = rec_.lock();
    return a ? a->side : AxisSide::Left;
}

bool ChartAxis::isHorizontal() const {
    auto a = rec_.lock();
    return a && a->horizontal();
}

bool ChartAxis::isCustom() const {
    auto a = rec_.lock();
    return a && a->custom;
}

int ChartAxis::customIndex() const {
    auto a = rec_.lock();
    if (!a || !a->custom || !a->owner) return -1;
    const auto& list = a->owner->customAxes;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == a) return int(i);
    return -1;
}

QString ChartAxis::title() const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->label() : QString();
}

void ChartAxis::setTitle(const QString& title) {
    auto a = rec_.lock();
    if (!a || !a->axis) return;
    a->axis->setLabel(title);
    axisChanged(*a);
}

bool ChartAxis::isVisible() const {
    auto a = rec_.lock();
    return a && a->visible;
}

void ChartAxis::setVisible(bool visible) {
    auto a = rec_.lock();
    if (!a) return;
    a->visible = visible;
    axisChanged(*a);
}

bool ChartAxis::gridVisible() const {
    auto a = rec_.lock();
    return a && a->grid;
}

void ChartAxis::setGridVisible(bool visible) {
    auto a = rec_.lock();
    if (!a) return;
    a->grid = visible;
    axisChanged(*a);
}

double ChartAxis::minimum() const {
    auto a = rec_.lock();
    return a ? currentRange(*a).lower : 0;
}

double ChartAxis::maximum() const {
    auto a = rec_.lock();
    return a ? currentRange(*a).upper : 0;
}

void ChartAxis::setMinimum(double value) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(value)) return;
    a->fixedMin = value;
    a->autoMin = false;
    if (a->autoMax) a->fixedMax = currentRange(*a).upper;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

void ChartAxis::setMaximum(double value) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(value)) return;
    a->fixedMax = value;
    a->autoMax = false;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

void ChartAxis::setMinMax(double minimum, double maximum) {
    auto a = rec_.lock();
    if (!a || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    if (maximum < minimum) std::swap(minimum, maximum);
    a->fixedMin = minimum;
    a->fixedMax = maximum;
    a->autoMin = a->autoMax = false;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

bool ChartAxis::automaticMinimum() const {
    auto a = rec_.lock();
    return a && a->autoMin;
}

void ChartAxis::setAutomaticMinimum(bool automatic) {
    auto a = rec_.lock();
    if (!a || a->autoMin == automatic) return;
    if (!automatic) a->fixedMin = currentRange(*a).lower;
    a->autoMin = automatic;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

bool ChartAxis::automaticMaximum() const {
    auto a = rec_.lock();
    return a && a->autoMax;
}

void ChartAxis::setAutomaticMaximum(bool automatic) {
    auto a = rec_.lock();
    if (!a || a->autoMax == automatic) return;
    if (!automatic) a->fixedMax = currentRange(*a).upper;
    a->autoMax = automatic;
    if (a->owner) {
        a->owner->prepare();
        emit a->owner->q->limitsChanged();
    }
    axisChanged(*a);
}

bool ChartAxis::dataRange(double& minimum, double& maximum) const {
    auto a = rec_.lock();
    return a && a->owner && a->owner->dataExtent(*a, minimum, maximum);
}

bool ChartAxis::automatic() const {
    auto a = rec_.lock();
    return a && a->autoMin && a->autoMax;
}

void ChartAxis::setAutomatic(bool automatic) {
    setAutomaticMinimum(automatic);
    setAutomaticMaximum(automatic);
}

bool ChartAxis::isDateTime() const {
    auto a = rec_.lock();
    if (!a) return false;
    if (a->owner) a->owner->prepare();
    return a->dateTime;
}

QString ChartAxis::dateTimeFormat() const {
    auto a = rec_.lock();
    return a ? a->dateFormat : QString();
}

void ChartAxis::setDateTimeFormat(const QString& pattern) {
    auto a = rec_.lock();
    if (!a) return;
    a->dateFormat = pattern;
    axisChanged(*a);
}

double ChartAxis::increment() const {
    auto a = rec_.lock();
    return a ? a->increment : 0;
}

void ChartAxis::setIncrement(double increment) {
    auto a = rec_.lock();
    if (!a || !(increment >= 0)) return;
    a->increment = increment;
    axisChanged(*a);
}

AxisLabelStyle ChartAxis::labelStyle() const {
    auto a = rec_.lock();
    return a ? a->labelStyle : AxisLabelStyle::Auto;
}

void ChartAxis::setLabelStyle(AxisLabelStyle style) {
    auto a = rec_.lock();
    if (!a) return;
    a->labelStyle = style;
    axisChanged(*a);
}

double ChartAxis::valueToPixel(double value) const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->coordToPixel(value) : kNaN;
}

double ChartAxis::pixelToValue(double pixel) const {
    auto a = rec_.lock();
    return (a && a->axis) ? a->axis->pixelToCoord(pixel) : kNaN;
}

}  // namespace kyd::chartctl
