// The hooks of the history/map binding and its message formatter.
#include "viewer/plt/PltHooks.h"

namespace kyd::plt {

PltHooks& pltHooks() {
    // Created on first use and shared by every caller in the process.
    static PltHooks hooks;
    return hooks;
}

bool pltDebugEnabled() {
    const PltHooks& hooks = pltHooks();
    // An unset debugOn counts as off.
    return hooks.debugPrint && hooks.debugOn && hooks.debugOn();
}

void pltDebugPrint(const std::string& line) {
    if (pltDebugEnabled()) pltHooks().debugPrint(line);
}

std::string formatPltMessage(const std::string& text, const std::vector<std::string>& args) {
    std::string result = text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string marker = "%" + std::to_string(i + 1);
        // Only the first occurrence is replaced, and the markers are filled in order, so a "%2"
        // inside the value put for "%1" is itself filled by the second argument.
        const std::size_t pos = result.find(marker);
        if (pos != std::string::npos) result.replace(pos, marker.size(), args[i]);
    }
    return result;
}

}  // namespace kyd::plt
