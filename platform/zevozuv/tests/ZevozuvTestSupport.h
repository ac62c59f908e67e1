// Helpers of the libzevozuv tests: a temporary folder, an independent writer and reader of
// history and map files (plain streams, following the format description, not the library),
// and short-hands for calling the library.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/zevozuv/zevozuv.h"

namespace zvztest {

// A fresh folder for each test, removed afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zevozuv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

inline std::string padded(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

inline void putInt(std::string& out, int32_t v) { out.append(reinterpret_cast<char*>(&v), 4); }
inline void putFloat(std::string& out, float v) { out.append(reinterpret_cast<char*>(&v), 4); }

// A file's contents as the format describes them.
struct PltContent {
    std::array<std::string, 4> lines;
    std::vector<std::string> pars;
    std::vector<std::pair<int32_t, std::string>> locs;  // history files
    int32_t nSegs = 0;                                  // map files (when locs is empty)
    std::vector<std::pair<int32_t, std::vector<float>>> records;

    int32_t nLocs() const { return locs.empty() ? nSegs : static_cast<int32_t>(locs.size()); }
};

// The bytes of a history file (locs given) or a map file (nSegs given).
inline std::string pltBytes(const PltContent& c) {
    std::string out;
    for (const auto& line : c.lines) out += padded(line, 40);
    putInt(out, static_cast<int32_t>(c.pars.size()));
    putInt(out, c.nLocs());
    for (const auto& p : c.pars) out += padded(p, 20);
    for (const auto& [id, name] : c.locs) {
        putInt(out, id);
        out += padded(name, 20);
    }
    for (const auto& [t, values] : c.records) {
        putInt(out, t);
        for (float v : values) putFloat(out, v);
    }
    return out;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int32_t intAt(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

inline float floatAt(const std::string& bytes, size_t offset) {
    float v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The value a generated file holds for parameter p, location l, record t (all from 0).
inline float sampleValue(int p, int l, int t) { return static_cast<float>(p + 100 * l + 0.5 * t); }

inline std::vector<float> sampleRecord(int nPars, int nLocs, int t) {
    std::vector<float> values;
    for (int l = 0; l < nLocs; ++l) {
        for (int p = 0; p < nPars; ++p) values.push_back(sampleValue(p, l, t));
    }
    return values;
}

// A name block of `width` bytes per text.
inline std::string block(const std::vector<std::string>& texts, size_t width) {
    std::string out;
    for (const auto& t : texts) out += padded(t, width);
    return out;
}

inline int32_t openFile(const std::string& path) {
    return TVOFPLTGETDATASET(path.c_str(), static_cast<int32_t>(path.size()));
}

inline std::string lastErrorMessage() {
    char buffer[100] = {};
    TVOFGETLASTERRORMSG(buffer, sizeof buffer);
    return buffer;
}

// The texts of a name block read through the library, trailing blanks removed.
inline std::vector<std::string> splitBlock(const std::string& bytes, size_t width) {
    std::vector<std::string> out;
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
        std::string text = bytes.substr(i, width);
        text.erase(text.find_last_not_of(' ') + 1);
        out.push_back(text);
    }
    return out;
}

inline std::vector<std::string> parNames(int32_t handle, int32_t n) {
    std::string bytes(static_cast<size_t>(n) * 20, '#');
    EXPECT_NE(TVOFPLTGETPARS(&handle, &n, bytes.data(), 20), 0) << lastErrorMessage();
    return splitBlock(bytes, 20);
}

inline std::vector<std::string> locNames(int32_t handle, int32_t n) {
    std::string bytes(static_cast<size_t>(n) * 20, '#');
    EXPECT_NE(TVOFPLTGETLOCS(&handle, &n, bytes.data(), 20), 0) << lastErrorMessage();
    return splitBlock(bytes, 20);
}

inline std::vector<int32_t> locIds(int32_t handle, int32_t n) {
    std::vector<int32_t> ids(static_cast<size_t>(n), -1);
    EXPECT_NE(TVOFPLTGETINTIDS(&handle, &n, ids.data()), 0) << lastErrorMessage();
    return ids;
}

inline std::vector<double> julians(int32_t handle, int32_t n) {
    std::vector<double> out(static_cast<size_t>(n), -1);
    EXPECT_NE(TVOFPLTGETTIMES(&handle, &n, out.data()), 0) << lastErrorMessage();
    return out;
}

inline std::string headerLine(int32_t handle, int32_t line) {
    char buffer[1000];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_NE(TVOFPLTGETHEADERLINE(&handle, &line, buffer), 0) << lastErrorMessage();
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// Values of a selection read through the library; empty on failure.
inline std::vector<float> selection(int32_t handle, std::vector<int32_t> pars,
                                    std::vector<int32_t> locs, std::vector<int32_t> times) {
    int32_t np = static_cast<int32_t>(pars.size()), nl = static_cast<int32_t>(locs.size()),
            nt = static_cast<int32_t>(times.size());
    std::vector<float> values(pars.size() * locs.size() * times.size(), -1.0f);
    if (TVOFPLTGETSELECTIONFLOATS(&handle, &np, pars.data(), &nl, locs.data(), &nt, times.data(),
                                  values.data()) == 0) {
        return {};
    }
    return values;
}

// Julian day of a calendar date at midnight (1 January 2000 12:00 is 2451545.0).
inline double julianOf(int year, int month, int day) {
    // Days from 2000-01-01 by a plain count, enough for the dates used in the tests.
    auto daysFromCivil = [](int y, unsigned m, unsigned d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int>(doe) - 719468;  // days since 1970-01-01
    };
    return 2440587.5 +
           daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

}  // namespace zvztest
