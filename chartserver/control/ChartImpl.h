// Chart control, inside: the state behind ChartControl, its series and axis
// records, and the drawing items made on QCustomPlot (a line graph that keeps gaps
// when it thins dense data, tickers for date values, point texts and fixed
// increments). Private to chartserver/control/: nothing outside includes it.
#pragma once

#include <qcustomplot.h>

#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "chartserver/control/ChartControl.h"

namespace kyd::chartctl {

// ---- Drawing items --------------------------------------------------------------

// A line graph whose thinning of dense data (more points than pixel columns) keeps
// missing values as breaks. Each pixel column is reduced per stretch of valid points
// between missing values; no drawn segment joins two columns across a missing value,
// and within a column the first stretches are kept apart too (a column crowded with
// missing values draws its rest as one stretch: breaks narrower than a pixel cannot
// be seen). Without thinning the points go through unchanged (QCustomPlot breaks
// lines at NaN itself).
class GapGraph : public QCPGraph {
  public:
    GapGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}
    // The thinned line data for the visible range, as drawn (for tests).
    QVector<QCPGraphData> lineDataForTest() const;

  protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;
};

// Ticks on date values (days since 1899-12-30), on round UTC dates and times, with
// the axis' label pattern or one chosen from the tick distance.
class DayTicker : public QCPAxisTickerDateTime {
  public:
    DayTicker();
    QString pattern;       // Qt pattern; empty = automatic
    double increment = 0;  // days; 0 = automatic

  protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

  private:
    double lastStep_ = 1;
};

// Number ticks with an optional fixed increment.
class NumberTicker : public QCPAxisTicker {
  public:
    double increment = 0;

  protected:
    double getTickStep(const QCPRange& range) override;
};

// Ticks at the points of a series that carry a text, labelled with the texts,
// thinned so that the labels do not overlap.
class TextTicker : public QCPAxisTicker {
  public:
    // Fills positions (ascending) and texts of the points inside `range`; of many
    // points every n-th, so that about `maxCount` come back.
    std::function<void(const QCPRange& range, int maxCount, QVector<double>& positions,
                       QVector<QString>& texts)>
        source;
    std::function<double()> pixelLength;  // axis length in pixels

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override;
};

// Paints the background over everything outside the plot area that the series drew
// there. Only switched on for drawings whose paint engine cannot clip (SVG), so that
// lines and fills stay inside the axes there too.
class OutsideMask : public QCPLayerable {
  public:
    OutsideMask(QCustomPlot* plot, QCPAxisRect* rect, const QString& layer)
        : QCPLayerable(plot, layer), rect_(rect) {}
    bool active = false;
    QColor color = Qt::white;

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    void draw(QCPPainter* painter) override;

  private:
    QCPAxisRect* rect_;
};

// ---- Records behind the handles --------------------------------------------------

struct AxisRecord {
    ChartControl::Impl* owner = nullptr;
    QPointer<QCPAxis> axis;
    AxisSide side = AxisSide::Left;
    bool custom = false;
    bool visible = true;
    bool grid = true;
    bool autoMin = true;
    bool autoMax = true;
    double fixedMin = 0;
    double fixedMax = 1;
    QString dateFormat;  // as given (day-month-year pattern)
    double increment = 0;
    AxisLabelStyle labelStyle = AxisLabelStyle::Auto;
    bool dateTime = false;  // decided at the last layout
    enum class TickMode { Number, Date, Text } tickMode = TickMode::Number;
    QSharedPointer<NumberTicker> numberTicker;
    QSharedPointer<DayTicker> dayTicker;
    QSharedPointer<TextTicker> textTicker;

    bool horizontal() const { return side == AxisSide::Top || side == AxisSide::Bottom; }
};

struct SeriesRecord {
    ChartControl::Impl* owner = nullptr;
    QString name;
    QString title;
    SeriesType type = SeriesType::Line;
    QColor color;
    double penWidth = 1;
    PointStyle pointStyle = PointStyle::Rectangle;
    bool pointsVisible = false;
    int pointSize = 6;
    bool stairs = false;
    bool visible = true;
    bool xDateTime = false;
    std::shared_ptr<AxisRecord> hAxis;  // never null while the series lives
    std::shared_ptr<AxisRecord> vAxis;
    // The points, sorted by x; y NaN = null point. Shared with the graph that draws
    // them; bar kinds draw from barData, rebuilt from this when stale.
    QSharedPointer<QCPGraphDataContainer> data;
    QVector<QString> texts;  // empty, or one per point
    QCPAbstractPlottable* plottable = nullptr;
    QSharedPointer<QCPBarsDataContainer> barData;
    bool barsStale = true;
    // Cached extents (x over all points, y over valid ones).
    bool boundsValid = false;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool hasX = false, hasY = false;
    qsizetype nulls = 0;

