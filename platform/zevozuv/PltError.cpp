// Mapping of system errors to the library's error numbers.
#include "platform/zevozuv/PltError.h"

#include <cerrno>
#include <cstring>

namespace zevozuv {

PltError errorFromErrno(int err, const std::string& what, const std::string& path, bool writing) {
    int32_t code = writing ? kWriteError : kOtherError;
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            code = kNotExist;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            code = kAccessDenied;
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            code = kNoSpace;
            break;
        case EMFILE:
        case ENFILE:
            code = kNoFreeHandle;
            break;
        default:
            break;
    }
    // The path goes last: callers often read the message into a short buffer.
    return PltError(code, what + " (" + std::strerror(err) + "): " + path);
}

PltError interfaceError(const std::string& message) { return PltError(kInterfaceError, message); }

}  // namespace zevozuv
