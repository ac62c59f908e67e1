// The chart window's companions on the toolkit: the boxes as TextBoxPorts,
// the chart editor, the series list window, the button bar, help, and the
// toolkit's services for the chart model (events, hourglass, clipboard, beep).
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <string>

#include "chartserver/model/ChartSurface.h"

class QWidget;

namespace kyd::chart {

class KydChart;

// A QLineEdit seen by the chart model.
class LineEditBox : public TextBoxPort {
  public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;
    std::uint32_t textColor() const override { return color_; }
    void setTextColor(std::uint32_t color) override;

  private:
    QPointer<QLineEdit> edit_;
    std::uint32_t color_ = 0;
};

// Writes the whole text or leaves an existing file as it was.
bool writeTextFile(const std::string& path, const std::string& text);

// The chart editor (titles, header, footer, axis limits, series look, legend).
// With `series` (a chart-control series index) the editor opens on that series.
void showChartEditor(KydChart& chart, QWidget* parent, int series = -1);
// The series list (a checkable list of the chart's series) in a tool window.
void showSeriesList(KydChart& chart, QWidget* parent);
// The button bar (zoom, unzoom, export, print, copy, editor) in a tool window.
void showButtonBar(KydChart& chart, QWidget* parent);
// The chart window's help page, beside the program (or in `folder`): the page
// in the user's language when there is one, else the English page.
inline constexpr const char* kChartHelpPage = "KydChart.html";
std::string chartHelpFile(const std::string& folder = {});
// Opens the help page at its contents, or at its index; a missing page is
// reported with its name.
void openChartHelp(bool index, const std::string& folder = {});
// Ends every chart when the application is about to quit (once).
void installAboutToQuit();

}  // namespace kyd::chart
