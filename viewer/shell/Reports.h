// The common shapes of the viewer's message boxes: warnings, and the standard
// error report with Abort, Retry, Ignore and Help.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/messages/MessageService.h"

namespace kyd::shell {

// Translates the template, fills its placeholders and shows it titled with
// the program's name.
kyd::platform::MsgResult showTranslated(const std::string& templ,
                                        const std::vector<std::string>& args,
                                        kyd::platform::MsgIcon icon,
                                        kyd::platform::MsgButtons buttons =
                                            kyd::platform::MsgButtons::OK,
                                        int defaultButton = 0);

// An exclamation box titled with the program's name.
void showWarning(const std::string& templ, const std::vector<std::string>& args = {});

// An error with its number, description and source, as reported by a failing step.
struct ErrorInfo {
    long number = 0;
    std::string description;
    std::string source;
};

// "Error %1 : %2 ( %4 / %3)" (or the error-0 text), Abort/Retry/Ignore/Help,
// titled with the program's name. Returns the answer.
kyd::platform::MsgResult standardErrorReport(const ErrorInfo& error, const std::string& procedure,
                                             int helpContext = 9999,
                                             kyd::platform::MsgIcon icon =
                                                 kyd::platform::MsgIcon::Question);

// The description of a failed step for the user: the exception's text, or for
// a failed allocation "Not enough memory to <doing>" followed by the files
// concerned ("file1, file2") when there are any.
std::string failureText(const std::exception& e, const std::string& doing,
                        const std::vector<std::string>& files = {});

// The program's help file for the boxes that refer to it.
const std::string& programHelpFile();

}  // namespace kyd::shell
