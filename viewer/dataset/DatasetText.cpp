// Text helpers of the dataset layer.
#include "viewer/dataset/DatasetText.h"

#include <charconv>
#include <system_error>

#include "viewer/base/Utilities.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::dataset {

// The items come from funSplit, and the trim pass below runs only when trimItems is set.
std::vector<std::string> splitList(std::string_view text, std::string_view separator,
                                   bool trimItems) {
    std::vector<std::string> items;
    // funSplit's own trimming leaves the blanks before each separator, so the loop after it trims
    // every item a second time.
    base::funSplit(text, separator, trimItems, items);
    if (trimItems)
        for (std::string& item : items) item = base::trim(item);
    return items;
}

std::optional<double> strictNumber(std::string_view text) {
    const std::string trimmed = plt::trimBlanks(text);
    std::string_view s = trimmed;
    // std::from_chars does not accept a leading '+', so one plus sign is dropped here. A second
    // one, as in "++5", is still refused below.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    // Only decimal notation: no "inf", "nan" or hexadecimal forms.
    if (s.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be consumed: "1.5.2" stops at the second point and "1.5e" at the 'e', so
    // both give nullopt, as does an out-of-range "1e999".
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace kyd::dataset
