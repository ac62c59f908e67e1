// ChartSurface: what the chart model asks of a chart control, free of any
// toolkit. The chart window implements it over the chart control; tests and
// headless runs use MemorySurface. Series are addressed by their position in
// the control's series list; axes by index: 0 left, 1 top, 2 right, 3 bottom,
// 4 depth, 5 + n custom axis n. Colours are 0x00BBGGRR numbers (blue is
// 16711680). Date-time values are days since 1899-12-30 (UTC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace kyd::chart {

inline constexpr int AxisLeft = 0;
inline constexpr int AxisTop = 1;
inline constexpr int AxisRight = 2;
inline constexpr int AxisBottom = 3;
inline constexpr int AxisDepth = 4;
inline constexpr int FirstCustomAxis = 5;

// Label styles of an axis.
inline constexpr int LabelStyleValue = 2;
inline constexpr int LabelStyleText = 4;

// The points of one series, handed over at once. `x` is empty when the points
// go by index; `isNull` marks missing values (drawn as gaps); `labels` is
// empty or one text per point.
struct SeriesPoints {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::uint8_t> isNull;
    std::vector<std::string> labels;
    bool xIsDateTime = false;
    std::size_t size() const { return y.size(); }
};

// Receives what the user does on the chart.
class SurfaceListener {
  public:
    virtual ~SurfaceListener() = default;
    virtual void surfaceZoomed() {}
    virtual void surfaceUndoZoomed() {}
    virtual void surfaceScrolled() {}
    virtual void surfaceDoubleClicked() {}
    // Pointer position in pixels of the chart; whether Shift is held.
    virtual void surfaceMouseMoved(int x, int y, bool shift) {}
};

class ChartSurface {
  public:
    virtual ~ChartSurface() = default;

    // --- series ---
    virtual int seriesCount() const = 0;
    virtual std::string seriesName(int i) const = 0;
    virtual void setSeriesName(int i, const std::string& name) = 0;
    virtual std::string seriesTitle(int i) const = 0;
    virtual void setSeriesTitle(int i, const std::string& title) = 0;
    virtual bool seriesActive(int i) const = 0;
    virtual void setSeriesActive(int i, bool active) = 0;
    // Kinds numbered as the chart server's series types (0 line, 1 bar ...).
    virtual int seriesKind(int i) const = 0;
    // True when the chart draws series of `kind` from their points (x and one
    // value); a chart that does not say so is taken to need more values for
    // candles, Bezier curves, contours and 3-D bars.
    virtual bool drawsKindFromPoints(int /*kind*/) const { return false; }
    virtual void setSeriesKind(int i, int kind) = 0;
    virtual std::uint32_t seriesColor(int i) const = 0;
    virtual void setSeriesColor(int i, std::uint32_t color) = 0;
    // Markers at the points of a line (as on a longitudinal profile); surfaces
    // without markers ignore it.
    virtual void setSeriesMarkers(int /*i*/, bool /*on*/) {}
    // Adds a series of the kind at the end; its index.
    virtual int addSeries(int kind) = 0;
    // Adds a copy (appearance, no points) of series i at the end; its index.
    virtual int cloneSeries(int i) = 0;
    virtual void exchangeSeries(int a, int b) = 0;
    virtual void clearPoints(int i) = 0;
    virtual void setPoints(int i, SeriesPoints points) = 0;
    virtual int pointCount(int i) const = 0;
    virtual bool seriesXDateTime(int i) const = 0;
    // The axes a series is drawn against (AxisTop/AxisBottom or a custom axis;
    // AxisLeft/AxisRight or a custom axis).
    virtual int seriesHorizontalAxis(int i) const = 0;
    virtual int seriesVerticalAxis(int i) const = 0;
    // The series drawn at a pixel, or whose legend entry is there; -1 for none.
    virtual int seriesAt(int x, int y) const = 0;
    virtual int legendSeriesAt(int x, int y) const = 0;
    // A colour that no series uses yet (and that differs from the background).
    virtual std::uint32_t freeSeriesColor(bool checkBackground) const = 0;
    virtual bool isFreeSeriesColor(std::uint32_t color, bool checkBackground) const = 0;

