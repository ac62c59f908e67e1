// Warning boxes and the standard error report.
#include "viewer/shell/Reports.h"

#include <new>

#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MessageRequest;
using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;

namespace kyd::shell {

using namespace kyd::base;

// Read from the program state on each call, so a later change of the help file is seen.
const std::string& programHelpFile() { return programState().helpFile; }

MsgResult showTranslated(const std::string& templ, const std::vector<std::string>& args,
                         MsgIcon icon, MsgButtons buttons, int defaultButton) {
    MessageRequest request;
    request.text = funFormatMsg(kyd::translation::TranslateStr(templ), args);
    request.title = programName();
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return kyd::platform::showBox(request);
}

void showWarning(const std::string& templ, const std::vector<std::string>& args) {
    showTranslated(templ, args, MsgIcon::Exclamation);
}

std::string failureText(const std::exception& e, const std::string& doing,
                        const std::vector<std::string>& files) {
    // Any exception other than bad_alloc gives its own text, and doing and files are then unused.
    if (!dynamic_cast<const std::bad_alloc*>(&e)) return e.what();
    using kyd::translation::TranslateStr;
    std::string text = TranslateStr("Not enough memory to") + " " + TranslateStr(doing);
    // Example: files {"a.his", "b.map"} add " (a.his, b.map)"; the first file opens the
    // parenthesis.
    for (std::size_t i = 0; i < files.size(); ++i) text += (i ? ", " : " (") + files[i];
    if (!files.empty()) text += ")";
    return text;
}

MsgResult standardErrorReport(const ErrorInfo& error, const std::string& procedure,
                              int helpContext, MsgIcon icon) {
    MessageRequest request;
    // Error number 0 gives a fixed text with only the procedure; description and source are
    // dropped.
    if (error.number == 0) {
        request.text = kyd::translation::TranslateStr("Internal error, error 0 in ") + procedure;
    } else {
        // Arguments fill %1 number, %2 description, %3 source and %4 procedure, so the procedure
        // is shown before the source. Example: 7, source "Kyd_View part 2", procedure "Graph" give
        // "( Graph / Kyd_View part 2)" at the end.
        request.text = funFormatMsg(kyd::translation::TranslateStr("Error %1 : %2 ( %4 / %3)"),
                                    {std::to_string(error.number), error.description,
                                     error.source, procedure});
    }
    request.title = programName();
    request.icon = icon;
    // The buttons are fixed, whatever the caller passes; only the icon and help context vary.
    request.buttons = MsgButtons::AbortRetryIgnore;
    request.helpButton = true;
    request.helpFile = programHelpFile();
    request.helpContext = helpContext;
    return kyd::platform::showBox(request);
}

}  // namespace kyd::shell
