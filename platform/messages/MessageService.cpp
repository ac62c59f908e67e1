// The console and scripted message services and the process-wide instance.
#include "platform/messages/MessageService.h"

#include <cstdio>

namespace kyd::platform {

namespace {
// A function-local static is created on first use, so messages() works before any service is
// installed.
std::shared_ptr<MessageService>& current() {
    static std::shared_ptr<MessageService> service = std::make_shared<ConsoleMessageService>();
    return service;
}
// Set only by showBox, never reset; a call straight to a service's show leaves it unchanged.
bool g_problem = false;

bool isProblem(MsgIcon icon) { return icon == MsgIcon::Critical || icon == MsgIcon::Exclamation; }
}  // namespace

std::vector<MsgResult> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OK: return {MsgResult::OK};
        case MsgButtons::OKCancel: return {MsgResult::OK, MsgResult::Cancel};
        case MsgButtons::AbortRetryIgnore:
            return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
        case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
        case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
        case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    }
    // Reached only for a value outside the enumerators; it acts as a plain OK box.
    return {MsgResult::OK};
}

MsgResult defaultAnswer(const MessageRequest& request) {
    auto set = buttonsOf(request.buttons);
    // An out-of-range default falls back to the first button. Example: YesNoCancel with
    // defaultButton 5 answers Yes.
    if (request.defaultButton >= 0 && request.defaultButton < static_cast<int>(set.size()))
        return set[request.defaultButton];
    return set.front();
}

MsgResult ConsoleMessageService::show(const MessageRequest& request) {
    // Counts per instance; g_problem is the process-wide flag.
    if (isProblem(request.icon)) ++problems_;
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.text.c_str());
    std::fflush(stderr);
    return defaultAnswer(request);
}

MsgResult ScriptedMessageService::show(const MessageRequest& request) {
    shown_.push_back(request);
    // Answers are used from the front, one per box; once they run out, each box gets its default
    // answer. Every request stays in shown_ until clear().
    if (answers_.empty()) return defaultAnswer(request);
    MsgResult answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
}

MessageService& messages() { return *current(); }

void setMessageService(std::shared_ptr<MessageService> service) {
    // A null service is replaced by a new console service, so messages() always has an object to
    // use.
    current() = service ? std::move(service) : std::make_shared<ConsoleMessageService>();
}

// A shared handle: the service it holds stays alive even after another one is installed.
std::shared_ptr<MessageService> messageService() { return current(); }

MsgResult showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                      MsgButtons buttons, int defaultButton) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return showBox(request);
}

MsgResult showBox(const MessageRequest& request) {
    if (isProblem(request.icon)) g_problem = true;
    return messages().show(request);
}

bool problemReported() { return g_problem; }

}  // namespace kyd::platform
