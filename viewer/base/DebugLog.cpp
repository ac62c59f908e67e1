// The debug log text and its output.
#include "viewer/base/DebugLog.h"

#include <cstdio>

#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"

namespace kyd::base {

namespace {
// Holds the opener installed by setDebugWindowOpener; a function-local static is created on first
// use, so installing it never depends on the order in which globals start.
std::function<void()>& opener() {
    static std::function<void()> o;
    return o;
}
}  // namespace

void DebugLog::Prt(const std::string& line) {
    // Cutting before appending keeps the newest text, e.g. a 10050-character log keeps its last
    // 9000 characters and then gains the new line.
    if (text_.size() >= 10000) text_ = text_.substr(text_.size() - 9000);
    text_ += line;
    text_ += '\n';
    if (onChanged) onChanged(text_);
}

DebugLog& debugLog() {
    static DebugLog log;
    return log;
}

void setDebugWindowOpener(std::function<void()> o) { opener() = std::move(o); }

void debugPrint(const std::string& line) {
    if (!programState().debugOn) return;
    if (opener()) {
        // Copying and clearing before the call means that a debugPrint made while the window opens
        // finds no opener and does not open a second window.
        auto open = opener();
        opener() = nullptr;  // once
        open();
    }
    debugLog().Prt(line);
    if (isUnattended()) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace kyd::base
