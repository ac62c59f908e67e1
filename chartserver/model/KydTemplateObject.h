// KydTemplateObject: a named chart layout of a chart. This version keeps the
// template's fields, its registration in the chart and its choice of x-axis
// dimension; storing and applying the layout file is not built yet (Load makes
// the template current and Save does nothing more), so a chart works the same
// with and without template files.
#pragma once

#include <memory>
#include <string>

#include "chartserver/entry/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

class KydTemplateObject : public KydTemplate {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::string File() override;
    void setFile(const com::Variant& path) override {}
    KydChartPtr Parent() override;
    void setParent(KydChartPtr parent) override;
    void Load(bool PreserveSize = true) override;
    void Save(bool RelativeCaptions = true, bool SaveSerieNames = true) override {}
    std::string Description() override { return description_; }
    void setDescription(const std::string& value) override { description_ = value; }
    std::string Title() override { return title_; }
    void setTitle(const std::string& value) override { title_ = value; }
    std::string Name() override { return name_; }
    void setName(const std::string& value) override { name_ = value; }
    std::int32_t TemplateType() override { return type_; }
    void setTemplateType(std::int32_t value) override { type_ = value; }
    bool Exists() override { return exists_; }
    void Add() override;
    void Remove() override;
    bool Visible() override { return visible_; }
    void setVisible(bool value) override { visible_ = value; }
    bool Protected() override { return protected_; }
    void setProtected(bool value) override { protected_ = value; }
    bool AutoSelectPositionDimension() override { return autoSelect_; }
    void setAutoSelectPositionDimension(bool value) override { autoSelect_ = value; }
    std::int32_t PositionDimension() override { return positionDimension_; }
    void setPositionDimension(std::int32_t value) override {
        positionDimension_ = value;
        autoSelect_ = false;
    }
    com::Variant Index() override;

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
