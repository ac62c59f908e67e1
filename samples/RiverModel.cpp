// The river water-quality model: geometry, boundary conditions, routing and reactions.
#include "samples/RiverModel.h"

#include <algorithm>
#include <cmath>

namespace kyd::samples {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Geometry: the main river (48 segments of 600 m) and the tributary (12 segments of 500 m),
// which flows into main segment 20 (12 000 m from the main river's start).
constexpr int kMainSegments = 48;
constexpr int kTribSegments = 12;
constexpr double kMainLength = 600.0;
constexpr double kTribLength = 500.0;
// Main segment 20 receives the mix of main segment 19 and the tributary's last segment, index 59.
constexpr int kConfluence = 20;
constexpr double kMainWidth = 35.0;
constexpr double kTribWidth = 12.0;
// A wastewater outfall discharges into main segment 10 (6 000 m).
constexpr int kOutfall = 10;

// Flood waves travel at these speeds (m/s).
constexpr double kMainCelerity = 1.5;
// The celerities delay each segment's inflow by its travel time from the upstream end.
constexpr double kTribCelerity = 1.2;

// Transport time step (s): small enough for the upwind scheme at the highest velocities.
constexpr double kStepSeconds = 120.0;

// Reaction rates at 20 oC, per day, and their temperature factors.
constexpr double kBodDecay = 0.35;
constexpr double kBodTheta = 1.047;
constexpr double kReaerationTheta = 1.024;
constexpr double kRespiration = 1.8;  // mg/l/day
constexpr double kRespirationTheta = 1.07;
constexpr double kProduction = 6.0;      // mg/l/day at noon-time peak
constexpr double kSedimentDemand = 1.2;  // g O2/m2/day
constexpr double kHeatExchange = 1.8;    // per day

// Both branches share one set of arrays: indices 0 to 47 are the main river, and 48 to 59 are the
// tributary.
bool isMain(int s) { return s < kMainSegments; }

// The second fmod and the added 24 map negative hours into 0 to 24. For example, -3 gives fmod -3,
// then 21, then 21.
double hourOfDay(double hours) { return std::fmod(std::fmod(hours, 24.0) + 24.0, 24.0); }

// A daily sine peaking at `peakHour`.
double daily(double hours, double peakHour) {
    // The +6 shift puts the sine's argument at pi/2 exactly at peakHour, so the value is 1 there
    // and -1 twelve hours later. For example, with peakHour 15 at 15:00, 2*pi*6/24 = pi/2.
    return std::sin(2 * kPi * (hourOfDay(hours) - peakHour + 6) / 24);
}

// The flood waves at the upstream ends (fraction of their peak, 0..1).
double mainWave(double hours) { return std::exp(-std::pow((hours - 60) / 10, 2)); }
// These are Gaussian pulses that equal 1 at 60 h (main) and 66 h (tributary), and fall to e^-1 at
// 10 h and 8 h from their peaks.
double tribWave(double hours) { return std::exp(-std::pow((hours - 66) / 8, 2)); }

// The main river's base flow of 22 m3/s rises to 60 at the wave's peak; the tributary rises from 5
// to 14.
double mainInflow(double hours) { return 22.0 + 38.0 * mainWave(hours); }
double tribInflow(double hours) { return 5.0 + 9.0 * tribWave(hours); }

// Oxygen saturation in fresh water (mg/l) at temperature t (oC).
double oxygenSaturation(double t) {
    // At 20 oC this gives 14.652 - 8.2044 + 3.1964 - 0.6222 = 9.02 mg/l.
    return 14.652 - 0.41022 * t + 0.007991 * t * t - 0.000077774 * t * t * t;
}

// Water temperature towards which the surface exchange drives the river: a daily cycle and
// a warming week.
double equilibriumTemperature(double hours) {
    // This peaks at 15:00 and climbs by 0.25 oC per day.
    return 18.5 + 4.5 * daily(hours, 15) + 0.25 * hours / 24;
}

double mainBoundaryTemperature(double hours) {
    // The flood wave cools the boundary water by up to 2 oC at its peak.
    return 16.5 + 2.0 * daily(hours, 16) + 0.2 * hours / 24 - 2.0 * mainWave(hours);
}

double tribBoundaryTemperature(double hours) {
    return 15.0 + 1.5 * daily(hours, 16) + 0.2 * hours / 24 - 1.5 * tribWave(hours);
}

double mainBoundaryBod(double) { return 2.0; }
// Tributary BOD rises from 4.5 to 7.5 mg/l at the peak of its wave.
double tribBoundaryBod(double hours) { return 4.5 + 3.0 * tribWave(hours); }

// BOD load of the outfall (g/s): more by day.
double outfallLoad(double hours) { return 150.0 * (1 + 0.4 * daily(hours, 13)); }

// Photosynthetic oxygen production (mg/l/day), daylight 06:00 to 20:00.
double production(double hours) {
    double h = hourOfDay(hours);
    // Production rises from 0 at 06:00 to 6.0 at 13:00 and falls back to 0 at 20:00.
    return h < 6 || h > 20 ? 0.0 : kProduction * std::sin(kPi * (h - 6) / 14);
}

}  // namespace

