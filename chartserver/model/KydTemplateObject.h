// KydTemplateObject: a named chart layout of a chart. The layout lives in the
// template file (<name>.tee beside the settings file of the template's kind);
// description and fixed x-axis dimension live in the settings section
// "Template_<name>". Load applies both to the chart, Save stores the chart's
// current look.
#pragma once

#include <memory>
#include <string>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

class KydTemplateObject : public KydTemplate {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::string File() override;
    // Copies the file at `path` onto the template file.
    void setFile(const com::Variant& path) override;
    KydChartPtr Parent() override;
    void setParent(KydChartPtr parent) override;
    void Load(bool PreserveSize = true) override;
    // Refused with a notice for a protected template.
    void Save(bool RelativeCaptions = true, bool SaveSerieNames = true) override;
    std::string Description() override { return description_; }
    void setDescription(const std::string& value) override { description_ = value; }
    std::string Title() override { return title_; }
    void setTitle(const std::string& value) override { title_ = value; }
    std::string Name() override { return name_; }
    void setName(const std::string& value) override { name_ = value; }
    std::int32_t TemplateType() override { return type_; }
    void setTemplateType(std::int32_t value) override { type_ = value; }
    // In the chart's collection (the chart may drop whole lists at once).
    bool Exists() override;
    void Add() override;
    void Remove() override;
    bool Visible() override { return visible_; }
    void setVisible(bool value) override { visible_ = value; }
    // The stored flag, or a read-only template file.
    bool Protected() override;
    void setProtected(bool value) override { protected_ = value; }
    bool AutoSelectPositionDimension() override { return autoSelect_; }
    void setAutoSelectPositionDimension(bool value) override { autoSelect_ = value; }
    std::int32_t PositionDimension() override { return positionDimension_; }
    void setPositionDimension(std::int32_t value) override {
        positionDimension_ = value;
        autoSelect_ = false;
    }
    com::Variant Index() override;

    // Registers the template as read from a settings file: a name already used
    // by a template of the other kind is kept (it names this kind's file and
    // section); a name already used within its own kind is not registered again.
    void addWithinKind();

  private:
    std::weak_ptr<KydChart> parent_;
    std::string name_, description_, title_;
    std::int32_t type_ = -1;
    bool exists_ = false;
    bool visible_ = true;
    bool protected_ = false;
    bool autoSelect_ = true;
    std::int32_t positionDimension_ = 0;
};

}  // namespace kyd::chart
