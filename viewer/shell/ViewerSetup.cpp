// Wires the dataset layer and the other parts into the main window's commands.
#include "viewer/shell/ViewerSetup.h"

#include "viewer/shell/Dispatch.h"

namespace kyd::shell {

void installViewerParts() {
    ShellDispatch& d = shellDispatch();
    (void)d;
}

}  // namespace kyd::shell
