// KydFunctions and the registration of the creatable chart classes.
#include "chartserver/entry/KydFunctions.h"

#include "chartserver/entry/Guarded.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/reader/KydFile.h"
#include "platform/com/ClassRegistry.h"

namespace kyd::chart {

namespace {
// The registrars live at namespace scope, so both creatable classes are registered when this
// file's statics start up. Each factory returns a new object for every creation.
com::ClassRegistrar chartRegistrar(CLSID_KydChart, std::string(ClassName_KydChart),
                                   [] { return KydChart::create(); });
com::ClassRegistrar functionsRegistrar(CLSID_KydFunctions, std::string(ClassName_KydFunctions),
                                       [] { return std::make_shared<KydFunctions>(); });
}  // namespace

// The loop walks its own copy of the live list. A Terminate that throws is swallowed, so the
// remaining charts are still ended.
void terminateAllCharts() {
    const auto charts = liveCharts();
    for (const auto& c : charts) {
        try {
            c->Terminate();
        } catch (...) {
        }
    }
}

// Destroying the function object ends every live chart, not only the ones it showed.
KydFunctions::~KydFunctions() { terminateAllCharts(); }

void* KydFunctions::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<_KydFunctions*>(this);
    return Object::interfacePointer(iid);
}

// Auto-repaint stays off while loading, so the chart draws once, at Refresh. One series is used
// when the array has one dimension, or when its whole count equals the count of its first or last
// dimension (for a 1×5 array, 5 equals the last count). Otherwise block 1 is used. A null array
// adds nothing and leaves an empty chart.
std::shared_ptr<KydChart> KydFunctions::chartOf(DArrayPtr array) {
    auto chart = KydChart::create();
    chart->ChartWindow()->Show();
    chart->setAutoRepaint(false);
    const std::int32_t dims = array ? array->DimensionCount() : 0;
    const std::int32_t total = array ? array->Count(-1) : 0;
    if (dims == 1 || (dims > 0 && (total == array->Count(dims - 1) || total == array->Count(0)))) {
        auto series = chart->Series("", -1);
        series->setDArray(array);
        series->Update();
    } else if (array) {
        auto block = chart->block(1);
        block->setKydArray(array);
        block->Add();
    }
    chart->setAutoRepaint(true);
    chart->Refresh();
    return chart;
}

// Blocks, calling yieldFor(100) in a loop, until the chart window is closed, then ends that chart.
void KydFunctions::ShowChart(DArrayPtr array) {
    guarded([&] {
        auto chart = chartOf(std::move(array));
        while (chart->ChartWindow()->Visible()) yieldFor(100);
        chart->Terminate();
    });
}

void KydFunctions::TerminateAllKydCharts() { terminateAllCharts(); }

KydFilePtr KydFunctions::NewKydFile(const std::string& Path) {
    return guarded([&] { return newKydFile(Path); });
}

}  // namespace kyd::chart
