// KydFile: the values of one parameter for a selection, with the labels and positions of the
// selected locations (made once per distinct location selection).
#include <algorithm>
#include <limits>
#include <map>

#include "chartserver/model/CaptionText.h"
#include "chartserver/reader/KydFile.h"
#include "chartserver/reader/KydSelectors.h"
#include "chartserver/reader/ReaderLibrary.h"
#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

// Subtracted from a Julian date to get the value Variant::date receives.
constexpr double kJulianOfDateZero = 2415018.5;
constexpr std::size_t kFileNamePadding = 256;
// Dimensions 0..2 of the result hold the locations, and dimension 3 holds the time.
constexpr std::int32_t kLocationDimensions = 3;
constexpr std::int32_t kTimeDimension = 3;

// Multiplies two non-negative counts in 64 bits and raises OutOfMemory above the 32-bit maximum.
// For example, 50000 × 50000 = 2.5e9 raises.
std::int32_t checkedProduct(std::int64_t a, std::int64_t b) {
    const std::int64_t product = a * b;
    if (product > std::numeric_limits<std::int32_t>::max())
        throw com::ComError(com::errors::OutOfMemory, "KydObjects10", "Out of memory");
    return static_cast<std::int32_t>(product);
}

}  // namespace

vitrum::DArrayPtr KydFile::values(std::int32_t parameterIndex, KydLocationSelectorPtr locations,
                                  KydTimeSelectorPtr times) {
    // A missing selector means all locations, or all times.
    if (!locations) locations = AllLocationsSelector();
    if (!times) times = AllTimesSelector();
    auto parameterIds = ParameterIDs();
    auto parameterNames = ParameterNames();

    auto result = std::make_shared<vitrum::DArray>();
    result->setTypeNumber(vitrum::daSingle);
    std::int32_t total = 1;
    for (std::int32_t d = 0; d < kLocationDimensions; ++d) {
        result->setCount(locations->Count(d), d);
        total = checkedProduct(total, locations->Count(d));
    }
    result->setDateTimeDimension(kTimeDimension);
    const std::int32_t timeCount = times->Count();
    // With a single time, dimension 3 gets no count and total is not multiplied by it.
    if (timeCount > 1) {
        result->setCount(timeCount, kTimeDimension);
        total = checkedProduct(total, timeCount);
    }
    // The capacity is twice the count: room to grow along the time dimension in place.
    const std::int64_t capacity = 2 * static_cast<std::int64_t>(total);
    // When doubling would pass the 32-bit maximum, only total is allocated. For example, a total
    // of 1.5e9 gets exactly 1.5e9.
    result->AllocateMemory(capacity > std::numeric_limits<std::int32_t>::max()
                               ? total
                               : static_cast<std::int32_t>(capacity));

    // An index outside the parameter list is sent to the library as identifier -1, and the caption
    // then has no parameter name.
    const bool parameterKnown =
        parameterNames && parameterIndex >= 0 && parameterIndex < parameterNames->Count(-1);
    std::int32_t parameterId =
        parameterKnown && parameterIds ? parameterIds->ValueAsLong(parameterIndex) : -1;
    // The result's null value, as a float, is what GETMAT is given as the value for missing data.
    float missing = static_cast<float>(result->NullValue().toDouble());
    if (fileExists()) {
        const ReaderFunctions& reader = readerLibrary();
        std::string name = path_ + std::string(kFileNamePadding, ' ');
        std::int32_t zero = 0, one = 1, error = 0;
        std::int16_t work[128] = {};
        // The location selector's table and the time selector's table are passed as they are. The
        // time table's element 0 is read below as the first selected Julian date.
        reader.GETMAT(name.c_str(), &zero, &parameterId, locations->Address(), times->Address(),
                      &missing, &one, &total, static_cast<float*>(result->Address(0)), &error,
                      work);
    } else {
        // Without a file the result keeps its full shape, caption and labels, but holds only null
        // values.
        result->FillWithNullValue();
    }

    const double first = times->Address()[0];
    result->setDateTime0(com::Variant::date(first - kJulianOfDateZero));
    result->setStepSize(times->StepSize(), kTimeDimension);

    const std::string parameterName =
        parameterKnown ? parameterNames->Value1D(parameterIndex).toString() : std::string();
    auto labels = labelsOf(*locations);
    std::string caption = parameterName;
    // One time appends the formatted date to the parameter name. Otherwise, one location on
    // dimension 0 appends its label. In every other case, the caption is the parameter name alone.
    if (timeCount == 1) {
        vitrum::DateTimeX when;
        when.setJulianDate(first);
        caption += " " + when.Value("yyyy mmm dd hh:mm");
    } else if (locations->Count(0) == 1) {
        caption += " " + labels->Value1D(0).toString();
    }
    result->setCaption(caption, -1);
    result->setName(caption);

    const QuantityUnit split = splitQuantityUnit(parameterName);
    result->setQuantity(split.quantity, -1);
    std::string unit;
    // The file's trimmed unit is preferred, and the unit split from the name is used only when
    // that is empty.
    if (parameterKnown && parameterUnits_)
        unit = trimmed(parameterUnits_->Value1D(parameterIndex).toString());
    result->setUnit(unit.empty() ? split.unit : unit, -1);

    result->setLabels(labels, 0, 0);
    // Positions are attached only when extraction is on and positionsOf made them.
    if (extractPositions_) {
        if (auto positions = positionsOf(*locations, labels))
            result->setPositionArray(positions, 0);
    }
    for (std::int32_t d = 0; d < kLocationDimensions; ++d) result->setQuantity("Location", d);
    result->setQuantity("Time", kTimeDimension);
    return result;
}

