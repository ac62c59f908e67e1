// Building the message text sent after DATA.
#include "smtp/SmtpMessage.h"

#include <cstdio>
#include <cstdlib>

#include "smtp/MimeText.h"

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

// Each CR LF pair counts as one line end, and each lone CR or LF counts as another. For example,
// "a\r\r\nb" becomes "a\r\n\r\nb".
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
        // Dot-stuffing: a line ".x" goes out as "..x", so the server cannot mistake it for the
        // closing "." line.
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

std::string formatZoneOffset(int secondsEastOfUtc) {
    // The minutes come from the absolute value, and leftover seconds are dropped. For example,
    // -19800 gives 330 minutes and then "-0530". The % 100 keeps the hours to two digits.
    const int minutes = std::abs(secondsEastOfUtc) / 60;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%02d%02d", secondsEastOfUtc < 0 ? '-' : '+',
                  minutes / 60 % 100, minutes % 60);
    return buffer;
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
    constexpr std::string_view subjectField = "SUBJECT: ";
    // The subject shares its line with "SUBJECT: ", so its limit is 998 - 9 = 989 characters.
    const bool encodeSubject =
        !isPlainSevenBit(fields.subject, MaxMailLine - subjectField.size());
    out += "\r\n";
    out += subjectField;
    out += encodeSubject ? encodedWords(fields.subject) : fields.subject;
    // Plain ASCII text goes without MIME header lines: mail readers take such
    // a message as US-ASCII plain text anyway.
    const bool encodeText = !isPlainSevenBit(fields.text);
    // Either encoding adds the MIME lines. If only the subject is encoded, the body is declared
    // 7bit.
    if (encodeSubject || encodeText) {
        out += "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8";
        out += encodeText ? "\r\nContent-Transfer-Encoding: quoted-printable"
                          : "\r\nContent-Transfer-Encoding: 7bit";
    }
    // The blank line ends the header, so that a first text line holding a
    // colon is not read as one more header field.
    out += "\r\n\r\n";
    // Quoted-printable output already has CR LF line ends. It is still passed through
    // normaliseText because an encoded line can begin with a literal '.', which must be stuffed.
    out += normaliseText(encodeText ? quotedPrintable(fields.text) : fields.text);
    // CR LF "." CR LF ends the DATA phase. A text that already ends in a line end therefore gets
    // one blank line before the dot.
    out += "\r\n.\r\n";
    return out;
}

}  // namespace kyd::smtp
