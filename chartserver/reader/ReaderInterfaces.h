// The result-file reader's interfaces, in their slot order, for clients that create the
// chart server's classes by class identifier and do not link it: _KydFile (a result file),
// KydParameter, KydLocation and KydTime (one entry of its lists), and the selections
// _KydLocationSelector and _KydTimeSelector. Header-only: every member is pure virtual.
//
// Conventions as for the chart server's other interfaces: property get is the plain name,
// let/set is "set" + name; failures are raised as com::ComError. Entries and selectors hold
// their file and their entries by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chartserver/interfaces/Identifiers.h"
#include "common/darray/DArrayInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {
class File;
class DateTimeX;
}  // namespace kyd::vitrum

namespace kyd::chart {

inline constexpr com::Guid IID__KydLocationSelector =
    com::Guid::fromText("DAB9ECA4-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID__KydTimeSelector =
    com::Guid::fromText("DAB9ECA6-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydParameter =
    com::Guid::fromText("DAB9ECA8-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydLocation =
    com::Guid::fromText("DAB9ECA0-D250-11D2-8062-00104B3040E3");
inline constexpr com::Guid IID_KydTime =
    com::Guid::fromText("DAB9ECA2-D250-11D2-8062-00104B3040E3");

// Readable class names under which the creatable reader classes are registered.
inline constexpr std::string_view ClassName_KydFile = "KydObjects10.KydFile";
inline constexpr std::string_view ClassName_KydLocationSelector =
    "KydObjects10.KydLocationSelector";
inline constexpr std::string_view ClassName_KydTimeSelector = "KydObjects10.KydTimeSelector";

class _KydFile;
class KydParameter;
class KydLocation;
class KydTime;
class _KydLocationSelector;
class _KydTimeSelector;
using KydFilePtr = std::shared_ptr<_KydFile>;
using KydParameterPtr = std::shared_ptr<KydParameter>;
using KydLocationPtr = std::shared_ptr<KydLocation>;
using KydTimePtr = std::shared_ptr<KydTime>;
using KydLocationSelectorPtr = std::shared_ptr<_KydLocationSelector>;
using KydTimeSelectorPtr = std::shared_ptr<_KydTimeSelector>;

// A collection whose items are keyed by text (the entry's identifier), in list order.
template <class Item>
using KeyedCollection = std::vector<std::pair<std::string, std::shared_ptr<Item>>>;

class _KydFile : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__KydFile;

    // The path as a File object.
    virtual std::shared_ptr<vitrum::File> File() = 0;
    // The lists, loaded together on first use; nothing when the file does not exist.
    virtual vitrum::DArrayPtr LocationNames() = 0;
    virtual vitrum::DArrayPtr LocationIDs() = 0;
    virtual vitrum::DArrayPtr LocationTypes() = 0;
    virtual vitrum::DArrayPtr ParameterNames() = 0;
    virtual vitrum::DArrayPtr ParameterTypes() = 0;
    virtual vitrum::DArrayPtr ParameterUnits() = 0;
    virtual vitrum::DArrayPtr ParameterIDs() = 0;
    virtual vitrum::DArrayPtr Times() = 0;
    virtual vitrum::DArrayPtr TimeTypes() = 0;
    // ID < 0: by name ignoring case (index 0 for an empty name); else by ID. Not found:
    // an entry with index -1.
    virtual KydLocationPtr Location(const std::string& Name, std::int32_t ID = -1) = 0;
    // Every location whose name is like the pattern (case ignored), keyed by its ID as text.
    virtual KeyedCollection<KydLocation> LocationCollection(const std::string& NamePattern) = 0;
    // By index when Index is not -1 or DateTime is missing (negative: 0), else by its text.
    virtual KydTimePtr Time(const com::Variant& DateTime = com::Variant::missing(),
                            std::int32_t Index = -1) = 0;
    virtual KydTimePtr FirstTime() = 0;
    virtual KydTimePtr LastTime() = 0;
    virtual KydParameterPtr FirstParameter() = 0;
    virtual KydParameterPtr LastParameter() = 0;
    virtual std::int32_t TimeCount() = 0;
    virtual std::int32_t LocationCount() = 0;
    virtual std::int32_t ParameterCount() = 0;
    virtual std::int32_t PeriodLengthInDays() = 0;
    virtual KydParameterPtr Parameter(const std::string& Name, std::int32_t ID = -1) = 0;
    virtual KeyedCollection<KydParameter> ParameterCollection(const std::string& NamePattern) = 0;
    // The first and the last location; the arguments are not used.
    virtual KydLocationPtr FirstLocation(const std::string& Name = {}, std::int32_t ID = -1) = 0;
    virtual KydLocationPtr LastLocation(const std::string& Name = {}, std::int32_t ID = -1) = 0;
    // Times (1) - Times (0) in days; 0 with fewer than two times.
    virtual double TimeStepSize() = 0;
    virtual std::int32_t LocationDimensionCount() = 0;
    // From the first to the last location, stepping by the difference of the identifiers when
    // they rise or fall evenly (1, 2, 3 ... or 10, 20, 30 ...), else by 1.
    virtual KydLocationSelectorPtr AllLocationsSelector() = 0;
    // From the first to the last time by TimeStepSize.
    virtual KydTimeSelectorPtr AllTimesSelector() = 0;
    // The default member: the path text; set changes the path only.
    virtual std::string Path() = 0;
    virtual void setPath(const std::string& path) = 0;
    virtual void CollectGeneralData() = 0;
    virtual bool ExtractLocationPositions() = 0;
    virtual void setExtractLocationPositions(bool value) = 0;
};

class KydParameter : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydParameter;

    virtual KydFilePtr Parent() = 0;
    virtual void setParent(KydFilePtr parent) = 0;
    virtual std::int32_t IndexInList() = 0;
    virtual void setIndexInList(std::int32_t index) = 0;
    // The default member; empty when the entry does not exist.
    virtual std::string Name() = 0;
    virtual std::int32_t TypeNumber() = 0;
    virtual std::int32_t ID() = 0;
    virtual std::string Unit() = 0;
    virtual bool Exists() = 0;
    // Values for a selection (missing selectors: all locations, all times): singles with one
    // dimension per location dimension and, for more than one time, the time dimension 3;
    // the caption names the parameter and the one time or the one location; labels of
    // dimension 0 name the location of each element, positions come from those names. Values
    // the file does not hold are the array's null value.
    virtual vitrum::DArrayPtr Values(KydLocationSelectorPtr LocationSelector = nullptr,
                                     KydTimeSelectorPtr TimeSelector = nullptr) = 0;
    // All times at one location (the first location for an empty name).
    virtual vitrum::DArrayPtr TotalTimeSerie(const std::string& LocationName = {},
                                             std::int32_t LocationID = -1) = 0;
    // All locations at one time.
    virtual vitrum::DArrayPtr LocationValues(const com::Variant& DateTime = com::Variant::missing(),
                                             std::int32_t Index = -1) = 0;
};

class KydLocation : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydLocation;

    virtual KydFilePtr Parent() = 0;
    virtual void setParent(KydFilePtr parent) = 0;
    virtual std::int32_t IndexInList() = 0;
    virtual void setIndexInList(std::int32_t index) = 0;
    virtual std::string Name() = 0;
    virtual std::int32_t TypeNumber() = 0;
    virtual std::int32_t ID() = 0;
    virtual bool Exists() = 0;
};

class KydTime : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydTime;

