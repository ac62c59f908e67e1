// What every export writer is given: the selected names, the time-step texts,
// the value block [location, parameter, time] and the missing value, with the
// reading of a time-step text as a date value and the missing-value test of
// the database writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"

namespace kyd::dataset {

class ValueBlocks;

struct ExportSelection {
    const StringList& strPar;
    const StringList& strLoc;
    const IntList& lngIndexFileLoc;  // location identifiers, history files only
    const StringList& strTim;        // the time steps as shown in the time-step list
    const ValueArray& sngValue;      // [location, parameter, time], read by position
    double dblMisVal;
    // The date values (or numbers) of the time steps, one per text of strTim;
    // without them the texts are read back as dates.
    const std::vector<double>* dblTimDates = nullptr;

    std::int32_t nPar() const { return strPar.count(); }
    std::int32_t nLoc() const { return strLoc.count(); }
    std::int32_t nTim() const { return strTim.count(); }

    // The value of location l, parameter p and time t, all counted from 0.
    float value(std::int32_t l, std::int32_t p, std::int32_t t) const {
        return sngValue
            .values[valueOffset(sngValue, static_cast<std::size_t>(l), static_cast<std::size_t>(p),
                                static_cast<std::size_t>(t))];
    }

    // A value within 0.0001 of the missing value counts as missing in database
    // tables, and so do NaN and the infinities.
    bool isMissing(float v) const;

    // The number of NaN and infinite values in the block.
    std::int64_t nonFiniteCount() const;

    // Throws std::runtime_error when the value block does not have one value
    // for every location, parameter and time step of the names.
    void checkShape() const;
    // The same for values read from source instead of the array.
    void checkShape(const ValueBlocks& source) const;

    // The date value of time step t (from 0): the source's own when given,
    // else its text read back. Throws std::runtime_error for a text that is no date.
    double timeDate(std::int32_t t) const;

    // Throws std::runtime_error naming the first two selected time steps whose
    // texts are equal: such steps cannot be told apart in the written file.
    void checkDistinctTimes() const;
};

// The date value of a time-step text, read by the system's date rules (a
// plain number is taken as a date value). Throws std::runtime_error for a text
// that is neither.
double exportDateValue(const std::string& timeText);

}  // namespace kyd::dataset
