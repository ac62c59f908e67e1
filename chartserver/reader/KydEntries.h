// KydParameter, KydLocation and KydTime: one entry of a result file's parameter, location or
// time list, by its position in that list (from 0; -1 for an entry that was not found). An
// entry reads everything from its file's lists; it exists while its position lies inside
// the list.
#pragma once

#include <optional>

#include "chartserver/reader/ReaderInterfaces.h"

namespace kyd::chart {

// What the three entries share: the file and the position.
class KydEntryBase {
  protected:
    KydEntryBase(KydFilePtr parent, std::int32_t index)
        : parent_(std::move(parent)), index_(index) {}
    // The position when it lies inside `list`, else nothing.
    std::optional<std::int32_t> position(const vitrum::DArrayPtr& list) const;

    KydFilePtr parent_;
    std::int32_t index_;
};

class KydParameterObject : public KydParameter, private KydEntryBase {
  public:
    KydParameterObject(KydFilePtr parent, std::int32_t index)
        : KydEntryBase(std::move(parent), index) {}
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydFilePtr Parent() override { return parent_; }
    void setParent(KydFilePtr parent) override { parent_ = std::move(parent); }
    std::int32_t IndexInList() override { return index_; }
    void setIndexInList(std::int32_t index) override { index_ = index; }
    std::string Name() override;
    std::int32_t TypeNumber() override;
    std::int32_t ID() override;
    std::string Unit() override;
    bool Exists() override;
    vitrum::DArrayPtr Values(KydLocationSelectorPtr LocationSelector = nullptr,
                             KydTimeSelectorPtr TimeSelector = nullptr) override;
    vitrum::DArrayPtr TotalTimeSerie(const std::string& LocationName = {},
                                     std::int32_t LocationID = -1) override;
    vitrum::DArrayPtr LocationValues(const com::Variant& DateTime = com::Variant::missing(),
                                     std::int32_t Index = -1) override;

  private:
    KydParameterPtr self();
};

class KydLocationObject : public KydLocation, private KydEntryBase {
  public:
    KydLocationObject(KydFilePtr parent, std::int32_t index)
        : KydEntryBase(std::move(parent), index) {}
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydFilePtr Parent() override { return parent_; }
    void setParent(KydFilePtr parent) override { parent_ = std::move(parent); }
    std::int32_t IndexInList() override { return index_; }
    void setIndexInList(std::int32_t index) override { index_ = index; }
    std::string Name() override;
    std::int32_t TypeNumber() override;
    std::int32_t ID() override;
    bool Exists() override;
};

class KydTimeObject : public KydTime, private KydEntryBase {
  public:
    KydTimeObject(KydFilePtr parent, std::int32_t index) : KydEntryBase(std::move(parent), index) {}
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydFilePtr Parent() override { return parent_; }
    void setParent(KydFilePtr parent) override { parent_ = std::move(parent); }
    std::int32_t IndexInList() override { return index_; }
    void setIndexInList(std::int32_t index) override { index_ = index; }
    double TypeNumber() override;
    std::shared_ptr<vitrum::DateTimeX> DateTimeX() override;
    double JulianDate() override;
    bool Exists() override;
    std::string DateTime() override;
};

}  // namespace kyd::chart
