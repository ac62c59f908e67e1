// KydSeriesTable: turns a table (dimension 0 columns, dimension 1 rows) into
// series, one for each pair of columns: x from the first, y from the second.
#pragma once

#include <memory>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

class KydSeriesTable : public com::Object {
  public:
    static constexpr com::Guid IID = IID_KydSeriesTable;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::shared_ptr<KydChart> Parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<KydChart>& parent) { parent_ = parent; }
    DArrayPtr DArray();
    void setDArray(DArrayPtr array) { array_ = std::move(array); }
    DArrayPtr ColumnNames();
    void setColumnNames(DArrayPtr names);
    void Add();
    bool isDateTimeSeries();
    void setIsDateTimeSeries(bool value);

  private:
    DArrayPtr column(std::int32_t c);

    std::weak_ptr<KydChart> parent_;
    DArrayPtr array_;
};

}  // namespace kyd::chart
