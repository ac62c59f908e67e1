// Fixed-width name blocks.
#include "platform/zevozuv/NameBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/zevozuv/PltError.h"

namespace zevozuv {

// The text is cut first, then NULs become blanks, then it is padded. For example, "AB\0C" at width
// 6 becomes "AB C  ".
std::string fixedWidth(std::string_view text, size_t width) {
    std::string result(text.substr(0, width));
    std::replace(result.begin(), result.end(), '\0', ' ');
    result.resize(width, ' ');
    return result;
}

// Empty or all-blank text gives an empty view. The result points into `text`, so it is valid only
// as long as that storage.
std::string_view trimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Index counts from 0, and the product is formed in size_t so a large index * width does not
// overflow int32. The block must hold at least (index + 1) * width bytes.
void putSlot(char* block, int32_t width, int32_t index, std::string_view text) {
    char* slot = block + static_cast<size_t>(index) * static_cast<size_t>(width);
    size_t count = std::min(text.size(), static_cast<size_t>(width));
    if (count > 0) std::memcpy(slot, text.data(), count);  // an empty text may have no data
    std::memset(slot + count, ' ', static_cast<size_t>(width) - count);
}

std::vector<std::string> readBlock(const char* block, int32_t n, int32_t width, const char* what) {
    if (block == nullptr) throw interfaceError(std::string("No ") + what + " given");
    if (n < 1) throw interfaceError(std::string("Number of ") + what + " below 1");
    if (width < 1) throw interfaceError(std::string("Width of ") + what + " below 1");
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        std::string_view slot(block + static_cast<size_t>(i) * static_cast<size_t>(width),
                              static_cast<size_t>(width));
        // find returns npos when there is no NUL, so substr keeps the whole slot. For an all-blank
        // slot, find_last_not_of returns npos and npos + 1 wraps to 0, giving an empty text. For
        // example, "AB  \0xy" at width 7 gives "AB".
        slot = slot.substr(0, slot.find('\0'));
        slot = slot.substr(0, slot.find_last_not_of(' ') + 1);
        texts.emplace_back(slot);
    }
    return texts;
}

}  // namespace zevozuv