    DrawnKind kind() const { return chartctl::drawnKind(type); }
};

// Gives the handles and the widget access to the records.
struct ChartAccess {
    static ChartSeries makeSeries(const std::shared_ptr<SeriesRecord>& r) { return ChartSeries(r); }
    static ChartAxis makeAxis(const std::shared_ptr<AxisRecord>& r) { return ChartAxis(r); }
    static std::shared_ptr<SeriesRecord> record(const ChartSeries& s) { return s.rec_.lock(); }
    static std::shared_ptr<AxisRecord> record(const ChartAxis& a) { return a.rec_.lock(); }
};

// ---- The control's state ---------------------------------------------------------

struct ZoomStep {
    struct AxisState {
        std::weak_ptr<AxisRecord> axis;
        bool autoMin, autoMax;
        double fixedMin, fixedMax;
    };
    std::vector<AxisState> axes;
};

struct ExportFormat {
    QString filter;
    QString suffix;
    std::function<bool(const QString&)> writer;
};

struct ChartControl::Impl {
    ChartControl* q = nullptr;
    QCustomPlot* plot = nullptr;
    std::vector<std::shared_ptr<SeriesRecord>> series;
    std::shared_ptr<AxisRecord> standard[4];  // by AxisSide
    std::vector<std::shared_ptr<AxisRecord>> customAxes;
    QCPAxisRect* axisRect = nullptr;
    QCPLayoutGrid* body = nullptr;       // axis rect and legend box
    QCPLayoutGrid* legendBox = nullptr;  // legend centred between two spacers
    QCPLayoutElement* spacerBefore = nullptr;
    QCPLayoutElement* spacerAfter = nullptr;
    OutsideMask* mask = nullptr;
    bool legendPlaced = false;
    QSize laidOutFor;  // viewport size the layout (legend wrap) was made for
    QCPTextElement* header = nullptr;
    QCPTextElement* footer = nullptr;
    QStringList headerLines, footerLines;
    bool legendVisible = true;
    LegendPosition legendPosition = LegendPosition::Right;
    QColor background = Qt::white;
    QColor plotBackground = Qt::white;
    bool autoRepaint = true;
    bool rubberBand = true;
    bool pan = true;
    bool wheelZoom = false;
    bool legendStale = true;
    bool preparing = false;
    bool rendering = false;  // drawing a picture at its own size
    std::vector<ZoomStep> zoomHistory;
    QString lastError;
    std::vector<ExportFormat> exportFormats;
    std::function<void(const QString&)> debugSink;
    // Mouse state.
    QPoint pressPos;
    Qt::MouseButton pressButton = Qt::NoButton;
    bool pressMoved = false;
    bool panning = false;
    QPoint panLast;

    explicit Impl(ChartControl* owner);

    // Records.
    std::shared_ptr<AxisRecord> makeAxisRecord(QCPAxis* axis, AxisSide side, bool custom);
    std::vector<std::shared_ptr<AxisRecord>> allAxes() const;
    std::shared_ptr<AxisRecord> recordOf(const QCPAxis* axis) const;
    int indexOf(const SeriesRecord* r) const;

    // Series drawing items.
    void rebuildPlottable(SeriesRecord& r);
    void applyLook(SeriesRecord& r);
    void syncBars(SeriesRecord& r);
    void computeBounds(SeriesRecord& r);
    void dataChanged(SeriesRecord& r);
    QString legendText(const SeriesRecord& r) const;

    // Before every drawing: bar data, axes (tickers, visibility), automatic limits, legend.
    void prepare();
    void syncViewport();
    void prepareAxis(AxisRecord& a);
    bool applyLimits(AxisRecord& a);
    void rebuildLegend();
    void rebuildLayout();

    // Zoom bookkeeping.
    ZoomStep snapshot() const;
    void restore(const ZoomStep& step);
    void setRange(AxisRecord& a, double lo, double hi);

    void changed();  // schedules a redraw when automatic repaint is on
    void seriesListChanged();
    void debug(const QString& line) const;

    // Drawing.
    void drawTo(QCPPainter* painter, const QSize& size);
    SeriesRecord* seriesOfPlottable(const QCPAbstractPlottable* p) const;
};

}  // namespace kyd::chartctl
