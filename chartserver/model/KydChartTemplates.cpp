// KydChart: its settings files and templates.
#include "chartserver/model/KydChart.h"

#include <filesystem>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/KydChartShared.h"
#include "chartserver/model/KydTemplateObject.h"
#include "chartserver/model/TemplateDialogPort.h"
#include "chartserver/model/TemplateLists.h"
#include "common/ini/IniObjects.h"
#include "common/system/Registry.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart {

using namespace detail;

// --- settings files ---

IniPtr KydChart::ini() {
    // Built once and cached even if the path step throws, in which case it keeps no path. The
    // folder comes from the registry value. When that value is empty, a folder under the user
    // config directory is written back to it and used.
    if (!ini_) {
        ini_ = std::make_shared<vitrum::Ini>();
        optional([&] {
            // Shared: the keys it hands out hold on to it.
            auto root = std::make_shared<vitrum::RegistryHKey>();
            root->setHKey(vitrum::HKEY_LOCAL_MACHINE);
            auto value =
                root->KEY("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")->Value("CommonFilesDir");
            std::string folder = value->Text();
            if (folder.empty()) {
                folder = platform::userConfigDirectory() + "/Common Files";
                value->setText(folder);
            }
            const auto path =
                std::filesystem::path(folder) / "Tarvo Tools" / "KydTemplates" / "KydChart.ini";
            std::error_code ec;
            // Failure to create the folders is kept in ec and ignored.
            std::filesystem::create_directories(path.parent_path(), ec);
            ini_->setPath(path.string());
        });
    }
    return ini_;
}

IniPtr KydChart::AdditionalIni() {
    // Created lazily without a path; its path is set elsewhere.
    if (!additionalIni_) additionalIni_ = std::make_shared<vitrum::Ini>();
    return additionalIni_;
}

IniPtr KydChart::ActiveIni() {
    // Returns a new Ini on each call, pointing at the additional file when its path names an
    // existing regular file and otherwise at the main settings file.
    auto active = std::make_shared<vitrum::Ini>();
    const std::string additional = AdditionalIni()->Path();
    std::error_code ec;
    if (!additional.empty() && std::filesystem::is_regular_file(additional, ec))
        active->setPath(additional);
    else
        active->setPath(ini()->Path());
    return active;
}

// --- templates ---

KydTemplatePtr KydChart::Template(const std::string& Name, std::int32_t TemplateType) {
    // An empty name with type -1 asks for the current template. It is taken from DefaultTemplate
    // when templates exist; otherwise a template named "Template" is made and added.
    if (Name.empty() && TemplateType == -1) {
        if (!currentTemplate_) {
            if (!templates_.empty()) {
                currentTemplate_ = DefaultTemplate();
            } else {
                auto t = std::make_shared<KydTemplateObject>();
                t->setParent(self());
                t->setName("Template");
                t->Add();
                currentTemplate_ = t;
            }
        }
        return currentTemplate_;
    }
    // Names match with case ignored. Type -1 looks among additional templates first, then default
    // ones.
    auto find = [&](std::int32_t type) -> KydTemplatePtr {
        for (const auto& t : templates_)
            if (t->TemplateType() == type && equalsNoCase(t->Name(), Name)) return t;
        return nullptr;
    };
    KydTemplatePtr found = TemplateType == -1 ? find(kydAdditionalTemplate) : find(TemplateType);
    if (!found && TemplateType == -1) found = find(kydDefaultTemplate);
    if (found) return found;
    // Nothing matched: a new object with that name, which this method does not Add.
    auto fresh = std::make_shared<KydTemplateObject>();
    if (TemplateType >= 0) fresh->setTemplateType(TemplateType);
    fresh->setParent(self());
    fresh->setName(Name);
    return fresh;
}

void KydChart::setTemplate(KydTemplatePtr value, const std::string&, std::int32_t) {
    // Only an existing template is taken; the name and type arguments are ignored.
    if (value && value->Exists()) currentTemplate_ = std::move(value);
}

std::vector<KydTemplatePtr> KydChart::TemplateCollection(std::int32_t TemplateType) {
    if (TemplateType == -1) return templates_;
    std::vector<KydTemplatePtr> some;
    for (const auto& t : templates_)
        if (t->TemplateType() == TemplateType) some.push_back(t);
    return some;
}

