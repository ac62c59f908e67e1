// The program's ways to end.
#include "viewer/base/EndProgram.h"

#include <cstdio>
#include <cstdlib>

#include "platform/messages/MessageService.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"

namespace kyd::base {

namespace {
std::function<void()>& work() {
    static std::function<void()> w;
    return w;
}
std::function<void(int)>& terminator() {
    static std::function<void(int)> t = [](int status) {
        std::fflush(stdout);
        std::fflush(stderr);
        // Qt and static objects are not unwound: everything worth keeping was
        // written (settings files are replaced atomically).
        std::_Exit(status);
    };
    return t;
}
bool g_endRequested = false;
}  // namespace

void setEndProgramWork(std::function<void()> w) { work() = std::move(w); }
void setProgramTerminator(std::function<void(int)> t) { terminator() = std::move(t); }
bool endRequested() { return g_endRequested; }
void clearEndRequest() { g_endRequested = false; }

int exitStatus() {
    const ProgramState& state = programState();
    if (!isUnattended()) return state.directActionRan && !state.directActionSucceeded ? 1 : 0;
    // Warnings alone do not fail a run: it fails when its action did not run,
    // did not succeed, or ran without every data file it was given.
    return state.directActionRan && state.directActionSucceeded && state.inputProblems == 0 ? 0
                                                                                             : 1;
}

void subEndProgram() {
    g_endRequested = true;
    if (work()) {
        auto w = work();
        work() = nullptr;  // an end requested while ending does not save twice
        w();
    }
    const int status = exitStatus();
    const ProgramState& state = programState();
    // Every failing unattended run says why; where the reason was not given
    // already, it is given here.
    if (status != 0 && isUnattended() && !state.directActionRan && state.directAction.empty())
        std::fprintf(stderr,
                     "%s: nothing was done: without a display the program only converts "
                     "(/CONVERT:target datafile...) or runs the direct action of its settings "
                     "file.\n",
                     programName().c_str());
    terminator()(status);
}

void endProgramNow() {
    g_endRequested = true;
    terminator()(1);
}

}  // namespace kyd::base
