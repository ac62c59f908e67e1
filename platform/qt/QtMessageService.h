// Message boxes drawn with the widget toolkit, with translated button texts.
#pragma once

#include <functional>
#include <string>

#include "platform/messages/MessageService.h"

namespace kyd::platform {

class QtMessageService : public MessageService {
public:
    // translate: turns a button's base text ("&Abort", "Cancel", ...) into the
    // current language; openHelp: shows a help file at a context.
    QtMessageService(std::function<std::string(const std::string&)> translate,
                     std::function<void(const std::string&, int)> openHelp);
    MsgResult show(const MessageRequest& request) override;

private:
    std::function<std::string(const std::string&)> translate_;
    std::function<void(const std::string&, int)> openHelp_;
};

}  // namespace kyd::platform
