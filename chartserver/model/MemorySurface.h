// MemorySurface: a chart surface that only keeps state, for headless runs and
// for testing the chart model without a window. Automatic axis limits follow
// the points of the active series drawn against the axis.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chartserver/model/ChartSurface.h"

namespace kyd::chart {

// Keeps every setting in plain vectors and answers the ChartSurface queries from them; the index
// checks in at and ax turn bad series or axis numbers into ComErrors.
class MemorySurface : public ChartSurface {
  public:
    // Stored state of one series; the two axis fields hold axis numbers such as AxisBottom and
    // decide which limits dataRange feeds.
    struct Series {
        std::string name, title;
        // Inactive series keep their points but do not count toward automatic axis limits.
        bool active = true;
        int kind = 0;
        std::uint32_t color = 0;
        int horizontalAxis = AxisBottom;
        int verticalAxis = AxisLeft;
        // Replaced whole by setPoints and emptied by clearPoints and cloneSeries.
        SeriesPoints points;
    };
    // Stored state of one axis, indexed by axis number; custom axes follow the standard ones from
    // FirstCustomAxis on.
    struct Axis {
        std::string title;
        bool visible = true;
        // Used only while the matching auto flag is false; otherwise the limit comes from the
        // data.
        double minimum = 0, maximum = 0;
        bool autoMinimum = true, autoMaximum = true;
        std::string dateTimeFormat;
        int labelStyle = 0;
        // Only written here; tests can read it through axis().
        double labelStep = 0;
    };

    MemorySurface();

    int seriesCount() const override { return static_cast<int>(series_.size()); }
    std::string seriesName(int i) const override { return at(i).name; }
    void setSeriesName(int i, const std::string& name) override { at(i).name = name; }
    std::string seriesTitle(int i) const override { return at(i).title; }
    void setSeriesTitle(int i, const std::string& title) override { at(i).title = title; }
    bool seriesActive(int i) const override { return at(i).active; }
    void setSeriesActive(int i, bool active) override { at(i).active = active; }
    int seriesKind(int i) const override { return at(i).kind; }
    void setSeriesKind(int i, int kind) override { at(i).kind = kind; }
    std::uint32_t seriesColor(int i) const override { return at(i).color; }
    void setSeriesColor(int i, std::uint32_t color) override { at(i).color = color; }
    int addSeries(int kind) override;
    int cloneSeries(int i) override;
    void exchangeSeries(int a, int b) override;
    void clearPoints(int i) override { at(i).points = {}; }
    void setPoints(int i, SeriesPoints points) override { at(i).points = std::move(points); }
    int pointCount(int i) const override { return static_cast<int>(at(i).points.size()); }
    bool seriesXDateTime(int i) const override { return at(i).points.xIsDateTime; }
    int seriesHorizontalAxis(int i) const override { return at(i).horizontalAxis; }
    int seriesVerticalAxis(int i) const override { return at(i).verticalAxis; }
    // The hit test ignores the position and reports whatever setHitSeries stored, -1 until then.
    int seriesAt(int x, int y) const override { return hitSeries_; }
    // No legend hit is ever found.
    int legendSeriesAt(int x, int y) const override { return -1; }
    std::uint32_t freeSeriesColor(bool checkBackground) const override;
    bool isFreeSeriesColor(std::uint32_t color, bool checkBackground) const override;

    int customAxisCount() const override { return customAxes_; }
    std::string axisTitle(int axis) const override { return ax(axis).title; }
    void setAxisTitle(int axis, const std::string& title) override { ax(axis).title = title; }
    bool axisVisible(int axis) const override { return ax(axis).visible; }
    void setAxisVisible(int axis, bool visible) override { ax(axis).visible = visible; }
    double axisMinimum(int axis) const override;
    double axisMaximum(int axis) const override;
    void setAxisMinimum(int axis, double value) override;
    void setAxisMaximum(int axis, double value) override;
    bool axisAutomaticMinimum(int axis) const override { return ax(axis).autoMinimum; }
    bool axisAutomaticMaximum(int axis) const override { return ax(axis).autoMaximum; }
    void setAxisAutomaticMinimum(int axis, bool automatic) override {
        ax(axis).autoMinimum = automatic;
    }
    void setAxisAutomaticMaximum(int axis, bool automatic) override {
        ax(axis).autoMaximum = automatic;
    }
    bool axisIsDateTime(int axis) const override;
    std::string axisDateTimeFormat(int axis) const override { return ax(axis).dateTimeFormat; }
    void setAxisDateTimeFormat(int axis, const std::string& format) override {
        ax(axis).dateTimeFormat = format;
    }
    int axisLabelStyle(int axis) const override { return ax(axis).labelStyle; }
    void setAxisLabelStyle(int axis, int style) override { ax(axis).labelStyle = style; }
    void setAxisLabelStep(int axis, double step) override { ax(axis).labelStep = step; }

    std::vector<std::string> headerLines() const override { return header_; }
    void setHeaderLines(const std::vector<std::string>& lines) override { header_ = lines; }
    std::vector<std::string> footerLines() const override { return footer_; }
    void setFooterLines(const std::vector<std::string>& lines) override { footer_ = lines; }
    bool legendVisible() const override { return legend_; }
    void setLegendVisible(bool visible) override { legend_ = visible; }
    bool autoRepaint() const override { return autoRepaint_; }
    void setAutoRepaint(bool on) override { autoRepaint_ = on; }
    // Draws nothing; it only counts calls, which repaints() reads back.
    void repaint() override { ++repaints_; }
    void undoZoom() override;
    bool isZoomed() const override { return zoomed_; }
    // The left axis's current limits are read before zoomTo fixes them, so an automatic left axis
    // is frozen at its present data range.
    void zoomX(double from, double to) override {
        zoomTo(from, to, axisMinimum(AxisLeft), axisMaximum(AxisLeft));
    }
    // Leaves the image untouched.
    void renderToImage(QImage&) override {}
    double dateTimeStep(int step) const override;
    // The listener is not owned; it must outlive the surface or be reset to null.
    void setListener(SurfaceListener* listener) override { listener_ = listener; }

    // For tests: the stored state, a simulated zoom, and the series that the
    // hit test reports.
    const Series& series(int i) const { return at(i); }
    const Axis& axis(int i) const { return ax(i); }
    void zoomTo(double xMin, double xMax, double yMin, double yMax);
    // Any value is taken; it is not checked against the series count.
    void setHitSeries(int i) { hitSeries_ = i; }
    // Custom axis numbers run from FirstCustomAxis to FirstCustomAxis + n - 1; shrinking drops the
    // state of the removed axes.
    void setCustomAxisCount(int n);
    SurfaceListener* listener() const { return listener_; }
    int repaints() const { return repaints_; }

  private:
    Series& at(int i);
    const Series& at(int i) const;
    Axis& ax(int i);
    const Axis& ax(int i) const;
    void dataRange(int axis, double& lo, double& hi) const;

    // Index i in series_ is series number i everywhere; exchangeSeries is the only call that
    // reorders it.
    std::vector<Series> series_;
    // Holds FirstCustomAxis + customAxes_ entries, kept so by the constructor and
    // setCustomAxisCount.
    std::vector<Axis> axes_;
    int customAxes_ = 0;
    std::vector<std::string> header_, footer_;
    bool legend_ = true;
    bool autoRepaint_ = true;
    bool zoomed_ = false;
    int repaints_ = 0;
    // -1 means no series is under the pointer.
    int hitSeries_ = -1;
    // Null means no one is told of zoom changes.
    SurfaceListener* listener_ = nullptr;
};

}  // namespace kyd::chart
