// Chart control: a handle on one axis of a ChartControl (one of the four sides or a
// custom axis). Cheap to copy; a handle whose axis was removed, or that was
// default-constructed, is invalid: its reads give neutral values and its writes do
// nothing. Limits are in axis units: date values (days since 1899-12-30) on a date
// axis, plain numbers otherwise.
#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>
#include <memory>

#include "chartserver/control/ChartTypes.h"

namespace kyd::chartctl {

struct AxisRecord;

class ChartAxis {
  public:
    ChartAxis() = default;

    bool isValid() const;
    bool operator==(const ChartAxis& other) const;
    bool operator!=(const ChartAxis& other) const { return !(*this == other); }

    AxisSide side() const;      // Left when invalid
    bool isHorizontal() const;  // Top or Bottom
    bool isCustom() const;      // added with ChartControl::addCustomAxis
    int customIndex() const;    // 0.. for custom axes, -1 for the four standard ones

    QString title() const;
    void setTitle(const QString& title);
    // Left, Bottom and custom axes are drawn while visible; Top and Right while visible
    // and used by a visible series (their other settings are kept meanwhile).
    bool isVisible() const;
    void setVisible(bool visible);
    bool gridVisible() const;
    void setGridVisible(bool visible);

    // Current limits: the fixed ones, or the ones computed from the visible series
    // on this axis for an automatic limit. Both 0 on an axis without data.
    double minimum() const;
    double maximum() const;
    // Fixing a limit switches its automatic flag off.
    void setMinimum(double value);
    void setMaximum(double value);
    void setMinMax(double minimum, double maximum);
    bool automaticMinimum() const;
    void setAutomaticMinimum(bool automatic);
    bool automaticMaximum() const;
    void setAutomaticMaximum(bool automatic);
    bool automatic() const;  // both limits automatic
    // The extent of the visible series' data along this axis; false without data.
    bool dataRange(double& minimum, double& maximum) const;
    void setAutomatic(bool automatic);

    // A horizontal axis is a date axis when its first series has date-time x values.
    bool isDateTime() const;
    // Label pattern of a date axis ("yyyy mmm dd hh:mm", see qtDateTimePattern); empty
    // chooses a pattern from the distance between labels.
    QString dateTimeFormat() const;
    void setDateTimeFormat(const QString& pattern);
    // Distance between labels in axis units (days on a date axis); 0 = automatic.
    double increment() const;
    void setIncrement(double increment);
    AxisLabelStyle labelStyle() const;
    void setLabelStyle(AxisLabelStyle style);

    // Logarithmic scale (decades). Points with a value (or an x) at or below zero along
    // it are not drawn, lines break there, and its automatic limits come from the
    // positive values only; fixed limits at or below zero give way to positive ones.
    // Number labels follow the decades; date and text labels stay as they are.
    bool logarithmic() const;
    void setLogarithmic(bool on);
    // Decimals of number labels (clamped to -1..15); -1 (the default) chooses them from
    // the values. Date labels follow dateTimeFormat instead.
    int decimals() const;
    void setDecimals(int decimals);
    // The title's and the tick labels' fonts (the control's font by default).
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    QFont labelFont() const;
    void setLabelFont(const QFont& font);

    // Widget pixel coordinate (x for horizontal, y for vertical axes) <-> axis value,
    // as last laid out.
    double valueToPixel(double value) const;
    double pixelToValue(double pixel) const;

  private:
    friend struct ChartAccess;
    explicit ChartAxis(std::weak_ptr<AxisRecord> rec) : rec_(std::move(rec)) {}
    std::weak_ptr<AxisRecord> rec_;
};

}  // namespace kyd::chartctl

Q_DECLARE_METATYPE(kyd::chartctl::ChartAxis)
