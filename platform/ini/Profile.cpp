// The settings-file routines (see Profile.h), built on the line model of
// ProfileLines and the atomic file replacement of FileAccess.
#include "platform/ini/Profile.h"

#include <charconv>
#include <climits>
#include <string_view>
#include <vector>

#include "platform/ini/FileAccess.h"
#include "platform/ini/ProfileLines.h"

namespace kyd::platform::profile {

namespace {

using Kind = ProfileLine::Kind;

// Arguments are C strings to the classic routines: an embedded NUL ends them.
std::string_view cString(const std::string& text) {
    return std::string_view(text).substr(0, text.find('\0'));
}

std::string_view argumentName(const std::string& text) { return trimBlanks(cString(text)); }

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names each followed by a NUL; the first spelling of each name, empty names left out.
std::string buildList(const std::vector<std::string_view>& names) {
    std::vector<std::string_view> unique;
    for (std::string_view name : names) {
        if (name.empty()) continue;
        bool seen = false;
        for (std::string_view u : unique) seen = seen || namesEqual(u, name);
        if (!seen) unique.push_back(name);
    }
    std::string list;
    for (std::string_view name : unique) {
        list.append(name);
        list.push_back('\0');
    }
    return list;
}

std::size_t copyValue(std::string_view value, std::string& out, std::size_t bufferSize) {
    if (bufferSize == 0) {
        out.clear();
        return 0;
    }
    out.assign(value.substr(0, bufferSize - 1));
    return out.size();
}

std::size_t copyList(std::string_view list, std::string& out, std::size_t bufferSize) {
    if (bufferSize < 2) {
        out.clear();
        return 0;
    }
    // The list and its final NUL must fit; otherwise the classic routines cut it
    // and report bufferSize - 2.
    const std::size_t length = list.size() + 1 <= bufferSize ? list.size() : bufferSize - 2;
    out.assign(list.substr(0, length));
    out.push_back('\0');
    return length;
}

std::string readContent(const std::filesystem::path& file) {
    FileContent content = readWholeFile(file);
    return content.status == FileContent::Status::Ok ? std::move(content.bytes) : std::string();
}

void appendLine(std::string& to, const ProfileLine& line) {
    to.append(line.text);
    to.append(line.ending);
}

// "key=value" with the file's line end.
std::string keyLine(std::string_view key, std::string_view value, std::string_view ending) {
    std::string line(key);
    line.push_back('=');
    line.append(value);
    line.append(ending);
    return line;
}

// The line with its value replaced: indentation, key spelling and the blanks
// around "=" stay as they were.
std::string replacedValueLine(const ProfileLine& line, std::string_view value) {
    std::size_t keep;
    if (!line.value.empty()) {
        keep = static_cast<std::size_t>(line.value.data() - line.text.data());
    } else {
        keep = line.text.find('=') + 1;
    }
    std::string result(line.text.substr(0, keep));
    result.append(value);
    result.append(line.ending);
    return result;
}

// The new content after the write, or nullopt when the file stays as it is.
std::optional<std::string> applyWrite(std::string_view content, std::string_view section,
                                      const std::optional<std::string_view>& key,
                                      const std::optional<std::string_view>& value) {
    const ProfileLines model(content);
    const auto& lines = model.lines();
    const std::string_view eol = model.lineEnding();
    std::vector<bool> dropped(lines.size(), false);
    std::optional<std::size_t> replaceAt;  // the line whose value changes
    std::optional<std::size_t> insertAfter;
    std::string inserted;

    if (!key) {
        const auto sections = model.findSections(section);
        if (sections.empty()) return std::nullopt;
        for (const SectionRange& range : sections) {
            for (std::size_t i = range.header; i < range.end; ++i) dropped[i] = true;
        }
    } else {
        const auto range = model.findSection(section);
        if (!value) {
            if (!range || !model.findKey(*range, *key)) return std::nullopt;
            for (std::size_t i = range->header + 1; i < range->end; ++i) {
                if (lines[i].kind == Kind::Key && namesEqual(lines[i].name, *key)) dropped[i] = true;
            }
        } else if (!range) {
            std::string result(content);
            if (!result.empty() && result.back() != '\n') result.append(eol);
            result.push_back('[');
            result.append(section);
            result.push_back(']');
            result.append(eol);
            result.append(keyLine(*key, *value, eol));
            return result;
        } else if (const auto at = model.findKey(*range, *key)) {
            replaceAt = at;
        } else {
            std::size_t after = range->header;
            for (std::size_t i = range->header + 1; i < range->end; ++i) {
                if (lines[i].kind == Kind::Key) after = i;
            }
            insertAfter = after;
            inserted = keyLine(*key, *value, eol);
        }
    }

    std::string result;
    result.reserve(content.size() + inserted.size() + (value ? value->size() : 0));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (dropped[i]) continue;
        if (replaceAt == i) {
            result.append(replacedValueLine(lines[i], *value));
        } else if (insertAfter == i) {
            result.append(lines[i].text);
            result.append(lines[i].ending.empty() ? eol : lines[i].ending);
            result.append(inserted);
        } else {
            appendLine(result, lines[i]);
        }
    }
    return result;
}

}  // namespace

