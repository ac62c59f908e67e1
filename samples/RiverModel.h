// A small river water-quality model: a main river with a tributary joining it, cut into
// segments, with discharge and velocity from a routed flood wave, and temperature, oxygen and
// BOD carried downstream (upwind advection) while they react: BOD decays, oxygen is consumed
// and reaerated towards its temperature-dependent saturation, plants produce it by day, and
// the water warms and cools with the day. Deterministic: the same run gives the same numbers.
//
// The model only computes; writing its results is the business of the writers (see
// SampleWriter.h), which take the per-step arrays below.
#pragma once

#include <string>
#include <vector>

namespace kyd::samples {

// The model's output quantities, in the order of the result arrays.
enum Parameter { kDischarge, kTemperature, kOxygen, kBod, kOxygenSaturation, kParameterCount };

struct Station {
    std::string name;  // branch, "_", distance in metres from the branch's start
    std::string description;
    int segment;  // the segment whose values the station reports
};

class RiverModel {
  public:
    // The model clock starts at `startHours` (hours relative to the first output time).
    explicit RiverModel(double startHours);

    static int segmentCount();
    static const std::vector<std::string>& parameterNames();  // names with units
    static const std::vector<std::string>& parameterDescriptions();
    static const std::vector<Station>& stations();
    // A description of segment s (from 0): branch and distance range.
    static std::string segmentDescription(int s);

    double hours() const { return hours_; }

    // Runs the model on to hours() + `hours`.
    void advance(double hours);

    // values[p + kParameterCount * s] for every segment s.
    std::vector<float> segmentValues() const;
    // values[p + kParameterCount * k] for every station k.
    std::vector<float> stationValues() const;

  private:
    struct Hydraulics {
        double discharge;  // m3/s
        double velocity;   // m/s
        double depth;      // m
    };

    Hydraulics hydraulicsOf(int s, double hours) const;
    void step(double seconds);

    double hours_;
    std::vector<double> temperature_;  // oC
    std::vector<double> oxygen_;       // mg/l
    std::vector<double> bod_;          // mg/l
};

}  // namespace kyd::samples
