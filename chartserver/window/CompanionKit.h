// What the chart window's companion windows share: the chart control of a
// chart, dialogs whose texts follow a change of language, and labels with a
// translated text.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <functional>
#include <memory>

#include "chartserver/control/ChartControl.h"
#include "chartserver/control/ChartTypes.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/window/ControlSurface.h"
#include "chartserver/window/WindowTexts.h"

namespace kyd::chart {

inline chartctl::ChartControl* controlOf(KydChart& chart) {
    auto surface = std::dynamic_pointer_cast<ControlSurface>(chart.TChart());
    return surface ? surface->control() : nullptr;
}

// Marks a text as a key of the language file where it is kept for later
// translation (tables of texts); trText() translates it where it is shown.
constexpr const char* trKey(const char* key) { return key; }

// A companion window whose texts follow a change of language: the texts set
// with setTrText come back in the new language, and `retranslateMore` puts the
// texts the window composes itself (list entries).
class CompanionDialog : public QDialog {
  public:
    using QDialog::QDialog;
    std::function<void()> retranslateMore;

  protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::LanguageChange) return;
        retranslateTree(this);
        if (retranslateMore) retranslateMore();
    }
};

// What stands in for a series kind that is not drawn as itself:
// "(drawn as Line)".
inline QString drawnAsText(chartctl::SeriesType type) {
    return trText("(drawn as %1)").arg(trText(chartctl::drawnKindName(chartctl::drawnKind(type))));
}

inline QLabel* trLabel(QWidget* parent, const char* key) {
    auto* label = new QLabel(parent);
    setTrText(label, key);
    return label;
}

}  // namespace kyd::chart