RiverModel::RiverModel(double startHours) : hours_(startHours) {
    const int n = segmentCount();
    temperature_.resize(n);
    oxygen_.resize(n);
    bod_.resize(n);
    for (int s = 0; s < n; ++s) {
        const double t =
            isMain(s) ? mainBoundaryTemperature(startHours) : tribBoundaryTemperature(startHours);
        temperature_[s] = t;
        // Each segment starts at its branch's boundary temperature and BOD, with oxygen at 90 % of
        // saturation (about 8.1 mg/l at 20 oC).
        oxygen_[s] = 0.9 * oxygenSaturation(t);
        bod_[s] = isMain(s) ? mainBoundaryBod(startHours) : tribBoundaryBod(startHours);
    }
}

int RiverModel::segmentCount() { return kMainSegments + kTribSegments; }

const std::vector<std::string>& RiverModel::parameterNames() {
    // The order must match enum Parameter, because writers pair name p with value index p.
    static const std::vector<std::string> names = {"Discharge (m3/s)", "Temperature (oC)",
                                                   "Oxygen (mg/l)", "BOD5 (mg/l)",
                                                   "O2 saturation (%)"};
    return names;
}

const std::vector<std::string>& RiverModel::parameterDescriptions() {
    static const std::vector<std::string> descriptions = {
        "River discharge",
        "Water temperature",
        "Dissolved oxygen",
        "Biochemical oxygen demand in five days",
        "Dissolved oxygen as a share of saturation",
    };
    return descriptions;
}

const std::vector<Station>& RiverModel::stations() {
    // Each segment index is the distance in the name divided by the segment length, rounded down.
    // For example, 6000/600 = 10, and for TRIB_5700, 5700/500 = 11.4 gives 11, which is then
    // offset by 48.
    static const std::vector<Station> stations = {
        {"RIVER_0", "Main river, upstream boundary", 0},
        {"RIVER_1200", "Main river at 1.2 km", 2},
        {"RIVER_6000", "Main river at the wastewater outfall", 10},
        {"RIVER_11400", "Main river just above the tributary", 19},
        {"RIVER_12600", "Main river just below the tributary", 21},
        {"RIVER_18000", "Main river at 18 km", 30},
        {"RIVER_24000", "Main river at 24 km", 40},
        {"RIVER_28200", "Main river, downstream end", 47},
        {"TRIB_300", "Tributary, upstream boundary", kMainSegments + 0},
        {"TRIB_3000", "Tributary at 3 km", kMainSegments + 6},
        {"TRIB_5700", "Tributary mouth", kMainSegments + 11},
    };
    return stations;
}

