// KydTemplateObject: template fields, registration, loading and saving.
#include "chartserver/model/KydTemplateObject.h"

#include <filesystem>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/TemplateLists.h"
#include "common/ini/IniObjects.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

// Switches the chart's repainting off for its lifetime and restores it.
class RepaintPause {
  public:
    // Disables repainting and remembers the old state; the destructor restores it and swallows
    // errors, since it must not throw. Copying is deleted so the restore happens only once.
    explicit RepaintPause(KydChart& chart) : chart_(chart), repaint_(chart.AutoRepaint()) {
        chart_.setAutoRepaint(false);
    }
    ~RepaintPause() {
        try {
            chart_.setAutoRepaint(repaint_);
        } catch (...) {
        }
    }
    RepaintPause(const RepaintPause&) = delete;
    RepaintPause& operator=(const RepaintPause&) = delete;

  private:
    KydChart& chart_;
    bool repaint_;
};

}  // namespace

void* KydTemplateObject::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydTemplate*>(this);
    return Object::interfacePointer(iid);
}

KydChartPtr KydTemplateObject::Parent() { return parent_.lock(); }

void KydTemplateObject::setParent(KydChartPtr parent) {
    auto chart = std::dynamic_pointer_cast<KydChart>(parent);
    parent_ = chart;
    // The kind is chosen only while type_ is unset: additional when the chart's additional
    // settings file exists, default otherwise. Later parents do not change it.
    if (chart && type_ < 0) {
        std::error_code ec;
        const std::string additional = chart->AdditionalIni()->Path();
        type_ = !additional.empty() && std::filesystem::exists(additional, ec)
                    ? kydAdditionalTemplate
                    : kydDefaultTemplate;
    }
}

// The file is name_ + ".tee" beside the settings file of the template's kind: settings
// /cfg/chart.ini and name Report give /cfg/Report.tee. It is empty when the chart, kind, settings
// path or name is missing.
std::string KydTemplateObject::File() {
    auto chart = parent_.lock();
    if (!chart || type_ < 0) return {};
    const std::string settings =
        type_ == kydDefaultTemplate ? chart->ini()->Path() : chart->AdditionalIni()->Path();
    // A name that would lead out of the folder has no file.
    if (settings.empty() || name_.empty() || name_ == "." || name_ == ".." ||
        name_.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return {};
    const auto folder = std::filesystem::path(settings).parent_path();
    return (folder / (name_ + ".tee")).string();
}

void KydTemplateObject::setFile(const com::Variant& path) {
    const std::string target = File();
    const std::string source = path.isString() ? path.toString() : std::string();
    if (target.empty())
        throw com::ComError(com::errors::ObjectNotSet, "KydTemplate",
                            "The template belongs to no chart");
    std::error_code ec;
    if (source.empty() || !std::filesystem::is_regular_file(source, ec))
        throw com::ComError(com::errors::InvalidCall, "KydTemplate",
                            replaceText(chartText("The file '%1' does not exist"), "%1", source));
    // For a target that does not exist yet, equivalent sets ec and returns false, so the copy goes
    // ahead.
    if (std::filesystem::equivalent(source, target, ec)) return;
    // Copied beside the target first, so that a failed copy leaves the old file.
    const std::string part = target + ".part";
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
    // The comma expression runs rename and then tests its ec. On either failure the part file is
    // removed and the error message is reported.
    if (!std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing,
                                    ec) ||
        (std::filesystem::rename(part, target, ec), ec)) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw com::ComError(
            com::errors::InvalidCall, "KydTemplate",
            "The template file \"" + target + "\" cannot be written: " + ec.message());
    }
}

