// KydFunctions: the chart server's global function object. ShowChart shows an
// array in a chart of its own and waits until its window is closed;
// TerminateAllKydCharts ends every live chart (also when the object ends).
#pragma once

#include "chartserver/interfaces/KydInterfaces.h"
#include "chartserver/reader/ReaderInterfaces.h"

namespace kyd::chart {

class _KydFunctions : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__KydFunctions;
    // A new KydFile (the result-file reader) with its path set.
    virtual KydFilePtr NewKydFile(const std::string& Path) = 0;
    virtual void ShowChart(DArrayPtr array) = 0;
    virtual void TerminateAllKydCharts() = 0;
};

class KydFunctions : public _KydFunctions {
  public:
    ~KydFunctions() override;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydFilePtr NewKydFile(const std::string& Path) override;
    void ShowChart(DArrayPtr array) override;
    void TerminateAllKydCharts() override;

    // Shows the array without waiting; the chart (for ShowChart and tests).
    static std::shared_ptr<class KydChart> chartOf(DArrayPtr array);
};

void terminateAllCharts();

}  // namespace kyd::chart