std::string RiverModel::segmentDescription(int s) {
    const bool main = isMain(s);
    const int i = main ? s : s - kMainSegments;
    const double length = main ? kMainLength : kTribLength;
    // For example, s = 50 gives i = 2 on the tributary, so the text is "Tributary 1000-1500 m".
    return std::string(main ? "Main river" : "Tributary") + " " +
           std::to_string(static_cast<int>(i * length)) + "-" +
           std::to_string(static_cast<int>((i + 1) * length)) + " m";
}

RiverModel::Hydraulics RiverModel::hydraulicsOf(int s, double hours) const {
    double discharge, velocity, width;
    if (isMain(s)) {
        // x is the segment's midpoint. The inflow is read at the time it left the upstream end;
        // for s = 0, x = 300 m, a delay of 200 s.
        const double x = (s + 0.5) * kMainLength;
        discharge = mainInflow(hours - x / kMainCelerity / 3600);
        if (s >= kConfluence) {
            const double fromMouth = x - kConfluence * kMainLength;
            // The tributary's water has travelled the whole tributary (6000/1.2 = 5000 s) plus the
            // main river below the confluence. For s = 20, fromMouth = 300 m, so travel = 5200 s.
            const double travel =
                (kTribSegments * kTribLength) / kTribCelerity + fromMouth / kMainCelerity;
            discharge += tribInflow(hours - travel / 3600);
        }
        // Depth follows from continuity. For Q = 22, v = 0.26*22^0.4 = 0.895 m/s and depth =
        // 22/(0.895*35) = 0.70 m.
        velocity = 0.26 * std::pow(discharge, 0.4);
        width = kMainWidth;
    } else {
        const double y = (s - kMainSegments + 0.5) * kTribLength;
        discharge = tribInflow(hours - y / kTribCelerity / 3600);
        velocity = 0.30 * std::pow(discharge, 0.4);
        width = kTribWidth;
    }
    return {discharge, velocity, discharge / (velocity * width)};
}

void RiverModel::advance(double hours) {
    const double end = hours_ + hours;
    // The 1e-9 tolerance keeps rounding drift from adding a tiny extra step, and the last step is
    // shortened to land on end. For example, advance(1) makes 30 steps of 120 s.
    while (hours_ < end - 1e-9) {
        const double seconds = std::min(kStepSeconds, (end - hours_) * 3600);
        step(seconds);
        hours_ += seconds / 3600;
    }
}

