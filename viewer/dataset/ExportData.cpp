// The inputs of the export writers: shape check, missing values, time-step dates.
#include "viewer/dataset/ExportData.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/runtime/DateParse.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

namespace {

// Database tables count a value this close to the missing value as missing.
constexpr double kMissingTolerance = 0.0001;

}  // namespace

bool ExportSelection::isMissing(float v) const {
    // NaN and infinities are no values a table can hold: they count as missing.
    if (!std::isfinite(v)) return true;
    // With missing value -999, a value of exactly -999 counts as missing and -998.5 does not.
    return std::fabs(static_cast<double>(v) - dblMisVal) <= kMissingTolerance;
}

std::int64_t ExportSelection::nonFiniteCount() const {
    std::int64_t count = 0;
    for (const float v : sngValue.values)
        if (!std::isfinite(v)) ++count;
    return count;
}

void ExportSelection::checkShape() const {
    const std::array<std::int32_t, 3> wanted{nLoc(), nPar(), nTim()};
    // Both the counts per dimension and the array's own consistency must hold.
    if (sngValue.count != wanted || !sngValue.consistent())
        throw std::runtime_error(
            "The value array does not hold one value for every selected location, parameter "
            "and time step (" +
            std::to_string(sngValue.count[0]) + " x " + std::to_string(sngValue.count[1]) + " x " +
            std::to_string(sngValue.count[2]) + " for " + std::to_string(wanted[0]) + " x " +
            std::to_string(wanted[1]) + " x " + std::to_string(wanted[2]) + ")");
}

void ExportSelection::checkShape(const ValueBlocks& source) const {
    if (source.nLoc() == nLoc() && source.nPar() == nPar() && source.nTim() == nTim()) return;
    throw std::runtime_error(
        "The values read do not hold one value for every selected location, parameter and time "
        "step (" +
        std::to_string(source.nLoc()) + " x " + std::to_string(source.nPar()) + " x " +
        std::to_string(source.nTim()) + " for " + std::to_string(nLoc()) + " x " +
        std::to_string(nPar()) + " x " + std::to_string(nTim()) + ")");
}

double ExportSelection::timeDate(std::int32_t t) const {
    // The source's dates are used only for a t inside their list; any other t falls back to
    // reading the text, where at() throws for a t outside strTim.
    if (dblTimDates != nullptr && t >= 0 && static_cast<std::size_t>(t) < dblTimDates->size())
        return (*dblTimDates)[static_cast<std::size_t>(t)];
    return exportDateValue(strTim.items.at(static_cast<std::size_t>(t)));
}

void ExportSelection::checkDistinctTimes() const {
    // The keys view strTim's texts, which stay unchanged while the map is in use.
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(strTim.items.size());
    for (std::size_t t = 0; t < strTim.items.size(); ++t) {
        // emplace keeps the first index for a repeated text, so equal steps 0 and 3 are reported
        // as time steps 1 and 4.
        const auto [it, fresh] = seen.emplace(strTim.items[t], t);
        if (fresh) continue;
        throw std::runtime_error(
            "The time steps " + std::to_string(it->second + 1) + " and " + std::to_string(t + 1) +
            " both read '" + strTim.items[t] +
            "' in the date format: they cannot be told apart in the export. Choose a date format "
            "with the time of day (General/DateFormat in the settings file, for instance "
            "YYYY-MM-DD HH:MM:SS)");
    }
}

double exportDateValue(const std::string& timeText) {
    if (const auto date = platform::runtime::parseDate(timeText)) return *date;
    // A text the date rules reject but that spells a finite number, such as "45000.5", is taken as
    // the date value itself.
    if (const auto number = strictNumber(timeText); number && std::isfinite(*number))
        return *number;
    throw std::runtime_error("Type mismatch: the time step '" + timeText + "' is not a date");
}

}  // namespace kyd::dataset
