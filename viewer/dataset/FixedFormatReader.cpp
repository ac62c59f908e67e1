// Reading fixed-format text files.
#include "viewer/dataset/FixedFormatReader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "platform/runtime/DateParse.h"
#include "platform/runtime/DateValue.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/text/Cp1252.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/NameLookup.h"
#include "viewer/dataset/TextFileLines.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::dataset {

namespace {

// In days: 1.15e-6 × 86400 is about 0.099 s.
constexpr double kLineTimeTolerance = 1.15e-6;  // about 0.1 second

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// Byte position of character `index` (from 0) of a UTF-8 text; its size when shorter.
std::size_t characterOffset(std::string_view text, std::size_t index) {
    // Each step passes one lead byte and then its continuation bytes (10xxxxxx), so count counts
    // characters. In "äb" (ä taking two bytes), index 1 gives byte 2.
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < index; ++count) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
}

// Characters [first, first + length) of a text; length npos runs to the end.
std::string_view characters(std::string_view text, std::size_t first, std::size_t length) {
    // Both offsets stop at the text's end, so a short line gives short or empty views instead of
    // throwing.
    const std::size_t begin = characterOffset(text, first);
    if (length == std::string_view::npos) return text.substr(begin);
    // The end offset is taken within the rest of the text, so begin is added back.
    const std::size_t end = begin + characterOffset(text.substr(begin), length);
    return text.substr(begin, end - begin);
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// Calls onLine for every non-blank data line (from line 4).
void scanDataLines(const std::string& file, const std::function<void(std::string_view)>& onLine) {
    TextFileLines lines(file);
    std::string line;
    // The two free-text lines and the column header are skipped; a file with fewer than three
    // lines throws.
    for (int header = 0; header < 3; ++header)
        if (!lines.next(line)) throw std::runtime_error("Input past end of file");
    while (lines.next(line))
        if (!isBlank(line)) onLine(line);
}

int part(std::string_view text, std::size_t first, std::size_t length) {
    // The parsed value is clamped to ±1e6, with NaN read as 0, before the int cast, so that a huge
    // value cannot overflow it.
    const double v = platform::runtime::val(characters(text, first, length));
    // Four characters hold at most "9e99": keep the parts within reach of the calendar.
    return static_cast<int>(std::clamp(std::isnan(v) ? 0.0 : v, -1.0e6, 1.0e6));
}

std::vector<std::string> distinctNames(const std::string& file, bool locations) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    scanDataLines(file, [&](std::string_view line) {
        FixedFormatLine fields = splitFixedFormatLine(line);
        std::string& name = locations ? fields.location : fields.parameter;
        // seen keeps each trimmed name once, at its first line. Moving the name out is harmless
        // because fields belongs to this line only.
        if (seen.insert(name).second) names.push_back(std::move(name));
    });
    return names;
}

// A selected time text as a date value: a date text, else a plain number.
double selectedTimeValue(const std::string& text) {
    // The order of tries is a date text, then a strict number, then a date after a "D " mark.
    // Anything else throws.
    if (const auto date = platform::runtime::parseDate(text)) return *date;
    if (const auto number = strictNumber(text)) return *number;
    // Texts of times before 1899-12-30 carry a "D " mark in the lists.
    if (text.size() > 2 && text.compare(0, 2, "D ") == 0)
        if (const auto date = platform::runtime::parseDate(text.substr(2))) return *date;
    throw std::runtime_error("Type mismatch");
}

}  // namespace

FixedFormatLine splitFixedFormatLine(std::string_view line) {
    FixedFormatLine fields;
    std::string converted;
    // converted must outlive the views taken below, because line then points into it.
    if (!isAscii(line)) {
        converted = platform::text::textToUtf8(line);
        line = converted;
    }
    // Character columns 0–19, 20–39 and 40–58 are trimmed. The value, from column 59 on, is kept
    // as it stands.
    fields.parameter = plt::trimBlanks(characters(line, 0, 20));
    fields.location = plt::trimBlanks(characters(line, 20, 20));
    fields.dateTime = plt::trimBlanks(characters(line, 40, 19));
    fields.value = std::string(characters(line, 59, std::string_view::npos));
    return fields;
}

double fixedFormatDate(std::string_view text) {
    // The characters at positions 4, 7, 10, 13 and 16 are never read, so any separators work.
    return platform::runtime::dateTimeSerial(part(text, 0, 4), part(text, 5, 2), part(text, 8, 2),
                                             part(text, 11, 2), part(text, 14, 2),
                                             part(text, 17, 2));
}

std::vector<std::string> readFixedFormatParameters(const std::string& file) {
    return distinctNames(file, false);
}

std::vector<std::string> readFixedFormatLocations(const std::string& file) {
    return distinctNames(file, true);
}

std::vector<double> readFixedFormatTimes(const std::string& file) {
    // The set sorts by text and drops repeated texts. Two different texts of the same time would
    // both stay.
    std::set<std::string> texts;
    scanDataLines(
        file, [&](std::string_view line) { texts.insert(splitFixedFormatLine(line).dateTime); });
    std::vector<double> times;
    times.reserve(texts.size());
    for (const std::string& text : texts) times.push_back(fixedFormatDate(text));
    return times;
}

void readFixedFormatValues(const std::string& file, const StringList& strPar,
                           const StringList& strLoc, const StringList& strTim, ValueArray& work) {
    const LastNameIndex parameters(strPar.items);
    const LastNameIndex locations(strLoc.items);
    std::vector<double> selectedTimes;
    selectedTimes.reserve(strTim.items.size());
    // Every selected time is converted before the file is read, so a bad time text throws before
    // any value is written.
    for (const std::string& text : strTim.items) selectedTimes.push_back(selectedTimeValue(text));
    const TimeMatcher times(selectedTimes, kLineTimeTolerance);
    // work.count is in [location, parameter, time] order.
    const auto nLoc = static_cast<std::int32_t>(work.count[0]);
    const auto nPar = static_cast<std::int32_t>(work.count[1]);
    const auto nTim = static_cast<std::int32_t>(work.count[2]);

    scanDataLines(file, [&](std::string_view line) {
        const FixedFormatLine fields = splitFixedFormatLine(line);
        const std::int32_t l = locations.find(fields.location);
        // Lines with an unselected name or time, or an index beyond work's extent, are skipped.
        if (l < 0 || l >= nLoc) return;
        const std::int32_t p = parameters.find(fields.parameter);
        if (p < 0 || p >= nPar) return;
        const std::int32_t t = times.find(fixedFormatDate(fields.dateTime));
        if (t < 0 || t >= nTim) return;
        // When several lines hit the same cell, the last one in the file wins.
        work.values[valueOffset(work, l, p, t)] =
            static_cast<float>(platform::runtime::val(fields.value));
    });
}

}  // namespace kyd::dataset
