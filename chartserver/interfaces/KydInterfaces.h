// The chart server's own interfaces, in their slot order, for clients that
// create the chart server by class identifier and do not link it: _clsGraphSer
// (the entry class's default interface), _KydChart (the chart model), KydBlock
// (a data block), KydTemplate (a chart template) and KydChartWindow (the
// chart's window). Header-only: every member is pure virtual.
//
// Conventions as for _clsPrism: property get is the plain name, let/set is
// "set" + name; failures are raised as com::ComError. Objects hold their
// parents by reference and let go of them in Terminate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartserver/interfaces/Identifiers.h"
#include "common/darray/DArrayInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {
class Ini;
}

namespace kyd::chart {

class _KydChart;
class KydBlock;
class KydTemplate;
class KydChartWindow;
// Classes of the library that clients reach only through the chart model.
class KydSeries;
class KydAxis;
class KydSeriesTable;
class ChartSurface;
class TextBoxPort;

using vitrum::DArrayPtr;
using KydChartPtr = std::shared_ptr<_KydChart>;
using KydBlockPtr = std::shared_ptr<KydBlock>;
using KydTemplatePtr = std::shared_ptr<KydTemplate>;
using KydSeriesPtr = std::shared_ptr<KydSeries>;
using KydAxisPtr = std::shared_ptr<KydAxis>;
using IniPtr = std::shared_ptr<vitrum::Ini>;

// Position dimensions: the dimension shown along the x axis.
enum KydDimension : std::int32_t { kydDimParameter = 1, kydDimLocation = 2, kydDimTime = 3 };

// The chart server's own selector of GetProperty/SetProperty (values other
// than those of _clsPrism's dtView, which the entry class interprets by this one).
enum dtView : std::int32_t {
    dtViewXAxis = 0,
    dtViewRow = 1,
    dtViewYAxis = 2,
    dtViewColumn = 3,
    dtViewX2Axis = 4,
    dtViewY2Axis = 5,
    dtViewFooter = 6,
    dtViewLegend = 7,
    dtViewTemplate = 8,
    dtViewTitle = 9,
};

// Kinds of template.
enum KydTemplateType : std::int32_t { kydDefaultTemplate = 0, kydAdditionalTemplate = 1 };

class _clsGraphSer : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__clsGraphSer;

    // The chart model, created on first use; set replaces the reference.
    virtual KydChartPtr KydChart() = 0;
    virtual void setKydChart(KydChartPtr chart) = 0;
    virtual void clsPrism_Clear() = 0;
    virtual bool clsPrism_Initialize(com::Variant* strInifile = nullptr) = 0;
    virtual void clsPrism_Hide() = 0;
};

