// Chart control, inside: the drawing of the series kinds beyond lines, points, areas and
// bars — what the control asks of a kind (its drawing item, look, derived data, extents)
// and the drawing items made for them on QCustomPlot. The pie and the polar dials are in
// ChartPie.h and ChartPolar.h. Private to chartserver/control/.
#pragma once

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

// The marker shape drawn for a point style.
QCPScatterStyle::ScatterShape markerShapeOf(PointStyle style);

// ---- What the control asks of a series' kind ---------------------------------------
// The hooks cost a switch on the kind for lines, points, areas and bars.

// A new drawing item for the series' drawn kind, on the given axes.
QCPAbstractPlottable* makeSeriesPlottable(SeriesRecord& r, QCPAxis* keyAxis, QCPAxis* valueAxis);
// True when the series' drawing item can draw its drawn kind (a change of kind within one
// family keeps the item: line to area, bar to horizontal bar).
bool plottableFits(const SeriesRecord& r);
// The look of the kinds beyond the plain ones, given after the common look; `pen` is the
// series' line pen.
void applyKindLook(SeriesRecord& r, const QPen& pen);
// Rebuilds what a kind draws besides the points (candles, colour cells, bar widths) after
// its points changed; called with the extents known.
void syncKindData(SeriesRecord& r);
// Widens the extents found from the points by what the kind draws beyond them (error
// whiskers).
void extendKindBounds(SeriesRecord& r);
// Room on the key axis beyond the first and last x for what is drawn around a point (half
// a bar or candle, a bubble).
double keyPadding(const SeriesRecord& r);
// Kinds drawn up from the zero line of the value axis: their automatic limits keep zero.
bool drawsFromZero(DrawnKind kind);
// Kinds that draw a frame of their own, centred in the plot area, instead of along the
// axes (pie, polar dials): axes that carry only such series are not shown.
bool drawsOwnFrame(DrawnKind kind);

// ---- Drawing items ---------------------------------------------------------------------

// An item whose legend icon does not follow pen and brush alone: the legend entry of a
// hidden series sets `iconGreyed` while it draws the icon.
class GreyableIcon {
  public:
    virtual ~GreyableIcon() = default;
    mutable bool iconGreyed = false;
};

// A drawing item positioned by a frame of its own rather than by the key and value of
// each point (pie, dials). Hit tests ask it where its points are.
class FramedPlottable : public QCPAbstractPlottable, public GreyableIcon {
  public:
    FramedPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesRecord* record);
    // The point drawn nearest to `pos` closer than sqrt(dist2) pixels, -1 when none; dist2
    // receives its squared distance (0 inside a slice or filled shape). With `pointsOnly`
    // only the points themselves count (a slice is its point), else also the lines drawn
    // between them.
    virtual qsizetype pointNear(const QPointF& pos, double& dist2, bool pointsOnly) const = 0;

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

  protected:
    // The frame's square: centred in the plot area, `inset` pixels inside it.
    QRectF frameSquare(double inset) const;
    const SeriesRecord* record_;  // outlives the item (the item goes when the series goes)
};

// Vertical error whiskers (value ± error) with caps, for the error kinds.
struct Whiskers {
    double error = 0;  // in value units; 0 draws none
    QPen pen;
    double capHalfWidth = 4;  // pixels
    template <class Data>
    void draw(QCPPainter* painter, const QCPAbstractPlottable& item, const Data& data) const;
};

// Bars with error whiskers on their tops (error bar kind).
class ErrorBarsItem : public QCPBars {
  public:
    using QCPBars::QCPBars;
    Whiskers whiskers;

  protected:
    void draw(QCPPainter* painter) override;
};

// Points (markers) with error whiskers (error kind).
class ErrorPointsItem : public GapGraph {
  public:
    using GapGraph::GapGraph;
    Whiskers whiskers;

  protected:
    void draw(QCPPainter* painter) override;
};

// Straight segments from each point to the next with an arrow head at the next point;
// missing values break the chain (arrow kind).
class ArrowGraph : public GapGraph {
  public:
    using GapGraph::GapGraph;

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;
};

// A smooth curve through the points: cubic Bezier segments whose control points follow
// the neighbours' direction (Catmull-Rom), broken at missing values (Bezier kind).
class BezierGraph : public GapGraph {
  public:
    using GapGraph::GapGraph;

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

// Candles built from the points; hit tests report the series' point index (the candle
// list leaves missing values out).
class CandleItem : public QCPFinancial, public GreyableIcon {
  public:
    CandleItem(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesRecord* record)
        : QCPFinancial(keyAxis, valueAxis), record_(record) {}
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;

  protected:
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    const SeriesRecord* record_;
};

// A colour map of the series' values (surface and contour kinds), cut along the line
// through the points; hit tests report the point nearest in x where a cell is drawn.
class ValueMapItem : public QCPColorMap, public GreyableIcon {
  public:
    ValueMapItem(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesRecord* record)
        : QCPColorMap(keyAxis, valueAxis), record_(record) {}
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;

  protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    const SeriesRecord* record_;
};

// The index of the series' point with key nearest to `key` that has a value; -1 when none.
qsizetype nearestValidPoint(const SeriesRecord& r, double key);

}  // namespace kyd::chartctl
