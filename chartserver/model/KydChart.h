// KydChart: the model behind one chart window. It owns the data blocks handed
// to the chart, the series cut from them, the templates, the five boxes under
// the chart and the chart window, and drives the chart control through
// ChartSurface. Charts are made by create(), which enters them in the list of
// live charts; Terminate takes them out again.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartserver/interfaces/KydInterfaces.h"
#include "chartserver/model/ChartSurface.h"

namespace kyd::chart {

class KydBlockObject;
class KydTemplateObject;
class KydTemplateDialog;

// Which of the five boxes.
enum class BoxId { MinX = 0, MaxX = 1, MinY = 2, MaxY = 3, SeriesTitle = 4 };

// The placeholder of the default axis title.
inline constexpr const char* DefaultAxisTitle = "$QUANTITY$ ($UNIT$)";
inline constexpr const char* DefaultSeriesTitle = "$DEFAULT$";
// Format of dates in captions and boxes.
inline constexpr const char* CaptionDateFormat = "yyyy mmm dd hh:mm";

class KydChart : public _KydChart, public SurfaceListener {
  public:
    static std::shared_ptr<KydChart> create();
    ~KydChart() override;

    void* interfacePointer(const com::Guid& iid) noexcept override;

    // Makes the chart window objects: installed by the window layer. Without
    // one the chart has a headless window holding a MemorySurface.
    using WindowFactory =
        std::function<std::shared_ptr<KydChartWindow>(const std::shared_ptr<KydChart>&)>;
    static void setWindowFactory(WindowFactory factory);
    static WindowFactory windowFactory();
    // Makes the series list window (0), the button bar (1) and the editor (2)
    // of a chart; installed by the window layer. Without one there are none.
    using CompanionFactory =
        std::function<com::ObjectPtr(const std::shared_ptr<KydChart>&, int which)>;
    static void setCompanionFactory(CompanionFactory factory);

