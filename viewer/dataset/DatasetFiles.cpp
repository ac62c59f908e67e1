// File helpers of the dataset layer.
#include "viewer/dataset/DatasetFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/ini/Profile.h"

namespace fs = std::filesystem;

namespace kyd::dataset {

// Uses the error_code overload, so a path that cannot be checked gives false rather than an
// exception.
bool FileExists(const std::string& path) {
    if (path.find_first_not_of(' ') == std::string::npos) return false;
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// any tells an empty last line from the end of the stream, so "a\n" gives a and then nullopt. A CR
// followed by LF counts as one line end, and characters past maxLength are read and dropped.
std::optional<std::string> readTextLine(std::istream& in, std::size_t maxLength) {
    std::string line;
    bool any = false;
    std::istream::int_type c;
    while ((c = in.get()) != std::istream::traits_type::eof()) {
        any = true;
        if (c == '\n') return line;
        if (c == '\r') {
            if (in.peek() == '\n') in.get();
            return line;
        }
        if (line.size() < maxLength) line += static_cast<char>(c);
    }
    if (!any) return std::nullopt;
    return line;
}

std::string GetIniString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
    // Tries 100, 1000 and so on up to 1000000 characters. A length reaching size - 1 is taken as
    // cut off and read again with a larger buffer; a value still cut off at the last size gives
    // the default.
    for (std::size_t size = 100; size < 1048577; size *= 10) {
        std::string value;
        const std::size_t length =
            platform::profile::getString(fs::path(file), section, key, "", value, size);
        if (length == 0) return defaultValue;
        if (length < size - 1) return value;
    }
    return defaultValue;
}

}  // namespace kyd::dataset
