// Section read and write through the key-level profile routines.
#include "common/ini/ProfileSection.h"

#include <optional>
#include <vector>

#include "platform/ini/Profile.h"

namespace kyd::vitrum {

namespace profile = platform::profile;

namespace {
// Pieces between zero characters, empty ones dropped: "a\0\0b\0" gives "a" and "b".
std::vector<std::string> splitAtZero(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < list.size()) {
        const auto end = list.find('\0', start);
        const auto piece = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) out.push_back(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}
}  // namespace

std::string readSection(const std::string& file, const std::string& section, std::size_t bufferSize) {
    std::string names;
    // Key names use a 65536-character buffer whatever bufferSize is; bufferSize limits only the
    // assembled result.
    const auto length = profile::getString(file, section, std::nullopt, "", names, 65536);
    std::string content;
    for (const auto& key : splitAtZero(names.substr(0, length))) {
        std::string value;
        const auto n = profile::getString(file, section, key, "", value, 65536);
        content += key + "=" + value.substr(0, n);
        content += '\0';
        // Stops once the limit is reached, then cuts to bufferSize - 1: with 65025 at most 65024
        // characters remain, and the last entry may lose its zero.
        if (content.size() >= bufferSize) break;
    }
    if (bufferSize > 0 && content.size() > bufferSize - 1) content.resize(bufferSize - 1);
    return content;
}

void writeSection(const std::string& file, const std::string& section, const std::string& entries) {
    // The section is removed first so keys absent from entries don't survive.
    profile::writeString(file, section, std::nullopt, std::nullopt);
    for (const auto& entry : splitAtZero(entries)) {
        const auto eq = entry.find('=');
        // Entries without "=" or with an empty key ("=x") are skipped; the value is everything
        // after the first "=", so it may hold more.
        if (eq == std::string::npos || eq == 0) continue;
        profile::writeString(file, section, entry.substr(0, eq), entry.substr(eq + 1));
    }
}

}  // namespace kyd::vitrum
