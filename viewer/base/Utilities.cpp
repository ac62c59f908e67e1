// Message formatting, paths, quoting, splitting and searching.
#include "viewer/base/Utilities.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/runtime/Runtime.h"

namespace fs = std::filesystem;

namespace kyd::base {

// Only blanks and tabs are stripped, not line ends; an all-blank text gives an empty string.
std::string trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return std::string(text.substr(b, e - b));
}

// Only ASCII letters change, whatever the locale; other bytes, such as UTF-8 sequences, pass
// through as they are.
std::string toLower(std::string_view text) {
    std::string r(text);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string toUpper(std::string_view text) {
    std::string r(text);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Each marker is searched in the text filled so far, so an argument that holds a later marker is
// itself filled, e.g. "%1 %2" with {"a%2", "b"} gives "ab %2".
std::string funFormatMsg(std::string_view templ, const std::vector<std::string>& args) {
    std::string result(templ);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string marker = "%" + std::to_string(i + 1);
        size_t pos = result.find(marker);
        if (pos != std::string::npos) result.replace(pos, marker.size(), args[i]);
    }
    return result;
}

// E.g. 5 gives " 5" and -5 gives "-5".
std::string strNumber(long long value) {
    return (value >= 0 ? " " : "") + std::to_string(value);
}

// At most 15 significant digits; 0.5 gives " .5", -0.25 gives "-.25" and 1e20 gives " 1e+20".
std::string strNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);  // the old runtime wrote .5, not 0.5
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return (value >= 0 ? " " : "") + s;
}

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool FileExists(const std::string& path) {
    if (trim(path).empty()) return false;
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// Backslashes become slashes first, and "." and ".." are removed as text without following links,
// e.g. "a\..\b.txt" in /home/u gives "/home/u/b.txt". On failure, the original text comes back
// unchanged.
std::string funFullPathName(const std::string& path) {
    if (path.empty()) return path;
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(p), ec);
    if (ec) return path;
    return abs.lexically_normal().string();
}

std::string funShortPathName(const std::string& path) { return path; }

namespace {
size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }
}  // namespace

// E.g. "data/f.his" gives "data/", and a bare "f.his" gives the current folder with a trailing
// slash.
std::string funPathOf(const std::string& path) {
    size_t pos = lastSeparator(path);
    if (pos == std::string::npos) {
        std::error_code ec;
        std::string cwd = fs::current_path(ec).string();
        if (cwd.empty() || cwd.back() != '/') cwd += '/';
        return cwd;
    }
    return path.substr(0, pos + 1);
}

std::string funFileNameOf(const std::string& path) {
    size_t pos = lastSeparator(path);
    if (pos == std::string::npos) return path;
    return path.substr(pos + 1);
}

// Only a blank makes quoting necessary; the text is always trimmed, and an already quoted text is
// not quoted twice.
std::string funQuoteIfNeeded(std::string_view text) {
    std::string t = trim(text);
    if (t.find(' ') == std::string::npos) return t;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t;
    return "\"" + t + "\"";
}

std::string funUnquote(std::string_view text) {
    std::string t = trim(text);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    return t;
}

// An empty separator means a blank; empty text gives -1. A leading quote makes everything up to
// the closing quote one item, e.g. "a b" c with a blank gives "a b" and "c", returning 1. When
// trimming, consecutive separators yield no empty item ("a,,b" gives "a", "b"); without it, "a,,b"
// gives "a", "", "b".
int funSplit(std::string_view text, std::string_view separator, bool trimItems,
             std::vector<std::string>& items) {
    std::string sep = separator.empty() ? std::string(" ") : std::string(separator);
    items.clear();
    std::string rest = trim(text);
    auto trimRest = [&] {
        if (trimItems) rest = trim(rest);
    };
    while (!rest.empty()) {
        size_t p = rest.find(sep);    // 0-based; npos = none
        size_t q = rest.find('"');
        if (q == 0) {
            size_t close = rest.find('"', 1);
            if (close == std::string::npos) {
                items.push_back(rest.substr(1));
                rest.clear();
            } else {
                items.push_back(rest.substr(1, close - 1));
                // skip the closing quote and the character after it
                size_t next = close + 2;
                rest = next < rest.size() ? rest.substr(next) : std::string();
            }
        } else if (q != std::string::npos && (p == std::string::npos || q < p)) {
            // a quote inside the item, before any separator: the item ends there
            items.push_back(rest.substr(0, q));
            rest = rest.substr(q);
        } else if (trimItems && p == 0) {
            size_t next = rest.find(sep, sep.size());
            if (next == std::string::npos) {
                items.push_back(rest.substr(sep.size()));
                rest.clear();
            } else {
                items.push_back(rest.substr(sep.size(), next - sep.size()));
                rest = rest.substr(next + sep.size());
            }
        } else if (p == std::string::npos) {
            items.push_back(trimItems ? trim(rest) : rest);
            rest.clear();
        } else {
            items.push_back(rest.substr(0, p));
            rest = rest.substr(p + sep.size());
        }
        trimRest();
    }
    return static_cast<int>(items.size()) - 1;
}

