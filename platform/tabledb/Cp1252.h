// Conversion between UTF-8 and the Windows-1252 code page of dBase files.
#pragma once

#include <string>
#include <string_view>

namespace kyd::platform::tabledb::cp1252 {

std::string toUtf8(std::string_view cp1252Text);
// Characters outside the code page become "?"; invalid UTF-8 bytes too.
std::string fromUtf8(std::string_view utf8Text);

}  // namespace kyd::platform::tabledb::cp1252
