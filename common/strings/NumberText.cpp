// Numeric text: the character test and the leading number.
#include "common/strings/NumberText.h"

#include "common/strings/TextCodec.h"
#include "platform/runtime/NumberFormat.h"

namespace kyd::vitrum::text {

// Only the character set is checked, not the order: "1-2e" and "h" both pass, and blanks are
// allowed only at the two ends.
bool isNumericText(std::string_view text) {
    const auto t = trim(text);
    if (t.empty()) return false;
    for (char c : t) {
        const bool ok = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'h' || c == 'H' ||
                        c == 'E' || c == 'e' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The whole conversion is the platform's val routine; no trimming or checking happens here.
double leadingNumber(std::string_view text) { return platform::runtime::val(text); }

}  // namespace kyd::vitrum::text
