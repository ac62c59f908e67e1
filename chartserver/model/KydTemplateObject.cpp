// KydTemplateObject: template fields and registration.
#include "chartserver/model/KydTemplateObject.h"

#include <filesystem>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/KydChart.h"
#include "common/ini/IniObjects.h"

namespace kyd::chart {

void* KydTemplateObject::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydTemplate*>(this);
    return Object::interfacePointer(iid);
}

KydChartPtr KydTemplateObject::Parent() { return parent_.lock(); }

void KydTemplateObject::setParent(KydChartPtr parent) {
    auto chart = std::dynamic_pointer_cast<KydChart>(parent);
    parent_ = chart;
    if (chart && type_ < 0) {
        std::error_code ec;
        const std::string additional = chart->AdditionalIni()->Path();
        type_ = !additional.empty() && std::filesystem::exists(additional, ec)
                    ? kydAdditionalTemplate
                    : kydDefaultTemplate;
    }
}

std::string KydTemplateObject::File() {
    auto chart = parent_.lock();
    if (!chart || type_ < 0) return {};
    const std::string settings =
        type_ == kydDefaultTemplate ? chart->ini()->Path() : chart->AdditionalIni()->Path();
    const auto folder = std::filesystem::path(settings).parent_path();
    return (folder / (name_ + ".tee")).string();
}

void KydTemplateObject::Load(bool PreserveSize) {
    auto chart = parent_.lock();
    if (!chart) return;
    if (exists_)
        chart->setCurrentTemplate(std::dynamic_pointer_cast<KydTemplate>(shared_from_this()));
}

void KydTemplateObject::Add() {
    auto chart = parent_.lock();
    if (exists_ || !chart) return;
    if (trimmed(name_).empty()) name_ = "Template";
    const std::string first = name_;
    for (int counter = 2; chart->TemplateCount() > 0 && chart->Template(name_, -1)->Exists();
         ++counter)
        name_ = first + std::to_string(counter);
    exists_ = true;
    chart->appendTemplate(std::dynamic_pointer_cast<KydTemplate>(shared_from_this()));
}

void KydTemplateObject::Remove() {
    auto chart = parent_.lock();
    std::error_code ec;
    const std::string file = File();
    if (!file.empty()) std::filesystem::remove(file, ec);
    if (exists_ && chart) {
        exists_ = false;
        chart->removeTemplate(this);
    }
}

com::Variant KydTemplateObject::Index() {
    auto chart = parent_.lock();
    if (!chart) return std::int32_t{-1};
    const auto all = chart->TemplateCollection(-1);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == this) return static_cast<std::int32_t>(i);
    return std::int32_t{-1};
}

}  // namespace kyd::chart
