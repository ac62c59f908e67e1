// The error raised by the history/map binding: a number, a source and a
// description, as the callers report them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kyd::plt {

class TvoError : public std::runtime_error {
  public:
    TvoError(std::int32_t number, const std::string& description,
             const std::string& source = "TVO");

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }

  private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Number of every argument error of the binding.
inline constexpr std::int32_t kTvoArgumentError = 100;

// Throws the argument error (number 100, source "TVO") with this description.
[[noreturn]] void raiseArgumentError(const std::string& description);

}  // namespace kyd::plt