    // --- _KydChart ---
    com::ObjectPtr Parent() override { return parent_; }
    void setParent(com::ObjectPtr parent) override { parent_ = std::move(parent); }
    void setTChart(std::shared_ptr<ChartSurface> chart) override;
    std::vector<KydSeriesPtr> SeriesCollection() override { return series_; }
    KydSeriesPtr Series(const std::string& Name, std::int32_t Index = -1) override;
    std::int32_t GetFreeSerie() override;
    KydTemplatePtr Template(const std::string& Name, std::int32_t TemplateType = -1) override;
    void setTemplate(KydTemplatePtr value, const std::string& Name,
                     std::int32_t TemplateType = -1) override;
    std::vector<KydTemplatePtr> TemplateCollection(std::int32_t TemplateType = -1) override;
    void UpdateSeries() override;
    void Refresh() override;
    KydBlockPtr KydBlock(std::int32_t Index = 1) override;
    std::shared_ptr<KydSeriesTable> SeriesTable() override;
    std::int32_t SeriesCount() override { return static_cast<std::int32_t>(series_.size()); }
    void RemoveAllSeries() override;
    void ReadTemplateFiles(std::int32_t TemplateType = -1) override;
    void SaveTemplateFiles(std::int32_t TemplateType = -1) override;
    IniPtr ini() override;
    IniPtr AdditionalIni() override;
    com::ObjectPtr Aspect() override { return {}; }
    com::ObjectPtr Canvas() override { return {}; }
    com::ObjectPtr Cursor() override { return {}; }
    com::ObjectPtr Export() override { return {}; }
    com::ObjectPtr Import() override { return {}; }
    void ShowExportDialog() override;
    com::ObjectPtr Footer() override { return {}; }
    com::ObjectPtr Header() override { return {}; }
    com::ObjectPtr Frame() override { return {}; }
    double GetDateTimeStep(std::int32_t Step) override;
    std::uint32_t GetFreeSeriesColor(bool CheckBackground) override;
    bool isFreeSeriesColor(std::uint32_t AColor, bool CheckBackground) override;
    com::ObjectPtr Legend() override { return {}; }
    com::ObjectPtr Page() override { return {}; }
    com::ObjectPtr Panel() override { return {}; }
    com::ObjectPtr Printer() override { return {}; }
    void ShowPrintDialog() override;
    com::ObjectPtr Scroll() override { return {}; }
    std::string HeaderText() override;
    void setHeaderText(const std::string& text) override;
    std::string FooterText() override;
    void setFooterText(const std::string& text) override;
    KydAxisPtr Axis(const std::string& Name, std::int32_t Index = -1) override;
    std::int32_t AxisCount() override;
    void setMinXTextBox(std::shared_ptr<TextBoxPort> box) override { boxes_[0] = std::move(box); }
    std::shared_ptr<TextBoxPort> MinXTextBox() override { return boxes_[0]; }
    void setMaxXTextBox(std::shared_ptr<TextBoxPort> box) override { boxes_[1] = std::move(box); }
    std::shared_ptr<TextBoxPort> MaxXTextBox() override { return boxes_[1]; }
    void setMinYTextBox(std::shared_ptr<TextBoxPort> box) override { boxes_[2] = std::move(box); }
    std::shared_ptr<TextBoxPort> MinYTextBox() override { return boxes_[2]; }
    void setMaxYTextBox(std::shared_ptr<TextBoxPort> box) override { boxes_[3] = std::move(box); }
    std::shared_ptr<TextBoxPort> MaxYTextBox() override { return boxes_[3]; }
    void setSeriesTitleTextBox(std::shared_ptr<TextBoxPort> box) override {
        boxes_[4] = std::move(box);
    }
    std::shared_ptr<TextBoxPort> SeriesTitleTextBox() override { return boxes_[4]; }
    void m_TChart_OnZoom() override { RefreshTextBoxes(); }
    void RefreshTextBoxes() override;
    bool ShowRelativeCaptions() override { return showRelativeCaptions_; }
    void setShowRelativeCaptions(bool value) override;
    std::string AbsoluteCaption(const std::string& Caption, const std::string& Quantity,
                                const std::string& Unit) override;
    std::string RelativeCaption(const std::string& Caption, const std::string& Quantity,
                                const std::string& Unit) override;
    void RemoveTemplateFiles(std::int32_t TemplateType = -1) override;
    // Made on first use where the program has a user interface; else none.
    com::ObjectPtr TemplateDialog() override;
    KydTemplatePtr DefaultTemplate() override;
    // Also names it in the client's settings file.
    void setDefaultTemplate(KydTemplatePtr value) override;
    std::shared_ptr<KydChartWindow> ChartWindow() override;
    com::ObjectPtr SeriesListWindow() override;
    com::ObjectPtr ButtonBar() override;
    std::shared_ptr<ChartSurface> TChart() override;
    void Cancel() override { canceled_ = true; }
    bool isCanceled() override { return canceled_; }
    void setIsCanceled(bool value) override { canceled_ = value; }
    void ShowAllSeries() override;
    void ResetCaptionsToDefault() override;
    std::int32_t TemplateCount() override { return static_cast<std::int32_t>(templates_.size()); }
    com::ObjectPtr Zoom() override { return {}; }
    std::vector<KydBlockPtr> KydBlockCollection() override;
    std::int32_t KydBlockCount() override { return static_cast<std::int32_t>(blocks_.size()); }
    void setKydBlockCount(std::int32_t count) override;
    void AddAllKydBlocks() override { AddAllKydBlocksX(-1, false); }
    bool AutoRepaint() override;
    void setAutoRepaint(bool value) override;
    std::vector<KydAxisPtr> AxisCollection() override;
    IniPtr ActiveIni() override;
    com::ObjectPtr Editor() override;
    void ChangeSeriesType(std::int32_t SeriesType) override;
    void Terminate() override;
    void CopyDataToClipboard() override;
    std::int32_t MaxPointCount() override;
    void AddAllKydBlocksX(std::int32_t PositionDimension = -1,
                          bool RemoveAllSeries = true) override;

