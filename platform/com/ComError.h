// The error raised by component members: number, source and description, as a
// caller of the component model sees them.
#pragma once

#include <stdexcept>
#include <string>

namespace kyd::com {

class ComError : public std::runtime_error {
public:
    ComError(int number, std::string source = {}, std::string description = {});

    int number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }

private:
    int number_;
    std::string source_;
    std::string description_;
};

// Error numbers of the component model's run time that the libraries raise.
namespace errors {
inline constexpr int InvalidCall = 5;          // invalid procedure call or argument
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int ObjectNotSet = 91;
inline constexpr int CannotCreateObject = 429;
inline constexpr int InterfaceNotSupported = 430;
}  // namespace errors

}  // namespace kyd::com
