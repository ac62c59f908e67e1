// clsGraphSer: the chart server's entry class. It implements the view-format
// interface _clsPrism and its own _clsGraphSer, and hands everything to one
// chart model (KydChart) and its first data block. Registered as a creatable
// class under CLSID_clsGraphSer. KydOldInterface: the older entry on a chart.
#pragma once

#include <memory>

#include "chartserver/interfaces/KydInterfaces.h"
#include "prism/PrismInterface.h"

namespace kyd::chart {

class KydChart;

class clsGraphSer : public _clsGraphSer, public prism::_clsPrism {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    // _clsGraphSer
    KydChartPtr KydChart() override;
    void setKydChart(KydChartPtr chart) override;
    void clsPrism_Clear() override { Clear(); }
    bool clsPrism_Initialize(com::Variant* strInifile = nullptr) override {
        return Initialize(strInifile);
    }
    void clsPrism_Hide() override { Hide(); }

    // _clsPrism
    void Show(std::int32_t* style = nullptr, com::Variant* ownerform = nullptr) override;
    void Add(com::PlainArray& DataSeries, com::Variant* sngMisVal = nullptr,
             com::Variant* strLocLst = nullptr, com::Variant* strParLst = nullptr,
             com::Variant* varTimlst = nullptr) override;
    void Clear() override;
    void Delete() override {}
    void GetSize(com::Variant* = nullptr, com::Variant* = nullptr, com::Variant* = nullptr,
                 com::Variant* = nullptr, com::Variant* = nullptr) override {}
    void SetSize(const com::Variant& = com::Variant::missing(),
                 const com::Variant& = com::Variant::missing(),
                 const com::Variant& = com::Variant::missing(),
                 const com::Variant& = com::Variant::missing(),
                 const com::Variant& = com::Variant::missing()) override {}
    void GetProperty(prism::dtView dtViewPropertyType, com::Variant& varPropery) override;
    void SetProperty(prism::dtView dtViewPropertyType, com::Variant& varPropery) override;
    bool Repaint() override;
    void setRepaint(bool value) override;
    float MissingValue() override { return 0; }
    void setMissingValue(float) override {}
    void EnsureVisible(com::Variant* = nullptr, com::Variant* = nullptr,
                       com::Variant* = nullptr) override {}
    bool Initialize(com::Variant* strIniFile = nullptr) override;
    bool RollingIsAvailable() override { return false; }
    void setRollingIsAvailable(bool) override {}
    bool Terminate() override;
    std::int32_t FirstAxisKYDDIM() override;
    void setFirstAxisKYDDIM(std::int32_t value) override;
    std::int32_t SecondAxisKYDDIM() override { return 0; }
    void setSecondAxisKYDDIM(std::int32_t) override {}
    std::int32_t RollingAxisKydDim() override { return 0; }
    void setRollingAxisKydDim(std::int32_t) override {}
    std::int32_t Current() override { return 0; }
    void setCurrent(std::int32_t) override {}
    void Hide() override;

  private:
    std::shared_ptr<chart::KydChart> model();
    KydChartPtr chart_;
};

// The older entry interface on a chart (its Parent).
class KydOldInterface : public com::Object {
  public:
    static constexpr com::Guid IID = IID_KydOldInterface;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydChartPtr Parent() const { return parent_; }
    void setParent(KydChartPtr parent) { parent_ = std::move(parent); }
    void Add(com::PlainArray& DataSeries, float sngMisVal,
             const com::PlainArray* strLocLst = nullptr, const com::PlainArray* strParLst = nullptr,
             const com::PlainArray* varTimlst = nullptr, bool AssignTimeLabels = false);
    void Clear();
    void GetProperty(std::int32_t selector, com::Variant& value);
    bool Initialize(const std::string& strInifile);
    void SetProperty(std::int32_t selector, com::Variant& varProperty);
    void Show();
    void Hide();

  private:
    std::shared_ptr<chart::KydChart> model();
    KydChartPtr parent_;
};

// Reads and writes the properties both entries share (axis titles, header,
// footer, template); selector 7 differs and is left to the callers.
bool getChartProperty(chart::KydChart& chart, std::int32_t selector, com::Variant& value);
bool setChartProperty(chart::KydChart& chart, std::int32_t selector, const com::Variant& value);

}  // namespace kyd::chart
