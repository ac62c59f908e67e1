// ControlSurface: the chart model's view of the chart control. Translates
// series and axis indexes, colours, kinds and points to the control's
// handles, and the control's signals to the model's listener.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "chartserver/control/ChartControl.h"
#include "chartserver/model/ChartSurface.h"

namespace kyd::chart {

// All model calls go through a QPointer to the control. After the control is deleted, getters
// return 0, false or empty, and series access, cloneSeries, exchangeSeries and addSeries throw
// com::ComError.
class ControlSurface : public ChartSurface {
  public:
    explicit ControlSurface(chartctl::ChartControl* control);
    ~ControlSurface() override;

    // Null once the chart control has been deleted.
    chartctl::ChartControl* control() const { return control_; }

    int seriesCount() const override;
    std::string seriesName(int i) const override;
    void setSeriesName(int i, const std::string& name) override;
    std::string seriesTitle(int i) const override;
    void setSeriesTitle(int i, const std::string& title) override;
    bool seriesActive(int i) const override;
    void setSeriesActive(int i, bool active) override;
    int seriesKind(int i) const override;
    // The chart control draws every kind from the points (the 3-D and image
    // kinds by a stand-in).
    bool drawsKindFromPoints(int) const override { return true; }
    void setSeriesKind(int i, int kind) override;
    std::uint32_t seriesColor(int i) const override;
    void setSeriesColor(int i, std::uint32_t color) override;
    void setSeriesMarkers(int i, bool on) override;
    int addSeries(int kind) override;
    int cloneSeries(int i) override;
    void exchangeSeries(int a, int b) override;
    void clearPoints(int i) override;
    void setPoints(int i, SeriesPoints points) override;
    int pointCount(int i) const override;
    bool seriesXDateTime(int i) const override;
    int seriesHorizontalAxis(int i) const override;
    int seriesVerticalAxis(int i) const override;
    int seriesAt(int x, int y) const override;
    int legendSeriesAt(int x, int y) const override;
    std::uint32_t freeSeriesColor(bool checkBackground) const override;
    bool isFreeSeriesColor(std::uint32_t color, bool checkBackground) const override;

    int customAxisCount() const override;
    std::string axisTitle(int axis) const override;
    void setAxisTitle(int axis, const std::string& title) override;
    bool axisVisible(int axis) const override;
    void setAxisVisible(int axis, bool visible) override;
    double axisMinimum(int axis) const override;
    double axisMaximum(int axis) const override;
    void setAxisMinimum(int axis, double value) override;
    void setAxisMaximum(int axis, double value) override;
    bool axisAutomaticMinimum(int axis) const override;
    bool axisAutomaticMaximum(int axis) const override;
    bool axisDataRange(int axis, double& minimum, double& maximum) const override;
    void setAxisAutomaticMinimum(int axis, bool automatic) override;
    void setAxisAutomaticMaximum(int axis, bool automatic) override;
    bool axisIsDateTime(int axis) const override;
    std::string axisDateTimeFormat(int axis) const override;
    void setAxisDateTimeFormat(int axis, const std::string& format) override;
    int axisLabelStyle(int axis) const override;
    void setAxisLabelStyle(int axis, int style) override;
    void setAxisLabelStep(int axis, double step) override;

    std::vector<std::string> headerLines() const override;
    void setHeaderLines(const std::vector<std::string>& lines) override;
    std::vector<std::string> footerLines() const override;
    void setFooterLines(const std::vector<std::string>& lines) override;
    bool legendVisible() const override;
    void setLegendVisible(bool visible) override;
    bool autoRepaint() const override;
    void setAutoRepaint(bool on) override;
    void repaint() override;
    void undoZoom() override;
    bool isZoomed() const override;
    void zoomX(double from, double to) override;
    void renderToImage(QImage& image) override;
    double dateTimeStep(int step) const override;
    bool exportLayout(const std::string& path, bool withSeriesTitles, std::string& error) override;
    bool importLayout(const std::string& path, std::string& error) override;
    void resetLayout() override;
    // The listener is not owned. Null means the control's signals are dropped.
    void setListener(SurfaceListener* listener) override { listener_ = listener; }

  private:
    // Throws for an index outside the control's series or when the control is gone.
    chartctl::ChartSeries series(int i) const;
    // Maps AxisLeft, AxisTop, AxisRight, AxisBottom and FirstCustomAxis + n to the control's axes.
    chartctl::ChartAxis axis(int a) const;
    int indexOf(const chartctl::ChartAxis& axis) const;

    // A QPointer, so it becomes null by itself when the control is deleted.
    QPointer<chartctl::ChartControl> control_;
    SurfaceListener* listener_ = nullptr;
    // Context of the deferred box refresh: goes with this surface.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    // True from a limitsChanged until its deferred refresh runs.
    bool refreshPending_ = false;
};

}  // namespace kyd::chart
