// The text of the message the control sends after the server's go-ahead for
// DATA: header lines, a blank line, the text with CR LF line ends and
// dot-stuffed lines, and the closing "." line. Text that cannot travel as
// plain 7-bit lines goes as UTF-8 in the MIME encodings (see MimeText.h).
#pragma once

#include <string>
#include <string_view>

namespace kyd::smtp {

struct MessageFields {
    std::string mailFrom;
    std::string sendTo;
    std::string sendCC;  // no CC line when empty
    std::string subject;
    std::string text;
};

// "dd Mon yyyy hh:mm:ss" with English month abbreviations, as mail readers
// expect them whatever the user's locale.
std::string formatMailDate(int year, int month, int day, int hour, int minute, int second);

// A time zone's offset from UTC as the Date header gives it: "+0100", "-0530".
std::string formatZoneOffset(int secondsEastOfUtc);

// The message body as sent on the wire, ending in "." CR LF. A subject that is
// not plain ASCII (or too long for one line) goes as encoded words; a text
// that is not goes as quoted-printable; either adds the MIME header lines
// declaring UTF-8 plain text.
std::string buildMessage(const MessageFields& fields, std::string_view date);

// The text with every line end (CR LF, LF or CR alone) made CR LF, and every
// line beginning with "." given a second one, so that no line of the text can
// end the message early.
std::string normaliseText(std::string_view text);

// Whether a value that goes into a command or header line holds a line break.
bool hasLineBreak(std::string_view value);

}  // namespace kyd::smtp
