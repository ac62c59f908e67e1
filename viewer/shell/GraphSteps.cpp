// The steps of a Graph command with their error reports.
#include "viewer/shell/GraphSteps.h"

#include <new>

#include "platform/com/ComError.h"
#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/shell/Reports.h"

using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;

namespace kyd::shell {

GraphSteps::GraphSteps(std::string procedure, int helpContext)
    : procedure_(std::move(procedure)), helpContext_(helpContext) {}

// Loops until the step succeeds or the answer is not Retry. Retry calls work again from its start.
// Exceptions of a type not caught below leave run unhandled.
bool GraphSteps::run(int part, const std::function<void()>& work) {
    for (;;) {
        MsgResult answer = MsgResult::Abort;
        bool component = false;
        try {
            work();
            return true;
        } catch (const NotInstalled& failure) {
            component = true;
            // The failing step's name chooses the message; its description fills %1.
            const std::string templ = failure.step == "Prism.dll"
                                          ? "Prism.dll not properly installed (%1)"
                                          : "A dll not properly installed (%1)";
            answer = showTranslated(templ, {failure.description}, MsgIcon::Question,
                                    MsgButtons::AbortRetryIgnore);
        } catch (const com::ComError& e) {
            // The step number is added to the source, so the report shows which step failed.
            answer = standardErrorReport(
                {e.number(), e.description(), e.source() + " part " + std::to_string(part)},
                procedure_, helpContext_);
        } catch (const std::bad_alloc& e) {
            // This must come before the std::exception handler, because bad_alloc derives from it;
            // this way it gets error number 7 and the memory text.
            answer = standardErrorReport(
                {7, failureText(e, "draw the graph"),
                 base::programName() + " part " + std::to_string(part)},
                procedure_, helpContext_);
        } catch (const std::exception& e) {
            answer = standardErrorReport(
                {1, e.what(), base::programName() + " part " + std::to_string(part)}, procedure_,
                helpContext_);
        }
        // Retry repeats the same step.
        if (answer == MsgResult::Retry) continue;
        // Ignore is recorded for anyIgnored, and returns true so the caller goes on to its next
        // step.
        if (answer == MsgResult::Ignore) {
            ignored_ = true;
            return true;
        }
        // Abort: a missing component leaves the command; any other failure ends
        // the program as the program's other error reports do.
        if (!component) base::subEndProgram();
        return false;
    }
}

}  // namespace kyd::shell
