// OpenKyd: every file name the viewer asks the user for, through one common file dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/shell/FileDialogs.h"

class QWidget;

namespace kyd::shell {

// Shows the file dialog for an action (kOpenKydOpen 1, kOpenKydExport 2, kOpenKydInterface 3,
// kOpenKydAdd 6) with the proposed name or pattern, and returns the choice as command-line
// text (file names separated by one blank, each quoted when it holds a blank); "" when the
// user cancelled. An invalid action shows a critical message and ends the program.
std::string OpenKyd(QWidget* parent, std::int16_t action, const std::string& proposedName);

// Shows one dialog and returns the chosen files as full paths (none when cancelled).
using FileDialogRunner =
    std::function<std::vector<std::string>(QWidget* parent, const FileDialogRequest& request)>;

// Replaces the dialog (for tests); nullptr restores the toolkit's file dialog.
void setFileDialogRunner(FileDialogRunner runner);

}  // namespace kyd::shell
