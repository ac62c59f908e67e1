// Unit texts of parameter names in the spelling of UDUNITS.
#include "viewer/dataset/NetcdfUnits.h"

#include <cstring>
#include <map>

#include "platform/text/Cp1252.h"
#include "viewer/base/Utilities.h"

namespace kyd::dataset {

namespace {

const char* const kMicroSign = "\u00B5";

std::vector<UnitSpelling> makeWholeUnits() {
    std::vector<UnitSpelling> units;
    // Degrees Celsius as the simulation programs write them: with a small o,
    // a degree sign or an ordinal sign standing for the degree.
    for (const char* celsius : {"oC", "\u00B0C", "\u00BAC", "deg C", "degC", "Celsius"})
        units.push_back({celsius, "degC", "degree_Celsius"});
    units.push_back({"%", "percent", "percent"});
    units.push_back({"percent", "percent", "percent"});
    // A dash in the brackets says that a quantity has no dimension.
    units.push_back({"-", "1", "1"});
    return units;
}

std::vector<UnitSpelling> makeSymbols() {
    struct Name {
        const char* symbol;
        const char* name;
    };
    // Symbols that take a decimal prefix, and the prefixes they take; the
    // others take none, so that no run of letters reads two ways.
    const Name prefixable[] = {{"m", "meter"},   {"g", "gram"},    {"l", "liter"}, {"L", "liter"},
                               {"mol", "mole"},  {"W", "watt"},    {"J", "joule"}, {"N", "newton"},
                               {"Pa", "pascal"}, {"S", "siemens"}, {"V", "volt"},  {"A", "ampere"}};
    const Name prefixes[] = {{"k", "kilo"},  {"c", "centi"},        {"m", "milli"},
                             {"u", "micro"}, {kMicroSign, "micro"}, {"n", "nano"}};
    const Name plain[] = {{"s", "second"},      {"sec", "second"},      {"min", "minute"},
                          {"h", "hour"},        {"hr", "hour"},         {"hour", "hour"},
                          {"hours", "hour"},    {"d", "day"},           {"day", "day"},
                          {"days", "day"},      {"K", "kelvin"},        {"bar", "bar"},
                          {"mbar", "millibar"}, {"hPa", "hectopascal"}, {"MPa", "megapascal"},
                          {"MJ", "megajoule"},  {"MW", "megawatt"},     {"Hz", "hertz"},
                          {"ha", "hectare"},    {"ppm", "1e-6"},        {"ppb", "1e-9"}};
    std::vector<UnitSpelling> symbols;
    for (const Name& n : prefixable) {
        symbols.push_back({n.symbol, n.symbol, n.name});
        for (const Name& p : prefixes) {
            const std::string written = std::string(p.symbol == kMicroSign ? "u" : p.symbol);
            symbols.push_back({std::string(p.symbol) + n.symbol, written + n.symbol,
                               std::string(p.name) + n.name});
        }
    }
    for (const Name& n : plain) symbols.push_back({n.symbol, n.symbol, n.name});
    return symbols;
}

const std::map<std::string, std::string>& symbolTable() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        for (const UnitSpelling& s : udunitsSymbols()) t.emplace(s.text, s.written);
        return t;
    }();
    return table;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads "symbol[power]" at pos: the symbol as written and its power ("m^3"
// and "m**3" as "m3", "s-1"), or nullopt for anything else.
std::optional<std::string> readFactor(const std::string& text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && isLetter(text[pos])) ++pos;
    const auto symbol = symbolTable().find(text.substr(start, pos - start));
    if (symbol == symbolTable().end()) return std::nullopt;
    bool powerMarked = false;
    for (const char* mark : {"^", "**"})
        if (!powerMarked && text.compare(pos, std::strlen(mark), mark) == 0) {
            pos += std::strlen(mark);
            powerMarked = true;
        }
    const std::size_t power = pos;
    if (pos < text.size() && text[pos] == '-') ++pos;
    const std::size_t digits = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    if (pos == digits) {
        // A mark or a sign without digits is no power.
        if (powerMarked || pos != power) return std::nullopt;
        return symbol->second;
    }
    return symbol->second + text.substr(power, pos - power);
}

// A product or quotient of known symbols, optionally after a leading "1"
// ("1/d"); written with "." for a product and without blanks.
std::optional<std::string> productOf(const std::string& text) {
    std::string result;
    std::size_t pos = 0;
    if (!text.empty() && text[0] == '1' && (text.size() == 1 || !isDigit(text[1]))) {
        result = "1";
        pos = 1;
    }
    bool first = result.empty();
    while (true) {
        std::size_t blanks = pos;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos == text.size()) return first ? std::nullopt : std::optional(result);
        if (!first) {
            char op = '.';
            if (text[pos] == '/' || text[pos] == '.' || text[pos] == '*') {
                op = text[pos] == '/' ? '/' : '.';
                ++pos;
                while (pos < text.size() && text[pos] == ' ') ++pos;
            } else if (pos == blanks) {
                return std::nullopt;  // two symbols run together
            }
            result += op;
        }
        const std::optional<std::string> factor = readFactor(text, pos);
        if (!factor) return std::nullopt;
        result += *factor;
        first = false;
    }
}

}  // namespace

const std::vector<UnitSpelling>& udunitsWholeUnits() {
    static const std::vector<UnitSpelling> units = makeWholeUnits();
    return units;
}

const std::vector<UnitSpelling>& udunitsSymbols() {
    static const std::vector<UnitSpelling> symbols = makeSymbols();
    return symbols;
}

std::optional<std::string> udunitsUnits(const std::string& textIn) {
    const std::string text = base::trim(platform::text::textToUtf8(textIn));
    if (text.empty()) return std::nullopt;
    for (const UnitSpelling& unit : udunitsWholeUnits())
        if (unit.text == text) return unit.written;
    return productOf(text);
}

}  // namespace kyd::dataset
