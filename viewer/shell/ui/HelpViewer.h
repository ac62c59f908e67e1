// The program's help: an HTML file beside the program (the help file's name
// with ".html"), opened in the desktop's browser at the section of a help
// context ("context-N") or a named section.
#pragma once

#include <string>

namespace kyd::shell {

// The HTML file of a help file name ("…/Kyd_View.hlp" → "…/Kyd_View.html").
std::string helpHtmlFile(const std::string& helpFile);

// The section of a help context in the HTML help.
std::string helpAnchor(int context);

// Opens the help at the anchor. When there is no help file, or no browser can
// be started, a message says so (and where the file is). False then.
bool showHelp(const std::string& helpFile, const std::string& anchor);

}  // namespace kyd::shell
