// What the program installs into the history/map binding: translation of the
// texts it shows, the debug window and the program's title.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kyd::plt {

struct PltHooks {
    // Translates a user-visible text before its placeholders are filled.
    std::function<std::string(const std::string&)> translate = [](const std::string& s) {
        return s;
    };
    // Writes one line to the debug window; only used when set and debugOn() says so.
    std::function<void(const std::string&)> debugPrint;
    std::function<bool()> debugOn;
    // Title of the program's message boxes.
    std::string programTitle = "Kyd_View";
};

// The process-wide hooks; the shell sets them at start-up.
PltHooks& pltHooks();

// True when a debug printer is installed and the debug switch is on.
bool pltDebugEnabled();
// Writes a line through the debug hook when pltDebugEnabled().
void pltDebugPrint(const std::string& line);

// Fills "%1", "%2", ...: for each argument i (from 0) the first occurrence of
// "%" followed by i + 1 is replaced by it.
std::string formatPltMessage(const std::string& text, const std::vector<std::string>& args);

}  // namespace kyd::plt
