// System-wide settings from the process locale (see SystemSettings.h).
#include "platform/ini/SystemSettings.h"

#include "platform/ini/ProfileLines.h"
#include "platform/runtime/LocaleInfo.h"

namespace kyd::platform {

std::optional<std::string> systemSetting(const std::string& section, const std::string& key) {
    if (!profile::namesEqual(section, "intl")) return std::nullopt;
    // A locale's short date has no time of day: as a default it would give every
    // time step of a day the same text. It reads as absent, so callers fall back
    // to their own (ISO date and time).
    if (profile::namesEqual(key, "sShortDate")) return std::nullopt;
    if (profile::namesEqual(key, "sDecimal")) return runtime::localeDecimalSeparator();
    return std::nullopt;
}

}  // namespace kyd::platform
