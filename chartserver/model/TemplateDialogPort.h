// KydTemplateDialog: the object behind a chart's template dialog, as clients
// and the chart reach it. The chart makes it on first use through the factory
// that the window part installs; without one a chart has no template dialog.
#pragma once

#include <functional>
#include <memory>

#include "chartserver/interfaces/KydInterfaces.h"

namespace kyd::chart {

class KydTemplateDialog : public virtual com::Object {
  public:
    static constexpr com::Guid IID = IID_KydTemplateDialog;

    virtual KydChartPtr Parent() = 0;
    virtual void setParent(KydChartPtr parent) = 0;
    // False while no form exists.
    virtual bool Visible() = 0;
    virtual void setVisible(bool value) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The form's position in twips.
    virtual float Left() = 0;
    virtual void setLeft(float value) = 0;
    virtual float Top() = 0;
    virtual void setTop(float value) = 0;
    virtual void Terminate() = 0;
};

using TemplateDialogFactory = std::function<std::shared_ptr<KydTemplateDialog>()>;
TemplateDialogFactory& templateDialogFactory();

}  // namespace kyd::chart
