// The line model of a settings file: the lines of the file, each with its line
// end, classified as section header, key line or anything else. Reading and
// rewriting a settings file both walk the file with this reader; the views
// point into the file content, so lines can be copied back byte for byte, and
// walking needs no memory beyond the content itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kyd::platform::profile {

struct ProfileLine {
    enum class Kind { Other, Section, Key };

    std::size_t offset = 0;   // where the line starts in the content
    std::string_view text;    // the line without its line end
    // "\r\n", "\n", or for the last line "\r" (a CR that ends the content) or empty
    // (no line end). A CR elsewhere is part of the line's text.
    std::string_view ending;
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, blanks around it removed
    std::string_view value;  // key lines: the value, blanks around it removed, quotes kept

    std::size_t end() const { return offset + text.size() + ending.size(); }
    // Whether a line may follow directly: the ending holds its LF.
    bool complete() const { return !ending.empty() && ending.back() == '\n'; }
    bool isSection(std::string_view section) const;
    bool isKey(std::string_view key) const;
};

// Walks the lines of a content from the first to the last.
class ProfileLineReader {
  public:
    explicit ProfileLineReader(std::string_view content) : content_(content) {}
    std::optional<ProfileLine> next();

  private:
    std::string_view content_;
    std::size_t pos_ = 0;
};

// The line end new lines should use: CR LF when the first line ends so, else LF.
std::string_view lineEndingOf(std::string_view content);

// ASCII case-insensitive equality; bytes above 127 compare as they are.
bool namesEqual(std::string_view a, std::string_view b);

// The value as the profile routines return it: quotes around the whole value removed.
std::string_view unquote(std::string_view value);

// Blanks (spaces and tabs) removed at both ends, or at the end only.
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

}  // namespace kyd::platform::profile
