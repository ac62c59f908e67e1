// Chart control, inside: the pie — one slice per point with a value, centred in the plot
// area. Private to chartserver/control/.
#pragma once

#include "chartserver/control/ChartSeriesKinds.h"

namespace kyd::chartctl {

// Slices sized by the magnitude of each valid y value, clockwise from the top in point
// order; a missing value (or zero) has no slice. The first slice has the series' colour
// (the brush), the others turn its hue on by the golden angle, so that neighbours differ
// and the series stays recognisable. Labels: the point texts, else the values.
class PieItem : public FramedPlottable {
  public:
    using FramedPlottable::FramedPlottable;
    qsizetype pointNear(const QPointF& pos, double& dist2, bool pointsOnly) const override;
    // Colour of slice `slice` (0-based) for a series coloured `base`.
    static QColor sliceColor(const QColor& base, int slice);

  protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    struct Slice {
        qsizetype point;
        double start, span;  // degrees, counter-clockwise from east (QPainter's sense)
    };
    QVector<Slice> slices() const;
    QRectF pieRect() const;
};

}  // namespace kyd::chartctl
