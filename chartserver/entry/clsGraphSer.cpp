// clsGraphSer and KydOldInterface: the entry points of the chart server.
#include "chartserver/entry/clsGraphSer.h"

#include <algorithm>
#include <optional>

#include "chartserver/entry/Guarded.h"
#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"
#include "common/functions/coFunctions.h"
#include "common/ini/IniObjects.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DateParse.h"

namespace kyd::chart {

namespace {

// Each creation gives a new clsGraphSer that has no chart until model() first runs.
com::ClassRegistrar registrar(CLSID_clsGraphSer, std::string(ClassName_clsGraphSer),
                              [] { return std::make_shared<clsGraphSer>(); });

// Detect uses dates only when every step parses as a date. Labels always writes labels. Dates
// writes dates only, or nothing when the list does not qualify as dates.
enum class TimeList { Detect, Labels, Dates };

// An element that cannot become text gives an empty string, so the result keeps one entry per
// element and its indexes match the list.
std::vector<std::string> textsOf(const com::PlainArray& list) {
    std::vector<std::string> texts;
    texts.reserve(list.elementCount());
    for (std::size_t i = 0; i < list.elementCount(); ++i) {
        try {
            texts.push_back(list.at(i).toString());
        } catch (...) {
            texts.emplace_back();
        }
    }
    return texts;
}

// The block's values from a plain array of any numeric type.
void assignValues(vitrum::_DArray& target, const com::PlainArray& values) {
    // A Single array goes straight in. Any other type first sets the target to single numbers and
    // is converted through AssignVBArray.
    if (values.elementType() == com::VarType::Single) {
        target.AssignSingleArray(values);
    } else {
        target.setTypeNumber(vitrum::daSingle);
        target.AssignVBArray(com::Variant(values), false);
    }
}

// Time steps as dates on the time axis, or as point labels when they are not dates.
void assignTimes(KydBlockObject& block, const com::PlainArray& list, TimeList mode) {
    const auto texts = textsOf(list);
    auto a = block.KydArray();
    std::vector<double> dates;
    if (mode != TimeList::Labels) {
        for (const auto& t : texts) {
            auto d = platform::runtime::parseDate(t);
            // Parsing stops at the first step that is not a date. The shorter list then fails the
            // size check below and is cleared.
            if (!d) break;
            dates.push_back(*d);
        }
        // Dates only when every step reads as one and there is one for each time
        // step: a mixed or mismatched list stays labels.
        if (dates.size() != texts.size() || texts.empty() ||
            static_cast<std::int32_t>(texts.size()) != block.TimeCount())
            dates.clear();
    }
    // In Dates mode with no usable dates the function returns and leaves the times and labels
    // untouched. Detect without dates falls through to labels, so a list whose second entry is not
    // a date becomes labels.
    if (mode == TimeList::Dates || (mode == TimeList::Detect && !dates.empty())) {
        if (dates.empty()) return;
        auto times = block.Times();
        times->setCount(static_cast<std::int32_t>(dates.size()), 0);
        times->AllocateMemoryIfNecessary();
        for (std::size_t i = 0; i < dates.size(); ++i)
            times->setValueAsDouble(static_cast<std::int32_t>(i), dates[i]);
        return;
    }
    // One wide-character string per step, set as labels along the block's time dimension.
    auto labels = vitrum::functions().NewStringArray(
        vitrum::coWideCharacter, 0, {com::Variant(static_cast<std::int32_t>(texts.size()))});
    for (std::size_t i = 0; i < texts.size(); ++i)
        labels->setValue1D(static_cast<std::int32_t>(i), texts[i]);
    a->setLabels(labels, 0, block.TimeDimensionIndex());
}

// Parameter names with tabs made blanks: tabs separate the columns of copied data.
com::Variant withoutTabs(const com::Variant& names) {
    // Names that are not an array pass unchanged. Elements that fail to convert are skipped and
    // keep their text.
    if (!names.isArray()) return names;
    com::Variant copy = names;
    auto& array = copy.mutableArray();
    for (std::size_t i = 0; i < array.elementCount(); ++i) {
        try {
            std::string t = array.at(i).toString();
            if (t.find('\t') == std::string::npos) continue;
            std::replace(t.begin(), t.end(), '\t', ' ');
            array.setAt(i, t);
        } catch (...) {
        }
    }
    return copy;
}

// Only block 1 is filled. The old array is detached and events are pumped before the new array is
// taken. Add and Refresh come last, so the block is added with its values, names and times already
// in place.
void fillBlock(chart::KydChart& chart, com::PlainArray& DataSeries, const com::Variant* misVal,
               const com::Variant* locations, const com::Variant* parameters,
               const com::Variant* times, TimeList timeMode, bool ignoreTimeErrors) {
    auto block = chart.block(1);
    block->setKydArray(nullptr);
    pumpEvents();
    auto a = block->KydArray();
    assignValues(*a, DataSeries);
    // The missing value applies only when one is given and is not empty. It is stored as a single,
    // matching the value type set by assignValues.
    if (misVal && !misVal->isMissing() && !misVal->isEmpty())
        a->setNullValue(com::Variant(misVal->toSingle()));
    if (locations && locations->isArray()) block->LocationNames()->AssignVBArray(*locations);
    if (parameters && parameters->isArray())
        block->ParameterNames()->AssignVBArray(withoutTabs(*parameters));
    // A failure in the time list propagates only when ignoreTimeErrors is false. clsGraphSer::Add
    // reports it, while KydOldInterface ignores it and still adds the block.
    if (times && times->isArray()) {
        try {
            assignTimes(*block, times->array(), timeMode);
        } catch (...) {
            if (!ignoreTimeErrors) throw;
        }
    }
    block->Add();
    chart.Refresh();
}

}  // namespace

// The X axis and row selectors share the bottom axis title, and Y and column share the left one.
// An unknown selector returns false and leaves value as it was; the callers here ignore the
// result.
bool getChartProperty(chart::KydChart& chart, std::int32_t selector, com::Variant& value) {
    switch (selector) {
        case dtViewXAxis:
        case dtViewRow:
            value = chart.Axis("Bottom")->Title();
            return true;
        case dtViewYAxis:
        case dtViewColumn:
            value = chart.Axis("Left")->Title();
            return true;
        case dtViewX2Axis:
            value = chart.Axis("Top")->Title();
            return true;
        case dtViewY2Axis:
            value = chart.Axis("Right")->Title();
            return true;
        case dtViewFooter:
            value = chart.FooterText();
            return true;
        case dtViewTemplate:
            value = chart.Template("", -1)->Name();
            return true;
        case dtViewTitle:
            value = chart.HeaderText();
            return true;
        default:
            return false;
    }
}

// Mirrors getChartProperty, with the value converted to text before it is written.
bool setChartProperty(chart::KydChart& chart, std::int32_t selector, const com::Variant& value) {
    switch (selector) {
        case dtViewXAxis:
        case dtViewRow:
            chart.Axis("Bottom")->setTitle(value.toString());
            return true;
        case dtViewYAxis:
        case dtViewColumn:
            chart.Axis("Left")->setTitle(value.toString());
            return true;
        case dtViewX2Axis:
            chart.Axis("Top")->setTitle(value.toString());
            return true;
        case dtViewY2Axis:
            chart.Axis("Right")->setTitle(value.toString());
            return true;
        case dtViewFooter:
            chart.setFooterText(value.toString());
            return true;
        case dtViewTitle:
            chart.setHeaderText(value.toString());
            return true;
        // Looks up the template by the given name, makes it current and loads it.
        case dtViewTemplate: {
            auto t = chart.Template(value.toString(), -1);
            chart.setTemplate(t, t->Name());
            t->Load(true);
            return true;
        }
        default:
            return false;
    }
}

// --- clsGraphSer ---

void* clsGraphSer::interfacePointer(const com::Guid& iid) noexcept {
    // One object answers both its own interface and _clsPrism. Any other id goes to the base
    // Object.
    if (iid == _clsGraphSer::IID) return static_cast<_clsGraphSer*>(this);
    if (iid == prism::_clsPrism::IID) return static_cast<prism::_clsPrism*>(this);
    return _clsGraphSer::Object::interfacePointer(iid);
}

// Creates a chart on first use. A chart set through setKydChart that is not this library's
// KydChart makes every call that needs the model fail with TypeMismatch.
std::shared_ptr<chart::KydChart> clsGraphSer::model() {
    if (!chart_) chart_ = chart::KydChart::create();
    auto m = std::dynamic_pointer_cast<chart::KydChart>(chart_);
    if (!m)
        throw com::ComError(com::errors::TypeMismatch, "KydObjects10",
                            "Not a chart of this library");
    return m;
}

// model() runs first so that a chart exists before chart_ is returned.
KydChartPtr clsGraphSer::KydChart() {
    return guarded([&] {
        model();
        return chart_;
    });
}

// Stored without a check. A null value makes the next model() call create a new chart.
void clsGraphSer::setKydChart(KydChartPtr chart) { chart_ = std::move(chart); }

void clsGraphSer::Show(std::int32_t*, com::Variant*) {
    guarded([&] { model()->ChartWindow()->Show(); });
}

void clsGraphSer::Hide() {
    guarded([&] { model()->ChartWindow()->Hide(); });
}

// Add replaces what the chart shows: it removes the series, resets the zoom and shows the window
// before refilling block 1. Detect mode decides between dates and labels, and time errors are
// reported.
void clsGraphSer::Add(com::PlainArray& DataSeries, com::Variant* sngMisVal, com::Variant* strLocLst,
                      com::Variant* strParLst, com::Variant* varTimlst) {
    guarded([&] {
        auto m = model();
        m->RemoveAllSeries();
        m->TChart()->undoZoom();
        m->ChartWindow()->Show();
        fillBlock(*m, DataSeries, sngMisVal, strLocLst, strParLst, varTimlst, TimeList::Detect,
                  false);
    });
}

void clsGraphSer::Clear() {
    guarded([&] {
        auto m = model();
        m->RemoveAllSeries();
        m->setKydBlockCount(0);
    });
}

void clsGraphSer::GetProperty(prism::dtView selector, com::Variant& value) {
    guarded([&] { getChartProperty(*model(), static_cast<std::int32_t>(selector), value); });
}

void clsGraphSer::SetProperty(prism::dtView selector, com::Variant& value) {
    guarded([&] {
        auto m = model();
        // The legend selector is handled here and not in setChartProperty. Its value is an array
        // of texts, one per series in order.
        if (static_cast<std::int32_t>(selector) != dtViewLegend) {
            setChartProperty(*m, static_cast<std::int32_t>(selector), value);
            return;
        }
        if (!value.isArray()) return;
        const auto texts = textsOf(value.array());
        const auto series = m->SeriesCollection();
        // Surplus texts or surplus series go unmatched: three texts and two series set two.
        for (std::size_t i = 0; i < texts.size() && i < series.size(); ++i) {
            if (auto a = series[i]->DArray()) a->setCaption(texts[i], -1);
            // With relative captions off, the title goes back to the default while the caption
            // still takes the text.
            series[i]->setTitle(m->ShowRelativeCaptions() ? texts[i]
                                                          : std::string(DefaultSeriesTitle));
        }
    });
}

bool clsGraphSer::Repaint() {
    return guarded([&] { return model()->AutoRepaint(); });
}

void clsGraphSer::setRepaint(bool value) {
    guarded([&] { model()->setAutoRepaint(value); });
}

// A given INI path replaces the additional INI path. The chart is then emptied and the templates
// reread before the default template loads. The function always returns false.
bool clsGraphSer::Initialize(com::Variant* strIniFile) {
    return guarded([&] {
        auto m = model();
        if (strIniFile && !strIniFile->isMissing())
            m->AdditionalIni()->setPath(strIniFile->toString());
        m->RemoveAllSeries();
        m->setKydBlockCount(0);
        m->ReadTemplateFiles(-1);
        m->Template("", -1)->Load(true);
        return false;
    });
}

bool clsGraphSer::Terminate() {
    return guarded([&] {
        model()->Terminate();
        return false;
    });
}

// Reads the position dimension of block 1. The setter applies a value to all blocks through
// AddAllKydBlocksX.
std::int32_t clsGraphSer::FirstAxisKYDDIM() {
    return guarded([&] { return model()->block(1)->PositionDimension(); });
}

void clsGraphSer::setFirstAxisKYDDIM(std::int32_t value) {
    guarded([&] { model()->AddAllKydBlocksX(value, true); });
}

// --- KydOldInterface ---

void* KydOldInterface::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydOldInterface*>(this);
    return Object::interfacePointer(iid);
}