    // --- axes ---
    virtual int customAxisCount() const = 0;
    virtual std::string axisTitle(int axis) const = 0;
    virtual void setAxisTitle(int axis, const std::string& title) = 0;
    virtual bool axisVisible(int axis) const = 0;
    virtual void setAxisVisible(int axis, bool visible) = 0;
    virtual double axisMinimum(int axis) const = 0;
    virtual double axisMaximum(int axis) const = 0;
    // Fixing a limit switches its automatic flag off.
    virtual void setAxisMinimum(int axis, double value) = 0;
    virtual void setAxisMaximum(int axis, double value) = 0;
    virtual bool axisAutomaticMinimum(int axis) const = 0;
    virtual bool axisAutomaticMaximum(int axis) const = 0;
    // The extent of the shown data along an axis; false without data (or when the
    // surface cannot tell).
    virtual bool axisDataRange(int /*axis*/, double& /*minimum*/, double& /*maximum*/) const {
        return false;
    }
    virtual void setAxisAutomaticMinimum(int axis, bool automatic) = 0;
    virtual void setAxisAutomaticMaximum(int axis, bool automatic) = 0;
    virtual bool axisIsDateTime(int axis) const = 0;
    // Date label format in the chart server's notation ("yyyy mmm dd hh:mm:ss").
    virtual std::string axisDateTimeFormat(int axis) const = 0;
    virtual void setAxisDateTimeFormat(int axis, const std::string& format) = 0;
    virtual int axisLabelStyle(int axis) const = 0;
    virtual void setAxisLabelStyle(int axis, int style) = 0;
    virtual void setAxisLabelStep(int axis, double step) = 0;

    // --- texts, legend, drawing ---
    virtual std::vector<std::string> headerLines() const = 0;
    virtual void setHeaderLines(const std::vector<std::string>& lines) = 0;
    virtual std::vector<std::string> footerLines() const = 0;
    virtual void setFooterLines(const std::vector<std::string>& lines) = 0;
    virtual bool legendVisible() const = 0;
    virtual void setLegendVisible(bool visible) = 0;
    virtual bool autoRepaint() const = 0;
    virtual void setAutoRepaint(bool on) = 0;
    virtual void repaint() = 0;
    virtual void undoZoom() = 0;
    virtual bool isZoomed() const = 0;
    // Zooms the bottom axis to [from, to] as a rubber band over the whole
    // height does (the left axis keeps what it shows; both become fixed).
    virtual void zoomX(double from, double to) = 0;
    // Draws the chart as it is now into the image, at the image's size (a
    // surface without drawing leaves it as it is).
    virtual void renderToImage(QImage& image) = 0;
    // Length in days of one of the date-time steps of the control's list.
    virtual double dateTimeStep(int step) const = 0;

    // --- layout files (templates) ---
    // Writes the chart's look (texts, legend, colours, axes, series without
    // points) to the layout file `path`; series titles only with
    // `withSeriesTitles`. False with `error` set when nothing was written.
    virtual bool exportLayout(const std::string& path, bool withSeriesTitles, std::string& error) {
        error = "This chart cannot store its layout";
        return false;
    }
    // Applies the layout file `path`. False with `error` set when the file
    // was refused; the chart is then left as it was.
    virtual bool importLayout(const std::string& path, std::string& error) {
        error = "This chart cannot read a layout";
        return false;
    }
    // Puts back the look of a new chart (texts, legend, colours, axes and
    // series kinds as the control chooses them): the look of a template that
    // has no file.
    virtual void resetLayout() {}

    // --- events ---
    virtual void setListener(SurfaceListener* listener) = 0;
};

// One of the text boxes under the chart.
class TextBoxPort {
  public:
    virtual ~TextBoxPort() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::uint32_t textColor() const = 0;
    virtual void setTextColor(std::uint32_t color) = 0;
};

}  // namespace kyd::chart
