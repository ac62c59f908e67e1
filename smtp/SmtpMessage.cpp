// Building the message text sent after DATA.
#include "smtp/SmtpMessage.h"

#include <cstdio>

namespace kyd::smtp {

std::string formatMailDate(int year, int month, int day, int hour, int minute, int second) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* name = (month >= 1 && month <= 12) ? months[month - 1] : "???";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d %s %04d %02d:%02d:%02d", day, name, year, hour,
                  minute, second);
    return buffer;
}

std::string normaliseText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

bool hasLineBreak(std::string_view value) {
    return value.find_first_of("\r\n") != std::string_view::npos;
}

std::string buildMessage(const MessageFields& fields, std::string_view date) {
    std::string out;
    out += "DATE: ";
    out += date;
    out += "\r\nFROM: " + fields.mailFrom;
    out += "\r\nTO: " + fields.sendTo;
    if (!fields.sendCC.empty()) out += "\r\nCC: " + fields.sendCC;
    out += "\r\nSUBJECT: " + fields.subject;
    // The blank line ends the header, so that a first text line holding a
    // colon is not read as one more header field.
    out += "\r\n\r\n";
    out += normaliseText(fields.text);
    out += "\r\n.\r\n";
    return out;
}

}  // namespace kyd::smtp
