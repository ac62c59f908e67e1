// Fixed-width name blocks: n texts of `width` bytes each, blank-padded, as the interface
// exchanges lists of names, identification lines and descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zevozuv {

// `text` cut or blank-padded to `width` bytes; NUL bytes become blanks.
std::string fixedWidth(std::string_view text, size_t width);

// `text` without leading and trailing blanks.
std::string_view trimBlanks(std::string_view text);

// Places `text` into slot `index` of a block (cut or blank-padded).
void putSlot(char* block, int32_t width, int32_t index, std::string_view text);

// The n texts of a caller's block, each ending at a NUL inside its slot, without trailing
// blanks (leading blanks are kept: they are part of the text's layout).
// Throws an interface error for a NULL block, n < 1 or width < 1.
std::vector<std::string> readBlock(const char* block, int32_t n, int32_t width, const char* what);

}  // namespace zevozuv
