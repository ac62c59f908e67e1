// The problem report dialog's remembered settings.
#include "viewer/shell/ProblemReport.h"

#include "viewer/base/IniAccess.h"

namespace kyd::shell {

using namespace kyd::base;

MailSettings readMailSettings(const std::string& settingsFile) {
    return {GetIniString("General", "MailServer", "", settingsFile),
            GetIniString("General", "MailFrom", "", settingsFile)};
}

// Both values are written even when the first write fails. The result is true only when both
// writes return nonzero.
bool writeMailSettings(const std::string& settingsFile, const MailSettings& settings) {
    const bool server =
        WriteIniString("General", "MailServer", flattenLineBreaks(settings.server), settingsFile) != 0;
    const bool from =
        WriteIniString("General", "MailFrom", flattenLineBreaks(settings.from), settingsFile) != 0;
    return server && from;
}

// Example: "a\r\nb\nc" becomes "a b c". CR LF counts as one break, while LF CR gives two blanks.
std::string flattenLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the LF of a CR LF pair, so the pair gives a single blank.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kyd::shell
