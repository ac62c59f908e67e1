// Default (headless) chart services and the helpers that call the hooks.
#include "chartserver/model/ChartServices.h"

#include <chrono>
#include <thread>

#include "platform/messages/MessageService.h"

namespace kyd::chart {

namespace {
std::string& clipboardStore() {
    static std::string text;
    return text;
}
}  // namespace

ChartServices& services() {
    static ChartServices s;
    return s;
}

void pumpEvents(int count) {
    auto& pump = services().pumpEvents;
    if (!pump) return;
    for (int i = 0; i < count; ++i) pump();
}

void yieldFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        pumpEvents();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(milliseconds < 10 ? milliseconds : 10));
    } while (std::chrono::steady_clock::now() < end);
}

void putOnClipboard(const std::string& text) {
    clipboardStore() = text;
    if (services().setClipboardText) services().setClipboardText(text);
}

const std::string& headlessClipboard() { return clipboardStore(); }

void beep() {
    if (services().beep) services().beep();
}

void notice(const std::string& text) {
    if (services().notice) {
        services().notice(text);
        return;
    }
    platform::showMessage(text, "");
}

std::string chartText(const std::string& key) {
    if (!services().translate || key.empty()) return key;
    std::string text = services().translate(key);
    return text.empty() ? key : text;
}

BusyCursor::BusyCursor() {
    if (services().busyCursor) services().busyCursor(true);
}

BusyCursor::~BusyCursor() {
    if (services().busyCursor) services().busyCursor(false);
}

}  // namespace kyd::chart
