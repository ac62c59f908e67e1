// The settings-file routines (see Profile.h), built on the line model of
// ProfileLines and the atomic file replacement of FileAccess.
#include "platform/ini/Profile.h"

#include <climits>
#include <string_view>
#include <unordered_set>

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

// A list of names, each followed by a NUL: the first spelling of each name,
// empty names left out. Building stops once the list no longer fits the
// caller's buffer, so memory follows the buffer, not the file.
class NameList {
  public:
    explicit NameList(std::size_t bufferSize) : bufferSize_(bufferSize) {}

    // False once the list is full.
    bool add(std::string_view name) {
        if (name.empty()) return true;
        std::string folded(name);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (!seen_.insert(std::move(folded)).second) return true;
        list_.append(name);
        list_.push_back('\0');
        return list_.size() + 1 <= bufferSize_;
    }

    // The list and its final NUL must fit; otherwise the classic routines cut
    // it and report bufferSize - 2.
    std::size_t copyTo(std::string& out) const {
        if (bufferSize_ < 2) {
            out.clear();
            return 0;
        }
        const std::size_t length = list_.size() + 1 <= bufferSize_ ? list_.size() : bufferSize_ - 2;
        out.assign(list_, 0, length);
        out.push_back('\0');
        return length;
    }

  private:
    std::size_t bufferSize_;
    std::string list_;
    std::unordered_set<std::string> seen_;
};

std::size_t copyValue(std::string_view value, std::string& out, std::size_t bufferSize) {
    if (bufferSize == 0) {
        out.clear();
        return 0;
    }
    out.assign(value.substr(0, bufferSize - 1));
    return out.size();
}

std::string readContent(const std::filesystem::path& file) {
    FileContent content = readWholeFile(file);
    return content.status == FileContent::Status::Ok ? std::move(content.bytes) : std::string();
}

// Moves the reader to the line after the header of the first section of that name.
bool enterSection(ProfileLineReader& reader, std::string_view section) {
    while (const auto line = reader.next()) {
        if (line->isSection(section)) return true;
    }
    return false;
}

// "key=value" with the given line end.
std::string keyLine(std::string_view key, std::string_view value, std::string_view ending) {
    std::string line(key);
    line.push_back('=');
    line.append(value);
    line.append(ending);
    return line;
}

// The line with its value replaced: indentation, key spelling and the blanks
// before "=" stay as they were. The blanks after "=" stay too, unless the new
// value brings its own: " 1" written over "k= 1" gives "k= 1" again, not "k=  1".
std::string replacedValueLine(const ProfileLine& line, std::string_view value) {
    const bool ownBlanks = !value.empty() && (value.front() == ' ' || value.front() == '\t');
    const std::size_t keep = !line.value.empty() && !ownBlanks
                                 ? static_cast<std::size_t>(line.value.data() - line.text.data())
                                 : line.text.find('=') + 1;
    std::string result(line.text.substr(0, keep));
    result.append(value);
    result.append(line.ending);
    return result;
}

// Ends the text with a line end, so that a line can follow: a last line
// without one gets the file's, a final bare CR its LF (it already read as a line end).
void completeLastLine(std::string& text, std::string_view eol) {
    if (text.empty() || text.back() == '\n') return;
    if (text.back() == '\r') {
        text.push_back('\n');
    } else {
        text.append(eol);
    }
}

// Sets a key: in place, after the section's last key line, or in a new section at the end.
std::string withKeySet(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::string_view eol = lineEndingOf(content);
    ProfileLineReader reader(content);
    std::optional<ProfileLine> last;  // the header, then the section's last key line
    while (const auto line = reader.next()) {
        if (line->kind == Kind::Section) {
            if (last) break;
            if (line->isSection(section)) last = line;
        } else if (last && line->kind == Kind::Key) {
            if (line->isKey(key)) {
                std::string result(content.substr(0, line->offset));
                result.append(replacedValueLine(*line, value));
                result.append(content.substr(line->end()));
                return result;
            }
            last = line;
        }
    }

    std::string result;
    if (last) {
        result.append(content.substr(0, last->end()));
        if (!last->complete()) completeLastLine(result, eol);
        result.append(keyLine(key, value, eol));
        result.append(content.substr(last->end()));
        return result;
    }
    result.append(content);
    completeLastLine(result, eol);
    result.push_back('[');
    result.append(section);
    result.push_back(']');
    result.append(eol);
    result.append(keyLine(key, value, eol));
    return result;
}

