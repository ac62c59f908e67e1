// Chart control: a handle on one series of a ChartControl. Cheap to copy; a handle
// whose series was removed, or that was default-constructed, is invalid: reads give
// neutral values, writes do nothing.
//
// Points: an x value, a y value and an optional text each. A null point (missing
// value) has y = NaN and always shows as a gap in lines and areas, and as no marker
// or bar. Points are kept in ascending x order (a point added with a smaller x than
// the last goes to its place, its text with it); x values of date-time series are
// date values (days since 1899-12-30).
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "chartserver/control/ChartAxis.h"
#include "chartserver/control/ChartTypes.h"

namespace kyd::chartctl {

struct SeriesRecord;

class ChartSeries {
  public:
    ChartSeries() = default;

    bool isValid() const;
    bool operator==(const ChartSeries& other) const;
    bool operator!=(const ChartSeries& other) const { return !(*this == other); }
    // Position among the control's series, -1 when invalid.
    int index() const;

    // Identity and look.
    QString name() const;  // the program's key; not shown
    void setName(const QString& name);
    QString title() const;  // shown in the legend (the name when the title is empty)
    void setTitle(const QString& title);
    SeriesType type() const;  // the kind asked for, also when another kind stands in
    void setType(SeriesType type);
    DrawnKind drawnKind() const;
    QColor color() const;
    void setColor(const QColor& color);
    double penWidth() const;  // line width in pixels (1 by default)
    void setPenWidth(double width);
    // Dashes of lines and of bar and area outlines (solid by default); markers stay
    // solid. Styles outside NoPen..DashDotDotLine are ignored.
    Qt::PenStyle penStyle() const;
    void setPenStyle(Qt::PenStyle style);
    PointStyle pointStyle() const;
    void setPointStyle(PointStyle style);
    bool pointsVisible() const;  // markers on line and area kinds (point kinds always)
    void setPointsVisible(bool visible);
    int pointSize() const;  // marker size in pixels (6 by default)
    void setPointSize(int size);
    bool stairs() const;  // line and area kinds drawn as steps
    void setStairs(bool stairs);
    // Drawn ("active"); a hidden series with points stays in the legend, greyed.
    bool isVisible() const;
    void setVisible(bool visible);
    bool xDateTime() const;  // x values are date values
    void setXDateTime(bool dateTime);

    // The axes this series is drawn against: by default Bottom and Left (for the
    // horizontal bar kind its x values run along the vertical axis).
    ChartAxis horizontalAxis() const;
    void setHorizontalAxis(const ChartAxis& axis);
    ChartAxis verticalAxis() const;
    void setVerticalAxis(const ChartAxis& axis);

    // Points.
    qsizetype count() const;
    void clear();
    void addPoint(double x, double y, const QString& text = {});
    void addNullPoint(double x, const QString& text = {});
    // x = the number of points already there.
    void addValue(double y, const QString& text = {});
    void addNullValue(const QString& text = {});
    // Replaces all points (texts are dropped); a NaN y makes a null point. x and y
    // must have the same length (the shorter one counts otherwise).
    void setPoints(std::span<const double> x, std::span<const double> y);
    // Replaces all points with `count` points from `fill(i, x, y)`; the fastest way to
    // hand over large data without a copy of its own.
    void setPoints(qsizetype count,
                   const std::function<void(qsizetype i, double& x, double& y)>& fill);
    // Texts of the points in point order (missing ones empty, extra ones ignored).
    void setTexts(const QStringList& texts);
    bool hasTexts() const;
    void deletePoint(qsizetype index);
    // Point reads; an index outside 0..count-1 gives NaN / true / "".
    double x(qsizetype index) const;
    double y(qsizetype index) const;
    bool isNull(qsizetype index) const;
    QString text(qsizetype index) const;
    qsizetype nullCount() const;

  private:
    friend struct ChartAccess;
    explicit ChartSeries(std::weak_ptr<SeriesRecord> rec) : rec_(std::move(rec)) {}
    std::weak_ptr<SeriesRecord> rec_;
};

}  // namespace kyd::chartctl

Q_DECLARE_METATYPE(kyd::chartctl::ChartSeries)