class _KydChart : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__KydChart;

    // 1, 2: the hosting form; the chart control.
    virtual com::ObjectPtr Parent() = 0;
    virtual void setParent(com::ObjectPtr parent) = 0;
    virtual void setTChart(std::shared_ptr<ChartSurface> chart) = 0;
    // 3-5: the series, their lookup (a new unregistered series when none is
    // found) and a chart-control series that no series claims.
    virtual std::vector<KydSeriesPtr> SeriesCollection() = 0;
    virtual KydSeriesPtr Series(const std::string& Name, std::int32_t Index = -1) = 0;
    virtual std::int32_t GetFreeSerie() = 0;
    // 6, 7: templates.
    virtual KydTemplatePtr Template(const std::string& Name, std::int32_t TemplateType = -1) = 0;
    virtual void setTemplate(KydTemplatePtr value, const std::string& Name,
                             std::int32_t TemplateType = -1) = 0;
    virtual std::vector<KydTemplatePtr> TemplateCollection(std::int32_t TemplateType = -1) = 0;
    // 8-13
    virtual void UpdateSeries() = 0;
    virtual void Refresh() = 0;
    virtual KydBlockPtr KydBlock(std::int32_t Index = 1) = 0;
    virtual std::shared_ptr<KydSeriesTable> SeriesTable() = 0;
    virtual std::int32_t SeriesCount() = 0;
    virtual void RemoveAllSeries() = 0;
    // 14, 15
    virtual void ReadTemplateFiles(std::int32_t TemplateType = -1) = 0;
    virtual void SaveTemplateFiles(std::int32_t TemplateType = -1) = 0;
    virtual IniPtr ini() = 0;
    virtual IniPtr AdditionalIni() = 0;
    // 16-22: the chart control's own objects and dialogs.
    virtual com::ObjectPtr Aspect() = 0;
    virtual com::ObjectPtr Canvas() = 0;
    virtual com::ObjectPtr Cursor() = 0;
    virtual com::ObjectPtr Export() = 0;
    virtual com::ObjectPtr Import() = 0;
    virtual void ShowExportDialog() = 0;
    virtual com::ObjectPtr Footer() = 0;
    virtual com::ObjectPtr Header() = 0;
    virtual com::ObjectPtr Frame() = 0;
    virtual double GetDateTimeStep(std::int32_t Step) = 0;
    virtual std::uint32_t GetFreeSeriesColor(bool CheckBackground) = 0;
    virtual bool isFreeSeriesColor(std::uint32_t AColor, bool CheckBackground) = 0;
    virtual com::ObjectPtr Legend() = 0;
    virtual com::ObjectPtr Page() = 0;
    virtual com::ObjectPtr Panel() = 0;
    virtual com::ObjectPtr Printer() = 0;
    virtual void ShowPrintDialog() = 0;
    virtual com::ObjectPtr Scroll() = 0;
    // 23: texts above and below the chart, lines joined by CR LF.
    virtual std::string HeaderText() = 0;
    virtual void setHeaderText(const std::string& text) = 0;
    virtual std::string FooterText() = 0;
    virtual void setFooterText(const std::string& text) = 0;
    // 24
    virtual KydAxisPtr Axis(const std::string& Name, std::int32_t Index = -1) = 0;
    virtual std::int32_t AxisCount() = 0;
    // 25: the five boxes under the chart.
    virtual void setMinXTextBox(std::shared_ptr<TextBoxPort> box) = 0;
    virtual std::shared_ptr<TextBoxPort> MinXTextBox() = 0;
    virtual void setMaxXTextBox(std::shared_ptr<TextBoxPort> box) = 0;
    virtual std::shared_ptr<TextBoxPort> MaxXTextBox() = 0;
    virtual void setMinYTextBox(std::shared_ptr<TextBoxPort> box) = 0;
    virtual std::shared_ptr<TextBoxPort> MinYTextBox() = 0;
    virtual void setMaxYTextBox(std::shared_ptr<TextBoxPort> box) = 0;
    virtual std::shared_ptr<TextBoxPort> MaxYTextBox() = 0;
    virtual void setSeriesTitleTextBox(std::shared_ptr<TextBoxPort> box) = 0;
    virtual std::shared_ptr<TextBoxPort> SeriesTitleTextBox() = 0;
    // 26-29
    virtual void m_TChart_OnZoom() = 0;
    virtual void RefreshTextBoxes() = 0;
    virtual bool ShowRelativeCaptions() = 0;
    virtual void setShowRelativeCaptions(bool value) = 0;
    virtual std::string AbsoluteCaption(const std::string& Caption, const std::string& Quantity,
                                        const std::string& Unit) = 0;
    virtual std::string RelativeCaption(const std::string& Caption, const std::string& Quantity,
                                        const std::string& Unit) = 0;
    // 30, 31
    virtual void RemoveTemplateFiles(std::int32_t TemplateType = -1) = 0;
    virtual com::ObjectPtr TemplateDialog() = 0;
    virtual KydTemplatePtr DefaultTemplate() = 0;
    virtual void setDefaultTemplate(KydTemplatePtr value) = 0;
    virtual std::shared_ptr<KydChartWindow> ChartWindow() = 0;
    virtual com::ObjectPtr SeriesListWindow() = 0;
    virtual com::ObjectPtr ButtonBar() = 0;
    // 32: the chart control; the chart window's when none is set.
    virtual std::shared_ptr<ChartSurface> TChart() = 0;
    // 33-37
    virtual void Cancel() = 0;
    virtual bool isCanceled() = 0;
    virtual void setIsCanceled(bool value) = 0;
    virtual void ShowAllSeries() = 0;
    virtual void ResetCaptionsToDefault() = 0;
    virtual std::int32_t TemplateCount() = 0;
    virtual com::ObjectPtr Zoom() = 0;
    // 38-43
    virtual std::vector<KydBlockPtr> KydBlockCollection() = 0;
    virtual std::int32_t KydBlockCount() = 0;
    virtual void setKydBlockCount(std::int32_t count) = 0;
    virtual void AddAllKydBlocks() = 0;
    virtual bool AutoRepaint() = 0;
    virtual void setAutoRepaint(bool value) = 0;
    virtual std::vector<KydAxisPtr> AxisCollection() = 0;
    virtual IniPtr ActiveIni() = 0;
    virtual com::ObjectPtr Editor() = 0;
    // 44-48
    virtual void ChangeSeriesType(std::int32_t SeriesType) = 0;
    virtual void Terminate() = 0;
    virtual void CopyDataToClipboard() = 0;
    virtual std::int32_t MaxPointCount() = 0;
    virtual void AddAllKydBlocksX(std::int32_t PositionDimension = -1,
                                  bool RemoveAllSeries = true) = 0;
};