// Removes the key's lines from the first section of that name, or, without a
// key, every section of that name. Nullopt when there is nothing to remove.
std::optional<std::string> withLinesRemoved(std::string_view content, std::string_view section,
                                            const std::optional<std::string_view>& key) {
    std::string result;
    bool removed = false;
    bool seenSection = false;
    bool inTarget = false;
    ProfileLineReader reader(content);
    while (const auto line = reader.next()) {
        if (line->kind == Kind::Section) {
            inTarget = line->isSection(section) && (!key || !seenSection);
            seenSection = seenSection || inTarget;
        }
        const bool drop = inTarget && (!key || line->isKey(*key));
        if (drop) {
            removed = true;
        } else {
            result.append(content.substr(line->offset, line->end() - line->offset));
        }
    }
    if (!removed) return std::nullopt;
    return result;
}

}  // namespace

std::size_t getString(const std::filesystem::path& file, const std::optional<std::string>& section,
                      const std::optional<std::string>& key, const std::string& defaultValue,
                      std::string& out, std::size_t bufferSize) {
    const std::string content = readContent(file);
    ProfileLineReader reader(content);

    if (!section) {
        NameList names(bufferSize);
        while (const auto line = reader.next()) {
            if (line->kind == Kind::Section && !names.add(line->name)) break;
        }
        return names.copyTo(out);
    }

    // Only the first section of the name counts: reading ends at the next header.
    const bool found = enterSection(reader, argumentName(*section));
    if (!key) {
        NameList names(bufferSize);
        while (const auto line = found ? reader.next() : std::nullopt) {
            if (line->kind == Kind::Section ||
                (line->kind == Kind::Key && !names.add(line->name))) {
                break;
            }
        }
        return names.copyTo(out);
    }

    const std::string_view keyName = argumentName(*key);
    while (const auto line = found ? reader.next() : std::nullopt) {
        if (line->kind == Kind::Section) break;
        if (line->isKey(keyName)) return copyValue(unquote(line->value), out, bufferSize);
    }
    return copyValue(trimTrailingBlanks(cString(defaultValue)), out, bufferSize);
}

std::optional<std::string> getRawValue(const std::filesystem::path& file,
                                       const std::string& section, const std::string& key) {
    const std::string content = readContent(file);
    ProfileLineReader reader(content);
    if (!enterSection(reader, argumentName(section))) return std::nullopt;
    const std::string_view keyName = argumentName(key);
    while (const auto line = reader.next()) {
        if (line->kind == Kind::Section) break;
        if (line->isKey(keyName)) return std::string(line->value);
    }
    return std::nullopt;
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
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (c - '0');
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
    // A key line starting with "[" would read as a section header.
    if (keyName && (keyName->empty() || hasLineBreak(*keyName) || keyName->front() == '[' ||
                    keyName->find('=') != std::string_view::npos)) {
        return false;
    }
    if (valueText && hasLineBreak(*valueText)) return false;

    FileContent current = readWholeFile(file);
    if (current.status == FileContent::Status::Failed) return false;
    std::string updated;
    if (keyName && valueText) {
        updated = withKeySet(current.bytes, sectionName, *keyName, *valueText);
        if (updated == current.bytes && current.status == FileContent::Status::Ok) return true;
    } else {
        auto removed = withLinesRemoved(current.bytes, sectionName, keyName);
        if (!removed) return true;  // nothing to delete; a missing file stays missing
        updated = std::move(*removed);
    }
    return replaceFileAtomically(file, updated);
}

}  // namespace kyd::platform::profile
