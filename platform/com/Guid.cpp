// Text form of identifiers.
#include "platform/com/Guid.h"

namespace kyd::com {

// Each byte becomes two upper-case hex digits, high half first. Hyphens before bytes 4, 6, 8 and
// 10 give the 8-4-4-4-12 groups, 36 characters in all.
std::string Guid::toString() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 15];
    }
    return out;
}

}  // namespace kyd::com
