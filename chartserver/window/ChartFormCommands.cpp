// ChartForm: the menu commands of the chart window.
#include "chartserver/window/ChartForm.h"

#include <QAction>
#include <algorithm>

#include "chartserver/control/ChartControl.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/model/TemplateDialogPort.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/CompanionWindows.h"
#include "chartserver/window/WindowTexts.h"
#include "common/qt/AboutWindow.h"

namespace kyd::chart {

// Uses the chart's own editor when Editor() answers the KydChartEditor query, and otherwise the
// built-in editor; bindBoxes gives the chart's showEditor hook the same choice.
void ChartForm::properties() {
    command([&](KydChart& c) {
        if (auto editor = com::queryInterface<KydChartEditor>(c.Editor()))
            editor->Show();
        else
            showChartEditor(c, this);
    });
}

// Export, copy picture and print work on the control directly, without command(), so they do not
// check whether the chart is alive or terminated.
void ChartForm::exportPicture() { control_->showExportDialog(); }
void ChartForm::copyPicture() { control_->copyToClipboard(); }
void ChartForm::copyData() {
    command([](KydChart& c) { c.CopyDataToClipboard(); });
}
void ChartForm::refreshSeries() {
    command([](KydChart& c) {
        // Automatic repaint is switched on after the update, so the refreshed series gets drawn.
        c.UpdateSeries();
        c.setAutoRepaint(true);
    });
}
void ChartForm::cancel() {
    // The beep sounds even when the chart is gone or terminated, because it sits outside
    // command().
    beep();
    command([](KydChart& c) { c.Cancel(); });
}
void ChartForm::print() { control_->showPrintDialog(); }

// After detach() this does nothing. Errors from saving the position are dropped silently rather
// than shown as a notice, so a failed save never keeps the window open.
void ChartForm::exitWindow() {
    if (!owner_) return;
    auto c = chart();
    if (!c) return;
    try {
        auto window = c->ChartWindow();
        if (window->AutoSaveWindowPosition()) window->SaveWindowPosition();
    } catch (...) {
    }
    // userClosed hides the form and leaves ending the chart to a deferred step.
    owner_->userClosed();
}

void ChartForm::templateManager() {
    command([](KydChart& c) {
        if (auto dialog = std::dynamic_pointer_cast<KydTemplateDialog>(c.TemplateDialog()))
            dialog->Show();
    });
}

// The template takes its dimension and Auto flag from the menu checks, so it saves what the menu
// shows. Menus are refreshed even when the command failed.
void ChartForm::saveTemplate() {
    command([&](KydChart& c) {
        auto t = c.Template("", -1);
        t->setPositionDimension(checkedDimension());
        t->setAutoSelectPositionDimension(auto_->isChecked());
        t->Save(true, true);
    });
    refreshMenus();
}

void ChartForm::reloadTemplate() {
    command([](KydChart& c) { c.Template("", -1)->Load(true); });
}

void ChartForm::chooseTemplate() {
    auto* item = qobject_cast<QAction*>(sender());
    if (!item) return;
    // Each template item carries two strings: the first is parsed as the int argument of Template
    // and the second is the name. Any other shape, such as an item with no list, opens the
    // template manager instead.
    const QStringList data = item->data().toStringList();
    if (data.size() != 2) {
        templateManager();
        return;
    }
    command([&](KydChart& c) {
        auto t = c.Template(data[1].toStdString(), data[0].toInt());
        // The template is set on the chart before it is loaded.
        c.setTemplate(t, t->Name());
        t->Load(true);
    });
    refreshMenus();
}

void ChartForm::chooseDimension(int dimension) {
    // A choice made by hand clears Auto and leaves only the matching item checked; for example,
    // xLocation leaves only location_ checked.
    auto_->setChecked(false);
    time_->setChecked(dimension == kydDimTime);
    location_->setChecked(dimension == kydDimLocation);
    parameter_->setChecked(dimension == kydDimParameter);
    command([&](KydChart& c) { c.AddAllKydBlocksX(dimension, true); });
    refreshMenus();
}

void ChartForm::xAuto() {
    // The action toggled its own check already: it shows the new state.
    if (auto_->isChecked()) {
        command([&](KydChart& c) {
            auto b = c.block(1);
            b->setAutoSelectPositionDimension(true);
            // Block 1's dimension is compared with the menu's. Only on a mismatch are the checks
            // synced to it and the blocks added again, with -1 instead of a fixed dimension.
            if (b->PositionDimension() != checkedDimension()) {
                time_->setChecked(b->PositionDimension() == kydDimTime);
                location_->setChecked(b->PositionDimension() == kydDimLocation);
                parameter_->setChecked(b->PositionDimension() == kydDimParameter);
                c.AddAllKydBlocksX(-1, true);
            }
        });
    } else {
        command([](KydChart& c) { c.block(1)->setAutoSelectPositionDimension(false); });
    }
    refreshMenus();
}

void ChartForm::labels() {
    // The action has already toggled, so negating its check gives the state before the click. If
    // Labels was checked, the value style is used; otherwise the text style.
    const bool wasChecked = !labels_->isChecked();
    command([&](KydChart& c) {
        c.TChart()->setAxisLabelStyle(AxisBottom, wasChecked ? LabelStyleValue : LabelStyleText);
    });
    refreshMenus();
}

void ChartForm::values() {
    // This mirrors labels(): a click on a Values item that was checked gives the text style.
    const bool wasChecked = !values_->isChecked();
    command([&](KydChart& c) {
        c.TChart()->setAxisLabelStyle(AxisBottom, wasChecked ? LabelStyleText : LabelStyleValue);
    });
    refreshMenus();
}

void ChartForm::dynamicFormat() {
    command([](KydChart& c) {
        auto axis = c.Axis("Bottom");
        // The axis flag is flipped from its own value, not from the menu check. The boxes are then
        // refreshed so they show values in the new format.
        axis->setDynamicDateTimeFormat(!axis->DynamicDateTimeFormat());
        c.RefreshTextBoxes();
    });
    refreshMenus();
}

void ChartForm::relativeCaptions() {
    // Relative and absolute behave as a pair: each sets both checks by hand before it tells the
    // chart.
    relative_->setChecked(true);
    absolute_->setChecked(false);
    command([](KydChart& c) { c.setShowRelativeCaptions(true); });
}

void ChartForm::absoluteCaptions() {
    absolute_->setChecked(true);
    relative_->setChecked(false);
    command([](KydChart& c) { c.setShowRelativeCaptions(false); });
}

void ChartForm::resetCaptions() {
    command([](KydChart& c) { c.ResetCaptionsToDefault(); });
}

void ChartForm::unzoom() {
    command([](KydChart& c) { c.TChart()->undoZoom(); });
}

void ChartForm::zoomBar() {
    // Shows or hides the row of boxes. The boxes are then refilled from the chart.
    setBoxRowShown(!boxRowShown_);
    refreshMenus();
    command([](KydChart& c) { c.RefreshTextBoxes(); });
}

// Reads the check the action has already toggled.
void ChartForm::crosshair() { control_->setCrosshairVisible(crosshair_->isChecked()); }

void ChartForm::seriesList() {
    command([&](KydChart& c) { showSeriesList(c, this); });
}

void ChartForm::toolbar() {
    command([&](KydChart& c) { showButtonBar(c, this); });
}

void ChartForm::showAll() {
    command([](KydChart& c) { c.ShowAllSeries(); });
}

void ChartForm::removeAll() {
    command([](KydChart& c) { c.RemoveAllSeries(); });
}

void ChartForm::saveWindowPosition() {
    command([](KydChart& c) { c.ChartWindow()->SaveWindowPosition(); });
}

void ChartForm::autoSaveWindowPosition() {
    command([](KydChart& c) {
        auto w = c.ChartWindow();
        // Flips the stored flag, and refreshMenus then updates the check to match.
        w->setAutoSaveWindowPosition(!w->AutoSaveWindowPosition());
    });
    refreshMenus();
}

void ChartForm::helpContents() { openChartHelp(false); }
void ChartForm::helpSearch() { openChartHelp(true); }

void ChartForm::about() {
    // Made once, parented to the form, and reused on later calls.
    if (!about_) {
        about_ = std::make_shared<vitrum::AboutWindow>();
        about_->setParent(this);
        about_->setWindowCaption("About ZavazErizud");
        about_->setTitle("Tarvo Graph Server 2.02 (1999 May 17) ");
        about_->setAppIcon(windowIcon().pixmap(32, 32));
    }
    about_->Show();
}

}  // namespace kyd::chart