// An empty separator means a comma; each item is read with val, then rounded and clamped to the
// 16-bit range, e.g. "1, 2.5,40000" gives 1, 2, 32767 and returns 2.
int funSplitIndices(std::string_view text, std::string_view separator,
                    std::vector<std::int16_t>& items) {
    std::string sep = separator.empty() ? std::string(",") : std::string(separator);
    items.clear();
    std::string rest = trim(text);
    while (!rest.empty()) {
        size_t p = rest.find(sep);
        std::string item = p == std::string::npos ? rest : rest.substr(0, p);
        double v = kyd::platform::runtime::val(item);
        // rounded to a 16-bit integer, halves to even as the old runtime did
        double r = std::nearbyint(v);
        if (r < -32768) r = -32768;
        if (r > 32767) r = 32767;
        items.push_back(static_cast<std::int16_t>(r));
        rest = p == std::string::npos ? std::string() : trim(rest.substr(p + sep.size()));
    }
    return static_cast<int>(items.size()) - 1;
}

// Empty parts are dropped, so trailing NULs do not matter. A single part is one path; otherwise
// the folder is joined to each name, e.g. "/d", "a b", "c" gives "/d/a b" in quotes followed by
// /d/c.
std::string funSelectedToCommandLine(std::string_view dialogResult) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= dialogResult.size()) {
        size_t nul = dialogResult.find('\0', start);
        std::string_view part = dialogResult.substr(
            start, nul == std::string_view::npos ? std::string_view::npos : nul - start);
        if (!part.empty()) parts.emplace_back(part);
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    if (parts.empty()) return {};
    if (parts.size() == 1) return funQuoteIfNeeded(parts[0]);
    std::string folder = parts[0];
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    std::string result;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!result.empty()) result += ' ';
        result += funQuoteIfNeeded(folder + parts[i]);
    }
    return result;
}

// 2415018.5 is the Julian day at date value 0. E.g. 0.5 gives 2415019.0; -1.25 is day -1 at a
// quarter past, giving -0.75 + 2415018.5 = 2415017.75.
double funDateToJulian(std::string& dateText) {
    auto d = kyd::platform::runtime::parseDate(dateText);
    if (!d) return 0;
    double v = *d;
    if (v >= 0) return v + 2415018.5;
    // Before the epoch a date value's integer part counts the days back while its
    // fraction is still the time of day; the Julian day counts the time forward.
    double day = std::trunc(v);
    double time = std::fabs(v - day);
    dateText = "D " + dateText;
    return day + time + 2415018.5;
}

namespace {
// keyBelow returns 1 when the key lies above the item, -1 below, 0 on a match; bounds stay within
// 0..count-1, and a final equality test settles the last index. E.g. in {1,3,5}, key 5: mid 1 is
// below, low becomes 2, found at 2; key 4 ends at 5 and gives -1.
template <class Less, class Equal>
int binarySearch(size_t count, Less keyBelow, Equal keyEquals) {
    if (count == 0) return -1;
    long low = 0, high = static_cast<long>(count) - 1;
    while (high > low) {
        long mid = (low + high) / 2;
        int cmp = keyBelow(static_cast<size_t>(mid));
        if (cmp == 0) return static_cast<int>(mid);
        if (cmp > 0) low = std::min(mid + 1, static_cast<long>(count) - 1);
        else high = std::max(mid - 1, 0L);
    }
    long mid = (low + high) / 2;
    return keyEquals(static_cast<size_t>(mid)) ? static_cast<int>(mid) : -1;
}
}  // namespace

// Items must ascend by numeric value, not text, and each probe converts its item again.
int funFindSortedNumber(std::string_view key, const std::vector<std::string>& items) {
    double k = kyd::platform::runtime::val(key);
    return binarySearch(
        items.size(),
        [&](size_t i) {
            double v = kyd::platform::runtime::val(items[i]);
            return k > v ? 1 : (k < v ? -1 : 0);
        },
        [&](size_t i) { return kyd::platform::runtime::val(items[i]) == k; });
}

// The comparison is byte-wise and case-sensitive, so the items must be sorted the same way.
int funFindSortedText(std::string_view key, const std::vector<std::string>& items) {
    return binarySearch(
        items.size(),
        [&](size_t i) {
            int c = std::string_view(items[i]).compare(key);
            return c < 0 ? 1 : (c > 0 ? -1 : 0);
        },
        [&](size_t i) { return items[i] == key; });
}

// Gives the first match; a NaN key never matches.
int funFindNumber(double key, const std::vector<double>& items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == key) return static_cast<int>(i);
    return -1;
}

int funFindText(std::string_view key, const std::vector<std::string>& items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == key) return static_cast<int>(i);
    return -1;
}

// E.g. "a/b/c" searching "/" gives 4.
int funInStrRev(std::string_view text, std::string_view search) {
    if (search.empty()) return 0;
    size_t pos = text.rfind(search);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

}  // namespace kyd::base