void RiverModel::step(double seconds) {
    const int n = segmentCount();
    const double days = seconds / 86400;
    // All boundary values and forcings are taken at the step's start time.
    const double t = hours_;
    // New values go into separate arrays, so every segment's upstream input, including the
    // tributary mouth at the confluence, is still the previous step's value.
    std::vector<double> temperature(n), oxygen(n), bod(n);
    const int tribMouth = kMainSegments + kTribSegments - 1;

    for (int s = 0; s < n; ++s) {
        const Hydraulics h = hydraulicsOf(s, t);
        const double length = isMain(s) ? kMainLength : kTribLength;

        // What flows in from upstream: a boundary, the segment above, or at the confluence the
        // mixture of the main river and the tributary.
        double inT, inO, inB;
        if (s == 0 || s == kMainSegments) {
            inT = s == 0 ? mainBoundaryTemperature(t) : tribBoundaryTemperature(t);
            // Boundary water enters at 95 % of saturation on the main river and 88 % on the
            // tributary.
            inO = (s == 0 ? 0.95 : 0.88) * oxygenSaturation(inT);
            inB = s == 0 ? mainBoundaryBod(t) : tribBoundaryBod(t);
        } else if (s == kConfluence) {
            // Inflows are mixed in proportion to the discharges of segment 19 and the tributary
            // mouth.
            const double qMain = hydraulicsOf(s - 1, t).discharge;
            const double qTrib = hydraulicsOf(tribMouth, t).discharge;
            const double total = qMain + qTrib;
            inT = (qMain * temperature_[s - 1] + qTrib * temperature_[tribMouth]) / total;
            inO = (qMain * oxygen_[s - 1] + qTrib * oxygen_[tribMouth]) / total;
            inB = (qMain * bod_[s - 1] + qTrib * bod_[tribMouth]) / total;
        } else {
            inT = temperature_[s - 1];
            inO = oxygen_[s - 1];
            inB = bod_[s - 1];
        }
        // Upwind advection needs a Courant number of at most 1. At the highest main discharge (74
        // m3/s), v = 1.45 m/s, giving 0.29; the tributary's highest is 0.21.
        const double courant = h.velocity * seconds / length;
        // Each value moves the fraction `courant` of the way towards its inflow.
        double T = temperature_[s] - courant * (temperature_[s] - inT);
        double O = oxygen_[s] - courant * (oxygen_[s] - inO);
        double B = bod_[s] - courant * (bod_[s] - inB);

        if (s == kOutfall) {
            // Load spread over the segment's volume: g/s / m3 = mg/l per second.
            const double volume = h.discharge / h.velocity * length;
            B += outfallLoad(t) / volume * seconds;
        }

        // Reactions.
        const double theta = T - 20;
        // Rates are per day at 20 oC and are scaled by theta^(T-20). Reactions use the values
        // after advection.
        const double decay = kBodDecay * std::pow(kBodTheta, theta) * B;
        // The rate is capped at 8 per day. For v = 0.895 and depth 0.70 it gives 3.93*0.946/0.588
        // = 6.3.
        const double reaeration =
            std::min(8.0, 3.93 * std::sqrt(h.velocity) / std::pow(h.depth, 1.5)) *
            std::pow(kReaerationTheta, theta);
        const double saturation = oxygenSaturation(T);
        // Sediment demand per square metre divided by depth gives mg/l per day; for example,
        // 1.2/0.70 = 1.7.
        O += days * (-decay + reaeration * (saturation - O) + production(t) -
                     kRespiration * std::pow(kRespirationTheta, theta) - kSedimentDemand / h.depth);
        B -= days * decay;
        // Each 120 s step (0.00139 days) closes 0.25 % of the gap to the equilibrium temperature.
        T += days * kHeatExchange * (equilibriumTemperature(t) - T);

        temperature[s] = T;
        // Oxygen and BOD are clamped at 0 so that large demands cannot drive them negative.
        oxygen[s] = std::max(0.0, O);
        bod[s] = std::max(0.0, B);
    }
    // Swapping installs the new state; the old arrays are freed when the locals go out of scope.
    temperature_.swap(temperature);
    oxygen_.swap(oxygen);
    bod_.swap(bod);
}

std::vector<float> RiverModel::segmentValues() const {
    const int n = segmentCount();
    std::vector<float> values(static_cast<size_t>(n) * kParameterCount);
    for (int s = 0; s < n; ++s) {
        float* v = values.data() + static_cast<size_t>(s) * kParameterCount;
        // Discharge is not stored, so it is recomputed at the current time.
        v[kDischarge] = static_cast<float>(hydraulicsOf(s, hours_).discharge);
        v[kTemperature] = static_cast<float>(temperature_[s]);
        v[kOxygen] = static_cast<float>(oxygen_[s]);
        v[kBod] = static_cast<float>(bod_[s]);
        v[kOxygenSaturation] =
            static_cast<float>(100 * oxygen_[s] / oxygenSaturation(temperature_[s]));
    }
    return values;
}

std::vector<float> RiverModel::stationValues() const {
    const std::vector<float> segments = segmentValues();
    std::vector<float> values;
    values.reserve(stations().size() * kParameterCount);
    for (const Station& station : stations()) {
        auto first =
            segments.begin() + static_cast<std::ptrdiff_t>(station.segment) * kParameterCount;
        // Copies each station's segment block of kParameterCount values, in the order of
        // stations().
        values.insert(values.end(), first, first + kParameterCount);
    }
    return values;
}

}  // namespace kyd::samples
