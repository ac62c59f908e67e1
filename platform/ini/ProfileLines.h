// The line model of a settings file: every line of the file with its line end,
// classified as section header, key line or anything else. Reading and
// rewriting a settings file both work on this model; the views point into the
// file content, so unchanged lines can be written back byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kyd::platform::profile {

struct ProfileLine {
    enum class Kind { Other, Section, Key };

    std::string_view text;    // the line without its line end
    std::string_view ending;  // "\r\n", "\n", or empty for a last line without line end
    Kind kind = Kind::Other;
    std::string_view name;    // section or key name, blanks around it removed
    std::string_view value;   // key lines: the value, blanks around it removed, quotes kept
};

// A section of the file: its header line and the lines up to the next header.
struct SectionRange {
    std::size_t header = 0;  // index of the header line
    std::size_t end = 0;     // one past the section's last line
};

class ProfileLines {
public:
    explicit ProfileLines(std::string_view content);

    const std::vector<ProfileLine>& lines() const { return lines_; }

    // The first section of that name (case-insensitive), if any.
    std::optional<SectionRange> findSection(std::string_view name) const;
    // Every section of that name, in file order.
    std::vector<SectionRange> findSections(std::string_view name) const;
    // The first key line of that name inside the range, if any.
    std::optional<std::size_t> findKey(const SectionRange& section, std::string_view key) const;

    // The line end new lines should use: CR LF when the file's first line ends so, else LF.
    std::string_view lineEnding() const;

private:
    std::size_t sectionEnd(std::size_t header) const;

    std::vector<ProfileLine> lines_;
};

// ASCII case-insensitive equality; bytes above 127 compare as they are.
bool namesEqual(std::string_view a, std::string_view b);

// The value as the profile routines return it: quotes around the whole value removed.
std::string_view unquote(std::string_view value);

// Blanks (spaces and tabs) removed at both ends, or at the end only.
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

}  // namespace kyd::platform::profile
