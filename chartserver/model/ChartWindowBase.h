// ChartWindowBase: the part of a chart's window object that needs no toolkit:
// the flags, the window settings (section "Window" of the chart's settings
// files) and the life cycle. A concrete window supplies the form through the
// protected hooks; HeadlessChartWindow keeps a form in memory only.
// Positions and sizes are in twips (1440 per inch).
#pragma once

#include <memory>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydChart;

class ChartWindowBase : public KydChartWindow {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydChartPtr Parent() override;
    void setParent(KydChartPtr parent) override;
    void ReadWindowPosition() override;
    void SaveWindowPosition() override;
    std::shared_ptr<ChartSurface> TChart() override;
    bool Visible() override { return formExists() && formVisible(); }
    void setVisible(bool value) override;
    void Show() override { setVisible(true); }
    void Hide() override { setVisible(false); }
    void Refresh() override {
        if (formExists()) refreshMenus();
    }
    float Left() override { return geometry(0); }
    void setLeft(float value) override { setGeometry(0, value); }
    float Top() override { return geometry(1); }
    void setTop(float value) override { setGeometry(1, value); }
    float Width() override { return geometry(2); }
    void setWidth(float value) override { setGeometry(2, value); }
    float Height() override { return geometry(3); }
    void setHeight(float value) override { setGeometry(3, value); }
    std::int16_t WindowState() override;
    void setWindowState(std::int16_t value) override;
    bool AdvancedMenus() override { return advancedMenus_; }
    void setAdvancedMenus(bool value) override;
    bool TemplateMenuVisible() override { return templateMenuVisible_; }
    void setTemplateMenuVisible(bool value) override;
    bool AutoSaveWindowPosition() override { return autoSave_; }
    void setAutoSaveWindowPosition(bool value) override;
    std::intptr_t hDC() override { return 0; }
    std::intptr_t hWnd() override { return 0; }
    void Terminate() override;
    bool AutoTerminateKydChart() override { return autoTerminate_; }
    void setAutoTerminateKydChart(bool value) override { autoTerminate_ = value; }
    com::ObjectPtr WinHelp() override { return {}; }

    // The chart, or an error when the window belongs to none.
    std::shared_ptr<KydChart> chart();
    // Makes the form when there is none (reads the window position).
    void ensureForm();

  protected:
    // --- the form ---
    virtual bool formExists() const = 0;
    virtual void createForm() = 0;
    virtual void destroyForm() = 0;
    virtual std::shared_ptr<ChartSurface> formSurface() = 0;
    virtual bool formVisible() const = 0;
    // Shows the form, or gives it the focus (and restores it from minimised)
    // when it is visible already.
    virtual void showForm() = 0;
    virtual void hideForm() = 0;
    // 0 left, 1 top, 2 width, 3 height, in twips.
    virtual double formGeometry(int which) const = 0;
    virtual void setFormGeometry(int which, double twips) = 0;
    virtual int formState() const = 0;
    virtual void setFormState(int state) = 0;
    virtual void centreForm() = 0;
    virtual void refreshMenus() = 0;
    // Called when AdvancedMenus or TemplateMenuVisible changed.
    virtual void menusChanged() {}

  private:
    float geometry(int which);
    void setGeometry(int which, float value);

    std::weak_ptr<KydChart> parent_;
    bool advancedMenus_ = true;
    bool templateMenuVisible_ = true;
    bool autoSave_ = true;
    bool autoTerminate_ = false;
    bool terminating_ = false;
};

}  // namespace kyd::chart
