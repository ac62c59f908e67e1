// KydBlockObject: one data block of a chart. It holds a multi-dimensional
// result array (locations x parameters x time steps, or any array of the same
// kind), with its names and times inside the array, and cuts it into
// one-dimensional series along the position dimension (Add).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

// Message shown when a block would make more series than allowed.
inline constexpr const char* TooManySeriesText = "To many series";

class KydBlockObject : public KydBlock {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydChartPtr Parent() override;
    void setParent(KydChartPtr parent) override;
    DArrayPtr KydArray() override;
    void setKydArray(DArrayPtr array) override;
    DArrayPtr ParameterNames() override;
    void setParameterNames(DArrayPtr names) override;
    DArrayPtr LocationNames() override;
    void setLocationNames(DArrayPtr names) override;
    DArrayPtr Times() override;
    void setTimes(DArrayPtr times) override;
    bool AutoSelectPositionDimension() override { return autoSelect_; }
    void setAutoSelectPositionDimension(bool value) override { autoSelect_ = value; }
    std::int32_t PositionDimension() override;
    void setPositionDimension(std::int32_t value) override;
    void Add() override;
    bool ExtractLocationPositions() override { return extractLocationPositions_; }
    void setExtractLocationPositions(bool value) override { extractLocationPositions_ = value; }
    DArrayPtr LocationPositions() override;
    std::string AbsoluteCaption(const std::string& s) override;
    std::string RelativeCaption(const std::string& s) override;
    std::int32_t LocationDimensionIndex() override;
    void setLocationDimensionIndex(std::int32_t value) override { locationDimension_ = value; }
    std::int32_t ParameterDimensionIndex() override;
    std::int32_t TimeDimensionIndex() override;
    std::int32_t ParameterCount() override;
    std::int32_t LocationCount() override;
    std::int32_t TimeCount() override;
    std::int32_t SeriesCount(std::int32_t PositionDimension = -1) override;
    std::int32_t MaximumSeriesCount() override { return maximumSeriesCount_; }
    void setMaximumSeriesCount(std::int32_t value) override { maximumSeriesCount_ = value; }

    // The block's array when one was made or given (creates nothing).
    DArrayPtr arrayIfAny() const { return array_; }
    std::vector<std::string> locationNameList();
    std::vector<std::string> parameterNameList();
    // Whether the time dimension carries date-time positions.
    bool hasDateTimes();
    // Start and end of the time dimension as date values (hasDateTimes only).
    double startDate();
    double endDate();

  private:
    std::shared_ptr<KydChart> chart();
    // The parameter name of index k (the array's name without a parameter dimension).
    std::string parameterName(std::int32_t k);
    std::string timeText(std::int32_t j);
    DArrayPtr cutLine(const std::vector<std::int32_t>& fixed, std::int32_t along);

    std::weak_ptr<KydChart> parent_;
    DArrayPtr array_;
    bool autoSelect_ = true;
    std::int32_t positionDimension_ = 0;
    bool extractLocationPositions_ = true;
    bool positionsMade_ = false;
    std::int32_t locationDimension_ = -1;
    std::int32_t maximumSeriesCount_ = 25;
};

}  // namespace kyd::chart
