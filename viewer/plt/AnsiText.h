// Text helpers of the history/map binding: blank trimming and the case-blind
// comparison of names. The code-page conversions are in platform/text/Cp1252.h.
#pragma once

#include <string>
#include <string_view>

namespace kyd::plt {

// The text without leading and trailing blanks (spaces only).
std::string trimBlanks(std::string_view text);

// Names match when they have the same number of characters and are equal
// ignoring case (ASCII and the letters of the Windows-1252 page).
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kyd::plt
