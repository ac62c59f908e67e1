// The rows and texts of the table-shaped sample files.
#include "samples/SampleTable.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace kyd::samples {

namespace {

constexpr double kJulianOfDateZero = 2415018.5;     // 1899-12-30 00:00
constexpr long long kDateValueOfUnixEpoch = 25569;  // 1970-01-01
constexpr long long kMinutesPerDay = 1440;

long long floorDiv(long long a, long long b) {
    // Rounds towards negative infinity, so floorDiv(-1, 1440) is -1 where plain division gives 0.
    // Times before 1899-12-30 then fall on the previous day, at minute 1439.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string SampleTime::text() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:00", year, month, day, hour,
                  minute);
    return buffer;
}

SampleTime sampleTimeOf(double julian) {
    // Rounding to whole minutes before splitting means a value a hair below a minute boundary
    // lands on that minute instead of the one before it.
    const long long minutes = std::llround((julian - kJulianOfDateZero) * kMinutesPerDay);
    const long long day = floorDiv(minutes, kMinutesPerDay);
    const long long minuteOfDay = minutes - day * kMinutesPerDay;
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{day - kDateValueOfUnixEpoch}}};
    SampleTime t;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<int>(static_cast<unsigned>(date.month()));
    t.day = static_cast<int>(static_cast<unsigned>(date.day()));
    t.hour = static_cast<int>(minuteOfDay / 60);
    t.minute = static_cast<int>(minuteOfDay % 60);
    // dateValue holds whole days only; the time of day is kept in hour and minute.
    t.dateValue = static_cast<double>(day);
    return t;
}

std::string valueText(float value) {
    char buffer[64];
    // Fixed notation with no precision argument gives the shortest text that reads back as the
    // same float. The call fails only when that text does not fit in 64 characters.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) throw std::runtime_error("A value does not fit its text");
    return std::string(buffer, result.ptr);
}

SampleTable::SampleTable(const SampleLayout& layout)
    : parameters_(layout.parameterNames),
      stations_(layout.stationNames),
      startJulian_(layout.startJulian) {}

std::vector<SampleRow> SampleTable::rowsOf(const SampleStep& step) const {
    std::vector<SampleRow> rows;
    // Hours are counted from the layout's start and rounded. A step at 6 h is kept (6 % 3 == 0),
    // and one at 7 h returns no rows.
    const long long hour = std::llround((step.julian - startJulian_) * 24);
    if (hour % kHourStep != 0) return rows;
    const std::size_t nPars = parameters_.size();
    // Only the station values are checked and used; the step's segment values play no part here.
    if (step.stations.size() != nPars * stations_.size())
        throw std::runtime_error("A step's station values do not fit the layout");
    const SampleTime time = sampleTimeOf(step.julian);
    rows.reserve(step.stations.size());
    for (std::size_t s = 0; s < stations_.size(); ++s)
        for (std::size_t p = 0; p < nPars; ++p)
            rows.push_back({&parameters_[p], &stations_[s], time, step.stations[p + nPars * s]});
    return rows;
}

}  // namespace kyd::samples
