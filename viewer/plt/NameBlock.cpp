// Building and reading fixed-width name blocks.
#include "viewer/plt/NameBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Cp1252.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::plt {

std::string buildNameBlock(const std::vector<std::string>& texts, int width) {
    // With no positive width the block is empty even when texts are given.
    if (width <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    std::string block(texts.size() * w, ' ');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string ansi = platform::text::utf8ToCp1252(texts[i]);
        // At most width bytes of the Windows-1252 text are copied over the blanks: with width 4,
        // "Discharge" becomes "Disc" and "Q" becomes "Q" plus three blanks.
        block.replace(i * w, std::min(ansi.size(), w), ansi, 0, std::min(ansi.size(), w));
    }
    return block;
}

std::vector<std::string> parseNameBlock(const std::string& block, std::size_t n, int width) {
    std::vector<std::string> result;
    result.reserve(n);
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t start = i * w;
        // A slot past the end of a short block, or any slot when the width is not positive, gives
        // an empty text, so the result always has n entries.
        if (w == 0 || start >= block.size()) {
            result.emplace_back();
            continue;
        }
        // The last slot may be shorter than the width when the block ends early.
        result.push_back(bufferText(block.data() + start, std::min(w, block.size() - start)));
    }
    return result;
}

std::string bufferText(const char* buffer, std::size_t size) {
    const void* nul = std::memchr(buffer, '\0', size);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : size;
    return platform::text::cp1252ToUtf8(trimBlanks(std::string_view(buffer, length)));
}

}  // namespace kyd::plt
