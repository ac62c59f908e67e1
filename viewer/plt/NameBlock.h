// Fixed-width name blocks: the I/O library exchanges a list of n texts as one
// buffer of n x width bytes in the Windows-1252 page, each text blank-padded in
// its own slot.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kyd::plt {

// A buffer of n x width blanks with text i (UTF-8) in slot i, cut to the width.
std::string buildNameBlock(const std::vector<std::string>& texts, int width);

// The n texts of a block, as UTF-8, each without leading and trailing blanks; a
// NUL byte ends the text of its slot. Reads only the bytes given.
std::vector<std::string> parseNameBlock(const std::string& block, std::size_t n, int width);

// Text of a buffer the library filled: up to the first NUL (all of it when
// there is none), without leading and trailing blanks, as UTF-8.
std::string bufferText(const char* buffer, std::size_t size);

}  // namespace kyd::plt
