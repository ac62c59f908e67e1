// What the files of KydChart share: lines of header and footer texts, steps
// whose errors do not stop the rest, and the colour numbers of the boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyd::chart::detail {

// A text split at CR LF or LF; an empty text is one empty line.
std::vector<std::string> splitLines(const std::string& text);
// Lines joined with CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// Runs `step` and ignores what it throws: optional steps must not stop the rest.
template <class F>
void optional(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// Colours as stored numbers (0x00BBGGRR).
inline constexpr std::uint32_t kBlack = 0, kBlue = 16711680, kWhite = 0xFFFFFF, kCyan = 16776960,
                               kYellow = 65535, kRed = 255;

}  // namespace kyd::chart::detail
