// What the sample simulation hands to its writers: the layout of the results once, then the
// values of each output step. One writer per file format.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace kyd::samples {

struct SampleLayout {
    std::array<std::string, 3> runIds;        // run identification lines
    std::vector<std::string> parameterNames;  // with units, at most 20 characters
    std::vector<std::string> parameterDescriptions;
    std::vector<std::string> stationNames;  // history locations, identifiers 1..n
    std::vector<std::string> stationDescriptions;
    int segmentCount = 0;  // map segments
    std::vector<std::string> segmentDescriptions;
    double startJulian = 0;  // first output time
    double endJulian = 0;    // last output time
};

struct SampleStep {
    double julian = 0;                // the step's time as a Julian day
    std::span<const float> stations;  // values[p + nPars * station]
    std::span<const float> segments;  // values[p + nPars * segment]
};

class SampleWriter {
  public:
    virtual ~SampleWriter() = default;
    virtual void begin(const SampleLayout& layout) = 0;
    virtual void write(const SampleStep& step) = 0;
    virtual void finish() = 0;
};

}  // namespace kyd::samples
