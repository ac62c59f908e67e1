// Fitting names into the fixed-width fields of history and map files.
#include "viewer/dataset/PltNames.h"

#include <unordered_set>

#include "platform/text/Cp1252.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::dataset {

namespace {

namespace text = platform::text;

// The code-page text cut to width bytes, trailing blanks off.
std::string cutCodePage(std::string bytes, std::size_t width) {
    if (bytes.size() > width) bytes.resize(width);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return bytes;
}

// The comparison key of a code-page name: blanks trimmed, letters upper-cased.
std::string keyOf(const std::string& codePage) {
    std::string key = plt::trimBlanks(codePage);
    for (char& c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 'a' + 'A');
        // The page's accented small letters lie 0x20 above their capitals.
        else if (u >= 0xE0 && u != 0xF7 && u != 0xFF) c = static_cast<char>(u - 0x20);
    }
    return key;
}

}  // namespace

std::string fitLine(const std::string& line, std::size_t width) {
    return text::cp1252ToUtf8(cutCodePage(text::utf8ToCp1252(line), width));
}

FittedNames fitNames(const std::vector<std::string>& names, std::size_t width) {
    FittedNames result;
    result.names.reserve(names.size());
    std::vector<std::string> codePage;
    codePage.reserve(names.size());
    std::vector<bool> changed(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string bytes = text::utf8ToCp1252(names[i]);
        std::string fitted = cutCodePage(bytes, width);
        // Changed: a character the page lacks, or cut.
        changed[i] = text::cp1252ToUtf8(bytes) != names[i] || bytes.size() > width;
        codePage.push_back(std::move(fitted));
    }
    // Names that collide only because they were changed get a number; the
    // first of them, and a name that was written as it is, keep theirs.
    std::unordered_set<std::string> taken;
    taken.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!changed[i]) taken.insert(keyOf(codePage[i]));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!changed[i]) continue;
        std::string candidate = codePage[i];
        for (int n = 2; taken.count(keyOf(candidate)) != 0; ++n) {
            const std::string ending = "~" + std::to_string(n);
            const std::size_t room = width > ending.size() ? width - ending.size() : 0;
            candidate = cutCodePage(codePage[i], room) + ending;
        }
        taken.insert(keyOf(candidate));
        codePage[i] = candidate;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        result.names.push_back(text::cp1252ToUtf8(codePage[i]));
        if (changed[i])
            result.changes.push_back("'" + names[i] + "' as '" + result.names.back() + "'");
    }
    return result;
}

}  // namespace kyd::dataset
