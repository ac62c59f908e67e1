// The inputs of the export writers: shape check, missing values, time-step dates.
#include "viewer/dataset/ExportData.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/runtime/DateParse.h"
#include "viewer/dataset/DatasetText.h"

namespace kyd::dataset {

namespace {

constexpr double kMissingTolerance = 0.0001;

}  // namespace

bool ExportSelection::isMissing(float v) const {
    return std::fabs(static_cast<double>(v) - dblMisVal) <= kMissingTolerance;
}

void ExportSelection::checkShape() const {
    const std::array<std::int32_t, 3> wanted{nLoc(), nPar(), nTim()};
    if (sngValue.count != wanted || !sngValue.consistent())
        throw std::runtime_error(
            "The value array does not hold one value for every selected location, parameter "
            "and time step (" +
            std::to_string(sngValue.count[0]) + " x " + std::to_string(sngValue.count[1]) + " x " +
            std::to_string(sngValue.count[2]) + " for " + std::to_string(wanted[0]) + " x " +
            std::to_string(wanted[1]) + " x " + std::to_string(wanted[2]) + ")");
}

double exportDateValue(const std::string& timeText) {
    if (const auto date = platform::runtime::parseDate(timeText)) return *date;
    if (const auto number = strictNumber(timeText); number && std::isfinite(*number))
        return *number;
    throw std::runtime_error("Type mismatch: the time step '" + timeText + "' is not a date");
}

}  // namespace kyd::dataset
