// The component error type.
#include "platform/com/ComError.h"

namespace kyd::com {

namespace {
// Builds the what() text and leaves out empty parts. Number 9 from "Collection" with "Subscript
// out of range" gives "error 9 (Collection): Subscript out of range", and a bare 5 gives "error
// 5".
std::string whatText(int number, const std::string& source, const std::string& description) {
    std::string text = "error " + std::to_string(number);
    if (!source.empty()) text += " (" + source + ")";
    if (!description.empty()) text += ": " + description;
    return text;
}
}  // namespace

ComError::ComError(int number, std::string source, std::string description)
    : std::runtime_error(whatText(number, source, description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

}  // namespace kyd::com
