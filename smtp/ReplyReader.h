// Cuts the bytes the server sends into replies: a reply is one line, or the
// lines "ddd-text" of a multi-line reply up to its last line "ddd text".
// Bounded: an overlong line is taken as complete once it reaches the limit,
// and the text kept per reply is capped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kyd::smtp {

struct Reply {
    std::int16_t code = 0;  // numeric value of the first three characters
    std::string text;       // from the fifth character on; lines joined by "\n"
};

class ReplyReader {
public:
    static constexpr std::size_t MaxLine = 64 * 1024;
    static constexpr std::size_t MaxText = 64 * 1024;

    void feed(std::string_view bytes);
    // The next complete reply, or nothing while a reply is still incomplete.
    std::optional<Reply> next();
    void clear();

    // The numeric value of the leading digits among the first three
    // characters (blanks before them skipped); 0 when there are none.
    static std::int16_t codeOf(std::string_view line);

private:
    std::optional<std::string> nextLine();

    std::string buffer_;
    std::size_t start_ = 0;    // where the next line begins
    std::size_t scanned_ = 0;  // searched for a line end up to here
    bool inReply_ = false;
    Reply pending_;
};

}  // namespace kyd::smtp
