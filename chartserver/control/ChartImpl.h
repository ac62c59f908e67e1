// Chart control, inside: the state behind ChartControl, its series and axis
// records, and the drawing items made on QCustomPlot (a line graph that keeps gaps
// when it thins dense data and marks isolated points, tickers for date values, point
// texts and fixed increments, legend entries, the crosshair). Private to
// chartserver/control/: nothing outside includes it.
#pragma once

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QPointer>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chartserver/control/ChartControl.h"

namespace kyd::chartctl {

// A text of the control in the user's language (the chart windows' translation
// context).
inline QString chartTr(const char* text) { return QCoreApplication::translate("KydChart", text); }

// ---- Drawing items --------------------------------------------------------------

// A line graph whose thinning of dense data (more points than pixel columns) keeps
// missing values as breaks. Each pixel column is reduced per stretch of valid points
// between missing values; no drawn segment joins two columns across a missing value,
// and within a column the first stretches are kept apart too (a column crowded with
// missing values draws its rest as one stretch: breaks narrower than a pixel cannot
// be seen). Without thinning the points go through unchanged (QCustomPlot breaks
// lines at NaN itself).
//
// A valid point without a valid neighbour draws no line; when the graph draws no
// markers of its own, such isolated points (found once per data change, see
// SeriesRecord::isolated) get a marker drawn with `isolatedStyle`.
class GapGraph : public QCPGraph {
  public:
    GapGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}
    // The thinned line data for the visible range, as drawn (for tests).
    QVector<QCPGraphData> lineDataForTest() const;

    const QVector<QCPGraphData>* isolated = nullptr;  // sorted by key; owned by the record
    QCPScatterStyle isolatedStyle;

  protected:
    void draw(QCPPainter* painter) override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;
};

// A legend entry; the entry of a hidden series is drawn in grey (text and icon).
class SeriesLegendItem : public QCPPlottableLegendItem {
  public:
    SeriesLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable, bool hidden);
    bool hidden() const { return hidden_; }

  protected:
    void draw(QCPPainter* painter) override;

  private:
    bool hidden_;
};

// The last entry of a legend too long for its room: how many entries it leaves out.
class MoreLegendItem : public QCPAbstractLegendItem {
  public:
    MoreLegendItem(QCPLegend* legend, const QString& text)
        : QCPAbstractLegendItem(legend), text_(text) {}
    QString text() const { return text_; }

  protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

  private:
    QString text_;
};

// Thin dashed lines through the pointer, across the plot area. Lives on the buffered
// "overlay" layer, so that following the pointer redraws that layer only. Not drawn
// into pictures.
class Crosshair : public QCPLayerable {
  public:
    Crosshair(QCustomPlot* plot, QCPAxisRect* rect, const bool* rendering)
        : QCPLayerable(plot, QStringLiteral("overlay")), rect_(rect), rendering_(rendering) {}
    bool shown = false;
    QPoint pos;
    QPen pen{QColor(70, 70, 70), 1, Qt::DashLine};

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    void draw(QCPPainter* painter) override;

  private:
    QCPAxisRect* rect_;
    const bool* rendering_;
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
    QFont font;                           // of the labels
    bool vertical = false;                // on a vertical axis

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
    bool logarithmic = false;
    int decimals = -1;      // of number labels; -1 = automatic
    bool dateTime = false;  // decided at the last layout
    enum class TickMode { Number, Date, Text } tickMode = TickMode::Number;
    QSharedPointer<NumberTicker> numberTicker;
    QSharedPointer<DayTicker> dayTicker;
    QSharedPointer<TextTicker> textTicker;
    QSharedPointer<QCPAxisTickerLog> logTicker;  // stands in for numberTicker on a log axis

    bool horizontal() const { return side == AxisSide::Top || side == AxisSide::Bottom; }
};

