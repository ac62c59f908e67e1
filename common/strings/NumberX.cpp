// Number text output.
#include "common/strings/NumberX.h"

#include "common/strings/NumberText.h"
#include "platform/com/ComError.h"
#include "platform/runtime/NumberFormat.h"

namespace kyd::vitrum {

// Without a format, a non-negative number gets a leading blank in its sign slot: 5 gives " 5", -5
// gives "-5"; a value that is not numeric gets none.
std::string NumberX::Text(const std::string& format) const {
    std::string out;
    try {
        if (!format.empty()) {
            out = platform::runtime::formatNumber(value_.toDouble(), format);
            const auto comma = out.find(',');
            if (comma != std::string::npos) out[comma] = '.';
        } else {
            out = value_.toString();
            if (value_.isNumeric() && value_.toDouble() >= 0) out.insert(out.begin(), ' ');
        }
    } catch (const com::ComError&) {
        // A value that cannot be formatted gives what was produced.
    }
    // When a ComError is raised, out keeps whatever was assigned before it, which is empty if the
    // first conversion raised.
    return out;
}

// The Variant is replaced by a plain double, so any text or date held before is lost.
void NumberX::setText(const std::string& text, const std::string&) {
    value_ = text::leadingNumber(text);
}

}  // namespace kyd::vitrum