// Never creates a chart: without a KydChart set as the parent, every call fails with ObjectNotSet.
std::shared_ptr<chart::KydChart> KydOldInterface::model() {
    auto m = std::dynamic_pointer_cast<chart::KydChart>(parent_);
    if (!m) throw com::ComError(com::errors::ObjectNotSet, "KydOldInterface", "No chart set");
    return m;
}

// Unlike clsGraphSer::Add, this keeps the zoom, always applies the missing value and lets
// AssignTimeLabels choose labels or dates without detection. Time errors are ignored.
void KydOldInterface::Add(com::PlainArray& DataSeries, float sngMisVal,
                          const com::PlainArray* strLocLst, const com::PlainArray* strParLst,
                          const com::PlainArray* varTimlst, bool AssignTimeLabels) {
    guarded([&] {
        auto m = model();
        m->RemoveAllSeries();
        m->ChartWindow()->Show();
        // Each given array is wrapped in a Variant held in an optional, so fillBlock gets a
        // pointer that stays valid for the call, or null where nothing was given.
        const com::Variant mis(sngMisVal);
        std::optional<com::Variant> loc, par, tim;
        if (strLocLst) loc = com::Variant(*strLocLst);
        if (strParLst) par = com::Variant(*strParLst);
        if (varTimlst) tim = com::Variant(*varTimlst);
        fillBlock(*m, DataSeries, &mis, loc ? &*loc : nullptr, par ? &*par : nullptr,
                  tim ? &*tim : nullptr, AssignTimeLabels ? TimeList::Labels : TimeList::Dates,
                  true);
    });
}

