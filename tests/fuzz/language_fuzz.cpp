// Fuzzing the language file: loading it and translating with it, as the viewer does at
// start-up and when the user switches the language.
// Input: the content of the language file. Its length chooses the language asked for, and
// whether a read error is answered with Ignore (odd lengths) or with the box's default (Abort).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/translation/LookupList.h"
#include "viewer/translation/clsDSSlng.h"

namespace {

using kyd::platform::MessageRequest;
using kyd::platform::MsgButtons;
using kyd::platform::MsgResult;

class Answers : public kyd::platform::MessageService {
  public:
    MsgResult show(const MessageRequest& request) override {
        if (ignore && request.buttons == MsgButtons::AbortRetryIgnore) return MsgResult::Ignore;
        return kyd::platform::defaultAnswer(request);
    }
    bool ignore = false;
};

std::shared_ptr<Answers> answers;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    answers = std::make_shared<Answers>();
    kyd::platform::setMessageService(answers);
    // Abort ends the program; here the load just stops.
    kyd::base::setProgramTerminator([](int) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("lng/Kyd_View.lng");
    file.set(data, size);
    answers->ignore = size % 2 == 1;
    // The language asked for: none (the first), the first, the second, or one beyond the file's.
    const int index = std::array<int, 4>{0, 1, 2, 7}[(size / 2) % 4];
    kyd::translation::LookupList list;
    kyd::translation::clsDSSlng language;
    language.setFile(file.path());
    language.SetListBox(&list);
    language.setIndex(index);
    const bool loaded = language.Load();
    kyd::base::clearEndRequest();
    for (int i = -1; i <= language.Count() + 1; ++i) {
        (void)language.Name(i);
        (void)language.Active(i);
    }
    if (!loaded) return 0;
    for (int position = 0; position < list.count() && position < 64; ++position) {
        const std::string key = language.keyAt(position);
        (void)language.translationAt(position);
        (void)language.TranslateStr(key);
        (void)language.findKey(key + " ");
    }
    for (const char* text : {"&File", "Exit", " 12 ", "", "&Language", "Path %1 not found"})
        (void)language.TranslateStr(text);
    (void)language.fileUnchangedSinceLoad(file.path());
    return 0;
}
