// KydChart: series, blocks, captions, boxes, clipboard data and life cycle.
#include "chartserver/model/KydChart.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/HeadlessChartWindow.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/model/LimitText.h"
#include "chartserver/model/KydSeriesTable.h"
#include "chartserver/model/KydTemplateObject.h"
#include "chartserver/model/TemplateDialogPort.h"
#include "chartserver/model/TemplateLists.h"
#include "common/darray/DArray.h"
#include "common/ini/IniObjects.h"
#include "common/strings/DateTimeX.h"
#include "common/system/Registry.h"
#include "platform/com/ComError.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart {

namespace {

KydChart::WindowFactory& installedFactory() {
    static KydChart::WindowFactory f;
    return f;
}

std::string lowered(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
        } else if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// Runs `step` and ignores what it throws: optional steps must not stop the rest.
template <class F>
void optional(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

constexpr std::uint32_t kBlack = 0, kBlue = 16711680, kWhite = 0xFFFFFF, kCyan = 16776960,
                        kYellow = 65535, kRed = 255;

}  // namespace

std::vector<std::shared_ptr<KydChart>>& liveCharts() {
    static std::vector<std::shared_ptr<KydChart>> charts;
    return charts;
}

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
    if (surface_ && surface_ != chart) surface_->setListener(nullptr);
    surface_ = std::move(chart);
    if (surface_) surface_->setListener(this);
}

std::shared_ptr<ChartSurface> KydChart::TChart() {
    if (!surface_) {
        if (terminated_)
            throw com::ComError(com::errors::ObjectNotSet, "KydChart", "The chart was terminated");
        auto s = ChartWindow()->TChart();
        if (!surface_) setTChart(s);
    }
    return surface_;
}

std::shared_ptr<KydChartWindow> KydChart::ChartWindow() {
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
    auto& slot = companions_[static_cast<std::size_t>(which)];
    if (!slot && !terminated_ && companionFactory()) slot = companionFactory()(self(), which);
    return slot;
}

com::ObjectPtr KydChart::SeriesListWindow() { return companion(0); }
com::ObjectPtr KydChart::ButtonBar() { return companion(1); }
com::ObjectPtr KydChart::Editor() { return companion(2); }

void KydChart::ShowExportDialog() {
    if (showExportDialog) showExportDialog();
}

void KydChart::ShowPrintDialog() {
    if (showPrintDialog) showPrintDialog();
}

bool KydChart::AutoRepaint() { return TChart()->autoRepaint(); }

void KydChart::setAutoRepaint(bool value) {
    auto s = TChart();
    s->setAutoRepaint(value);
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
    const auto all = series_;
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->Remove();
    resetSharedValueAxisTitles();
}