// Detaches the array of block 1, where clsGraphSer::Clear sets the block count to zero.
void KydOldInterface::Clear() {
    guarded([&] {
        auto m = model();
        m->RemoveAllSeries();
        m->block(1)->setKydArray(nullptr);
    });
}

void KydOldInterface::GetProperty(std::int32_t selector, com::Variant& value) {
    guarded([&] { getChartProperty(*model(), selector, value); });
}

// Unlike clsGraphSer::Initialize, this neither empties the chart nor loads a template.
bool KydOldInterface::Initialize(const std::string& strInifile) {
    return guarded([&] {
        auto m = model();
        m->AdditionalIni()->setPath(strInifile);
        m->ReadTemplateFiles(-1);
        return false;
    });
}

void KydOldInterface::SetProperty(std::int32_t selector, com::Variant& value) {
    guarded([&] {
        auto m = model();
        if (selector != dtViewLegend) {
            setChartProperty(*m, selector, value);
            return;
        }
        if (!value.isArray()) return;
        const auto texts = textsOf(value.array());
        const auto series = m->SeriesCollection();
        for (std::size_t i = 0; i < texts.size() && i < series.size(); ++i) {
            // The control's series is renamed only when findControlSeries finds one; a negative
            // index means none.
            const int t = series[i]->findControlSeries();
            series[i]->setName(texts[i]);
            if (t >= 0) m->TChart()->setSeriesName(t, series[i]->TName());
        }
    });
}

void KydOldInterface::Show() {
    guarded([&] { model()->ChartWindow()->Show(); });
}

void KydOldInterface::Hide() {
    guarded([&] { model()->ChartWindow()->Hide(); });
}

}  // namespace kyd::chart
