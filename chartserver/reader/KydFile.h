// KydFile: a binary result file seen through the reader library. Its parameter, location and
// time lists are loaded together on first use and kept; entries, selectors and the values of
// one parameter for a selection are made from them. Label arrays and positions of a location
// selection are made once per distinct selection.
#pragma once

#include <array>
#include <map>
#include <optional>

#include "chartserver/reader/ReaderInterfaces.h"

namespace kyd::chart {

class KydFile : public _KydFile {
  public:
    KydFile();
    ~KydFile() override;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::shared_ptr<vitrum::File> File() override;
    vitrum::DArrayPtr LocationNames() override;
    vitrum::DArrayPtr LocationIDs() override;
    vitrum::DArrayPtr LocationTypes() override;
    vitrum::DArrayPtr ParameterNames() override;
    vitrum::DArrayPtr ParameterTypes() override;
    vitrum::DArrayPtr ParameterUnits() override;
    vitrum::DArrayPtr ParameterIDs() override;
    vitrum::DArrayPtr Times() override;
    vitrum::DArrayPtr TimeTypes() override;
    KydLocationPtr Location(const std::string& Name, std::int32_t ID = -1) override;
    KeyedCollection<KydLocation> LocationCollection(const std::string& NamePattern) override;
    KydTimePtr Time(const com::Variant& DateTime = com::Variant::missing(),
                    std::int32_t Index = -1) override;
    KydTimePtr FirstTime() override;
    KydTimePtr LastTime() override;
    KydParameterPtr FirstParameter() override;
    KydParameterPtr LastParameter() override;
    std::int32_t TimeCount() override;
    std::int32_t LocationCount() override;
    std::int32_t ParameterCount() override;
    std::int32_t PeriodLengthInDays() override;
    KydParameterPtr Parameter(const std::string& Name, std::int32_t ID = -1) override;
    KeyedCollection<KydParameter> ParameterCollection(const std::string& NamePattern) override;
    KydLocationPtr FirstLocation(const std::string& Name = {}, std::int32_t ID = -1) override;
    KydLocationPtr LastLocation(const std::string& Name = {}, std::int32_t ID = -1) override;
    double TimeStepSize() override;
    std::int32_t LocationDimensionCount() override;
    KydLocationSelectorPtr AllLocationsSelector() override;
    KydTimeSelectorPtr AllTimesSelector() override;
    std::string Path() override { return path_; }
    void setPath(const std::string& path) override { path_ = path; }
    void CollectGeneralData() override;
    bool ExtractLocationPositions() override { return extractPositions_; }
    void setExtractLocationPositions(bool value) override { extractPositions_ = value; }

    // The values of the parameter at `parameterIndex` for a selection (Values of KydParameter).
    vitrum::DArrayPtr values(std::int32_t parameterIndex, KydLocationSelectorPtr locations,
                             KydTimeSelectorPtr times);

  private:
    using SelectionKey = std::array<std::int32_t, 9>;

    KydFilePtr self();
    bool fileExists() const;
    // The list, loaded first when needed; nothing when it is not made.
    vitrum::DArrayPtr list(const vitrum::DArrayPtr& made);
    // Raises 91 when the list is not made (no file): the counts fail then.
    static std::int32_t countOf(const vitrum::DArrayPtr& list);
    std::int32_t findByNameOrId(const vitrum::DArrayPtr& names, const vitrum::DArrayPtr& ids,
                                const std::string& name, std::int32_t id);
    // The step between the identifiers of the locations when they rise or fall evenly, else 1.
    std::int32_t identifierStep();
    vitrum::DArrayPtr labelsOf(_KydLocationSelector& selector);
    vitrum::DArrayPtr positionsOf(_KydLocationSelector& selector, const vitrum::DArrayPtr& labels);
    void loadTimes();
    void loadLocations();
    void loadParameters();

    std::string path_;
    bool extractPositions_ = true;
    vitrum::DArrayPtr times_, timeTypes_;
    vitrum::DArrayPtr locationNames_, locationTypes_, locationIds_;
    vitrum::DArrayPtr parameterNames_, parameterUnits_, parameterTypes_, parameterIds_;
    std::map<SelectionKey, vitrum::DArrayPtr> labelCache_;
    std::map<SelectionKey, vitrum::DArrayPtr> positionCache_;  // an empty pointer: no positions
};

// A new KydFile with its path set (NewKydFile of KydFunctions).
KydFilePtr newKydFile(const std::string& path);

}  // namespace kyd::chart
