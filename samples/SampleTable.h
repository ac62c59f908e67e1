// The share of the results that the table-shaped sample files hold (the fixed-format text file,
// the dBase table and the database table): every third hour of the history stations, one row
// per parameter, station and time. Also the texts those files write for times and values.
#pragma once

#include <string>
#include <vector>

#include "samples/SampleWriter.h"

namespace kyd::samples {

// A moment of the output, to the minute.
struct SampleTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    double dateValue = 0;  // the day, as days since 1899-12-30 (no time of day)

    int hhmm() const { return hour * 100 + minute; }
    // "yyyy-mm-dd hh:mm:ss"
    std::string text() const;
};

// The calendar time of a Julian day, rounded to the minute.
SampleTime sampleTimeOf(double julian);

// The shortest text with a decimal point that reads back as the same float ("12.5", "0.0012").
std::string valueText(float value);

struct SampleRow {
    const std::string* parameter = nullptr;
    const std::string* station = nullptr;
    SampleTime time;
    float value = 0;
};

class SampleTable {
  public:
    static constexpr int kHourStep = 3;  // the tables hold every third hour

    explicit SampleTable(const SampleLayout& layout);

    // The rows of one step, station by station and within each station parameter by parameter;
    // empty for the steps the tables leave out.
    std::vector<SampleRow> rowsOf(const SampleStep& step) const;

  private:
    std::vector<std::string> parameters_;
    std::vector<std::string> stations_;
    double startJulian_;
};

}  // namespace kyd::samples
