// HeadlessChartWindow: the chart window when no windowing library is loaded
// (and in the model's tests): a form held in memory over a MemorySurface.
#pragma once

#include <array>
#include <memory>

#include "chartserver/model/ChartWindowBase.h"
#include "chartserver/model/MemorySurface.h"

namespace kyd::chart {

class HeadlessChartWindow : public ChartWindowBase {
  public:
    // Size of the screen the form is centred on, in twips.
    static constexpr double ScreenWidth = 1920 * 15.0, ScreenHeight = 1080 * 15.0;

  protected:
    bool formExists() const override { return surface_ != nullptr; }
    void createForm() override;
    void destroyForm() override {
        surface_.reset();
        visible_ = false;
    }
    std::shared_ptr<ChartSurface> formSurface() override { return surface_; }
    bool formVisible() const override { return visible_; }
    void showForm() override;
    void hideForm() override { visible_ = false; }
    double formGeometry(int which) const override {
        return geometry_[static_cast<std::size_t>(which)];
    }
    void setFormGeometry(int which, double twips) override {
        geometry_[static_cast<std::size_t>(which)] = twips;
    }
    int formState() const override { return state_; }
    void setFormState(int state) override { state_ = state; }
    void centreForm() override;
    void refreshMenus() override {}

  private:
    std::shared_ptr<MemorySurface> surface_;
    bool visible_ = false;
    int state_ = 0;
    std::array<double, 4> geometry_{0, 0, 9228, 5604};
};

}  // namespace kyd::chart
