// Reading and writing the companion description file.
#include "platform/zevozuv/DescriptionFile.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/zevozuv/FileIo.h"
#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltError.h"

namespace zevozuv {

namespace {

// Longer lines are skipped whole rather than truncated.
constexpr size_t kMaxLineLength = 8192;
// The file is read in pieces of this size. A line may span pieces, because characters gather in
// line until a newline.
constexpr size_t kChunkSize = 65536;

// The current section decides which map a key goes into. None, which holds before any header or
// after an unknown one, discards keys.
enum class Section { None, Parameters, Locations };

std::string_view trimSpace(std::string_view text) {
    const char* space = " \t\r";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool equalsIgnoringCase(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// A key that is a positive decimal number, else 0.
int64_t positionOf(std::string_view key) {
    // At most 10 digits keeps the value at or below 9999999999, well within int64, and takeLine's
    // range check decides the rest. Signs, inner blanks or letters give 0, which no position
    // accepts.
    if (key.empty() || key.size() > 10) return 0;
    int64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

void takeLine(std::string_view line, Section& section, int32_t maxPars, int32_t maxLocs,
              Descriptions& out) {
    line = trimSpace(line);
    // Blank lines and lines starting with a semicolon are comments.
    if (line.empty() || line[0] == ';') return;
    if (line.front() == '[') {
        size_t close = line.find(']');
        // A header without ']' takes the rest of the line as its name, so [Locations still opens
        // that section.
        std::string_view name = trimSpace(
            line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
        if (equalsIgnoringCase(name, "Parameters")) {
            section = Section::Parameters;
        } else if (equalsIgnoringCase(name, "Locations")) {
            section = Section::Locations;
        } else {
            section = Section::None;
        }
        return;
    }
    size_t equals = line.find('=');
    // Keys before the first known section and lines without '=' are ignored. Everything after the
    // first '=' is the value, even if it contains more '=' signs.
    if (section == Section::None || equals == std::string_view::npos) return;
    int64_t position = positionOf(trimSpace(line.substr(0, equals)));
    std::string_view value = trimSpace(line.substr(equals + 1));
    // Quotes are removed only when the same quote character stands at both ends, so a value like
    // 'a" keeps both characters.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    auto& target = section == Section::Parameters ? out.parameters : out.locations;
    int32_t limit = section == Section::Parameters ? maxPars : maxLocs;
    if (position >= 1 && position <= limit) {
        // emplace does not replace an existing key, so the first line for a position wins. The
        // bounds check also makes the cast to int32 exact.
        target.emplace(static_cast<int32_t>(position), std::string(value));
    }
}

// A description as one line of the file: line breaks become blanks; a value that would lose
// its quotes on reading gets another pair.
std::string valueText(const std::string& text) {
    // Reading strips one matching pair of outer quotes, so a value starting with a quote is
    // wrapped in double quotes. For example, "x written as ""x" reads back as "x.
    std::string value(trimBlanks(text));
    for (char& c : value) {
        // Line breaks would split the entry into separate lines on reading, so they and NULs
        // become blanks.
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    }
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        value = '"' + value + '"';
    }
    return value;
}

}  // namespace

std::string descriptionPathOf(const std::string& dataPath) { return dataPath + ".dsc"; }

Descriptions readDescriptions(const std::string& path, int32_t maxPars, int32_t maxLocs) {
    Descriptions out;
    FileDescriptor fd;
    try {
        // Empty descriptions are returned when openForReading throws a PltError, for example for a
        // missing file or one that is not a regular file.
        fd = openForReading(path);
    } catch (const PltError&) {
        return out;
    }
    Section section = Section::None;
    std::string line;
    bool overlong = false;
    std::string chunk(kChunkSize, '\0');
    uint64_t offset = 0;
    for (;;) {
        size_t got = 0;
        try {
            // A read failure leaves got at 0, which ends the loop like end of file, so lines
            // already read are kept.
            got = readAt(fd.get(), chunk.data(), chunk.size(), offset, path);
        } catch (const PltError&) {
            // An unreadable rest counts as absent.
        }
        if (got == 0) break;
        offset += got;
        for (size_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                // A line that reached the limit is dropped whole, and the flag is reset for the
                // next line.
                if (!overlong) takeLine(line, section, maxPars, maxLocs, out);
                line.clear();
                overlong = false;
            } else if (line.size() < kMaxLineLength) {
                line.push_back(c);
            } else {
                overlong = true;
            }
        }
    }
    // The last line needs no trailing newline to be taken.
    if (!overlong) takeLine(line, section, maxPars, maxLocs, out);
    return out;
}

void writeDescriptions(const std::string& path, const Descriptions& descriptions) {
    std::string text = "[Parameters]\n";
    for (const auto& [position, value] : descriptions.parameters) {
        // The maps iterate in key order, so positions are written in ascending order.
        text += std::to_string(position) + "=" + valueText(value) + "\n";
    }
    text += "[Locations]\n";
    for (const auto& [position, value] : descriptions.locations) {
        text += std::to_string(position) + "=" + valueText(value) + "\n";
    }
    // The descriptor replaceFile returns is closed at once, when the temporary FileDescriptor is
    // destroyed.
    replaceFile(path, text);
}

}  // namespace zevozuv
