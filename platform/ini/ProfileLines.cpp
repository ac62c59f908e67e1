// Splits a settings file into classified lines (see ProfileLines.h).
#include "platform/ini/ProfileLines.h"

namespace kyd::platform::profile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The line reads as a section when its first non-blank is "[", even without "]": the name runs to
// the first "]" or to the line end, and anything after "]" is ignored. Example: "  [ Main ] x"
// gives Main. Otherwise the first "=" splits the line, so "a=b=c" is key a with value "b=c". A
// line without "=", or with an empty name such as "=x", stays Other.
void classify(ProfileLine& line) {
    const std::string_view trimmed = trimBlanks(line.text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        std::string_view inner = trimmed.substr(1);
        inner = inner.substr(0, inner.find(']'));
        line.kind = ProfileLine::Kind::Section;
        line.name = trimBlanks(inner);
        return;
    }
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view name = trimBlanks(trimmed.substr(0, eq));
    if (name.empty()) return;
    line.kind = ProfileLine::Kind::Key;
    line.name = name;
    line.value = trimBlanks(trimmed.substr(eq + 1));
}

}  // namespace

bool ProfileLine::isSection(std::string_view section) const {
    return kind == Kind::Section && namesEqual(name, section);
}

bool ProfileLine::isKey(std::string_view key) const {
    return kind == Kind::Key && namesEqual(name, key);
}

// The line ends after each LF, and a CR just before that LF belongs to the ending. Empty content
// yields no line, and a final LF yields no extra empty line, because pos_ then equals the size.
std::optional<ProfileLine> ProfileLineReader::next() {
    if (pos_ >= content_.size()) return std::nullopt;
    ProfileLine line;
    line.offset = pos_;
    const std::size_t nl = content_.find('\n', pos_);
    if (nl == std::string_view::npos) {
        // A CR at the very end reads as the line end it becomes once a line is
        // appended, so appending never changes how this line reads.
        std::size_t textEnd = content_.size();
        // The check textEnd > pos_ lets a last line of just "\r" give empty text with ending "\r".
        if (textEnd > pos_ && content_[textEnd - 1] == '\r') --textEnd;
        line.text = content_.substr(pos_, textEnd - pos_);
        line.ending = content_.substr(textEnd);
        pos_ = content_.size();
    } else {
        std::size_t textEnd = nl;
        if (textEnd > pos_ && content_[textEnd - 1] == '\r') --textEnd;
        line.text = content_.substr(pos_, textEnd - pos_);
        line.ending = content_.substr(textEnd, nl + 1 - textEnd);
        pos_ = nl + 1;
    }
    classify(line);
    return line;
}

std::string_view lineEndingOf(std::string_view content) {
    const std::size_t nl = content.find('\n');
    // Only the first line decides. Content without any LF gives "\n".
    return nl != std::string_view::npos && nl > 0 && content[nl - 1] == '\r' ? "\r\n" : "\n";
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin])) ++begin;
    return trimTrailingBlanks(text.substr(begin));
}

std::string_view trimTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

bool namesEqual(std::string_view a, std::string_view b) {
    // Folding never changes a length, so names of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

std::string_view unquote(std::string_view value) {
    // Both ends must hold the same quote character. "\"a'" stays as it is, and so does a lone
    // quote, since the size must be at least 2.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace kyd::platform::profile
