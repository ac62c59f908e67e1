// Templates, titles and profile names of the Graph command.
#include "viewer/shell/GraphChoice.h"

#include "viewer/translation/clsDSSlng.h"

using kyd::translation::TranslateStr;

namespace kyd::shell {

// Takes the template from whether the x-axis dimension has more than one entry, and the title
// mostly from the other two dimensions: a single entry is named after its prefix, and "Complex
// graph" appears when both others have several. Example: xAxis 2 with 5 locations, 3 time steps, 1
// parameter and longitudinal false gives template "Loc" and title "Graph for parameter " plus the
// first parameter name.
std::optional<GraphChoice> graphChoice(int xAxis, const GatheredData& data, bool longitudinal) {
    const bool manyParameters = data.parCount() > 1;
    const bool manyLocations = data.locCount() > 1;
    const bool manyTimes = data.timCount() > 1;
    // An empty list gives an empty name, so the title is then only its translated prefix.
    auto first = [](const kyd::dataset::StringList& list) {
        return list.items.empty() ? std::string() : list.items.front();
    };
    const std::string forTimestep = TranslateStr("Graph for timestep ") + first(data.timLabels);
    const std::string forLocation = TranslateStr("Graph for location ") + first(data.locNames);
    const std::string forParameter = TranslateStr("Graph for parameter ") + first(data.parNames);
    const std::string complex = TranslateStr("Complex graph");
    GraphChoice choice;
    switch (xAxis) {
        case 1:
            choice.templateName = manyParameters ? "Par" : "Default";
            choice.title = !manyTimes ? forTimestep : manyLocations ? complex : forLocation;
            break;
        case 2:
            choice.templateName = !manyLocations ? "Default" : longitudinal ? "LocXY" : "Loc";
            choice.title = manyTimes ? (manyParameters ? complex : forParameter) : forTimestep;
            break;
        case 3:
            choice.templateName = manyTimes ? "Tim" : "Default";
            choice.title = manyLocations ? (manyParameters ? complex : forParameter) : forLocation;
            break;
        default:
            return std::nullopt;
    }
    // The template name is chosen in the base language and translated afterwards, like the titles.
    choice.templateName = TranslateStr(choice.templateName);
    return choice;
}

// A non-empty separator character takes precedence, and the column is then ignored.
void shortenProfileNames(std::vector<std::string>& names, const std::string& separatorChar,
                         int separatorColumn) {
    if (!separatorChar.empty()) {
        for (std::string& name : names) {
            const std::size_t at = name.rfind(separatorChar);
            // Example: "RIVER_900" with separator "_" becomes "900"; a name without the separator
            // stays whole.
            if (at != std::string::npos) name = name.substr(at + separatorChar.size());
        }
        return;
    }
    // With no separator character and a column below 1, the names stay unchanged.
    if (separatorColumn < 1) return;
    const auto column = static_cast<std::size_t>(separatorColumn);
    // Example: column 6 turns "RIVER_900" into "900"; a name of 6 or fewer characters becomes
    // empty.
    for (std::string& name : names) name = name.size() > column ? name.substr(column) : "";
}

}  // namespace kyd::shell
