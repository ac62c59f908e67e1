// KydSeries: one one-dimensional DArray bound to one series of the chart
// control. It writes the points, the title and the axis titles (Update),
// registers itself in the chart under a unique name (Add) and leaves it again
// (Remove). KydAxis: a small handle on one axis of the chart control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

// Series kinds of the chart control.
enum KydSeriesType : std::int32_t {
    scLine = 0,
    scBar = 1,
    scHorizBar = 2,
    scArea = 3,
    scPoint = 4,
    scPie = 5,
    scFastLine = 6,
    scShape = 7,
    scGantt = 8,
    scBubble = 9,
    scArrow = 10,
    scCandle = 11,
    scPolar = 12,
    scSurface = 13,
    scVolume = 14,
    scErrorBar = 15,
    scBezier = 16,
    scContour = 17,
    scError = 18,
    scPoint3D = 19,
    scRadar = 20,
    scClock = 21,
    scWindRose = 22,
    scBar3D = 23,
    scImageBar = 24,
};

class KydSeries : public com::Object {
  public:
    static constexpr com::Guid IID = IID_KydSeries;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::shared_ptr<KydChart> Parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<KydChart>& parent) { parent_ = parent; }
    std::string Name() const { return name_; }
    void setName(const std::string& name);
    DArrayPtr DArray() const { return array_; }
    void setDArray(DArrayPtr array) { array_ = std::move(array); }
    // Writes points, title and axis titles to the chart control.
    void Update();
    // Leaves the chart: titles back to placeholders, the control series emptied.
    void Remove();
    // Registers the series in the chart under a unique name.
    void Add();
    // The index of the chart-control series named TName, taking a free one
    // (and naming it) when there is none.
    std::int32_t TSeries();
    bool Visible();
    void setVisible(bool visible);
    bool Exists() const { return exists_; }
    KydAxisPtr PositionAxis();
    KydAxisPtr ValueAxis();
    std::string TName() const { return tname_; }
    std::int32_t TIndex();
    void setTIndex(std::int32_t index);
    std::int32_t Index();
    std::string Title();
    void setTitle(const std::string& title);
    std::int32_t SeriesType();
    void setSeriesType(std::int32_t type);

    // The chart-control series named TName, or -1 (creates nothing).
    std::int32_t findControlSeries();
    void markRemoved() { exists_ = false; }

  private:
    std::shared_ptr<KydChart> chart() const;

    std::weak_ptr<KydChart> parent_;
    std::string name_, tname_;
    std::int32_t cachedIndex_ = 0;
    DArrayPtr array_;
    bool exists_ = false;
};

class KydAxis : public com::Object {
  public:
    static constexpr com::Guid IID = IID_KydAxis;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::shared_ptr<KydChart> Parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<KydChart>& parent) { parent_ = parent; }
    // "Left", "Top", "Right", "Bottom", "Depth" for 0-4; empty otherwise.
    std::string Name() const;
    std::int32_t Index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    bool Exists();
    // The chart-control axis index, or -1 when it does not exist.
    std::int32_t TAxis();
    KydSeriesPtr FirstSerie();
    KydSeriesPtr LastSerie();
    std::string Title();
    void setTitle(const std::string& title);
    // Acts on the bottom axis whatever the index.
    bool DynamicDateTimeFormat();
    void setDynamicDateTimeFormat(bool value);
    bool Visible();
    void setVisible(bool visible);

    static std::int32_t indexOfName(const std::string& name);

  private:
    std::shared_ptr<KydChart> chart() const;
    KydSeriesPtr findSerie(bool last);

    std::weak_ptr<KydChart> parent_;
    std::int32_t index_ = -1;
};

// Date label format that marks the dynamic date-time format.
inline constexpr const char* DynamicDateFormat = "yyyy mmm dd hh:mm:ss";
inline constexpr const char* ShortDateFormat = "yyyy mmm dd";

}  // namespace kyd::chart
