// The system-wide settings the program reads as "win.ini" values, derived from
// the process locale: section "intl", key "sDecimal" (the decimal separator).
// "sShortDate" reads as absent under every locale: a short date has no time of
// day. Nothing is returned for the C/POSIX locale, for anything that cannot be
// derived, and for all other sections and keys, so callers use their defaults.
#pragma once

#include <optional>
#include <string>

namespace kyd::platform {

// Section and key names match without regard to case, as in settings files.
std::optional<std::string> systemSetting(const std::string& section, const std::string& key);

}  // namespace kyd::platform
