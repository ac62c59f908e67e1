// Error numbers of the library and the exception that carries one from deep inside an
// operation to the C entry point, where it becomes the last error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zevozuv {

enum ErrorCode : int32_t {
    kOk = 0,
    kNotOfType = 3,
    kNotExist = 10,
    kNoFreeHandle = 11,
    kAlreadyOpen = 12,
    kAccessDenied = 14,
    kWriteError = 18,
    kUnexpectedEof = 21,
    kInterfaceError = 22,
    kTooManyTimes = 32,
    kBadDateTime = 40,
    kNoSpace = 92,
    kOtherError = 99,
};

class PltError : public std::runtime_error {
  public:
    PltError(int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int32_t code() const { return code_; }

  private:
    int32_t code_;
};

// The error for a failed system call on `path` (errno `err`); `writing` picks the code for
// an I/O failure that is not otherwise classified (write error or other error).
PltError errorFromErrno(int err, const std::string& what, const std::string& path, bool writing);

// A caller's mistake: a NULL pointer, a bad count, an index out of range.
PltError interfaceError(const std::string& message);

}  // namespace zevozuv
