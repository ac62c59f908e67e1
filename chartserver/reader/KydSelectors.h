// KydLocationSelector and KydTimeSelector: a selection of locations (per location dimension
// the first and the last identifier and a step) and of times (the first and the last Julian
// day and a step in days), kept in the tables the reader library reads by address.
#pragma once

#include <array>

#include "chartserver/reader/ReaderInterfaces.h"

namespace kyd::chart {

class KydLocationSelector : public _KydLocationSelector {
  public:
    KydLocationSelector();
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::int32_t* Address() override { return table_.data(); }
    void setFirst(KydLocationPtr location, std::int32_t DimensionIndex = 0) override;
    void setLast(KydLocationPtr location, std::int32_t DimensionIndex = 0) override;
    void setStepSize(std::int32_t step, std::int32_t DimensionIndex = 0) override;
    std::int32_t StepSize(std::int32_t DimensionIndex = 0) override;
    KydLocationPtr Last(std::int32_t DimensionIndex = 0) override;
    KydLocationPtr First(std::int32_t DimensionIndex = 0) override;
    std::int32_t Count(std::int32_t DimensionIndex = 0) override;

    // The table as it is (first, last, step per dimension).
    const std::array<std::int32_t, 9>& table() const { return table_; }

  private:
    static std::size_t dimension(std::int32_t DimensionIndex);

    std::array<std::int32_t, 9> table_{0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::array<KydLocationPtr, 3> first_;
    std::array<KydLocationPtr, 3> last_;
};

class KydTimeSelector : public _KydTimeSelector {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    double* Address() override { return table_.data(); }
    void setFirst(KydTimePtr time) override;
    void setLast(KydTimePtr time) override;
    KydTimePtr First() override { return first_; }
    KydTimePtr Last() override { return last_; }
    void setStepSize(double days) override { table_[2] = days; }
    double StepSize() override { return table_[2]; }
    std::int32_t Count() override;

  private:
    std::array<double, 3> table_{0, 0, 0};
    KydTimePtr first_;
    KydTimePtr last_;
};

// The counting rules (the reader library counts the same way). Times: 1 + whole part of
// (last - first) / step, span and step in whole milliseconds; locations: 1 + (last - first) /
// step rounded half to even. Below 1, beyond an int32 or with a step of 0: 1.
std::int32_t locationSelectionCount(std::int32_t first, std::int32_t last, std::int32_t step);
std::int32_t timeSelectionCount(double first, double last, double step);

}  // namespace kyd::chart