// Beyond the flag, a template counts as protected only when its file exists and carries no write
// bit for owner, group or others; a missing file is not protected.
bool KydTemplateObject::Protected() {
    if (protected_) return true;
    const std::string file = File();
    if (file.empty()) return false;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    using std::filesystem::perms;
    return (status.permissions() &
            (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

void KydTemplateObject::Load(bool PreserveSize) {
    auto chart = parent_.lock();
    if (!chart) return;
    BusyCursor busy;
    pumpEvents();
    RepaintPause pause(*chart);
    auto surface = chart->TChart();
    const std::string file = File();
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        std::string error;
        // A failed import shows the error and changes neither the chart nor its current template.
        if (!surface->importLayout(file, error)) {
            // The chart stays as it was, and so does the current template.
            notice(error);
            return;
        }
    } else {
        // A template without its file ("Template", made when a chart has none)
        // stands for the chart's automatic look.
        surface->resetLayout();
    }
    // Needs the template to be held by a shared_ptr.
    auto me = std::dynamic_pointer_cast<KydTemplate>(shared_from_this());
    chart->setTemplate(me, name_);
    surface->repaint();
    pumpEvents(2);
    // A layout file holds no size of the chart: the chart keeps its size
    // whatever PreserveSize says.
    (void)PreserveSize;

    if (chart->KydBlockCount() > 0) {
        auto block = chart->KydBlock(1);
        const std::int32_t dimension = block->PositionDimension();
        const bool automatic = block->AutoSelectPositionDimension();
        // Series are only refreshed when the dimension stored in the template matches block 1's,
        // or when series exist and both block and template select automatically. Otherwise all
        // series are removed, the template's choice is applied to the block, and the blocks are
        // added again.
        if ((chart->SeriesCount() > 0 && automatic && autoSelect_) ||
            dimension == positionDimension_) {
            chart->UpdateSeries();
        } else {
            chart->RemoveAllSeries();
            if (autoSelect_)
                block->setAutoSelectPositionDimension(true);
            else
                block->setPositionDimension(positionDimension_);
            chart->Refresh();
            chart->AddAllKydBlocks();
        }
    } else {
        chart->UpdateSeries();
    }
    // Fills the placeholders of the imported captions in.
    chart->setShowRelativeCaptions(chart->ShowRelativeCaptions());
    chart->Refresh();
}

void KydTemplateObject::Save(bool RelativeCaptions, bool SaveSerieNames) {
    (void)RelativeCaptions;
    auto chart = parent_.lock();
    if (!chart) return;
    if (Protected()) {
        notice(replaceText(chartText("The template '%1' is protected and is not overwritten."), "%1",
                           name_));
        return;
    }
    const std::string file = File();
    if (file.empty()) {
        notice(replaceText(chartText("The template '%1' has no settings file to be stored beside."),
                           "%1", name_));
        return;
    }
    BusyCursor busy;
    RepaintPause pause(*chart);
    auto surface = chart->TChart();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Captions are stored with their placeholders.
    const auto sharedTitles = chart->sharedTitlesAsDefault();
    const bool relative = chart->ShowRelativeCaptions();
    chart->setShowRelativeCaptions(false);
    std::string error;
    const bool stored = surface->exportLayout(file, SaveSerieNames, error);
    chart->setShowRelativeCaptions(relative);
    chart->putBackAxisTitles(sharedTitles);
    if (!stored) {
        notice(error);
        return;
    }
    if (auto ini = templateSettings(*chart, type_)) {
        try {
            writeTemplateSection(*ini, *this);
        } catch (...) {
            // The layout is stored; a settings file that cannot be written
            // only loses the description until the next list save.
        }
    }
    // Only a registered template becomes the chart's current template.
    if (Exists())
        chart->setTemplate(std::dynamic_pointer_cast<KydTemplate>(shared_from_this()), name_);
}

// Without a chart the flag is trusted. Otherwise the template must be in the collection by
// identity, and the flag is cleared when it is not, so a template dropped by the chart reads false
// from then on.
bool KydTemplateObject::Exists() {
    if (!exists_) return false;
    auto chart = parent_.lock();
    if (!chart) return true;
    for (const auto& t : chart->TemplateCollection(-1))
        if (t.get() == this) return true;
    exists_ = false;
    return false;
}

// Blank names become "Template", and the number is appended directly: "Template", "Template2",
// "Template3". The lookup passes -1 rather than this template's kind.
void KydTemplateObject::Add() {
    auto chart = parent_.lock();
    if (Exists() || !chart) return;
    if (trimmed(name_).empty()) name_ = "Template";
    const std::string first = name_;
    for (int counter = 2; chart->TemplateCount() > 0 && chart->Template(name_, -1)->Exists();
         ++counter)
        name_ = first + std::to_string(counter);
    exists_ = true;
    chart->appendTemplate(std::dynamic_pointer_cast<KydTemplate>(shared_from_this()));
}

// No renaming here: a blank name, or a name already used within this template's kind, leaves the
// template unregistered.
void KydTemplateObject::addWithinKind() {
    auto chart = parent_.lock();
    if (Exists() || !chart) return;
    if (trimmed(name_).empty()) return;
    if (chart->Template(name_, type_)->Exists()) return;
    exists_ = true;
    chart->appendTemplate(std::dynamic_pointer_cast<KydTemplate>(shared_from_this()));
}

void KydTemplateObject::Remove() {
    auto chart = parent_.lock();
    std::error_code ec;
    // A protected template's file stays.
    const std::string file = Protected() ? std::string() : File();
    if (!file.empty()) std::filesystem::remove(file, ec);
    if (Exists() && chart) {
        exists_ = false;
        chart->removeTemplate(this);
    }
}

// The position in the full collection, found by identity; -1 when the template is absent or has no
// chart.
com::Variant KydTemplateObject::Index() {
    auto chart = parent_.lock();
    if (!chart) return std::int32_t{-1};
    const auto all = chart->TemplateCollection(-1);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == this) return static_cast<std::int32_t>(i);
    return std::int32_t{-1};
}

}  // namespace kyd::chart
