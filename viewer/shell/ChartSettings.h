// Where the viewer keeps the chart server's settings: the chart settings file
// and the template files beside it. The program ships defaults in its folder
// (Templates/); those are only read. Each user works on a copy in the
// configuration folder, made on first use.
#pragma once

#include <string>

namespace kyd::shell {

// The shipped folder of chart settings: <program folder>/Templates.
std::string shippedChartSettingsFolder();
// The user's chart settings file: <configuration folder>/Templates/RuRuvevi.ini.
std::string userChartSettingsFile();

// Copies `shipped` to `target` when `target` does not exist yet; the copy is
// made aside and renamed, and is writable by its owner. False when nothing was
// copied (target there, no shipped file, or the copy failed).
bool copyWhenMissing(const std::string& shipped, const std::string& target);

// Makes the user's chart settings from the shipped ones: the settings file
// when `file` is missing, and every shipped template file (*.tee) that the
// folder of `file` lacks. Files already there are left alone. True when `file`
// exists afterwards.
bool provideChartSettings(const std::string& file, const std::string& shippedFolder);

}  // namespace kyd::shell
