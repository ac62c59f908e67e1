// Installs the parts of the program that the main window's commands use.
#pragma once

namespace kyd::shell {

void installViewerParts();

}  // namespace kyd::shell
