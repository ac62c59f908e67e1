// The units of a parameter as a netCDF `units` attribute: the text from the
// parameter's name in the spelling of the UDUNITS library, which the CF
// conventions require and the common tools read ("oC" becomes "degC", "%"
// becomes "percent", "m3/s" stays). Only texts whose meaning is beyond doubt
// are translated: a known spelling of a whole unit, or a product or quotient
// of known symbols with powers ("mg/l", "g/m2/d", "m.s-1", "1/d"). Anything
// else ("mgN/l", "psu", "ppt" - thousand or trillion?) gets no units, and the
// writer keeps the original text beside them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kyd::dataset {

// The UDUNITS spelling of a unit text (UTF-8, or code-page bytes); nullopt
// when the text is empty or does not translate beyond doubt.
std::optional<std::string> udunitsUnits(const std::string& text);

// One entry of the translation: a text (a whole unit, or a symbol within
// one), what it is written as, and what it means in UDUNITS' own long names
// ("milligram"), so that the table can be checked against the library.
struct UnitSpelling {
    std::string text;
    std::string written;
    std::string meaning;
};

// The whole units known by spelling ("oC"), then the symbols of products and
// quotients ("mg", "l", "d"), prefixed ones included.
const std::vector<UnitSpelling>& udunitsWholeUnits();
const std::vector<UnitSpelling>& udunitsSymbols();

}  // namespace kyd::dataset