std::size_t getString(const std::filesystem::path& file, const std::optional<std::string>& section,
                      const std::optional<std::string>& key, const std::string& defaultValue,
                      std::string& out, std::size_t bufferSize) {
    const std::string content = readContent(file);
    const ProfileLines model(content);

    if (!section) {
        std::vector<std::string_view> names;
        for (const ProfileLine& line : model.lines()) {
            if (line.kind == Kind::Section) names.push_back(line.name);
        }
        return copyList(buildList(names), out, bufferSize);
    }

    const auto range = model.findSection(argumentName(*section));
    if (!key) {
        std::vector<std::string_view> names;
        if (range) {
            for (std::size_t i = range->header + 1; i < range->end; ++i) {
                if (model.lines()[i].kind == Kind::Key) names.push_back(model.lines()[i].name);
            }
        }
        return copyList(buildList(names), out, bufferSize);
    }

    if (range) {
        if (const auto at = model.findKey(*range, argumentName(*key))) {
            return copyValue(unquote(model.lines()[*at].value), out, bufferSize);
        }
    }
    return copyValue(trimTrailingBlanks(cString(defaultValue)), out, bufferSize);
}

int getInt(const std::filesystem::path& file, const std::string& section, const std::string& key,
           int defaultValue) {
    std::string text;
    if (getString(file, section, key, "", text, 64) == 0) return defaultValue;

    std::string_view rest = trimBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    long long magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') break;
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (c - '0');
    }
    const long long number = negative ? -magnitude : magnitude;
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

bool writeString(const std::filesystem::path& file, const std::string& section,
                 const std::optional<std::string>& key, const std::optional<std::string>& value) {
    const std::string_view sectionName = argumentName(section);
    std::optional<std::string_view> keyName;
    std::optional<std::string_view> valueText;
    if (key) keyName = argumentName(*key);
    if (value) valueText = cString(*value);

    if (hasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos) return false;
    if (keyName && (keyName->empty() || hasLineBreak(*keyName) ||
                    keyName->find('=') != std::string_view::npos)) {
        return false;
    }
    if (valueText && hasLineBreak(*valueText)) return false;

    FileContent current = readWholeFile(file);
    if (current.status == FileContent::Status::Failed) return false;
    const bool deleting = !keyName || !valueText;
    if (current.status == FileContent::Status::Missing && deleting) return true;

    const auto updated = applyWrite(current.bytes, sectionName, keyName, valueText);
    if (!updated) return true;  // nothing to delete
    if (*updated == current.bytes && current.status == FileContent::Status::Ok) return true;
    return replaceFileAtomically(file, *updated);
}

}  // namespace kyd::platform::profile
