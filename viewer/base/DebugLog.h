// The run-time debug log: lines written by procedures while "/DEBUG" is on.
#pragma once

#include <functional>
#include <string>

namespace kyd::base {

class DebugLog {
public:
    // Appends one line; the log never grows much beyond 10000 characters:
    // at that size it is first cut to its last 9000.
    void Prt(const std::string& line);
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

    // Called after every change (the window shows the text).
    std::function<void(const std::string&)> onChanged;

private:
    std::string text_;
};

DebugLog& debugLog();

// Writes a line to the debug log when debugging is on. The first line creates
// and shows the debug window (see setDebugWindowOpener).
void debugPrint(const std::string& line);

// Installed by the GUI: opens the debug window on the first debug output.
void setDebugWindowOpener(std::function<void()> opener);

}  // namespace kyd::base
