// Splits a settings file into classified lines (see ProfileLines.h).
#include "platform/ini/ProfileLines.h"

namespace kyd::platform::profile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

ProfileLine classify(std::string_view text, std::string_view ending) {
    ProfileLine line;
    line.text = text;
    line.ending = ending;
    const std::string_view trimmed = trimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        std::string_view inner = trimmed.substr(1);
        inner = inner.substr(0, inner.find(']'));
        line.kind = ProfileLine::Kind::Section;
        line.name = trimBlanks(inner);
        return line;
    }
    const std::size_t eq = trimmed.find('=');
    if (eq != std::string_view::npos) {
        const std::string_view name = trimBlanks(trimmed.substr(0, eq));
        if (!name.empty()) {
            line.kind = ProfileLine::Kind::Key;
            line.name = name;
            line.value = trimBlanks(trimmed.substr(eq + 1));
        }
    }
    return line;
}

}  // namespace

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
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

ProfileLines::ProfileLines(std::string_view content) {
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines_.push_back(classify(content.substr(pos), {}));
            break;
        }
        std::size_t textEnd = nl;
        if (textEnd > pos && content[textEnd - 1] == '\r') --textEnd;
        lines_.push_back(classify(content.substr(pos, textEnd - pos),
                                  content.substr(textEnd, nl + 1 - textEnd)));
        pos = nl + 1;
    }
}

std::vector<SectionRange> ProfileLines::findSections(std::string_view name) const {
    std::vector<SectionRange> found;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == ProfileLine::Kind::Section && namesEqual(lines_[i].name, name)) {
            found.push_back({i, sectionEnd(i)});
        }
    }
    return found;
}

std::optional<SectionRange> ProfileLines::findSection(std::string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == ProfileLine::Kind::Section && namesEqual(lines_[i].name, name)) {
            return SectionRange{i, sectionEnd(i)};
        }
    }
    return std::nullopt;
}

std::size_t ProfileLines::sectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != ProfileLine::Kind::Section) ++end;
    return end;
}

std::optional<std::size_t> ProfileLines::findKey(const SectionRange& section,
                                                 std::string_view key) const {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines_[i].kind == ProfileLine::Kind::Key && namesEqual(lines_[i].name, key)) return i;
    }
    return std::nullopt;
}

std::string_view ProfileLines::lineEnding() const {
    if (!lines_.empty() && lines_.front().ending == "\r\n") return "\r\n";
    return "\n";
}

}  // namespace kyd::platform::profile
