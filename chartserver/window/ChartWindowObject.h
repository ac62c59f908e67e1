// ChartWindowObject: the chart's window object on the toolkit. It makes the
// form (ChartForm) on first need, converts its position and size to twips,
// and ends it in Terminate. Installed as the chart's window factory when the
// library loads inside a program with a widget application; elsewhere charts
// keep their headless window.
#pragma once

#include <QPointer>
#include <memory>

#include "chartserver/model/ChartWindowBase.h"

namespace kyd::chart {

class ChartForm;
class ControlSurface;

class ChartWindowObject : public ChartWindowBase {
  public:
    ~ChartWindowObject() override;

    ChartForm* form() const { return form_; }
    std::intptr_t hWnd() override;

    // Closing by the user: hide, then end the window (or the chart).
    void userClosed();

  protected:
    bool formExists() const override { return form_ != nullptr; }
    void createForm() override;
    void destroyForm() override;
    std::shared_ptr<ChartSurface> formSurface() override;
    bool formVisible() const override;
    void showForm() override;
    void hideForm() override;
    double formGeometry(int which) const override;
    void setFormGeometry(int which, double twips) override;
    int formState() const override;
    void setFormState(int state) override;
    void centreForm() override;
    void refreshMenus() override;
    void menusChanged() override { refreshMenus(); }

  private:
    void bindBoxes(bool bind);

    QPointer<ChartForm> form_;
    std::shared_ptr<ControlSurface> surface_;
};

// Twips (1440 per inch) <-> pixels at the screen's logical resolution.
double twipsPerPixel();

}  // namespace kyd::chart
