// Text helpers of the dataset layer.
#include "viewer/dataset/DatasetText.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace kyd::dataset {

std::string trimText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string upperText(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<std::string> splitList(std::string_view text, std::string_view separator,
                                   bool trimItems) {
    const std::string sep = separator.empty() ? std::string(" ") : std::string(separator);
    std::vector<std::string> items;
    std::string rest = trimText(text);
    while (!rest.empty()) {
        const std::size_t p = rest.find(sep);
        const std::size_t q = rest.find('"');
        if (q == 0) {
            // A quoted item; the character after the closing quote (the
            // separator, normally) goes with it.
            const std::size_t close = rest.find('"', 1);
            if (close == std::string::npos) {
                items.push_back(rest.substr(1));
                rest.clear();
            } else {
                items.push_back(rest.substr(1, close - 1));
                const std::size_t next = close + 2;
                rest = next < rest.size() ? rest.substr(next) : std::string();
            }
        } else if (q != std::string::npos && (p == std::string::npos || q < p)) {
            items.push_back(rest.substr(0, q));
            rest = rest.substr(q);
        } else if (trimItems && p == 0) {
            const std::size_t next = rest.find(sep, sep.size());
            if (next == std::string::npos) {
                items.push_back(rest.substr(sep.size()));
                rest.clear();
            } else {
                items.push_back(rest.substr(sep.size(), next - sep.size()));
                rest = rest.substr(next + sep.size());
            }
        } else if (p == std::string::npos) {
            items.push_back(trimItems ? trimText(rest) : rest);
            rest.clear();
        } else {
            items.push_back(rest.substr(0, p));
            rest = rest.substr(p + sep.size());
        }
        if (trimItems) rest = trimText(rest);
    }
    if (trimItems)
        for (std::string& item : items) item = trimText(item);
    return items;
}

std::string folderOf(const std::string& path) {
    const std::size_t pos = path.find_last_of("/\\");
    if (pos == std::string::npos) {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        if (cwd.empty() || cwd.back() != '/') cwd += '/';
        return cwd;
    }
    return path.substr(0, pos + 1);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::optional<double> strictNumber(std::string_view text) {
    const std::string trimmed = trimText(text);
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    // Only decimal notation: no "inf", "nan" or hexadecimal forms.
    if (s.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace kyd::dataset
