// The viewer's four settings-file access functions and the system settings read.
#pragma once

#include <string>

namespace kyd::base {

std::string GetIniString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file);
bool GetIniBool(const std::string& section, const std::string& key, bool defaultValue,
                const std::string& file);
int GetIniInt(const std::string& section, const std::string& key, int defaultValue,
              const std::string& file);
// Non-zero on success.
int WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);
// The system-wide settings (derived from the locale here).
std::string GetWinIniString(const std::string& section, const std::string& key,
                            const std::string& defaultValue);

}  // namespace kyd::base