    virtual KydFilePtr Parent() = 0;
    virtual void setParent(KydFilePtr parent) = 0;
    virtual std::int32_t IndexInList() = 0;
    virtual void setIndexInList(std::int32_t index) = 0;
    virtual double TypeNumber() = 0;
    // A new DateTimeX of the time; nothing when the entry does not exist.
    virtual std::shared_ptr<vitrum::DateTimeX> DateTimeX() = 0;
    virtual double JulianDate() = 0;
    virtual bool Exists() = 0;
    // The default member: the time as text in the DateTimeX default format, empty when the
    // entry does not exist.
    virtual std::string DateTime() = 0;
};

class _KydLocationSelector : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__KydLocationSelector;

    // The table: 3 x 3 int32, per dimension the first ID, the last ID and the step.
    virtual std::int32_t* Address() = 0;
    virtual void setFirst(KydLocationPtr location, std::int32_t DimensionIndex = 0) = 0;
    virtual void setLast(KydLocationPtr location, std::int32_t DimensionIndex = 0) = 0;
    virtual void setStepSize(std::int32_t step, std::int32_t DimensionIndex = 0) = 0;
    virtual std::int32_t StepSize(std::int32_t DimensionIndex = 0) = 0;
    virtual KydLocationPtr Last(std::int32_t DimensionIndex = 0) = 0;
    virtual KydLocationPtr First(std::int32_t DimensionIndex = 0) = 0;
    // 1 + (last - first) / step rounded half to even; 1 when below 1 or on any error.
    virtual std::int32_t Count(std::int32_t DimensionIndex = 0) = 0;
};

class _KydTimeSelector : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID__KydTimeSelector;

    // The table: three doubles, the first and the last Julian day and the step in days.
    virtual double* Address() = 0;
    virtual void setFirst(KydTimePtr time) = 0;
    virtual void setLast(KydTimePtr time) = 0;
    virtual KydTimePtr First() = 0;
    virtual KydTimePtr Last() = 0;
    virtual void setStepSize(double days) = 0;
    virtual double StepSize() = 0;
    // 1 + whole part of (last - first) / step; 1 when below 1 or on any error.
    virtual std::int32_t Count() = 0;
};

}  // namespace kyd::chart
