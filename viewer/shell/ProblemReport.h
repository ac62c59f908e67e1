// The problem report dialog's texts and its two remembered settings (mail
// server and sender), kept apart from the window toolkit.
#pragma once

#include <string>

namespace kyd::shell {

// Base-language texts of the problem report dialog, translated when shown.
namespace problemReportText {
inline constexpr const char* caption = "Send report";
inline constexpr const char* status = " Status: waiting for user input";  // leading blank intended
inline constexpr const char* description =
    "Enter the problem/change request here. The name of the program and the version will be added "
    "automatically. You will receive a CC of the mail.";
}  // namespace problemReportText

// The mail server and sender remembered in the settings file.
struct MailSettings {
    std::string server;
    std::string from;
};

// General/MailServer and General/MailFrom, empty when missing.
MailSettings readMailSettings(const std::string& settingsFile);

// Writes General/MailServer and General/MailFrom. A settings value is one line,
// so line breaks in a value become blanks. True when both were written.
bool writeMailSettings(const std::string& settingsFile, const MailSettings& settings);

// The text with every CR, LF or CR LF replaced by one blank.
std::string flattenLineBreaks(const std::string& text);

}  // namespace kyd::shell
