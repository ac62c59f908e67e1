// The Graph command: the selection of the lists drawn by the chart server,
// which is created by class identifier and driven through its interfaces only.
#pragma once

namespace kyd::shell {

class frmKyd_View;

// Gathers the selection and shows it in a new chart window. With returnAtOnce
// false the call returns only when that window has been closed. True when a
// chart was handed to the chart server.
bool subDoGraph(frmKyd_View& window, bool returnAtOnce);

}  // namespace kyd::shell