void KydChart::UpdateSeries() {
    BusyCursor busy;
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

std::int32_t KydChart::MaxPointCount() {
    std::int32_t most = 0;
    for (const auto& s : series_)
        if (auto a = s->DArray(); a && a->DimensionCount() > 0) most = std::max(most, a->Count(0));
    return most;
}

// --- blocks ---

std::shared_ptr<KydBlockObject> KydChart::block(std::int32_t index) {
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
    if (PositionDimension == -1) PositionDimension = blocks_.front()->PositionDimension();
    if (RemoveAllSeries_) RemoveAllSeries();
    const bool relative = showRelativeCaptions_;
    setShowRelativeCaptions(true);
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

KydAxisPtr KydChart::Axis(const std::string& Name, std::int32_t Index) {
    auto axis = std::make_shared<KydAxis>();
    axis->setParent(self());
    axis->setIndex(Index == -1 ? KydAxis::indexOfName(Name) : Index);
    return axis;
}

std::int32_t KydChart::AxisCount() { return FirstCustomAxis + TChart()->customAxisCount(); }

std::vector<KydAxisPtr> KydChart::AxisCollection() {
    std::vector<KydAxisPtr> axes;
    const std::int32_t n = AxisCount();
    for (std::int32_t i = 0; i < n; ++i) axes.push_back(Axis("", i));
    return axes;
}

// --- settings files ---

IniPtr KydChart::ini() {
    if (!ini_) {
        ini_ = std::make_shared<vitrum::Ini>();
        optional([&] {
            // Shared: the keys it hands out hold on to it.
            auto root = std::make_shared<vitrum::RegistryHKey>();
            root->setHKey(vitrum::HKEY_LOCAL_MACHINE);
            auto value =
                root->KEY("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")->Value("CommonFilesDir");
            std::string folder = value->Text();
            if (folder.empty()) {
                folder = platform::userConfigDirectory() + "/Common Files";
                value->setText(folder);
            }
            const auto path =
                std::filesystem::path(folder) / "Tarvo Tools" / "KydTemplates" / "KydChart.ini";
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            ini_->setPath(path.string());
        });
    }
    return ini_;
}

IniPtr KydChart::AdditionalIni() {
    if (!additionalIni_) additionalIni_ = std::make_shared<vitrum::Ini>();
    return additionalIni_;
}

IniPtr KydChart::ActiveIni() {
    auto active = std::make_shared<vitrum::Ini>();
    const std::string additional = AdditionalIni()->Path();
    std::error_code ec;
    if (!additional.empty() && std::filesystem::is_regular_file(additional, ec))
        active->setPath(additional);
    else
        active->setPath(ini()->Path());
    return active;
}

// --- templates ---

KydTemplatePtr KydChart::Template(const std::string& Name, std::int32_t TemplateType) {
    if (Name.empty() && TemplateType == -1) {
        if (!currentTemplate_) {
            if (!templates_.empty()) {
                currentTemplate_ = DefaultTemplate();
            } else {
                auto t = std::make_shared<KydTemplateObject>();
                t->setParent(self());
                t->setName("Template");
                t->Add();
                currentTemplate_ = t;
            }
        }
        return currentTemplate_;
    }
    auto find = [&](std::int32_t type) -> KydTemplatePtr {
        for (const auto& t : templates_)
            if (t->TemplateType() == type && equalsNoCase(t->Name(), Name)) return t;
        return nullptr;
    };
    KydTemplatePtr found = TemplateType == -1 ? find(kydAdditionalTemplate) : find(TemplateType);
    if (!found && TemplateType == -1) found = find(kydDefaultTemplate);
    if (found) return found;
    auto fresh = std::make_shared<KydTemplateObject>();
    if (TemplateType >= 0) fresh->setTemplateType(TemplateType);
    fresh->setParent(self());
    fresh->setName(Name);
    return fresh;
}

void KydChart::setTemplate(KydTemplatePtr value, const std::string&, std::int32_t) {
    if (value && value->Exists()) currentTemplate_ = std::move(value);
}

std::vector<KydTemplatePtr> KydChart::TemplateCollection(std::int32_t TemplateType) {
    if (TemplateType == -1) return templates_;
    std::vector<KydTemplatePtr> some;
    for (const auto& t : templates_)
        if (t->TemplateType() == TemplateType) some.push_back(t);
    return some;
}

void KydChart::appendTemplate(const std::shared_ptr<KydTemplate>& tpl) {
    templates_.push_back(tpl);
}

void KydChart::removeTemplate(const KydTemplate* tpl) {
    std::erase_if(templates_, [&](const KydTemplatePtr& t) { return t.get() == tpl; });
    if (currentTemplate_.get() == tpl) currentTemplate_.reset();
    if (defaultTemplate_.get() == tpl) defaultTemplate_.reset();
}

KydTemplatePtr KydChart::DefaultTemplate() {
    if (defaultTemplate_) return defaultTemplate_;
    KydTemplatePtr candidate;
    optional([&] {
        std::string name;
        if (!AdditionalIni()->Path().empty()) {
            const com::Variant v =
                AdditionalIni()->Section("Common")->Item("DefaultTemplate")->Text();
            if (v.isString()) name = v.toString();
        }
        candidate = Template(name, kydAdditionalTemplate);
        if (!candidate->Exists()) candidate = Template(name, kydDefaultTemplate);
    });
    if (!candidate || !candidate->Exists()) {
        auto ones = TemplateCollection(kydAdditionalTemplate);
        auto zeros = TemplateCollection(kydDefaultTemplate);
        if (!ones.empty())
            candidate = ones.front();
        else if (!zeros.empty())
            candidate = zeros.front();
    }
    if (templates_.empty()) currentTemplate_.reset();
    if (!candidate || !candidate->Exists()) candidate = Template("", -1);
    defaultTemplate_ = candidate;
    return defaultTemplate_;
}

void KydChart::ReadTemplateFiles(std::int32_t TemplateType) {
    if (TemplateType == -1) {
        templates_.clear();
        currentTemplate_.reset();
        defaultTemplate_.reset();
        ReadTemplateFiles(kydDefaultTemplate);
        ReadTemplateFiles(kydAdditionalTemplate);
        return;
    }
    std::erase_if(templates_,
                  [&](const KydTemplatePtr& t) { return t->TemplateType() == TemplateType; });
    optional([&] { readTemplateList(*this, TemplateType); });
    defaultTemplate_.reset();
    optional([&] { currentTemplate_ = DefaultTemplate(); });
}

void KydChart::SaveTemplateFiles(std::int32_t TemplateType) {
    if (TemplateType == -1) {
        SaveTemplateFiles(kydDefaultTemplate);
        SaveTemplateFiles(kydAdditionalTemplate);
        return;
    }
    optional([&] { saveTemplateList(*this, TemplateType); });
}

com::ObjectPtr KydChart::TemplateDialog() {
    if (!templateDialog_ && !terminated_) {
        if (auto& factory = templateDialogFactory()) templateDialog_ = factory();
        if (templateDialog_) templateDialog_->setParent(self());
    }
    return templateDialog_;
}

void KydChart::setDefaultTemplate(KydTemplatePtr value) {
    if (value)
        optional([&] {
            if (!AdditionalIni()->Path().empty())
                AdditionalIni()->Section("Common")->Item("DefaultTemplate")->setText(value->Name());
        });
    defaultTemplate_ = std::move(value);
}

void KydChart::RemoveTemplateFiles(std::int32_t TemplateType) {
    if (TemplateType == -1) {
        currentTemplate_.reset();
        templates_.clear();
    } else {
        std::erase_if(templates_,
                      [&](const KydTemplatePtr& t) { return t->TemplateType() == TemplateType; });
    }
}

// --- captions ---

std::string KydChart::periodText(bool end) {
    auto s = TChart();
    return formatDate(end ? s->axisMaximum(AxisBottom) : s->axisMinimum(AxisBottom),
                      CaptionDateFormat);
}

std::string KydChart::AbsoluteCaption(const std::string& Caption, const std::string& Quantity,
                                      const std::string& Unit) {
    if (Caption.empty()) return Unit.empty() ? Quantity : Quantity + " (" + Unit + ")";
    if (Caption.find('$') == std::string::npos) return Caption;
    std::string r = Caption;
    std::string start, end;
    optional([&] {
        if (Axis("Bottom")->FirstSerie()->Exists() && TChart()->axisIsDateTime(AxisBottom)) {
            start = periodText(false);
            end = periodText(true);
        }
    });
    r = replaceText(r, "$PERIOD START$", start);
    r = replaceText(r, "$PERIOD END$", end);
    r = replaceText(r, "$QUANTITY$", Quantity);
    if (Unit.empty()) {
        r = replaceText(r, " ($UNIT$)", "");
        r = replaceText(r, "($UNIT$)", "");
    }
    r = replaceText(r, "$UNIT$", Unit);
    return r;
}

std::string KydChart::RelativeCaption(const std::string& Caption, const std::string& Quantity,
                                      const std::string& Unit) {
    std::string r = Caption;
    if (!trimmed(Quantity).empty()) r = replaceText(r, Quantity, "$QUANTITY$", true);
    if (!trimmed(Unit).empty()) r = replaceText(r, Unit, "$UNIT$", true);
    optional([&] {
        if (Axis("Bottom")->FirstSerie()->Exists() && TChart()->axisIsDateTime(AxisBottom)) {
            r = replaceText(r, periodText(false), "$PERIOD START$");
            r = replaceText(r, periodText(true), "$PERIOD END$");
        }
    });
    return replaceText(r, "()", "($UNIT$)");
}

void KydChart::setShowRelativeCaptions(bool value) {
    showRelativeCaptions_ = value;
    applyCaptions(!value);
}

void KydChart::applyCaptions(bool relative) {
    auto s = surface_;
    if (!s) return;
    BusyCursor busy;
    auto caption = [&](const std::string& text, const std::string& q, const std::string& u) {
        return relative ? RelativeCaption(text, q, u) : AbsoluteCaption(text, q, u);
    };
    auto onAxis = [&](int axis, std::int32_t dimension) {
        optional([&] {
            auto first = Axis("", axis)->FirstSerie();
            auto a = first->DArray();
            const std::string q = a ? a->Quantity(dimension) : std::string();
            const std::string u = a ? a->Unit(dimension) : std::string();
            s->setAxisTitle(axis, caption(s->axisTitle(axis), q, u));
        });
    };
    onAxis(AxisLeft, -1);
    if (s->axisVisible(AxisRight)) onAxis(AxisRight, -1);
    optional([&] {
        auto first = Axis("", AxisBottom)->FirstSerie();
        auto a = first->DArray();
        const bool dates = a && a->DateTimeDimension() >= 0;
        if (dates || !a)
            s->setAxisTitle(AxisBottom, caption(s->axisTitle(AxisBottom), "", ""));
        else
            onAxis(AxisBottom, 0);
    });
    if (s->axisVisible(AxisTop)) onAxis(AxisTop, 0);
    if (relative) {
        for (int axis : {AxisBottom, AxisTop})
            optional([&] {
                if (s->axisTitle(axis).empty()) s->setAxisTitle(axis, DefaultAxisTitle);
            });
        optional([&] {
            s->setHeaderLines(splitLines(RelativeCaption(joinLines(s->headerLines()), "", "")));
        });
        optional([&] {
            s->setFooterLines(splitLines(RelativeCaption(joinLines(s->footerLines()), "", "")));
        });
    }
    if (!blocks_.empty()) {
        auto b = blocks_.front();
        auto blockCaption = [&](const std::string& text) {
            return relative ? b->RelativeCaption(text) : b->AbsoluteCaption(text);
        };
        for (int axis : {AxisLeft, AxisTop, AxisRight, AxisBottom})
            optional([&] { s->setAxisTitle(axis, blockCaption(s->axisTitle(axis))); });
        optional([&] { s->setHeaderLines(splitLines(blockCaption(joinLines(s->headerLines())))); });
        optional([&] { s->setFooterLines(splitLines(blockCaption(joinLines(s->footerLines())))); });
    }
    for (const auto& series : series_) {
        optional([&] {
            const int t = series->findControlSeries();
            if (t < 0) return;
            const auto a = series->DArray();
            std::string own = a ? a->Caption(-1) : std::string();
            if (own.empty()) own = series->Name();
            const std::string title = s->seriesTitle(t);
            if (!relative && title == DefaultSeriesTitle) s->setSeriesTitle(t, own);
            if (relative && !title.empty() && equalsNoCase(title, own))
                s->setSeriesTitle(t, DefaultSeriesTitle);
        });
    }
    s->repaint();
}

void KydChart::ResetCaptionsToDefault() {
    auto s = TChart();
    const bool repaint = s->autoRepaint();
    s->setAutoRepaint(false);
    for (int axis : {AxisLeft, AxisRight, AxisBottom, AxisTop})
        s->setAxisTitle(axis, DefaultAxisTitle);
    for (int i = 0; i < s->seriesCount(); ++i) s->setSeriesTitle(i, DefaultSeriesTitle);
    if (showRelativeCaptions_) setShowRelativeCaptions(true);
    setAutoRepaint(repaint);
}

// --- boxes ---

std::string KydChart::axisLimitText(int axis, bool maximum) {
    auto s = surface_;
    const double v = maximum ? s->axisMaximum(axis) : s->axisMinimum(axis);
    if (s->axisIsDateTime(axis)) return formatDate(v, CaptionDateFormat);
    return trimmed(com::doubleToText(v)).substr(0, 8);
}

void KydChart::RefreshTextBoxes() {
    if (updating_ || !surface_) return;
    pumpEvents();
    updating_ = true;
    auto s = surface_;
    for (BoxId id : {BoxId::MinX, BoxId::MaxX, BoxId::MinY, BoxId::MaxY}) {
        auto& box = boxes_[static_cast<std::size_t>(id)];
        if (!box) continue;
        optional([&] {
            const int axis = boxAxis(id);
            const bool maximum = boxIsMaximum(id);
            box->setText(axisLimitText(axis, maximum));
            const bool automatic =
                maximum ? s->axisAutomaticMaximum(axis) : s->axisAutomaticMinimum(axis);
            box->setTextColor(automatic ? kBlack : kBlue);
        });
    }
    if (boxes_[0]) {
        optional([&] {
            const bool dynamic = equalsNoCase(s->axisDateTimeFormat(AxisBottom), DynamicDateFormat);
            if (!dynamic) return;
            if (s->axisIsDateTime(AxisBottom)) {
                s->setAxisTitle(AxisBottom, periodText(false) + " - " + periodText(true) + "  ");
            } else {
                const std::string title = s->axisTitle(AxisBottom);
                if (title.size() > 2 && title.ends_with("  ")) s->setAxisTitle(AxisBottom, "");
            }
        });
    }
    updating_ = false;
}

void KydChart::limitBoxChanged(BoxId id) {
    if (updating_ || !surface_ || id == BoxId::SeriesTitle) return;
    auto& box = boxes_[static_cast<std::size_t>(id)];
    if (!box) return;
    auto s = surface_;
    const int axis = boxAxis(id);
    const bool maximum = boxIsMaximum(id);
    bool unreadable = false;
    optional([&] {
        const std::string text = trimmed(box->text());
        if (text.empty()) {
            maximum ? s->setAxisAutomaticMaximum(axis, true)
                    : s->setAxisAutomaticMinimum(axis, true);
            return;
        }
        // A text that does not read as a limit changes nothing and shows in red.
        const auto value = readLimitText(text, s->axisIsDateTime(axis));
        if (!value) {
            unreadable = true;
            return;
        }
        maximum ? s->setAxisMaximum(axis, *value) : s->setAxisMinimum(axis, *value);
    });
    optional([&] {
        const bool automatic =
            maximum ? s->axisAutomaticMaximum(axis) : s->axisAutomaticMinimum(axis);
        box->setTextColor(unreadable ? kRed : automatic ? kBlack : kBlue);
    });
    if (!unreadable) RefreshTextBoxes();
}

bool KydChart::limitBoxKeyPress(BoxId id, char key) {
    if (key != '/' || id == BoxId::SeriesTitle) return false;
    limitBoxDoubleClicked(id);
    return true;
}

void KydChart::limitBoxDoubleClicked(BoxId id) {
    if (!surface_ || id == BoxId::SeriesTitle) return;
    auto s = surface_;
    const int axis = boxAxis(id);
    const bool maximum = boxIsMaximum(id);
    optional([&] {
        maximum ? s->setAxisAutomaticMaximum(axis, true) : s->setAxisAutomaticMinimum(axis, true);
    });
    pumpEvents();
    auto& box = boxes_[static_cast<std::size_t>(id)];
    if (!box) return;
    updating_ = true;
    optional([&] {
        box->setText(axisLimitText(axis, maximum));
        box->setTextColor(kBlack);
    });
    updating_ = false;
}

void KydChart::seriesTitleBoxChanged() {
    if (updating_ || !surface_ || !boxes_[4]) return;
    optional([&] {
        if (titleBoxSeries_ >= 0 && titleBoxSeries_ < surface_->seriesCount())
            surface_->setSeriesTitle(titleBoxSeries_, boxes_[4]->text());
    });
}

void KydChart::surfaceUndoZoomed() {
    if (surface_)
        optional([&] {
            for (int axis : {AxisBottom, AxisLeft}) {
                surface_->setAxisAutomaticMinimum(axis, true);
                surface_->setAxisAutomaticMaximum(axis, true);
            }
        });
    RefreshTextBoxes();
}

void KydChart::surfaceDoubleClicked() {
    if (showEditor) showEditor();
}

void KydChart::surfaceMouseMoved(int x, int y, bool shift) {
    if (!shift || updating_ || !surface_) return;
    auto s = surface_;
    int hit = s->seriesAt(x, y);
    if (hit < 0) hit = s->legendSeriesAt(x, y);
    if (hit < 0) return;
    titleBoxSeries_ = hit;
    auto box = boxes_[4];
    updating_ = true;
    optional([&] {
        if (box) {
            const std::string title = s->seriesTitle(hit);
            box->setText(title.empty() ? s->seriesName(hit) : title);
        }
        const std::uint32_t original = s->seriesColor(hit);
        for (std::uint32_t flash : {kWhite, kBlack, kCyan}) {
            s->setSeriesColor(hit, flash);
            if (box) box->setTextColor(flash);
            pumpEvents();
        }
        s->setSeriesColor(hit, original);
        if (box) box->setTextColor(kBlack);
    });
    updating_ = false;
}

// --- clipboard ---

std::string KydChart::clipboardData() {
    std::vector<DArrayPtr> arrays;
    std::vector<std::string> titles;
    auto s = surface_;
    for (const auto& series : series_) {
        arrays.push_back(series->DArray());
        std::string title;
        optional([&] {
            const int t = s ? series->findControlSeries() : -1;
            if (t >= 0) title = s->seriesTitle(t);
        });
        titles.push_back(title.empty() ? series->Name() : title);
    }
    if (arrays.empty()) return {};
    auto positionsOf = [](const DArrayPtr& a) { return a ? a->PositionArray(0) : DArrayPtr(); };
    bool common = true;
    for (const auto& a : arrays)
        if (positionsOf(a) != positionsOf(arrays.front())) common = false;
    auto positionText = [](const DArrayPtr& a, std::int32_t i) -> std::string {
        if (!a || a->DimensionCount() == 0 || i >= a->Count(0)) return {};
        if (a->DateTimeDimension() == 0) return com::doubleToText(a->DateTime(i)->vbDate());
        return com::doubleToText(a->Position(i, 0));
    };
    auto valueText = [](const DArrayPtr& a, std::int32_t i) -> std::string {
        if (!a || a->DimensionCount() == 0 || i >= a->Count(0) || !a->isValidValue(i)) return {};
        if (a->TypeNumber() == vitrum::daSingle) return com::singleToText(a->ValueAsSingle(i));
        return com::doubleToText(a->ValueAsDouble(i));
    };
    std::string text;
    std::vector<std::string> cells;
    auto endRow = [&](bool last) {
        for (std::size_t c = 0; c < cells.size(); ++c) text += (c ? "\t" : "") + cells[c];
        if (!last) text += "\r\n";
        cells.clear();
    };
    if (common) cells.push_back("");
    for (const auto& title : titles) {
        cells.push_back(title);
        if (!common) cells.push_back("");
    }
    const std::int32_t rows = MaxPointCount();
    endRow(rows == 0);
    for (std::int32_t i = 0; i < rows; ++i) {
        if (common) cells.push_back(positionText(arrays.front(), i));
        for (const auto& a : arrays) {
            if (!common) cells.push_back(positionText(a, i));
            cells.push_back(valueText(a, i));
        }
        endRow(i == rows - 1);
    }
    return text;
}

void KydChart::CopyDataToClipboard() {
    BusyCursor busy;
    putOnClipboard(clipboardData());
}

// --- end ---

void KydChart::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    const auto keepAlive = self();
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
