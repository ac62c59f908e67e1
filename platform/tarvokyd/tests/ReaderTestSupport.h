// Helpers of the libTarvoKyd tests: small history and map files written byte by byte from the
// format description (the writer of the libzevozuv tests), and the reader's calls with the
// argument lists the chart server uses.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tarvokyd/tarvokyd.h"
#include "platform/zevozuv/tests/ZevozuvTestSupport.h"

namespace tarvotest {

using zvztest::PltContent;

inline constexpr double kJulianT0 = 2461192.5;  // 2026-06-01 00:00
inline constexpr double kHour = 1.0 / 24.0;
inline constexpr float kMissing = -999.0f;

// Value of parameter p, location l, record t (all from 0) in the fixtures.
inline float fixtureValue(int p, int l, int t) { return 1000.0f * p + 10.0f * l + 0.5f * t; }

// A history file: parameters "Discharge (m3/s)", "Oxygen [mg/l]", "Flag"; locations with the
// given identifiers named "KM <id>"; `nTimes` hourly records from T0.
inline PltContent historyContent(const std::vector<int32_t>& ids, int nTimes) {
    PltContent c;
    c.lines = {"Reader test", "", "", "T0: 2026.06.01 00:00:00  (scu=    3600s)"};
    c.pars = {"Discharge (m3/s)", "Oxygen [mg/l]", "Flag"};
    for (int32_t id : ids) c.locs.emplace_back(id, "KM " + std::to_string(id));
    for (int t = 0; t < nTimes; ++t) {
        std::vector<float> values;
        for (size_t l = 0; l < ids.size(); ++l)
            for (int p = 0; p < 3; ++p) values.push_back(fixtureValue(p, static_cast<int>(l), t));
        c.records.emplace_back(t, values);
    }
    return c;
}

// The reader's calls, as KydFile makes them.
struct Reader {
    std::string file;  // the path; calls pass it followed by 256 blanks
    int32_t zero = 0, one = 1, error = -1;
    std::array<int16_t, 128> work{};

    std::string padded() const { return file + std::string(256, ' '); }

    std::array<int32_t, 5> dims(const char* dim) {
        std::array<int32_t, 5> d{9, 9, 9, 9, 9};
        int32_t isTime = std::string(dim) == "tim" ? 1 : 0;
        GETDIM(padded().c_str(), &zero, dim, &isTime, &zero, &zero, d.data(), &error, work.data());
        return d;
    }
    std::vector<double> times(int32_t capacity, double from = -1e30, double to = 1e30) {
        std::vector<double> t(static_cast<size_t>(capacity)),
            types(static_cast<size_t>(capacity), 9);
        double definition[2] = {from, to};
        int32_t count = -1;
        GETTME(padded().c_str(), &zero, definition, &one, &zero, &zero, &capacity, t.data(),
               types.data(), &count, &error, work.data());
        t.resize(static_cast<size_t>(std::max(count, 0)));
        return t;
    }
    // Names (21-byte fields) and identifiers of the locations matching `pattern`.
    std::vector<std::pair<std::string, int32_t>> locations(int32_t capacity,
                                                           const char* pattern = "*") {
        std::string names(static_cast<size_t>(capacity) * 21, '#');
        std::vector<int32_t> types(static_cast<size_t>(capacity), 9),
            ids(static_cast<size_t>(capacity));
        int32_t count = -1;
        GETLOC(file.c_str(), &zero, pattern, &one, &zero, &zero, &capacity, names.data(),
               types.data(), ids.data(), &count, &error, work.data());
        std::vector<std::pair<std::string, int32_t>> out;
        for (int32_t i = 0; i < count; ++i)
            out.emplace_back(names.substr(static_cast<size_t>(i) * 21, 21), ids[i]);
        return out;
    }
    // Name, unit (21-byte fields) and identifier of the parameters matching `pattern`.
    std::vector<std::array<std::string, 3>> parameters(int32_t capacity,
                                                       const char* pattern = "*") {
        std::string names(static_cast<size_t>(capacity) * 21, '#'), units = names;
        std::vector<int32_t> types(static_cast<size_t>(capacity), 9),
            ids(static_cast<size_t>(capacity));
        int32_t count = -1;
        GETPAR(padded().c_str(), &zero, pattern, &one, &zero, &zero, &capacity, &zero, names.data(),
               units.data(), types.data(), ids.data(), &count, &error, work.data());
        std::vector<std::array<std::string, 3>> out;
        for (int32_t i = 0; i < count; ++i)
            out.push_back({names.substr(static_cast<size_t>(i) * 21, 21),
                           units.substr(static_cast<size_t>(i) * 21, 21), std::to_string(ids[i])});
        return out;
    }
    // Values for a selection; `n` values are asked for (the product of the counts, normally).
    std::vector<float> values(int32_t parId, std::array<int32_t, 9> locSel,
                              std::array<double, 3> timeSel, int32_t n) {
        std::vector<float> v(static_cast<size_t>(n), 12345.0f);
        float missing = kMissing;
        GETMAT(padded().c_str(), &zero, &parId, locSel.data(), timeSel.data(), &missing, &one, &n,
               v.data(), &error, work.data());
        return v;
    }
};

inline std::string field(const std::string& text) {
    std::string out = text;
    out.resize(21, ' ');
    return out;
}

}  // namespace tarvotest
