// Field names and text widths of export tables.
#include "viewer/dataset/ExportFieldNames.h"

#include <algorithm>

namespace kyd::dataset {

namespace {

constexpr std::size_t kDbaseNameLength = 10;

// Continuation bytes of UTF-8 have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text as characters: one UTF-8 sequence (or stray byte) each, ASCII upper-cased.
std::vector<std::string> upperCharacters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        // Continuation bytes join only a lead byte of 0xC0 or above, so a stray continuation byte
        // stands alone as one character.
        std::size_t end = i + 1;
        while (end < text.size() && isContinuationByte(text[end]) &&
               static_cast<unsigned char>(text[i]) >= 0xC0)
            ++end;
        std::string c(text.substr(i, end - i));
        // Only ASCII a-z are upper-cased; other characters are kept as they are.
        if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
        characters.push_back(std::move(c));
        i = end;
    }
    return characters;
}

bool isLetter(const std::string& c) { return c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z'; }

bool isNameCharacter(const std::string& c) {
    return c.size() == 1 && (isLetter(c) || (c[0] >= '0' && c[0] <= '9') || c[0] == '_');
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Each byte that is not a continuation byte starts a character, so "é" counts once.
    for (char c : text)
        if (!isContinuationByte(c)) ++count;
    return count;
}

std::string funFieldName(bool blnDBase, std::string_view strName,
                         const std::vector<std::string>& strUsed, std::optional<int> intCount) {
    if (!blnDBase) return std::string(strName);
    const std::vector<std::string> characters = upperCharacters(strName);
    // Everything before the first letter is dropped: "1_temp" becomes "TEMP".
    const auto first = std::find_if(characters.begin(), characters.end(), isLetter);
    std::vector<std::string> kept(
        first, first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                           kDbaseNameLength, static_cast<std::size_t>(characters.end() - first))));
    while (!kept.empty() && kept.back() == " ") kept.pop_back();

    std::string cleaned;
    if (kept.empty()) {
        // A name without a letter becomes "FIELD", or "FIELD3" for a count of 2.
        cleaned = intCount ? "FIELD" + std::to_string(*intCount + 1) : "FIELD";
    } else {
        cleaned = kept.front();
        for (std::size_t i = 1; i < kept.size(); ++i)
            cleaned += isNameCharacter(kept[i]) ? kept[i] : std::string("_");
    }
    if (!intCount) return cleaned;

    std::string name = cleaned;
    // Numbers 1, 2, ... are tried until the name is unused; with "TEMPERATUR" taken, the next try
    // is "TEMPERATU1".
    for (int n = 1; std::find(strUsed.begin(), strUsed.end(), name) != strUsed.end(); ++n) {
        const std::string digits = std::to_string(n);
        std::string base = cleaned;
        if (base.size() + digits.size() > kDbaseNameLength)
            base.resize(kDbaseNameLength - digits.size());
        name = base + digits;
    }
    return name;
}

int funTextFieldWidth(const std::vector<std::string>& strNames) {
    std::size_t longest = 20;
    for (const std::string& name : strNames) longest = std::max(longest, characterCount(name));
    // The width is rounded up to a multiple of 5: a longest name of 23 characters gives 25, and 20
    // stays 20.
    return static_cast<int>(((longest - 1) / 5 + 1) * 5);
}

}  // namespace kyd::dataset
