// TemplateLists: template sections of the settings files.
#include "chartserver/model/TemplateLists.h"

#include <optional>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydTemplateObject.h"
#include "chartserver/model/KydChartShared.h"
#include "common/ini/IniObjects.h"

namespace kyd::chart {

using detail::optional;

namespace {

// Matched without regard to case, so "template_a" also counts as a template section.
constexpr std::string_view kPrefix = "Template_";

// The prefix alone is not a template: the name must be longer, so "Template_" gives no template
// with an empty name.
bool isTemplateSection(const std::string& name) {
    return name.size() > kPrefix.size() && equalsNoCase(name.substr(0, kPrefix.size()), kPrefix);
}

// A stored Boolean: a number (0 false) or the words True / False.
std::optional<bool> readBool(vitrum::IniSection& section, const char* key) {
    const com::Variant v = section.Item(key)->Value();
    if (v.isNumeric()) return v.toDouble() != 0;
    if (v.isString()) {
        const std::string t = trimmed(v.toString());
        if (equalsNoCase(t, "True")) return true;
        if (equalsNoCase(t, "False")) return false;
    }
    // Anything else, such as a word other than True or False, gives nullopt and lets the caller's
    // default apply.
    return std::nullopt;
}

// A value that is not text reads as empty.
std::string readText(vitrum::IniSection& section, const char* key) {
    const com::Variant v = section.Item(key)->Text();
    return v.isString() ? v.toString() : std::string();
}

}  // namespace

std::string dimensionName(std::int32_t dimension) {
    switch (dimension) {
        case kydDimParameter:
            return "Parameter";
        case kydDimLocation:
            return "Location";
        case kydDimTime:
            return "Time";
        default:
            return {};
    }
}

// Only the two template kinds have a file; an ini whose path is empty also counts as none, so
// callers skip reading and saving.
std::shared_ptr<vitrum::Ini> templateSettings(KydChart& chart, std::int32_t type) {
    std::shared_ptr<vitrum::Ini> ini;
    if (type == kydDefaultTemplate) ini = chart.ini();
    if (type == kydAdditionalTemplate) ini = chart.AdditionalIni();
    if (ini && ini->Path().empty()) ini.reset();
    return ini;
}

void readTemplateList(KydChart& chart, std::int32_t type) {
    auto ini = templateSettings(chart, type);
    if (!ini) return;
    // Additional templates are never protected by default and are always visible; the Common
    // section sets both only for default templates.
    bool protectedByDefault = false, visible = true;
    if (type == kydDefaultTemplate) {
        optional([&] {
            // Read from the active settings file, not from the file being listed.
            auto common = chart.ActiveIni()->Section("Common");
            protectedByDefault = readBool(*common, "DefaultTemplatesProtected").value_or(false);
            visible = readBool(*common, "DefaultTemplatesVisible").value_or(true);
        });
    }
    std::vector<std::shared_ptr<vitrum::IniSection>> sections;
    optional([&] { sections = ini->Sections(); });
    for (const auto& section : sections) {
        // Non-template sections are skipped; each template section becomes a fresh object, and
        // addWithinKind decides whether the chart keeps it.
        optional([&] {
            const std::string sectionName = section->Name();
            if (!isTemplateSection(sectionName)) return;
            auto t = std::make_shared<KydTemplateObject>();
            t->setTemplateType(type);
            // shared_from_this requires the chart to be owned by a shared_ptr.
            t->setParent(std::dynamic_pointer_cast<KydChart>(chart.shared_from_this()));
            t->setName(sectionName.substr(kPrefix.size()));
            // Read without the blank that writing appends.
            t->setDescription(readText(*section, "Description"));
            t->setVisible(visible);
            // A section's own Protected key wins over the Common default, in either of readBool's
            // spellings.
            t->setProtected(readBool(*section, "Protected").value_or(protectedByDefault));
            // Matched case-insensitively against the three names; setPositionDimension also turns
            // automatic selection off, while an unknown or missing text leaves it on.
            const std::string dimension = trimmed(readText(*section, "PositionDimension"));
            for (std::int32_t d : {kydDimParameter, kydDimLocation, kydDimTime})
                if (equalsNoCase(dimension, dimensionName(d))) t->setPositionDimension(d);
            t->addWithinKind();
        });
    }
}

void writeTemplateSection(vitrum::Ini& ini, KydTemplate& tpl) {
    auto section = ini.Section(std::string(kPrefix) + tpl.Name());
    section->Item("Description")->setText(tpl.Description() + " ");
    // A fixed dimension writes its name, so kydDimTime gives Time; automatic selection, or a
    // number without a name, deletes the key, so reading back leaves the template automatic.
    const std::string dimension =
        tpl.AutoSelectPositionDimension() ? std::string() : dimensionName(tpl.PositionDimension());
    if (dimension.empty())
        section->Item("PositionDimension")->Delete();
    else
        section->Item("PositionDimension")->setText(dimension);
}

void saveTemplateList(KydChart& chart, std::int32_t type) {
    auto ini = templateSettings(chart, type);
    if (!ini) return;
    const auto templates = chart.TemplateCollection(type);
    // Sections of templates that are gone are dropped; the others are updated
    // in place, so that keys written by hand (Protected) stay.
    optional([&] {
        // Names are compared without regard to case, so a section Template_A stays for a template
        // named a.
        for (const auto& section : ini->Sections()) {
            const std::string name = section->Name();
            if (!isTemplateSection(name)) continue;
            const std::string rest = name.substr(kPrefix.size());
            bool listed = false;
            for (const auto& t : templates) listed = listed || equalsNoCase(t->Name(), rest);
            if (!listed) optional([&] { section->Delete(); });
        }
    });
    // Each template's section is written in its own optional call, after the deletions.
    for (const auto& t : templates) optional([&] { writeTemplateSection(*ini, *t); });
}

}  // namespace kyd::chart