class KydBlock : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydBlock;

    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    virtual DArrayPtr KydArray() = 0;
    virtual void setKydArray(DArrayPtr array) = 0;
    virtual DArrayPtr ParameterNames() = 0;
    virtual void setParameterNames(DArrayPtr names) = 0;
    virtual DArrayPtr LocationNames() = 0;
    virtual void setLocationNames(DArrayPtr names) = 0;
    virtual DArrayPtr Times() = 0;
    virtual void setTimes(DArrayPtr times) = 0;
    virtual bool AutoSelectPositionDimension() = 0;
    virtual void setAutoSelectPositionDimension(bool value) = 0;
    virtual std::int32_t PositionDimension() = 0;
    virtual void setPositionDimension(std::int32_t value) = 0;
    // Builds the block's series along the position dimension.
    virtual void Add() = 0;
    virtual bool ExtractLocationPositions() = 0;
    virtual void setExtractLocationPositions(bool value) = 0;
    virtual DArrayPtr LocationPositions() = 0;
    virtual std::string AbsoluteCaption(const std::string& s) = 0;
    virtual std::string RelativeCaption(const std::string& s) = 0;
    virtual std::int32_t LocationDimensionIndex() = 0;
    virtual void setLocationDimensionIndex(std::int32_t value) = 0;
    virtual std::int32_t ParameterDimensionIndex() = 0;
    virtual std::int32_t TimeDimensionIndex() = 0;
    virtual std::int32_t ParameterCount() = 0;
    virtual std::int32_t LocationCount() = 0;
    virtual std::int32_t TimeCount() = 0;
    virtual std::int32_t SeriesCount(std::int32_t PositionDimension = -1) = 0;
    virtual std::int32_t MaximumSeriesCount() = 0;
    virtual void setMaximumSeriesCount(std::int32_t value) = 0;
};

class KydTemplate : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydTemplate;

    // The template file's path (empty without a type); let copies a file onto it.
    virtual std::string File() = 0;
    virtual void setFile(const com::Variant& path) = 0;
    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    virtual void Load(bool PreserveSize = true) = 0;
    virtual void Save(bool RelativeCaptions = true, bool SaveSerieNames = true) = 0;
    virtual std::string Description() = 0;
    virtual void setDescription(const std::string& value) = 0;
    virtual std::string Title() = 0;
    virtual void setTitle(const std::string& value) = 0;
    virtual std::string Name() = 0;
    virtual void setName(const std::string& value) = 0;
    virtual std::int32_t TemplateType() = 0;
    virtual void setTemplateType(std::int32_t value) = 0;
    virtual bool Exists() = 0;
    virtual void Add() = 0;
    virtual void Remove() = 0;
    virtual bool Visible() = 0;
    virtual void setVisible(bool value) = 0;
    virtual bool Protected() = 0;
    virtual void setProtected(bool value) = 0;
    virtual bool AutoSelectPositionDimension() = 0;
    virtual void setAutoSelectPositionDimension(bool value) = 0;
    virtual std::int32_t PositionDimension() = 0;
    virtual void setPositionDimension(std::int32_t value) = 0;
    virtual com::Variant Index() = 0;
};

class KydChartWindow : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydChartWindow;

    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    virtual void ReadWindowPosition() = 0;
    virtual void SaveWindowPosition() = 0;
    virtual std::shared_ptr<ChartSurface> TChart() = 0;
    virtual bool Visible() = 0;
    virtual void setVisible(bool value) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Refresh() = 0;
    virtual float Left() = 0;
    virtual void setLeft(float value) = 0;
    virtual float Top() = 0;
    virtual void setTop(float value) = 0;
    virtual float Width() = 0;
    virtual void setWidth(float value) = 0;
    virtual float Height() = 0;
    virtual void setHeight(float value) = 0;
    // 0 normal, 1 minimised, 2 maximised.
    virtual std::int16_t WindowState() = 0;
    virtual void setWindowState(std::int16_t value) = 0;
    virtual bool AdvancedMenus() = 0;
    virtual void setAdvancedMenus(bool value) = 0;
    virtual bool TemplateMenuVisible() = 0;
    virtual void setTemplateMenuVisible(bool value) = 0;
    virtual bool AutoSaveWindowPosition() = 0;
    virtual void setAutoSaveWindowPosition(bool value) = 0;
    virtual std::intptr_t hDC() = 0;
    virtual std::intptr_t hWnd() = 0;
    virtual void Terminate() = 0;
    virtual bool AutoTerminateKydChart() = 0;
    virtual void setAutoTerminateKydChart(bool value) = 0;
    virtual com::ObjectPtr WinHelp() = 0;
};

// The chart's tool windows: the series list and the button bar (same members).
class KydToolWindow : public virtual com::Object {
  public:
    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    virtual bool Visible() = 0;
    virtual void setVisible(bool value) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual float Left() = 0;
    virtual void setLeft(float value) = 0;
    virtual float Top() = 0;
    virtual void setTop(float value) = 0;
    virtual float Width() = 0;
    virtual void setWidth(float value) = 0;
    virtual float Height() = 0;
    virtual void setHeight(float value) = 0;
    virtual std::int16_t WindowState() = 0;
    virtual void setWindowState(std::int16_t value) = 0;
};

class KydSeriesListWindow : public KydToolWindow {
  public:
    static constexpr com::Guid IID = IID_KydSeriesListWindow;
};

class KydButtonBar : public KydToolWindow {
  public:
    static constexpr com::Guid IID = IID_KydButtonBar;
};

// The chart editor: Show opens it when it is enabled.
class KydChartEditor : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydChartEditor;
    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    virtual bool Enabled() = 0;
    virtual void setEnabled(bool value) = 0;
    virtual void Show() = 0;
};

}  // namespace kyd::chart