void KydChart::appendTemplate(const std::shared_ptr<KydTemplate>& tpl) {
    templates_.push_back(tpl);
}

void KydChart::removeTemplate(const KydTemplate* tpl) {
    // Removes by identity and forgets the current or default template if it was this one.
    std::erase_if(templates_, [&](const KydTemplatePtr& t) { return t.get() == tpl; });
    if (currentTemplate_.get() == tpl) currentTemplate_.reset();
    if (defaultTemplate_.get() == tpl) defaultTemplate_.reset();
}

KydTemplatePtr KydChart::DefaultTemplate() {
    // The result is cached until removeTemplate, ReadTemplateFiles or setDefaultTemplate changes
    // it.
    if (defaultTemplate_) return defaultTemplate_;
    KydTemplatePtr candidate;
    optional([&] {
        std::string name;
        // The name is read only when the additional settings file has a path and the item holds a
        // string. It is looked up among additional templates, then default ones.
        if (!AdditionalIni()->Path().empty()) {
            const com::Variant v =
                AdditionalIni()->Section("Common")->Item("DefaultTemplate")->Text();
            if (v.isString()) name = v.toString();
        }
        candidate = Template(name, kydAdditionalTemplate);
        if (!candidate->Exists()) candidate = Template(name, kydDefaultTemplate);
    });
    if (!candidate || !candidate->Exists()) {
        // Otherwise the first additional template is used, else the first default one.
        auto ones = TemplateCollection(kydAdditionalTemplate);
        auto zeros = TemplateCollection(kydDefaultTemplate);
        if (!ones.empty())
            candidate = ones.front();
        else if (!zeros.empty())
            candidate = zeros.front();
    }
    // With no templates, clearing the current template makes Template("", -1) create a new one
    // instead of returning an old one.
    if (templates_.empty()) currentTemplate_.reset();
    if (!candidate || !candidate->Exists()) candidate = Template("", -1);
    defaultTemplate_ = candidate;
    return defaultTemplate_;
}

void KydChart::ReadTemplateFiles(std::int32_t TemplateType) {
    // Type -1 clears everything, then reads default templates before additional ones. A single
    // type replaces only templates of that type, then recomputes the default and current template.
    if (TemplateType == -1) {
        templates_.clear();
        currentTemplate_.reset();
        defaultTemplate_.reset();
        ReadTemplateFiles(kydDefaultTemplate);
        ReadTemplateFiles(kydAdditionalTemplate);
        return;
    }
    std::erase_if(templates_,
                  [&](const KydTemplatePtr& t) { return t->TemplateType() == TemplateType; });
    optional([&] { readTemplateList(*this, TemplateType); });
    defaultTemplate_.reset();
    optional([&] { currentTemplate_ = DefaultTemplate(); });
}

void KydChart::SaveTemplateFiles(std::int32_t TemplateType) {
    // Type -1 saves both types, default first; errors while saving are ignored.
    if (TemplateType == -1) {
        SaveTemplateFiles(kydDefaultTemplate);
        SaveTemplateFiles(kydAdditionalTemplate);
        return;
    }
    optional([&] { saveTemplateList(*this, TemplateType); });
}

com::ObjectPtr KydChart::TemplateDialog() {
    // Made once through the factory and never after termination; the result may be null when no
    // factory is set.
    if (!templateDialog_ && !terminated_) {
        if (auto& factory = templateDialogFactory()) templateDialog_ = factory();
        if (templateDialog_) templateDialog_->setParent(self());
    }
    return templateDialog_;
}

void KydChart::setDefaultTemplate(KydTemplatePtr value) {
    // The name is stored in the additional settings file only when it has a path; a null value
    // just clears the default.
    if (value)
        optional([&] {
            if (!AdditionalIni()->Path().empty())
                AdditionalIni()->Section("Common")->Item("DefaultTemplate")->setText(value->Name());
        });
    defaultTemplate_ = std::move(value);
}

void KydChart::RemoveTemplateFiles(std::int32_t TemplateType) {
    // Touches only the list in memory; type -1 also clears the current template, while the default
    // template is kept.
    if (TemplateType == -1) {
        currentTemplate_.reset();
        templates_.clear();
    } else {
        std::erase_if(templates_,
                      [&](const KydTemplatePtr& t) { return t->TemplateType() == TemplateType; });
    }
}

}  // namespace kyd::chart
