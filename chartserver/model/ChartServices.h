// The few user-interface services the chart model needs, as replaceable hooks:
// letting pending events run, the hourglass pointer, the clipboard, a beep and
// a short notice. The chart window installs the toolkit's versions when the
// library loads; without them the model runs headless (events do nothing, the
// clipboard text is kept in memory, notices go to the message service).
#pragma once

#include <functional>
#include <string>

namespace kyd::chart {

struct ChartServices {
    std::function<void()> pumpEvents;
    std::function<void(bool busy)> busyCursor;
    std::function<void(const std::string& text)> setClipboardText;
    std::function<void()> beep;
    std::function<void(const std::string& text)> notice;
    // The text of a key in the user's language; the key itself when none is set.
    std::function<std::string(const std::string& key)> translate;
};

ChartServices& services();

// Lets pending events run `count` times.
void pumpEvents(int count = 1);
// Yields to the event loop for about `milliseconds`.
void yieldFor(int milliseconds);
void putOnClipboard(const std::string& text);
// The text last put on the clipboard when no clipboard hook is installed.
const std::string& headlessClipboard();
void beep();
void notice(const std::string& text);
// A text the chart shows the user (a caption, a message, an axis title) in the
// user's language: the translation hook's answer, or `key` unchanged.
std::string chartText(const std::string& key);

// Shows the hourglass pointer for its lifetime (nests).
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kyd::chart
