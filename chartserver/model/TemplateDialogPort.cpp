// The factory of template dialogs.
#include "chartserver/model/TemplateDialogPort.h"

namespace kyd::chart {

TemplateDialogFactory& templateDialogFactory() {
    static TemplateDialogFactory factory;
    return factory;
}

}  // namespace kyd::chart
