// Fuzzing the settings-file engine: the section and key lists, values with buffers large and
// small, numbers, raw values; then writing a key into a copy of the file, which must read back
// as written and leave every other key reading as before (the engine's promise), and deleting a
// key and a section.
// Input: the content of the settings file.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ini/Profile.h"

namespace {

namespace profile = kyd::platform::profile;

// Every read reads the file anew: the keys looked at are limited to keep the harness fast.
constexpr size_t kMaxSections = 6;
constexpr size_t kMaxKeys = 6;
constexpr size_t kListBuffer = 1 << 16;

// A NUL-separated list as getString returns it.
std::vector<std::string> listOf(const std::string& file, const std::optional<std::string>& section) {
    std::string out;
    const size_t n = profile::getString(file, section, std::nullopt, "", out, kListBuffer);
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i < n && i < out.size(); ++i) {
        if (out[i] != '\0') continue;
        names.push_back(out.substr(start, i - start));
        start = i + 1;
    }
    return names;
}

std::string valueOf(const std::string& file, const std::string& section, const std::string& key) {
    std::string out;
    const size_t n = profile::getString(file, section, key, "(none)", out, 4096);
    return out.substr(0, n);
}

using Reading = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;

// The value of each of the first keys of the first sections.
Reading readAll(const std::string& file, const std::vector<std::string>& sections) {
    Reading reading;
    for (size_t s = 0; s < sections.size() && s < kMaxSections; ++s) {
        const std::vector<std::string> keys = listOf(file, sections[s]);
        for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k)
            reading.push_back({{sections[s], keys[k]}, valueOf(file, sections[s], keys[k])});
    }
    return reading;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

[[noreturn]] void broken(const char* what, const std::string& section, const std::string& key,
                         const std::string& got, const std::string& expected) {
    std::fprintf(stderr, "settings engine: %s: [%s] %s reads \"%s\", expected \"%s\"\n", what,
                 section.c_str(), key.c_str(), got.c_str(), expected.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("ini/Kyd_View.ini");
    static const std::string copy = (kyd::fuzz::scratchFolder() / "ini" / "copy.ini").string();
    file.set(data, size);

    const std::vector<std::string> sections = listOf(file.path(), std::nullopt);
    const Reading before = readAll(file.path(), sections);
    for (const auto& [where, value] : before) {
        std::string small;
        profile::getString(file.path(), where.first, where.second, "def  ", small, 4);
        (void)profile::getInt(file.path(), where.first, where.second, -7);
        (void)profile::getRawValue(file.path(), where.first, where.second);
    }
    std::string tiny;
    profile::getString(file.path(), std::nullopt, std::nullopt, "", tiny, 3);
    if (!sections.empty()) profile::getString(file.path(), sections[0], std::nullopt, "", tiny, 5);

    // Writing goes to a real file: it is replaced through a temporary file beside it.
    std::ofstream(copy, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string section = sections.empty() ? std::string("Fuzz") : sections.front();
    const std::string written = "written value";
    if (profile::writeString(copy, section, std::string("FuzzKey"), written)) {
        const std::string got = valueOf(copy, section, "FuzzKey");
        if (got != written) broken("a written key", section, "FuzzKey", got, written);
        for (const auto& [where, value] : before) {
            if (sameName(where.first, section) && sameName(where.second, "FuzzKey")) continue;
            const std::string now = valueOf(copy, where.first, where.second);
            if (now != value) broken("another key after a write", where.first, where.second, now, value);
        }
    }
    if (!before.empty())
        profile::writeString(copy, before.front().first.first, before.front().first.second,
                             std::nullopt);
    profile::writeString(copy, section, std::nullopt, std::nullopt);
    return 0;
}
