// Shared fixture of the export tests: a small selection to export (two
// parameters, two locations, three time steps, one missing value), the export
// call, and reading a written file back through the dataset class's readers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DatasetTestSupport.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"

namespace kyd::dataset::test {

inline constexpr double kHalfPastTwelve = 12.5 / 24.0;
inline constexpr double kJulianOfDateZero = 2415018.5;
inline constexpr float kMissing = -999.99f;

struct Selection {
    StringList par = names({"BOD", "COD"});
    StringList loc = names({"Loc A", "Loc B"});
    IntList ids = ints({101, 202});
    StringList tim = names({"2001-01-01 00:00:00", "2001-01-01 12:30:00", "2001-01-02 00:00:00"});
    std::vector<double> dates = {kJan1, kJan1 + kHalfPastTwelve, kJan1 + 1};
    ValueArray values;

    // Value 100 t + 10 p + l + 0.25 (all from 1); Loc B, BOD at the second step is missing.
    Selection() { fill(0.25f); }
    void fill(float offset) {
        values = makeValueArray(loc.count(), par.count(), tim.count(), 0.0f);
        for (int l = 1; l <= loc.count(); ++l)
            for (int p = 1; p <= par.count(); ++p)
                for (int t = 1; t <= tim.count(); ++t)
                    values.at(l, p, t) = static_cast<float>(100 * t + 10 * p + l) + offset;
        if (loc.count() >= 2 && tim.count() >= 2) values.at(2, 1, 2) = kMissing;
    }
};

// Four locations, three parameters, five steps; names that hold separators
// and quotes, and awkward values (NaN, -Inf, 1e20, 0.0001, -0, a float whose
// shortest text is long) among values of 100 t + 10 p + l + offset.
inline Selection awkwardSelection(float offset) {
    Selection s;
    s.par = names({"BOD", "COD, total", "NH4 \"free\""});
    s.loc = names({"Loc A", "Loc B", "Loc;C", "Loc D"});
    s.ids = ints({1, 2, 3, 4});
    s.tim = names({"2001-01-01 00:00:00", "2001-01-01 12:30:00", "2001-01-02 00:00:00",
                   "2001-01-03 00:00:00", "2001-01-04 00:00:00"});
    s.dates = {kJan1, kJan1 + kHalfPastTwelve, kJan1 + 1, kJan1 + 2, kJan1 + 3};
    s.fill(offset);
    s.values.at(1, 1, 1) = std::numeric_limits<float>::quiet_NaN();
    s.values.at(2, 2, 3) = -std::numeric_limits<float>::infinity();
    s.values.at(3, 3, 4) = 1e20f;
    s.values.at(4, 1, 5) = 0.0001f;
    s.values.at(4, 2, 2) = -0.0f;
    s.values.at(3, 1, 1) = 123456792.0f;
    return s;
}

// What the readers give for a written file.
struct Contents {
    KydError code = -1;
    std::vector<std::string> par;
    std::vector<std::string> loc;
    std::vector<double> dates;
    ValueArray values;

    // The value read for the names and date; the missing value when the file lacks them.
    float at(const std::string& l, const std::string& p, double date) const {
        const auto li = std::find(loc.begin(), loc.end(), l) - loc.begin();
        const auto pi = std::find(par.begin(), par.end(), p) - par.begin();
        const auto ti = std::find_if(dates.begin(), dates.end(),
                                     [&](double d) { return std::fabs(d - date) < 1e-6; }) -
                        dates.begin();
        if (li == static_cast<long>(loc.size()) || pi == static_cast<long>(par.size()) ||
            ti == static_cast<long>(dates.size()))
            return kMissing;
        return values.at(li + 1, pi + 1, ti + 1);
    }
};

class WriteFixture : public DatasetFixture {
  protected:
    KydError exportTo(const std::string& file, const Selection& s, int xAxis = 1,
                      const std::string& info = "", const std::string& t0 = "") {
        return kyd_.funWriteFile(file, info, "river.his", s.par, s.loc, s.ids, s.tim, s.values,
                                 xAxis, t0);
    }

    // Names, dates and all values of a file, through funGetPar/Loc/Tim/Val.
    Contents readBack(const std::string& file) {
        const std::string type = kyd_.funTypeOfFile(file);
        if (type == "his" || type == "map") kyd_.Dataset(plt::OpenDataSet(file, 1));
        Contents c;
        StringList list;
        IntList codes;
        if ((c.code = kyd_.funGetPar(file, list, codes, false)) != 0) return c;
        c.par = list.items;
        if ((c.code = kyd_.funGetLoc(file, list, codes, false)) != 0) return c;
        c.loc = list.items;
        DoubleList times;
        bool equidistant = false;
        if ((c.code = kyd_.funGetTim(file, times, equidistant, true)) != 0) return c;
        c.dates = times.items;
        std::vector<double> julians;
        for (double d : c.dates) julians.push_back(plt::dateToJulian(d));
        const int nPar = static_cast<int>(c.par.size());
        const int nLoc = static_cast<int>(c.loc.size());
        const int nTim = static_cast<int>(c.dates.size());
        c.code =
            kyd_.funGetVal(file, names(c.par), allIndices(nPar), names(c.loc), allIndices(nLoc),
                           names(std::vector<std::string>(nTim, "-")), doubles(julians),
                           allIndices(nTim), c.values, 0, 0, true, true, true);
        return c;
    }

    // Every value of the selection is read back where it was written.
    void expectRoundTrip(const std::string& file, const Selection& s,
                         const std::vector<std::string>& locNames = {}) {
        const Contents c = readBack(file);
        ASSERT_EQ(c.code, 0) << kyd_.strLastError();
        for (int l = 1; l <= s.loc.count(); ++l)
            for (int p = 1; p <= s.par.count(); ++p)
                for (int t = 1; t <= s.tim.count(); ++t) {
                    const std::string loc = locNames.empty() ? s.loc[l] : locNames[l - 1];
                    EXPECT_FLOAT_EQ(c.at(loc, s.par[p], s.dates[t - 1]), s.values.at(l, p, t))
                        << loc << " " << s.par[p] << " " << s.tim[t];
                }
    }

    static std::string content(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in the scratch folder, sorted.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

}  // namespace kyd::dataset::test
