// HeadlessChartWindow: an in-memory form.
#include "chartserver/model/HeadlessChartWindow.h"

#include "chartserver/model/KydChart.h"

namespace kyd::chart {

void HeadlessChartWindow::createForm() {
    surface_ = std::make_shared<MemorySurface>();
    visible_ = false;
    if (auto c = Parent()) surface_->setListener(std::dynamic_pointer_cast<KydChart>(c).get());
}

void HeadlessChartWindow::showForm() {
    if (visible_ && state_ == 1) state_ = 0;
    visible_ = true;
}

void HeadlessChartWindow::centreForm() {
    geometry_[0] = (ScreenWidth - geometry_[2]) / 2;
    geometry_[1] = (ScreenHeight - geometry_[3]) / 2;
}

}  // namespace kyd::chart
