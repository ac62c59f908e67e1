// KydChart: its window and companions, series, blocks, header, footer, axes
// and life cycle. Settings files and templates, captions, and the boxes with
// the clipboard data live in the KydChart*.cpp files beside this one.
#include "chartserver/model/KydChart.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/HeadlessChartWindow.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydChartShared.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/model/KydSeriesTable.h"
#include "chartserver/model/TemplateDialogPort.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

using namespace detail;

namespace {

// Holds the window factory installed by setWindowFactory. It stays empty until one is set, and
// then ChartWindow falls back to a HeadlessChartWindow.
KydChart::WindowFactory& installedFactory() {
    static KydChart::WindowFactory f;
    return f;
}

// Lower-cases through unsigned char, so bytes above 127 are passed to std::tolower without a
// negative value. GetFreeSerie and Refresh use it to compare series names regardless of case.
std::string lowered(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Holds strong references, so a chart made by create() stays alive after its callers drop it,
// until Terminate erases it here.
std::vector<std::shared_ptr<KydChart>>& liveCharts() {
    static std::vector<std::shared_ptr<KydChart>> charts;
    return charts;
}

// Uses new because the constructor is private. The chart must be owned by a shared_ptr before use,
// since self() relies on shared_from_this.
std::shared_ptr<KydChart> KydChart::create() {
    std::shared_ptr<KydChart> chart(new KydChart());
    liveCharts().push_back(chart);
    return chart;
}

KydChart::~KydChart() = default;

void KydChart::setWindowFactory(WindowFactory factory) { installedFactory() = std::move(factory); }

KydChart::WindowFactory KydChart::windowFactory() { return installedFactory(); }

void* KydChart::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<_KydChart*>(this);
    return Object::interfacePointer(iid);
}

// --- chart control and window ---

void KydChart::setTChart(std::shared_ptr<ChartSurface> chart) {
    // Only a different surface loses its listener. Passing the current surface again just sets the
    // listener once more, and passing null only detaches the old one.
    if (surface_ && surface_ != chart) surface_->setListener(nullptr);
    surface_ = std::move(chart);
    if (surface_) surface_->setListener(this);
}

std::shared_ptr<ChartSurface> KydChart::TChart() {
    if (!surface_) {
        // After Terminate no window is made again, so a terminated chart without a surface throws
        // instead of rebuilding one.
        if (terminated_)
            throw com::ComError(com::errors::ObjectNotSet, "KydChart", "The chart was terminated");
        auto s = ChartWindow()->TChart();
        // Adopts the window's surface only when asking the window left surface_ still empty;
        // otherwise the surface already set is kept.
        if (!surface_) setTChart(s);
    }
    return surface_;
}

std::shared_ptr<KydChartWindow> KydChart::ChartWindow() {
    // Made once, on first use. Both the factory and setParent receive self(), so this needs the
    // chart to be owned through create().
    if (!window_) {
        if (installedFactory())
            window_ = installedFactory()(self());
        else
            window_ = std::make_shared<HeadlessChartWindow>();
        window_->setParent(self());
    }
    return window_;
}

void KydChart::refreshWindowMenus() {
    if (window_) optional([&] { window_->Refresh(); });
}

namespace {
KydChart::CompanionFactory& companionFactory() {
    static KydChart::CompanionFactory f;
    return f;
}
}  // namespace

void KydChart::setCompanionFactory(CompanionFactory factory) {
    companionFactory() = std::move(factory);
}

com::ObjectPtr KydChart::companion(int which) {
    // which must be 0, 1 or 2 (the series list window, the button bar, the editor). A slot is
    // filled once; it stays null after Terminate or when no companion factory is installed.
    auto& slot = companions_[static_cast<std::size_t>(which)];
    if (!slot && !terminated_ && companionFactory()) slot = companionFactory()(self(), which);
    return slot;
}

com::ObjectPtr KydChart::SeriesListWindow() { return companion(0); }
com::ObjectPtr KydChart::ButtonBar() { return companion(1); }
com::ObjectPtr KydChart::Editor() { return companion(2); }

void KydChart::ShowExportDialog() {
    // Does nothing when the window layer installed no export callback; ShowPrintDialog below works
    // the same way.
    if (showExportDialog) showExportDialog();
}

void KydChart::ShowPrintDialog() {
    if (showPrintDialog) showPrintDialog();
}

bool KydChart::AutoRepaint() { return TChart()->autoRepaint(); }

void KydChart::setAutoRepaint(bool value) {
    auto s = TChart();
    s->setAutoRepaint(value);
    // Turning repainting back on repaints at once, so changes made while it was off become
    // visible.
    if (value) s->repaint();
}

double KydChart::GetDateTimeStep(std::int32_t Step) { return TChart()->dateTimeStep(Step); }
std::uint32_t KydChart::GetFreeSeriesColor(bool CheckBackground) {
    return TChart()->freeSeriesColor(CheckBackground);
}
bool KydChart::isFreeSeriesColor(std::uint32_t AColor, bool CheckBackground) {
    return TChart()->isFreeSeriesColor(AColor, CheckBackground);
}

// --- series ---

KydSeriesPtr KydChart::Series(const std::string& Name, std::int32_t Index) {
    // A negative Index searches by Name first over all series, then by TName, so a Name match
    // anywhere wins over an earlier TName match. No match, or Index past the end (e.g. 5 with
    // three series), gives a new series parented to this chart but not in series_.
    if (Index < 0) {
        for (const auto& s : series_)
            if (equalsNoCase(s->Name(), Name)) return s;
        for (const auto& s : series_)
            if (equalsNoCase(s->TName(), Name)) return s;
    } else if (Index < static_cast<std::int32_t>(series_.size())) {
        return series_[static_cast<std::size_t>(Index)];
    }
    auto fresh = std::make_shared<KydSeries>();
    fresh->setParent(self());
    fresh->setName(Name);
    return fresh;
}

void KydChart::registerSeries(const KydSeriesPtr& series) { series_.push_back(series); }

void KydChart::unregisterSeries(const KydSeries* series) {
    std::erase_if(series_, [&](const KydSeriesPtr& s) { return s.get() == series; });
}

std::int32_t KydChart::seriesIndexOf(const KydSeries* series) const {
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (series_[i].get() == series) return static_cast<std::int32_t>(i);
    return -1;
}

// Returns the first control series whose name matches no KydSeries TName (case ignored). For
// example, control series "A" and "B" with one KydSeries of TName "a" give 1. When all are
// claimed, the last control series is cloned and stripped of title and name; with no control
// series at all, a line series is added. The result is emptied and made active.
std::int32_t KydChart::GetFreeSerie() {
    auto s = TChart();
    std::unordered_set<std::string> claimed;
    for (const auto& series : series_) claimed.insert(lowered(series->TName()));
    int taken = -1;
    const int n = s->seriesCount();
    for (int i = 0; i < n && taken < 0; ++i)
        if (!claimed.count(lowered(s->seriesName(i)))) taken = i;
    if (taken < 0 && n > 0) {
        taken = s->cloneSeries(n - 1);
        std::uint32_t color = s->freeSeriesColor(true);
        s->setSeriesColor(taken, color);
        // A yellow colour is replaced by asking once more, now that yellow is assigned to the new
        // series.
        if (color == kYellow) {
            color = s->freeSeriesColor(true);
            s->setSeriesColor(taken, color);
        }
        s->setSeriesTitle(taken, "");
        s->setSeriesName(taken, "");
    } else if (taken < 0) {
        taken = s->addSeries(scLine);
    }
    s->clearPoints(taken);
    s->setSeriesActive(taken, true);
    return taken;
}

void KydChart::RemoveAllSeries() {
    BusyCursor busy;
    // Walks a copy, because Remove takes each series out of series_ while the loop runs.
    const auto all = series_;
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->Remove();
    resetSharedValueAxisTitles();
}

void KydChart::UpdateSeries() {
    BusyCursor busy;
    // Saves the repaint state and turns repainting off for the bulk update. setAutoRepaint then
    // restores it, with one repaint if it was on.
    const bool repaint = AutoRepaint();
    TChart()->setAutoRepaint(false);
    const auto all = series_;
    for (const auto& s : all) s->Update();
    Refresh();
    setAutoRepaint(repaint);
}

void KydChart::Refresh() {
    RefreshTextBoxes();
    auto s = TChart();
    std::unordered_set<std::string> claimed;
    for (const auto& series : series_) claimed.insert(lowered(series->TName()));
    for (int i = 0; i < s->seriesCount(); ++i)
        if (!claimed.count(lowered(s->seriesName(i)))) s->setSeriesActive(i, false);
    optional([&] { s->setAxisDateTimeFormat(AxisBottom, s->axisDateTimeFormat(AxisBottom)); });
    pumpEvents(2);
    refreshWindowMenus();
    pumpEvents(2);
}

void KydChart::ShowAllSeries() {
    for (const auto& s : series_) optional([&] { s->setVisible(true); });
}

void KydChart::ChangeSeriesType(std::int32_t SeriesType) {
    auto s = TChart();
    for (int i = 0; i < s->seriesCount(); ++i) s->setSeriesKind(i, SeriesType);
}

// Largest first-dimension length among the series' arrays; series without an array or without
// dimensions are skipped, and no series gives 0.
std::int32_t KydChart::MaxPointCount() {
    std::int32_t most = 0;
    for (const auto& s : series_)
        if (auto a = s->DArray(); a && a->DimensionCount() > 0) most = std::max(most, a->Count(0));
    return most;
}

// --- blocks ---

std::shared_ptr<KydBlockObject> KydChart::block(std::int32_t index) {
    // Indices are 1-based and index 0 or below gives null. The list grows up to index, so block(3)
    // with one block makes two new ones and returns the third.
    if (index <= 0) return {};
    while (static_cast<std::int32_t>(blocks_.size()) < index) {
        auto b = std::make_shared<KydBlockObject>();
        b->setParent(self());
        blocks_.push_back(b);
    }
    return blocks_[static_cast<std::size_t>(index - 1)];
}

KydBlockPtr KydChart::KydBlock(std::int32_t Index) { return block(Index); }

std::vector<KydBlockPtr> KydChart::KydBlockCollection() { return {blocks_.begin(), blocks_.end()}; }

void KydChart::setKydBlockCount(std::int32_t count) {
    // Negative counts act as 0. Removed blocks lose their parent first; growing reuses
    // block(count).
    if (count < 0) count = 0;
    while (static_cast<std::int32_t>(blocks_.size()) > count) {
        blocks_.back()->setParent(nullptr);
        blocks_.pop_back();
    }
    if (count > 0) block(count);
}

void KydChart::AddAllKydBlocksX(std::int32_t PositionDimension, bool RemoveAllSeries_) {
    if (blocks_.empty()) return;
    BusyCursor busy;
    const bool repaint = AutoRepaint();
    TChart()->setAutoRepaint(false);
    // -1 takes the first block's position dimension and applies it to every block. Relative
    // captions are forced on during Add and restored afterwards.
    if (PositionDimension == -1) PositionDimension = blocks_.front()->PositionDimension();
    if (RemoveAllSeries_) RemoveAllSeries();
    const bool relative = showRelativeCaptions_;
    setShowRelativeCaptions(true);
    // Loops over a copy so that changes to blocks_ during Add do not disturb the loop.
    const auto all = blocks_;
    for (const auto& b : all) {
        if (b->PositionDimension() != PositionDimension) b->setPositionDimension(PositionDimension);
        b->Add();
    }
    setShowRelativeCaptions(relative);
    ShowAllSeries();
    Refresh();
    setAutoRepaint(repaint);
}

std::shared_ptr<KydSeriesTable> KydChart::SeriesTable() {
    // Made once, on first use, and parented to this chart.
    if (!seriesTable_) {
        seriesTable_ = std::make_shared<KydSeriesTable>();
        seriesTable_->setParent(self());
    }
    return seriesTable_;
}

// --- header, footer, axes ---

std::string KydChart::HeaderText() { return joinLines(TChart()->headerLines()); }

void KydChart::setHeaderText(const std::string& text) {
    auto s = TChart();
    s->setHeaderLines(splitLines(text));
    s->repaint();
}

std::string KydChart::FooterText() { return joinLines(TChart()->footerLines()); }

void KydChart::setFooterText(const std::string& text) {
    auto s = TChart();
    s->setFooterLines(splitLines(text));
    s->repaint();
}

// Each call makes a new KydAxis handle that refers to an axis by index; -1 looks the index up from
// Name.
KydAxisPtr KydChart::Axis(const std::string& Name, std::int32_t Index) {
    auto axis = std::make_shared<KydAxis>();
    axis->setParent(self());
    axis->setIndex(Index == -1 ? KydAxis::indexOfName(Name) : Index);
    return axis;
}

// Built-in axes count as FirstCustomAxis, and the control's custom axes follow them.
std::int32_t KydChart::AxisCount() { return FirstCustomAxis + TChart()->customAxisCount(); }

std::vector<KydAxisPtr> KydChart::AxisCollection() {
    std::vector<KydAxisPtr> axes;
    const std::int32_t n = AxisCount();
    for (std::int32_t i = 0; i < n; ++i) axes.push_back(Axis("", i));
    return axes;
}

// --- end ---

void KydChart::Terminate() {
    // Repeated calls return at once. A terminated chart also makes no new window or companions.
    if (terminated_) return;
    terminated_ = true;
    // Erasing the chart from liveCharts below may drop its last owner; this reference keeps the
    // object alive until Terminate returns.
    const auto keepAlive = self();
    // Templates and blocks are detached from the chart before the lists are cleared.
    for (const auto& t : templates_) optional([&] { t->setParent(nullptr); });
    for (const auto& b : blocks_) optional([&] { b->setParent(nullptr); });
    templates_.clear();
    blocks_.clear();
    currentTemplate_.reset();
    defaultTemplate_.reset();
    boxes_ = {};
    companions_ = {};
    if (templateDialog_) optional([&] { templateDialog_->Terminate(); });
    templateDialog_.reset();
    if (window_) optional([&] { window_->Terminate(); });
    // Detaches the chart as listener of its surface before the surface is released.
    setTChart(nullptr);
    window_.reset();
    series_.clear();
    seriesTable_.reset();
    showEditor = nullptr;
    showExportDialog = nullptr;
    showPrintDialog = nullptr;
    auto& live = liveCharts();
    std::erase_if(live, [&](const std::shared_ptr<KydChart>& c) { return c.get() == this; });
}

}  // namespace kyd::chart
