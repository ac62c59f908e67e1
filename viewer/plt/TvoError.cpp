// The error raised by the history/map binding.
#include "viewer/plt/TvoError.h"

namespace kyd::plt {

TvoError::TvoError(std::int32_t number, const std::string& description, const std::string& source)
    : std::runtime_error(description),
      number_(number),
      source_(source),
      description_(description) {}

void raiseArgumentError(const std::string& description) {
    throw TvoError(kTvoArgumentError, description);
}

}  // namespace kyd::plt
