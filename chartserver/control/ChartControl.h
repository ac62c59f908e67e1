// Chart control: the chart widget the chart server draws with. It holds series
// (ChartSeries), four axes plus custom ones (ChartAxis), a legend, header and footer
// lines; it zooms with a rubber band and the wheel (with an undo history that pans
// join), pans with the right mouse button, tells which series, point or legend entry
// is under a point, and renders, exports, prints and copies its picture. Every
// drawing goes through this class.
//
// Redrawing: with automatic repaint on (the default) each change schedules one
// redraw on the event loop; with it off nothing is redrawn until redraw() or
// automatic repaint is switched on again. Rendering to an image always draws the
// current state.
//
// Automatic limits leave a margin of a few percent beyond the data on value axes
// (not below the zero line of bars) so that nothing is drawn on the frame; key axes
// (x) end at the data.
//
// Mouse: a left drag that starts on the plot and moves to the right zooms into the
// rectangle; one that moves to the left undoes one zoom step. A right drag pans
// (scrolls) and never zooms; the pan of one drag is one step in the zoom history, so
// undoZoom() goes back to the view before it. The wheel (on by default) zooms the
// horizontal axes around the pointer, with Ctrl held the vertical ones; wheel events
// in quick succession make one history step. A click (no drag) reports what it hit:
// legend entry (hidden series with points stay in the legend, greyed), series, axis
// or nothing (the signals below). Moves are reported also without a button held (mouseMoved);
// with the crosshair on, dashed lines follow the pointer over the plot.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "chartserver/control/ChartAxis.h"
#include "chartserver/control/ChartSeries.h"
#include "chartserver/control/ChartTypes.h"

class QPainter;
class QPrinter;

namespace kyd::chartctl {

// A data point found near a widget position (ChartControl::pointAt).
struct PointHit {
    int series = -1;         // -1: none
    qsizetype point = -1;    // index in the series
    double x = 0, y = 0;     // its values (x a date value on a date axis)
    bool xDateTime = false;  // the series' x axis is a date axis
    bool isValid() const { return series >= 0; }
};

// What the export dialog writes: the file (with the extension added when the name had
// none of the offered ones) and the extension naming the format ("png", "jpg", "bmp",
// "svg", "pdf" or one added with addExportFormat).
struct ExportTarget {
    QString path;
    QString suffix;
};

class ChartControl : public QWidget {
    Q_OBJECT
  public:
    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    // ---- Series -----------------------------------------------------------------
    int seriesCount() const;
    ChartSeries series(int index) const;  // invalid outside 0..seriesCount()-1
    // First series whose name equals `name` without regard to case; -1 / invalid.
    int indexOfSeries(const QString& name) const;
    ChartSeries seriesByName(const QString& name) const;
    // A new empty series at the end, visible, on Bottom/Left, coloured with
    // freeSeriesColor(true).
    ChartSeries addSeries(SeriesType type = SeriesType::Line);
    // A copy of series `index` (kind, look, axes, title, name, visibility and points)
    // at the end; invalid when `index` is out of range.
    ChartSeries cloneSeries(int index);
    void removeSeries(int index);
    void removeAllSeries();
    // Swaps the positions of two series (drawing and legend order follow).
    void exchangeSeries(int a, int b);
    // Every series gets `type`.
    void changeAllSeriesTypes(SeriesType type);
    // A colour of the control's series palette that no series uses (checkBackground:
    // nor the background colours); when all are used, a colour made from the number of
    // series.
    QColor freeSeriesColor(bool checkBackground = true) const;
    bool isFreeSeriesColor(const QColor& color, bool checkBackground = true) const;

    // ---- Axes -------------------------------------------------------------------
    ChartAxis axis(AxisSide side) const;
    int customAxisCount() const;
    ChartAxis customAxis(int index) const;
    // A further axis on `side`, drawn outside the axes already there.
    ChartAxis addCustomAxis(AxisSide side);
    // Series on a removed custom axis move to the standard axis of that side.
    void removeCustomAxis(int index);

    // ---- Header, footer, legend -------------------------------------------------
    QStringList headerLines() const;
    void setHeaderLines(const QStringList& lines);
    QStringList footerLines() const;
    void setFooterLines(const QStringList& lines);
    // By default the header is bold and a quarter larger than the control's font; the
    // footer has the control's font.
    QFont headerFont() const;
    void setHeaderFont(const QFont& font);
    QFont footerFont() const;
    void setFooterFont(const QFont& font);
    bool legendVisible() const;
    void setLegendVisible(bool visible);
    LegendPosition legendPosition() const;
    void setLegendPosition(LegendPosition position);
    // Index of the series whose legend entry is at `pos` (widget coordinates, as last
    // drawn), -1 when none.
    int legendSeriesAt(const QPoint& pos) const;

    // ---- Hit tests --------------------------------------------------------------
    // The visible series drawn nearest to `pos` within `tolerance` pixels, -1 when
    // none; `pointIndex` receives its point nearest to `pos` when given.
    int seriesAt(const QPoint& pos, double tolerance = 6.0, qsizetype* pointIndex = nullptr) const;
    // The point of a visible series drawn nearest to `pos` (by pixel distance to the
    // point itself, not to lines between points) within `tolerance` pixels; the series
    // drawn on top wins a tie. Positions as last laid out.
    PointHit pointAt(const QPoint& pos, double tolerance = 12.0) const;
    // The axis (line, labels or title) at `pos`; invalid when none.
    ChartAxis axisAt(const QPoint& pos) const;
    // The plot area (inside the axes) in widget coordinates, as last laid out.
    QRect plotArea() const;

