// Case-insensitive wildcard matching: "*" any run of characters, "?" one
// character, "#" one digit, "[abc]" / "[a-z]" one of a list, "[!abc]" one
// not in the list. The whole text must match the pattern.
#pragma once

#include <string_view>

namespace kyd::vitrum::text {

bool like(std::string_view text, std::string_view pattern);

}  // namespace kyd::vitrum::text
