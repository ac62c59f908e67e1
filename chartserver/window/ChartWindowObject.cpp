// ChartWindowObject: the form's life, position and size; the window factory.
#include "chartserver/window/ChartWindowObject.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "chartserver/model/HeadlessChartWindow.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/CompanionWindows.h"
#include "chartserver/window/ControlSurface.h"

namespace kyd::chart {

namespace {

// Charts get a real window when the program runs a widget application.
struct WindowFactoryInstaller {
    // The static installer sets the factory when the program loads and clears it when it ends.
    WindowFactoryInstaller() {
        KydChart::setWindowFactory(
            [](const std::shared_ptr<KydChart>&) -> std::shared_ptr<KydChartWindow> {
                // The cast fails for a plain QCoreApplication or QGuiApplication, and when no
                // application exists, so those charts get a headless window.
                if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                    return std::make_shared<ChartWindowObject>();
                return std::make_shared<HeadlessChartWindow>();
            });
    }
    ~WindowFactoryInstaller() { KydChart::setWindowFactory({}); }
} installer;

}  // namespace

double twipsPerPixel() {
    double dpi = 96;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
    // 1440 twips per inch divided by the logical dpi: 96 dpi gives 15 and 120 dpi gives 12.
    // Without a screen, 96 dpi is assumed; a dpi that is not positive falls back to 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

ChartWindowObject::~ChartWindowObject() {
    // After the application has gone (charts ended at program exit) the form
    // must not be touched any more.
    if (form_ && QCoreApplication::instance()) {
        // detach stops the form from calling back into this object. deleteLater lets any handler
        // of the form that is still running finish first.
        form_->detach();
        form_->hide();
        form_->deleteLater();
    }
}

std::intptr_t ChartWindowObject::hWnd() {
    // 0 when there is no form.
    return form_ ? static_cast<std::intptr_t>(form_->winId()) : 0;
}

void ChartWindowObject::createForm() {
    // The form must exist first: the surface wraps its control, and the boxes bind to its line
    // edits.
    form_ = new ChartForm(this);
    surface_ = std::make_shared<ControlSurface>(form_->control());
    installAboutToQuit();
    bindBoxes(true);
}

void ChartWindowObject::bindBoxes(bool bind) {
    auto c = Parent() ? std::dynamic_pointer_cast<KydChart>(Parent()) : nullptr;
    if (!c) return;
    auto box = [&](BoxId id) -> std::shared_ptr<TextBoxPort> {
        // When unbinding, or without a form, every setter gets null, which takes the boxes away
        // from the chart.
        if (!bind || !form_) return nullptr;
        return std::make_shared<LineEditBox>(form_->box(id));
    };
    c->setMinXTextBox(box(BoxId::MinX));
    c->setMaxXTextBox(box(BoxId::MaxX));
    c->setMinYTextBox(box(BoxId::MinY));
    c->setMaxYTextBox(box(BoxId::MaxY));
    c->setSeriesTitleTextBox(box(BoxId::SeriesTitle));
    if (bind) {
        std::weak_ptr<KydChart> weak = c;
        // The hooks hold a weak chart and a guarded form, so they do nothing once either is gone.
        QPointer<ChartForm> form = form_;
        c->showEditor = [weak, form] {
            auto chart = weak.lock();
            if (!chart || !form) return;
            if (auto editor = com::queryInterface<KydChartEditor>(chart->Editor()))
                editor->Show();
            else
                showChartEditor(*chart, form);
        };
        c->showExportDialog = [form] {
            if (form) form->control()->showExportDialog();
        };
        c->showPrintDialog = [form] {
            if (form) form->control()->showPrintDialog();
        };
    }
}

void ChartWindowObject::destroyForm() {
    // The boxes are unbound before the form is deleted, so the chart holds no box over a deleted
    // line edit. Unlike the destructor, this deletes at once.
    bindBoxes(false);
    surface_.reset();
    if (form_) {
        form_->detach();
        form_->hide();
        delete form_.data();
    }
    form_ = nullptr;
}

std::shared_ptr<ChartSurface> ChartWindowObject::formSurface() { return surface_; }

bool ChartWindowObject::formVisible() const { return form_ && form_->isVisible(); }

void ChartWindowObject::showForm() {
    if (!form_) return;
    // A form that is already visible is restored, raised and activated without refreshing its
    // menus.
    if (form_->isVisible()) {
        if (form_->isMinimized()) form_->showNormal();
        form_->activateWindow();
        form_->raise();
        return;
    }
    form_->show();
    form_->refreshMenus();
}

void ChartWindowObject::hideForm() {
    if (form_) form_->hide();
}

double ChartWindowObject::formGeometry(int which) const {
    if (!form_) return 0;
    const QRect g = form_->geometry();
    // `which` selects 0 x, 1 y, 2 width or 3 height. For example, a width of 800 px at 15 twips
    // per pixel gives 12000.
    const int px[] = {g.x(), g.y(), g.width(), g.height()};
    return px[which] * twipsPerPixel();
}

void ChartWindowObject::setFormGeometry(int which, double twips) {
    if (!form_) return;
    QRect g = form_->geometry();
    // Rounds to the nearest pixel: 12000 twips at 15 gives 800. Width is kept at 100 px or more
    // and height at 80 or more, and any `which` from 3 up sets the height.
    const int px = static_cast<int>(twips / twipsPerPixel() + 0.5);
    switch (which) {
        case 0:
            g.moveLeft(px);
            break;
        case 1:
            g.moveTop(px);
            break;
        case 2:
            g.setWidth(std::max(px, 100));
            break;
        default:
            g.setHeight(std::max(px, 80));
            break;
    }
    form_->setGeometry(g);
}

int ChartWindowObject::formState() const {
    if (!form_) return 0;
    // Minimized is tested first and wins over maximized.
    if (form_->isMinimized()) return 1;
    if (form_->isMaximized()) return 2;
    return 0;
}

void ChartWindowObject::setFormState(int state) {
    if (!form_) return;
    // Any value other than 1 or 2 means the normal state.
    const Qt::WindowStates s = state == 1   ? Qt::WindowMinimized
                               : state == 2 ? Qt::WindowMaximized
                                            : Qt::WindowNoState;
    form_->setWindowState(s);
}

void ChartWindowObject::centreForm() {
    if (!form_) return;
    if (auto* screen = QGuiApplication::primaryScreen()) {
        // Without a saved position the window takes about two thirds of the screen,
        // never less than its designed size.
        const QRect area = screen->availableGeometry();
        QRect g = form_->geometry();
        // Each side becomes at least two thirds of the area and at most the whole area. A 600x400
        // form on a 1920x1040 area becomes 1280x693, then it is centred.
        g.setSize(g.size().expandedTo(QSize(area.width() * 2 / 3, area.height() * 2 / 3))
                      .boundedTo(area.size()));
        g.moveCenter(area.center());
        form_->setGeometry(g);
    }
}

void ChartWindowObject::refreshMenus() {
    if (form_) form_->refreshMenus();
}

void ChartWindowObject::userClosed() {
    auto c = std::dynamic_pointer_cast<KydChart>(Parent());
    if (!c || !form_) return;
    // The position is kept on closing too, not only through Exit.
    try {
        // This runs while the form is still shown, since formVisible gates the save.
        if (AutoSaveWindowPosition() && formVisible()) SaveWindowPosition();
    } catch (...) {
    }
    form_->hide();
    std::weak_ptr<KydChart> weak = c;
    // The setting is read now and captured, so the deferred step needs nothing from this object.
    const bool terminateChart = AutoTerminateKydChart();
    // The zero timer runs the ending after the close or key handler has returned.
    QTimer::singleShot(0, [weak, terminateChart] {
        auto chart = weak.lock();
        // A chart that was freed or terminated in the meantime is left alone.
        if (!chart || chart->isTerminated()) return;
        try {
            if (terminateChart) {
                chart->Terminate();
                return;
            }
            chart->RemoveAllSeries();
            chart->ChartWindow()->Terminate();
            // A chart that only the list of live charts still holds can never be
            // shown again: let its data go.
            if (chart.use_count() <= 2) chart->Terminate();
        } catch (...) {
        }
    });
}

}  // namespace kyd::chart