    // ---- Zoom and scroll ------------------------------------------------------
    // Zooms every axis to the part of it inside `area` (widget pixels), as the
    // rubber band does: the limits before are kept for undoZoom, the zoomed limits
    // are fixed. Areas smaller than 3 × 3 pixels are ignored. Emits zoomed().
    void zoomToArea(const QRect& area);
    // Zooms Bottom and Left to the given limits (other axes keep theirs).
    void zoomTo(double xMinimum, double xMaximum, double yMinimum, double yMaximum);
    // Zooms every axis around the plot centre: percent > 100 zooms in, < 100 out.
    void zoomPercent(double percent);
    // Goes back one zoom step: limits and automatic flags as before that zoom.
    // Emits unzoomed() when there was a step to undo.
    void undoZoom();
    // Goes back to the limits and flags before the first zoom; clears the history.
    void resetZoom();
    bool isZoomed() const;
    int zoomDepth() const;
    bool rubberBandEnabled() const;
    void setRubberBandEnabled(bool enabled);
    // Shifts every axis by the given pixels (positive dx shows what lies to the
    // right); the shifted limits are fixed. One zoom history step per call (none of
    // its own during a pan drag, whose first move made the step). Emits scrolled().
    void scrollBy(double dxPixels, double dyPixels);
    bool panEnabled() const;
    void setPanEnabled(bool enabled);
    bool wheelZoomEnabled() const;
    void setWheelZoomEnabled(bool enabled);
    // Ends a rubber band or pan in progress without acting on it.
    void cancelMouseAction();
    // Dashed lines through the pointer across the plot area (off by default).
    bool crosshairVisible() const;
    void setCrosshairVisible(bool on);

    // ---- Appearance and redrawing -------------------------------------------
    QColor backgroundColor() const;  // around the plot
    void setBackgroundColor(const QColor& color);
    QColor plotBackgroundColor() const;  // inside the axes
    void setPlotBackgroundColor(const QColor& color);
    bool autoRepaint() const;
    void setAutoRepaint(bool on);  // switching on redraws
    void redraw();                 // now, whatever autoRepaint says

    // ---- Pictures ---------------------------------------------------------------
    // The chart drawn at `size` (the widget's size when empty, 800 × 600 when that is
    // empty too).
    QImage renderToImage(const QSize& size = {});
    // Draws the chart over the whole of `image` (at its size), reusing its memory.
    void renderToImage(QImage& image);
    void renderTo(QPainter* painter, const QRect& target);
    // Writes the picture to `path` (format from the extension when Auto). The file is
    // written whole or not at all (an existing file stays as it was on failure).
    // `quality` is the JPEG quality 0..100 (-1 default). False with lastError() on failure.
    bool exportPicture(const QString& path, PictureFormat format = PictureFormat::Auto,
                       const QSize& size = {}, int quality = -1);
    QString lastError() const;
    // Prints one page, the chart scaled into the printable area keeping its shape.
    bool print(QPrinter* printer);
    // The print dialog, then print(); false when cancelled or failed.
    bool showPrintDialog();
    // A save dialog offering PNG, JPEG, BMP, SVG, PDF and the formats added with
    // addExportFormat; writes the chosen file. False when cancelled or failed.
    bool showExportDialog();
    // A further entry for the export dialog ("Text, tab separated (*.txt)", "txt") and
    // the function that writes it (true on success).
    void addExportFormat(const QString& filter, const QString& suffix,
                         std::function<bool(const QString& path)> writer);
    // The export dialog's filters, in order (pictures first, then the added formats).
    QStringList exportFilters() const;
    // What the export dialog does with a name typed while `selectedFilter` was chosen:
    // an extension of one of the offered formats (any case) chooses that format (the
    // selected one when it offers it too) and the name stays; otherwise the selected
    // filter's format is taken and its extension appended.
    ExportTarget exportFormatFor(const QString& path, const QString& selectedFilter) const;
    // The picture (at the widget's size) to the clipboard.
    void copyToClipboard(const QSize& size = {});

    // ---- Layout as data (templates) ------------------------------------------
    // Header, footer, legend, colours, axes (titles, visibility, limits and flags,
    // formats, label styles, custom axes) and series (name, title, kind, look, axes,
    // visibility, date flag; points only with `withPoints`). Axis limits are those
    // the user chose: while zoomed or panned, the ones from before the first step.
    QJsonObject saveLayout(bool withPoints = false) const;
    // Applies a saved layout: series are matched by position; missing ones are added,
    // surplus ones removed. Unknown or bad entries are skipped. False when `layout` is
    // not a chart layout.
    bool loadLayout(const QJsonObject& layout);

    // ---- Debug output ----------------------------------------------------------
    // Receives the control's debug lines (default: the "kyd.chart" logging category).
    void setDebugSink(std::function<void(const QString& line)> sink);

  signals:
    void zoomed();
    void unzoomed();
    void scrolled();
    // Limits of an axis changed (zoom, scroll, new data on an automatic axis, a
    // limit set): for boxes that show them.
    void limitsChanged();
    // A click (press and release without moving) on a series, a legend entry, an axis
    // or elsewhere on the chart.
    void seriesClicked(int series, qsizetype point, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void legendClicked(int series, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       const QPoint& pos);
    void axisClicked(const kyd::chartctl::ChartAxis& axis, Qt::MouseButton button,
                     const QPoint& pos);
    void backgroundClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                           const QPoint& pos);
    void doubleClicked(const QPoint& pos);
    void mouseMoved(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    // Series added, removed, reordered, renamed, retitled, recoloured, shown or hidden.
    void seriesListChanged();

  public:
    struct Impl;

  private:
    std::unique_ptr<Impl> d_;
};

}  // namespace kyd::chartctl
