// Unit texts in the spelling of UDUNITS: which texts translate and which do
// not, and - where the UDUNITS library is installed - that the library reads
// every entry of the translation, and every translated example, as the unit
// meant, not merely as some unit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <optional>
#include <string>

#include "viewer/dataset/NetcdfUnits.h"

namespace kyd::dataset::test {
namespace {

struct Example {
    const char* text;
    const char* written;  // nullptr: no units
    const char* meaning;  // in UDUNITS' long names
};

const Example kExamples[] = {
    {"oC", "degC", "degree_Celsius"},
    {"\u00B0C", "degC", "degree_Celsius"},
    {"\xB0\x43", "degC", "degree_Celsius"},  // a code-page degree sign, and C
    {" % ", "percent", "percent"},
    {"-", "1", "1"},
    {"mg/l", "mg/l", "milligram/liter"},
    {"mg / L", "mg/L", "milligram/liter"},
    {"mg.l-1", "mg.l-1", "milligram/liter"},
    {"m3/s", "m3/s", "meter^3/second"},
    {"m^3/s", "m3/s", "meter^3/second"},
    {"m**3 s-1", "m3.s-1", "meter^3/second"},
    {"g/m2/d", "g/m2/d", "gram/meter^2/day"},
    {"1/d", "1/d", "1/day"},
    {"1", "1", "1"},
    {"\u00B5S/cm", "uS/cm", "microsiemens/centimeter"},
    {"W/m2", "W/m2", "watt/meter^2"},
    {"mmol/m3", "mmol/m3", "millimole/meter^3"},
    {"kg*m-3", "kg.m-3", "kilogram/meter^3"},
    {"hPa", "hPa", "hectopascal"},
    {"ppm", "ppm", "1e-6"},
    {"days", "days", "day"},
    // Nothing that could mean two things, nor anything unknown.
    {"ppt", nullptr, nullptr},  // thousand or trillion
    {"psu", nullptr, nullptr},
    {"mgN/l", nullptr, nullptr},
    {"gC/m2/d", nullptr, nullptr},
    {"C", nullptr, nullptr},  // Celsius or coulomb
    {"MG/L", nullptr, nullptr},
    {"ms", nullptr, nullptr},
    {"m s", "m.s", "meter*second"},
    {"cells/ml", nullptr, nullptr},
    {"MPN/100ml", nullptr, nullptr},
    {"10/d", nullptr, nullptr},
    {"m^", nullptr, nullptr},
    {"m-", nullptr, nullptr},
    {"mg//l", nullptr, nullptr},
    {"1/", nullptr, nullptr},
    {"/d", nullptr, nullptr},
    {"(mg/l)", nullptr, nullptr},
    {"", nullptr, nullptr},
    {"   ", nullptr, nullptr},
};

TEST(NetcdfUnitsTest, KnownSpellingsAndProductsTranslateTheRestDoesNot) {
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.text);
        const std::optional<std::string> units = udunitsUnits(e.text);
        if (e.written)
            EXPECT_EQ(units, std::string(e.written));
        else
            EXPECT_FALSE(units) << *units;
    }
}

// The UDUNITS library, loaded when it is installed: the program itself does
// without it.
class Udunits {
  public:
    Udunits() {
        lib_ = ::dlopen("libudunits2.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        if (!bind(readXml_, "ut_read_xml") || !bind(parse_, "ut_parse") ||
            !bind(converter_, "ut_get_converter") || !bind(convert_, "cv_convert_double") ||
            !bind(freeConverter_, "cv_free") || !bind(freeUnit_, "ut_free") ||
            !bind(freeSystem_, "ut_free_system"))
            return;
        using Handler = int (*)(const char*, va_list);
        Handler (*setHandler)(Handler) = nullptr;
        Handler ignore = nullptr;
        if (bind(setHandler, "ut_set_error_message_handler") && bind(ignore, "ut_ignore"))
            setHandler(ignore);
        system_ = readXml_(nullptr);
    }
    ~Udunits() {
        if (system_) freeSystem_(system_);
        if (lib_) ::dlclose(lib_);
    }
    Udunits(const Udunits&) = delete;
    Udunits& operator=(const Udunits&) = delete;

    bool loaded() const { return system_ != nullptr; }

    // What the value 0 and the value 1 in units `text` are in units
    // `meaning`; nullopt when either does not parse or they do not convert.
    std::optional<std::pair<double, double>> convert(const std::string& text,
                                                     const std::string& meaning) const {
        void* from = parse_(system_, text.c_str(), kUtf8);
        void* to = parse_(system_, meaning.c_str(), kUtf8);
        std::optional<std::pair<double, double>> result;
        if (from && to) {
            if (void* conv = converter_(from, to)) {
                result.emplace(convert_(conv, 0.0), convert_(conv, 1.0));
                freeConverter_(conv);
            }
        }
        if (from) freeUnit_(from);
        if (to) freeUnit_(to);
        return result;
    }

  private:
    static constexpr int kUtf8 = 2;  // UT_UTF8
    template <class F>
    bool bind(F& f, const char* name) {
        f = reinterpret_cast<F>(::dlsym(lib_, name));
        return f != nullptr;
    }

    void* lib_ = nullptr;
    void* system_ = nullptr;
    void* (*readXml_)(const char*) = nullptr;
    void* (*parse_)(const void*, const char*, int) = nullptr;
    void* (*converter_)(void*, void*) = nullptr;
    double (*convert_)(const void*, double) = nullptr;
    void (*freeConverter_)(void*) = nullptr;
    void (*freeUnit_)(void*) = nullptr;
    void (*freeSystem_)(void*) = nullptr;
};

// `written` is, to UDUNITS, the same unit as `meaning`: 0 stays 0, 1 stays 1.
void expectSameUnit(const Udunits& udunits, const std::string& written,
                    const std::string& meaning) {
    const auto converted = udunits.convert(written, meaning);
    ASSERT_TRUE(converted) << "'" << written << "' does not parse or is no '" << meaning << "'";
    EXPECT_NEAR(converted->first, 0.0, 1e-12) << written << " in " << meaning;
    EXPECT_NEAR(converted->second, 1.0, 1e-12) << written << " in " << meaning;
}

TEST(NetcdfUnitsTest, UdunitsReadsEveryTranslationAsTheUnitMeant) {
    const Udunits udunits;
    if (!udunits.loaded())
        GTEST_SKIP() << "the UDUNITS library (libudunits2.so.0 and its unit database) is not "
                        "installed: Debian's libudunits2-0 and udunits-data";
    // The check itself: a wrong meaning is told apart.
    ASSERT_TRUE(udunits.convert("degC", "kelvin"));
    EXPECT_NE(udunits.convert("degC", "kelvin")->first, 0.0);
    EXPECT_FALSE(udunits.convert("oC", "degree_Celsius"));

    for (const UnitSpelling& s : udunitsWholeUnits()) expectSameUnit(udunits, s.written, s.meaning);
    for (const UnitSpelling& s : udunitsSymbols()) expectSameUnit(udunits, s.written, s.meaning);
    for (const Example& e : kExamples)
        if (e.written) expectSameUnit(udunits, e.written, e.meaning);
}

}  // namespace
}  // namespace kyd::dataset::test
