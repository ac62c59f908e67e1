// The one way the program shows a message box. A GUI session installs a
// box-drawing implementation; batch runs and tests use the console or the
// scripted one, which never wait for a user.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kyd::platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Numbering as the classic message-box answers.
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    std::string text;
    std::string title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 0;        // 0-based position among the buttons
    bool helpButton = false;      // a Help button besides the others
    std::string helpFile;         // help file and context the box refers to
    int helpContext = 0;
    bool foreground = false;      // bring the box to the foreground
    bool rightAlign = false;      // right-aligned text
};

// The buttons of a set, in the order they are shown.
std::vector<MsgResult> buttonsOf(MsgButtons buttons);

// The answer a box gives when nobody is there to click: its default button.
MsgResult defaultAnswer(const MessageRequest& request);

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgResult show(const MessageRequest& request) = 0;
};

// Writes title and text to standard error and takes the default answer.
// Counts the warnings and errors it was given, for the batch exit status.
class ConsoleMessageService : public MessageService {
public:
    MsgResult show(const MessageRequest& request) override;
    int problemsReported() const { return problems_; }

private:
    int problems_ = 0;
};

// For tests: records every box and answers from a script (then the default).
class ScriptedMessageService : public MessageService {
public:
    MsgResult show(const MessageRequest& request) override;
    void script(std::vector<MsgResult> answers) { answers_ = std::move(answers); }
    const std::vector<MessageRequest>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<MessageRequest> shown_;
    std::vector<MsgResult> answers_;
};

// The process-wide service. Until one is installed, a ConsoleMessageService.
MessageService& messages();
void setMessageService(std::shared_ptr<MessageService> service);
std::shared_ptr<MessageService> messageService();

// Shows a box through the process-wide service; every box should go this way,
// so that problemReported() sees it.
MsgResult showBox(const MessageRequest& request);

// Convenience: one call per box.
MsgResult showMessage(const std::string& text, const std::string& title,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::OK,
                      int defaultButton = 0);

// True when at least one warning or error box was shown in this process.
bool problemReported();

}  // namespace kyd::platform
