// clsPrism: the reference implementation of _clsPrism. Its operations do
// nothing; it keeps the axis dimensions, the rolling position, the missing
// value and the repaint and initialised flags. Registered as a creatable class
// under CLSID_clsPrism.
#pragma once

#include <cstdint>
#include <string>

#include "prism/PrismInterface.h"

namespace kyd::prism {

class clsPrism : public _clsPrism {
public:
    // Every field zero, false or empty; Clear gives the defined empty state.
    clsPrism() = default;
    // Clears the initialised flag and runs Delete.
    ~clsPrism() override;

    void* interfacePointer(const com::Guid& iid) noexcept override;

    void Show(std::int32_t* style = nullptr, com::Variant* ownerform = nullptr) override;
    void Add(com::PlainArray& DataSeries, com::Variant* sngMisVal = nullptr,
             com::Variant* strLocLst = nullptr, com::Variant* strParLst = nullptr,
             com::Variant* varTimlst = nullptr) override;
    void Clear() override;
    void Delete() override;
    void GetSize(com::Variant* lngLeft = nullptr, com::Variant* lngTop = nullptr,
                 com::Variant* lngHeight = nullptr, com::Variant* lngWidth = nullptr,
                 com::Variant* lngWindowState = nullptr) override;
    void SetSize(const com::Variant& lngLeft = com::Variant::missing(),
                 const com::Variant& lngTop = com::Variant::missing(),
                 const com::Variant& lngHeight = com::Variant::missing(),
                 const com::Variant& lngWidth = com::Variant::missing(),
                 const com::Variant& lngWindowState = com::Variant::missing()) override;
    void GetProperty(dtView dtViewPropertyType, com::Variant& varPropery) override;
    void SetProperty(dtView dtViewPropertyType, com::Variant& varPropery) override;
    bool Repaint() override;
    void setRepaint(bool value) override;
    float MissingValue() override;
    void setMissingValue(float value) override;
    void EnsureVisible(com::Variant* strLocation = nullptr, com::Variant* strParameter = nullptr,
                       com::Variant* varTime = nullptr) override;
    bool Initialize(com::Variant* strIniFile = nullptr) override;
    bool RollingIsAvailable() override;
    void setRollingIsAvailable(bool value) override;
    bool Terminate() override;
    std::int32_t FirstAxisKYDDIM() override;
    void setFirstAxisKYDDIM(std::int32_t value) override;
    std::int32_t SecondAxisKYDDIM() override;
    void setSecondAxisKYDDIM(std::int32_t value) override;
    std::int32_t RollingAxisKydDim() override;
    void setRollingAxisKydDim(std::int32_t value) override;
    std::int32_t Current() override;
    void setCurrent(std::int32_t value) override;
    void Hide() override;

    // The path given to Initialize and whether the object is initialised
    // (not part of the interface).
    const std::string& iniFile() const { return iniFile_; }
    bool isInitialized() const { return initialized_; }

private:
    // An axis takes a dimension 1-3 that neither of the other two axes shows.
    static bool acceptsAxis(std::int32_t value, std::int32_t other1, std::int32_t other2);

    std::string iniFile_;
    std::string secondText_;
    std::int32_t firstAxis_ = 0;
    std::int32_t secondAxis_ = 0;
    std::int32_t rollingAxis_ = 0;
    std::int32_t current_ = 0;
    bool rollingIsAvailable_ = false;
    float missingValue_ = 0.0f;
    bool initialized_ = false;
    bool repaint_ = false;
};

}  // namespace kyd::prism
