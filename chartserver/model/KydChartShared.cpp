// Header and footer texts as lines.
#include "chartserver/model/KydChartShared.h"

namespace kyd::chart::detail {

// Splits at CR LF or bare LF; a lone CR stays in the line. A trailing break yields an empty last
// line: "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
        } else if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    // No CR LF follows the last line, so joinLines(splitLines(t)) gives t back when t breaks only
    // with CR LF.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

}  // namespace kyd::chart::detail