// The first nine integers of the selector's table form the cache key. Selections with equal tables
// get the same label array, shared rather than copied.
vitrum::DArrayPtr KydFile::labelsOf(_KydLocationSelector& selector) {
    SelectionKey key;
    std::copy_n(selector.Address(), key.size(), key.begin());
    if (auto found = labelCache_.find(key); found != labelCache_.end()) return found->second;

    std::int32_t counts[kLocationDimensions];
    auto labels = std::make_shared<vitrum::DArray>();
    labels->setTypeNumber(vitrum::daString);
    for (std::int32_t d = 0; d < kLocationDimensions; ++d) {
        counts[d] = selector.Count(d);
        labels->setCount(counts[d], d);
    }
    labels->AllocateMemoryIfNecessary();

    // Element j of dimension 0 is the location whose identifier is first + j * step: the
    // location the values of that element come from (the first of that identifier in the list;
    // none gives an empty label). The files have one location dimension: the elements beyond
    // the first of dimensions 1 and 2 have no location.
    auto names = LocationNames();
    auto ids = LocationIDs();
    if (names && ids) {
        std::map<std::int32_t, std::int32_t> indexOfId;
        // The walk runs backwards, so a repeated identifier maps to its lowest position. For
        // example, identifier 7 at positions 2 and 5 maps to 2.
        for (std::int32_t i = names->Count(-1) - 1; i >= 0; --i) indexOfId[ids->ValueAsLong(i)] = i;
        const std::int32_t* table = selector.Address();
        for (std::int32_t j = 0; j < counts[0]; ++j) {
            // table[0] is the first identifier and table[2] the step. For example, first 10, step
            // 10 and j 2 give identifier 30.
            const std::int64_t id =
                static_cast<std::int64_t>(table[0]) + static_cast<std::int64_t>(j) * table[2];
            // An identifier outside the 32-bit range has no location, so its label stays empty.
            if (id < std::numeric_limits<std::int32_t>::min() ||
                id > std::numeric_limits<std::int32_t>::max())
                continue;
            if (auto found = indexOfId.find(static_cast<std::int32_t>(id));
                found != indexOfId.end())
                labels->setValue1D(j, names->Value1D(found->second));
        }
    }
    labelCache_[key] = labels;
    return labels;
}

vitrum::DArrayPtr KydFile::positionsOf(_KydLocationSelector& selector,
                                       const vitrum::DArrayPtr& labels) {
    SelectionKey key;
    std::copy_n(selector.Address(), key.size(), key.begin());
    // The key is the same one labelsOf uses. A null result is cached too, so a selection with no
    // positions is not recomputed.
    if (auto found = positionCache_.find(key); found != positionCache_.end()) return found->second;

    std::vector<std::string> names;
    const std::int32_t n = labels->Count(-1);
    names.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) names.push_back(labels->Value1D(i).toString());
    vitrum::DArrayPtr positions;
    // The positions take the labels' shape and are filled in the labels' flat order.
    if (auto numbers = positionsFromNames(names)) {
        positions = std::make_shared<vitrum::DArray>();
        positions->setTypeNumber(vitrum::daSingle);
        for (std::int32_t d = 0; d < labels->DimensionCount(); ++d)
            positions->setCount(labels->Count(d), d);
        positions->AllocateMemoryIfNecessary();
        for (std::size_t i = 0; i < numbers->size(); ++i)
            positions->setValueAsSingle(static_cast<std::int32_t>(i), (*numbers)[i]);
        positions->setQuantity("Location", -1);
    }
    positionCache_[key] = positions;
    return positions;
}

}  // namespace kyd::chart