    // --- for the library's own classes ---
    // The surface when one exists, without creating a window.
    std::shared_ptr<ChartSurface> surfaceIfAny() const { return surface_; }
    std::shared_ptr<KydBlockObject> block(std::int32_t index);
    // The tab-separated data text that CopyDataToClipboard puts on the clipboard.
    std::string clipboardData();
    // Registers / unregisters a series in the collection (KydSeries::Add/Remove).
    void registerSeries(const KydSeriesPtr& series);
    void unregisterSeries(const KydSeries* series);
    std::int32_t seriesIndexOf(const KydSeries* series) const;
    void appendTemplate(const std::shared_ptr<KydTemplate>& tpl);
    void removeTemplate(const KydTemplate* tpl);
    void setCurrentTemplate(KydTemplatePtr tpl) { currentTemplate_ = std::move(tpl); }
    KydTemplatePtr currentTemplate() const { return currentTemplate_; }
    // Refreshes the window's menus when a window exists.
    void refreshWindowMenus();
    // A value axis shared by series of several quantities is titled by all of
    // them (and the unit they share) instead of by its first series; the axes
    // titled so go back to the default title when all series are removed.
    void titleSharedValueAxes();
    void resetSharedValueAxisTitles();
    // While a template is stored: titles made from the series' quantities are
    // the automatic ones, so they are stored as the default title and the next
    // chart names its own quantities. Returns the titles to put back.
    std::map<int, std::string> sharedTitlesAsDefault();
    void putBackAxisTitles(const std::map<int, std::string>& titles);
    // Fixed limits of the bottom and left axes that leave all of the data outside
    // (a template saved while zoomed on another period, another x-axis cut) become
    // automatic again.
    void keepDataInView();
    // Whether the series built last carry a profile's markers; stores `now`.
    bool swapProfileMarkers(bool now) { return std::exchange(profileMarkers_, now); }
    // The chart window when it was made already.
    std::shared_ptr<KydChartWindow> chartWindowIfAny() const { return window_; }
    bool isTerminated() const { return terminated_; }

    // Handlers of the boxes (the window binds them to its widgets).
    void limitBoxChanged(BoxId box);
    // Key typed into a limit box; true when the key is swallowed ("/").
    bool limitBoxKeyPress(BoxId box, char key);
    void limitBoxDoubleClicked(BoxId box);
    void seriesTitleBoxChanged();

    // SurfaceListener
    void surfaceZoomed() override { RefreshTextBoxes(); }
    void surfaceUndoZoomed() override;
    void surfaceScrolled() override { RefreshTextBoxes(); }
    void surfaceDoubleClicked() override;
    void surfaceMouseMoved(int x, int y, bool shift) override;

    // The chart editor is shown on double-click and Enter; installed by the window.
    std::function<void()> showEditor;
    std::function<void()> showExportDialog;
    std::function<void()> showPrintDialog;

  private:
    KydChart() = default;
    std::map<int, std::string> sharedAxisTitles_;  // axis -> the title it was given
    bool profileMarkers_ = false;
    std::shared_ptr<KydChart> self() {
        return std::dynamic_pointer_cast<KydChart>(shared_from_this());
    }
    std::string axisLimitText(int axis, bool maximum);
    int boxAxis(BoxId box) const {
        return box == BoxId::MinX || box == BoxId::MaxX ? AxisBottom : AxisLeft;
    }
    bool boxIsMaximum(BoxId box) const { return box == BoxId::MaxX || box == BoxId::MaxY; }
    void applyCaptions(bool relative);
    std::string periodText(bool end);

    com::ObjectPtr parent_;
    std::shared_ptr<ChartSurface> surface_;
    std::vector<KydSeriesPtr> series_;
    std::vector<std::shared_ptr<KydBlockObject>> blocks_;
    std::vector<KydTemplatePtr> templates_;
    KydTemplatePtr currentTemplate_, defaultTemplate_;
    std::shared_ptr<KydTemplateDialog> templateDialog_;
    std::shared_ptr<KydSeriesTable> seriesTable_;
    IniPtr ini_, additionalIni_;
    std::shared_ptr<KydChartWindow> window_;
    std::array<com::ObjectPtr, 3> companions_;
    com::ObjectPtr companion(int which);
    std::array<std::shared_ptr<TextBoxPort>, 5> boxes_;
    bool showRelativeCaptions_ = true;
    bool canceled_ = false;
    bool updating_ = false;
    bool terminated_ = false;
    std::int32_t titleBoxSeries_ = -1;
};

// The library's list of live charts.
std::vector<std::shared_ptr<KydChart>>& liveCharts();

}  // namespace kyd::chart
