// Settings-file access on the platform's profile routines.
#include "viewer/base/IniAccess.h"

#include "platform/ini/Profile.h"
#include "platform/ini/SystemSettings.h"
#include "platform/messages/MessageService.h"
#include "viewer/base/Utilities.h"

namespace profile = kyd::platform::profile;

namespace kyd::base {

namespace {
// A quote in the file name only raises a critical message; the lookup or write still goes ahead
// with the name as given.
void checkPath(const std::string& file) {
    if (file.find('"') != std::string::npos)
        kyd::platform::showMessage("Ini function called with quotes in filename", "DEBUG",
                                   kyd::platform::MsgIcon::Critical);
}
}  // namespace

std::string GetIniString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
    checkPath(file);
    std::string out;
    // The buffer is tried at 100, 1000, 10000, 100000 and 1000000 characters. A result of size-1
    // or more may be truncated, so it is read again with ten times the room, e.g. a 150-character
    // value fails at 100 and is returned at 1000. A value that never fits gives the default.
    for (std::size_t size = 100; size < 1048577; size *= 10) {
        std::size_t n = profile::getString(file, section, key, "", out, size);
        if (n == 0) break;                 // empty or missing: the default
        if (n < size - 1) return out;      // fitted
    }
    return defaultValue;
}

bool GetIniBool(const std::string& section, const std::string& key, bool defaultValue,
                const std::string& file) {
    checkPath(file);
    std::string out;
    // Passing the default as text makes a missing key read as TRUE or FALSE; any other text, after
    // blanks and tabs are trimmed and case is ignored, also gives the default.
    profile::getString(file, section, key, defaultValue ? "TRUE" : "FALSE", out, 255);
    std::string v = toUpper(trim(out));
    if (v == "TRUE") return true;
    if (v == "FALSE") return false;
    return defaultValue;
}

int GetIniInt(const std::string& section, const std::string& key, int defaultValue,
              const std::string& file) {
    checkPath(file);
    return profile::getInt(file, section, key, defaultValue);
}

int WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    checkPath(file);
    return profile::writeString(file, section, key, value) ? 1 : 0;
}

std::string GetWinIniString(const std::string& section, const std::string& key,
                            const std::string& defaultValue) {
    // An unset or empty setting gives the default; longer values are cut to 254 characters.
    auto value = kyd::platform::systemSetting(section, key);
    if (!value || value->empty()) return defaultValue;
    return value->substr(0, 254);
}

}  // namespace kyd::base
