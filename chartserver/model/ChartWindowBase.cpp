// ChartWindowBase: window flags, window settings and life cycle.
#include "chartserver/model/ChartWindowBase.h"

#include <cmath>
#include <optional>

#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "common/ini/IniObjects.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

constexpr const char* kSection = "Window";
constexpr const char* kGeometryKeys[] = {"Left", "Top", "Width", "Height"};

// A stored number, or nothing when the key is missing or not a number.
std::optional<double> readNumber(vitrum::IniSection& section, const char* key) {
    const com::Variant v = section.Item(key)->Value();
    if (!v.isNumeric()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// A stored Boolean: a number (0 false) or the words True / False.
std::optional<bool> readBool(vitrum::IniSection& section, const char* key) {
    const com::Variant v = section.Item(key)->Value();
    if (v.isNumeric()) return v.toDouble() != 0;
    if (v.isString()) {
        const std::string t = v.toString();
        if (t == "True" || t == "true" || t == "TRUE") return true;
        if (t == "False" || t == "false" || t == "FALSE") return false;
    }
    return std::nullopt;
}

std::string boolText(bool b) { return b ? "-1" : "0"; }

}  // namespace

void* ChartWindowBase::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydChartWindow*>(this);
    return Object::interfacePointer(iid);
}

KydChartPtr ChartWindowBase::Parent() { return parent_.lock(); }

void ChartWindowBase::setParent(KydChartPtr parent) {
    parent_ = std::dynamic_pointer_cast<KydChart>(parent);
}

std::shared_ptr<KydChart> ChartWindowBase::chart() {
    auto c = parent_.lock();
    if (!c)
        throw com::ComError(com::errors::ObjectNotSet, "KydChartWindow",
                            "The window belongs to no chart");
    return c;
}

void ChartWindowBase::ensureForm() {
    if (formExists()) return;
    createForm();
    try {
        ReadWindowPosition();
    } catch (...) {
        // A settings file without AutoSaveWindowPosition leaves the default.
    }
}

void ChartWindowBase::ReadWindowPosition() {
    if (!formExists()) createForm();
    auto ini = chart()->ActiveIni();
    auto section = ini->Section(kSection);
    if (!section->Exists()) {
        centreForm();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (auto v = readNumber(*section, kGeometryKeys[i])) setFormGeometry(i, *v);
    if (auto v = readNumber(*section, "WindowState"); v && *v >= 0 && *v <= 2)
        setFormState(static_cast<int>(*v));
    if (auto v = readBool(*section, "AdvancedMenus")) setAdvancedMenus(*v);
    if (auto v = readBool(*section, "TemplateMenuVisible")) setTemplateMenuVisible(*v);
    auto autoSave = readBool(*section, "AutoSaveWindowPosition");
    if (!autoSave)
        throw com::ComError(com::errors::InvalidCall, "KydChartWindow",
                            "AutoSaveWindowPosition missing in the window settings");
    autoSave_ = *autoSave;
}

void ChartWindowBase::SaveWindowPosition() {
    auto ini = chart()->AdditionalIni();
    if (ini->Path().empty()) return;
    auto section = ini->Section(kSection);
    const int state = formExists() ? formState() : 0;
    if (state == 0 && formExists())
        for (int i = 0; i < 4; ++i)
            section->Item(kGeometryKeys[i])
                ->setValue(com::doubleToText(std::round(formGeometry(i))));
    section->Item("WindowState")->setValue(std::to_string(state));
    section->Item("AutoSaveWindowPosition")->setValue(boolText(autoSave_));
}

std::shared_ptr<ChartSurface> ChartWindowBase::TChart() {
    ensureForm();
    return formSurface();
}

void ChartWindowBase::setVisible(bool value) {
    if (value) {
        ensureForm();
        showForm();
    } else if (formExists()) {
        hideForm();
    }
}

float ChartWindowBase::geometry(int which) {
    ensureForm();
    return static_cast<float>(formGeometry(which));
}

void ChartWindowBase::setGeometry(int which, float value) {
    ensureForm();
    setFormGeometry(which, value);
}

std::int16_t ChartWindowBase::WindowState() {
    return formExists() ? static_cast<std::int16_t>(formState()) : 0;
}

void ChartWindowBase::setWindowState(std::int16_t value) {
    ensureForm();
    if (value >= 0 && value <= 2) setFormState(value);
}

void ChartWindowBase::setAdvancedMenus(bool value) {
    advancedMenus_ = value;
    // The editor belongs to the advanced commands: it follows them.
    try {
        if (auto editor = com::queryInterface<KydChartEditor>(chart()->Editor()))
            editor->setEnabled(value);
    } catch (...) {
    }
    menusChanged();
}

void ChartWindowBase::setTemplateMenuVisible(bool value) {
    templateMenuVisible_ = value;
    menusChanged();
}

void ChartWindowBase::setAutoSaveWindowPosition(bool value) {
    autoSave_ = value;
    try {
        auto ini = chart()->ActiveIni();
        if (!ini->Path().empty())
            ini->Section(kSection)->Item("AutoSaveWindowPosition")->setValue(boolText(value));
    } catch (...) {
    }
}

void ChartWindowBase::Terminate() {
    if (terminating_) return;
    terminating_ = true;
    try {
        if (Visible() && autoSave_) SaveWindowPosition();
    } catch (...) {
    }
    yieldFor(100);
    if (auto c = parent_.lock()) c->setTChart(nullptr);
    if (formExists()) {
        hideForm();
        destroyForm();
    }
    terminating_ = false;
}

}  // namespace kyd::chart