struct SeriesRecord {
    ChartControl::Impl* owner = nullptr;
    QString name;
    QString title;
    SeriesType type = SeriesType::Line;
    QColor color;
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    PointStyle pointStyle = PointStyle::Rectangle;
    bool pointsVisible = false;
    int pointSize = 6;
    bool stairs = false;
    bool visible = true;
    bool xDateTime = false;
    std::shared_ptr<AxisRecord> hAxis;  // never null while the series lives
    std::shared_ptr<AxisRecord> vAxis;
    // The points, sorted by x; y NaN = null point. Shared with the graph that draws
    // them; bar kinds draw from barData, rebuilt from this when stale (barsStale covers
    // the candles and colour cells of other kinds too, see ChartSeriesKinds.h).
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
    // Valid points whose neighbours are missing values (or that have none): lines do
    // not show them, markers do. Found with the extents.
    QVector<QCPGraphData> isolated;
    // What a logarithmic axis can show (see ChartControl::Impl::syncLogView): the
    // positive extents, and for a line graph its points with the non-positive values
    // (or x) made missing. Built only while one of the series' axes is logarithmic.
    struct LogView {
        bool stale = true;
        int filter = 0;  // 1: x filtered, 2: y filtered
        QSharedPointer<QCPGraphDataContainer> data;
        QVector<QCPGraphData> isolated;  // of `data`, as SeriesRecord::isolated
        bool hasX = false, hasY = false;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    } logView;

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
    std::uint64_t serial = 0;  // tells steps apart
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
    QSize laidOutFor;                // viewport size the layout (legend wrap) was made for
    QRect laidOutView, laidOutArea;  // drawing and plot area at the last layout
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
    bool wheelZoom = true;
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
    bool panRecorded = false;  // the drag's pan step is in the zoom history
    QPoint panLast;
    // Wheel events close together make one zoom step.
    QElapsedTimer wheelTimer;
    std::uint64_t wheelStep = 0;  // serial of the last wheel step
    bool wheelVertical = false;
    mutable std::uint64_t stepSerial = 0;
    Crosshair* crosshair = nullptr;
    QCPItemText* emptyNote = nullptr;  // why a chart with series shows nothing
    bool crosshairOn = false;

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
    // Keeps SeriesRecord::logView and the graph's data in step with the axes' scales.
    void syncLogView(SeriesRecord& r);
    void computeBounds(SeriesRecord& r);
    void dataChanged(SeriesRecord& r);
    QFont defaultHeaderFont() const;
    QString legendText(const SeriesRecord& r) const;
    void updateEmptyNote();

    // Before every drawing: bar data, axes (tickers, visibility), automatic limits, legend.
    void prepare();
    void syncViewport();
    void prepareAxis(AxisRecord& a);
    bool applyLimits(AxisRecord& a);
    // The extent of the visible series' data along the axis; false without any.
    bool dataExtent(const AxisRecord& a, double& lo, double& hi);
    // Tick counts from the axes' lengths, and room beside the plot for the labels at
    // its ends.
    void fitTicks();
    // Length in pixels the axis will get in the coming layout (estimated from the last
    // one).
    double axisLength(const AxisRecord& a) const;
    // Legend entries: every visible series, and hidden ones that have points (greyed).
    bool isListed(const SeriesRecord& r) const;
    void rebuildLegend();
    int legendRowHeight() const;
    void rebuildLayout();

    // Zoom bookkeeping.
    ZoomStep snapshot() const;
    void restore(const ZoomStep& step);
    void setRange(AxisRecord& a, double lo, double hi);
    // Shifts every visible axis by pixels; false when nothing moved.
    bool scroll(double dxPixels, double dyPixels);
    // scroll() with one zoom history step (one per drag gesture) and the signals.
    void scrollRecorded(double dxPixels, double dyPixels);

    // Mouse (from the drawing widget's signals, and for other buttons than the left
    // one from the event filter that keeps them from the rubber band).
    void mousePress(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseRelease(QMouseEvent* e);
    void wheel(QWheelEvent* e);
    void moveCrosshair(const QPoint& pos, bool inside);

    void changed();  // schedules a redraw when automatic repaint is on
    void seriesListChanged();
    void debug(const QString& line) const;

    // Drawing.
    void drawTo(QCPPainter* painter, const QSize& size);
    SeriesRecord* seriesOfPlottable(const QCPAbstractPlottable* p) const;
};

}  // namespace kyd::chartctl
