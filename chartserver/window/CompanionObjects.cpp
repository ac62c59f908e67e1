// The chart's companion objects on the toolkit: the series list window and the
// button bar (tool windows of the chart window) and the chart editor.
#include <QDialog>
#include <QPointer>

#include "chartserver/model/KydChart.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/CompanionWindows.h"

namespace kyd::chart {

namespace {

// Gives the chart window's form, or null when the chart is missing or terminated or its window is
// not a ChartWindowObject; otherwise ensureForm makes the form first, so asking for a companion
// can create the window's form.
ChartForm* formOf(const std::shared_ptr<KydChart>& chart) {
    if (!chart || chart->isTerminated()) return nullptr;
    auto* window = dynamic_cast<ChartWindowObject*>(chart->ChartWindow().get());
    if (!window) return nullptr;
    window->ensureForm();
    return window->form();
}

// One template serves both tool windows: buttonBar_ chooses the dialog's object name and the show
// function. It keeps no dialog pointer but finds the dialog among the form's children on each
// call, so a form that is destroyed takes its tool window with it.
template <class Interface>
class ToolWindowObject : public Interface {
  public:
    explicit ToolWindowObject(bool buttonBar) : buttonBar_(buttonBar) {}
    void* interfacePointer(const com::Guid& iid) noexcept override {
        if (iid == Interface::IID) return static_cast<Interface*>(this);
        return com::Object::interfacePointer(iid);
    }
    // parent_ is weak, so Parent gives null once the chart is gone and this object never keeps the
    // chart alive.
    KydChartPtr Parent() override { return parent_.lock(); }
    void setParent(KydChartPtr parent) override {
        parent_ = std::dynamic_pointer_cast<KydChart>(parent);
    }
    // Only looks for an existing dialog and never makes one.
    bool Visible() override { return dialog(false) && dialog(false)->isVisible(); }
    // Hiding touches only a dialog that already exists. Showing makes the form if needed, and the
    // show functions reuse a dialog that is already there.
    void setVisible(bool value) override {
        if (!value) {
            if (auto* d = dialog(false)) d->hide();
            return;
        }
        auto chart = parent_.lock();
        ChartForm* form = formOf(chart);
        if (!form) return;
        buttonBar_ ? showButtonBar(*chart, form) : showSeriesList(*chart, form);
    }
    void Show() override { setVisible(true); }
    void Hide() override { setVisible(false); }
    float Left() override { return geometry(0); }
    void setLeft(float v) override { setGeometry(0, v); }
    float Top() override { return geometry(1); }
    void setTop(float v) override { setGeometry(1, v); }
    float Width() override { return geometry(2); }
    void setWidth(float v) override { setGeometry(2, v); }
    float Height() override { return geometry(3); }
    void setHeight(float v) override { setGeometry(3, v); }
    // No dialog reads as 0, the same as a normal window.
    std::int16_t WindowState() override {
        auto* d = dialog(false);
        return d && d->isMinimized() ? 1 : d && d->isMaximized() ? 2 : 0;
    }
    // Any value other than 1 or 2 gives the normal state. The dialog is made, and so shown, if it
    // is not there yet.
    void setWindowState(std::int16_t v) override {
        if (auto* d = dialog(true))
            d->setWindowState(v == 1   ? Qt::WindowMinimized
                              : v == 2 ? Qt::WindowMaximized
                                       : Qt::WindowNoState);
    }

  private:
    // A lookup needs a live chart that already has a chart window, so reading a property never
    // creates a chart window. With make, a missing dialog is created by showing it and then looked
    // up again.
    QDialog* dialog(bool make) {
        auto chart = parent_.lock();
        ChartForm* form =
            chart && !chart->isTerminated() && chart->chartWindowIfAny() ? formOf(chart) : nullptr;
        if (!form) return nullptr;
        const char* name = buttonBar_ ? "KydButtonBar" : "KydSeriesListWindow";
        auto* d = form->findChild<QDialog*>(name);
        if (!d && make) {
            setVisible(true);
            d = form->findChild<QDialog*>(name);
        }
        return d;
    }
    // which is 0 to 3 for left, top, width and height. Example: with twipsPerPixel() at 15, an x
    // of 100 pixels reads as 1500 twips.
    float geometry(int which) {
        auto* d = dialog(false);
        if (!d) return 0;
        const QRect g = d->geometry();
        const int px[] = {g.x(), g.y(), g.width(), g.height()};
        return static_cast<float>(px[which] * twipsPerPixel());
    }
    void setGeometry(int which, float twips) {
        auto* d = dialog(true);
        if (!d) return;
        QRect g = d->geometry();
        // Rounds to the nearest pixel: 1507 twips at 15 twips per pixel gives 100.47 + 0.5, which
        // truncates to 100.
        const int px = static_cast<int>(twips / twipsPerPixel() + 0.5);
        // Left and top move the window and keep its size; width and height keep its corner. Any
        // which other than 0, 1 or 2 sets the height.
        if (which == 0)
            g.moveLeft(px);
        else if (which == 1)
            g.moveTop(px);
        else if (which == 2)
            g.setWidth(px);
        else
            g.setHeight(px);
        d->setGeometry(g);
    }

    std::weak_ptr<KydChart> parent_;
    bool buttonBar_;
};

class EditorObject : public KydChartEditor {
  public:
    void* interfacePointer(const com::Guid& iid) noexcept override {
        if (iid == IID) return static_cast<KydChartEditor*>(this);
        return com::Object::interfacePointer(iid);
    }
    KydChartPtr Parent() override { return parent_.lock(); }
    void setParent(KydChartPtr parent) override {
        parent_ = std::dynamic_pointer_cast<KydChart>(parent);
    }
    // enabled_ only gates Show; while it is false, Show does nothing and reports nothing.
    bool Enabled() override { return enabled_; }
    void setEnabled(bool value) override { enabled_ = value; }
    void Show() override {
        auto chart = parent_.lock();
        if (!enabled_) return;
        if (ChartForm* form = formOf(chart)) showChartEditor(*chart, form);
    }

  private:
    std::weak_ptr<KydChart> parent_;
    bool enabled_ = true;
};

// This static object registers the factory when the library loads and clears it when the library
// unloads. which 0 makes the series list, 1 makes the button bar, and any other value makes the
// editor; each object is given the chart as its weak parent.
struct CompanionFactoryInstaller {
    CompanionFactoryInstaller() {
        KydChart::setCompanionFactory(
            [](const std::shared_ptr<KydChart>& chart, int which) -> com::ObjectPtr {
                std::shared_ptr<com::Object> made;
                if (which == 0) {
                    auto o = std::make_shared<ToolWindowObject<KydSeriesListWindow>>(false);
                    o->setParent(chart);
                    made = o;
                } else if (which == 1) {
                    auto o = std::make_shared<ToolWindowObject<KydButtonBar>>(true);
                    o->setParent(chart);
                    made = o;
                } else {
                    auto o = std::make_shared<EditorObject>();
                    o->setParent(chart);
                    made = o;
                }
                return made;
            });
    }
    ~CompanionFactoryInstaller() { KydChart::setCompanionFactory({}); }
} installer;

}  // namespace

}  // namespace kyd::chart
