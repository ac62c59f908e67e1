// What a Graph command asks of the chart server besides the values: the chart
// template and the title for the chosen x axis, and the location names of a
// longitudinal profile. Toolkit-free.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/shell/GatherData.h"

namespace kyd::shell {

struct GraphChoice {
    std::string templateName;
    std::string title;
};

// The template and title for x axis xAxis (1 parameters, 2 locations, 3 time
// steps); texts are translated. Nullopt for any other x axis.
std::optional<GraphChoice> graphChoice(int xAxis, const GatheredData& data, bool longitudinal);

// The names of a longitudinal profile: each name after the last separator
// character when one is set (the whole name when it does not occur), else
// after its first separatorColumn characters when that is 1 or more.
void shortenProfileNames(std::vector<std::string>& names, const std::string& separatorChar,
                         int separatorColumn);

}  // namespace kyd::shell
