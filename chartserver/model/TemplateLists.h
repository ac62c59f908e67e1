// TemplateLists: the template lists of a chart in its settings files. Each
// template has a section "Template_<name>" (keys Description, PositionDimension,
// Protected) in KydChart.ini for machine-wide templates and in the client's
// chart settings file for the client's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::vitrum {
class Ini;
}

namespace kyd::chart {

class KydChart;

// The settings file that lists templates of `type` (null for other types).
std::shared_ptr<vitrum::Ini> templateSettings(KydChart& chart, std::int32_t type);

// Registers the templates of `type` (0 or 1) that its settings file lists, in
// file order. Reading errors leave the templates read so far.
void readTemplateList(KydChart& chart, std::int32_t type);

// Brings the template sections of `type`'s settings file in line with the
// chart's templates of that type: sections of other names are deleted, the
// others get description and dimension (further keys stay).
void saveTemplateList(KydChart& chart, std::int32_t type);

// Writes the section of one template (description, fixed dimension).
void writeTemplateSection(vitrum::Ini& ini, KydTemplate& tpl);

// "Parameter", "Location", "Time" for 1, 2, 3; empty for other values.
std::string dimensionName(std::int32_t dimension);

}  // namespace kyd::chart
