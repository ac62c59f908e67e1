// Chart control, inside: the polar dials — polar, radar, clock and wind rose series
// drawn round a centre in the plot area. Private to chartserver/control/.
#pragma once

#include "chartserver/control/ChartSeriesKinds.h"

namespace kyd::chartctl {

// y is the distance from the centre: from 0 (or the value axis' lower limit when the series
// has negative values) at the centre to the value axis' upper limit at the rim, so that
// automatic limits, fixed limits and zoom on the value axis scale the dial. The angle:
//   Polar     x in degrees, counter-clockwise from the right (east); a line in point order.
//   Radar     one spoke per point, clockwise from the top; a closed, filled outline on a
//             web of polygons.
//   Wind rose x as compass direction in degrees (0 north, clockwise); a filled petal
//             (sector) per point on compass spokes, 0.8 of the smallest angle between
//             neighbouring directions wide (at most 45°).
//   Clock     x as time of day on a 12-hour face (date values by their time of day, plain
//             numbers as hours); a hand from the centre to each point.
// Missing values draw no vertex (no petal): lines and outlines break there, and the
// radar's fill leaves out the wedges beside them.
class PolarItem : public FramedPlottable {
  public:
    enum class Mode { Polar, Radar, WindRose, Clock };
    using FramedPlottable::FramedPlottable;
    Mode mode = Mode::Polar;
    QCPScatterStyle marker;  // at every valid point
    QCPScatterStyle lone;    // when `marker` is none: at points without a drawn neighbour
    qsizetype pointNear(const QPointF& pos, double& dist2, bool pointsOnly) const override;

  protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    struct Geometry {
        QPointF centre;
        double radius = 0;          // pixels of the rim
        double inner = 0, outer = 1;  // values at centre and rim
        int spokes = 0;             // radar: points
        bool valid = false;
    };
    Geometry geometry() const;
    // Angle in radians (counter-clockwise from east) of point `index` with key `key`.
    double angleOf(const Geometry& g, qsizetype index, double key) const;
    // Pixel position of a point; NaN coordinates for a missing value.
    QPointF pixelOf(const Geometry& g, qsizetype index, const QCPGraphData& d) const;
    bool closed() const { return mode == Mode::Radar; }
    // Width in degrees of the wind rose's petals.
    double petalWidth() const;
    // The petal of a point as a painter path (wind rose).
    QPainterPath petal(const Geometry& g, qsizetype index, const QCPGraphData& d, double width) const;
    void drawFrame(QCPPainter* painter, const Geometry& g) const;
};

}  // namespace kyd::chartctl
