// Locale-derived separators and date patterns (see LocaleInfo.h).
#include "platform/runtime/LocaleInfo.h"

#include <langinfo.h>

#include <clocale>

namespace kyd::platform::runtime {

namespace {

// C, POSIX, C.UTF-8 and the like: no user preference to follow.
bool isCLocale(int category) {
    // Passing a null locale to setlocale only asks for the category's current name. A null answer
    // is treated like the C locale, so the callers fall back to their defaults.
    const char* name = std::setlocale(category, nullptr);
    if (name == nullptr) return true;
    const std::string_view n(name);
    // The prefix test also catches names such as "C.UTF-8".
    return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Process-wide record of what pinNumericLocale saved. Once pinned is set, separator is the answer
// localeDecimalSeparator gives, even when that answer is nullopt.
struct PinnedSeparator {
    bool pinned = false;
    std::optional<std::string> separator;
};

PinnedSeparator& pinnedSeparator() {
    static PinnedSeparator pinned;
    return pinned;
}

}  // namespace

void pinNumericLocale() {
    PinnedSeparator& pinned = pinnedSeparator();
    // A second call must do nothing: LC_NUMERIC is "C" by then, and reading the separator again
    // would overwrite the saved one with nullopt.
    if (pinned.pinned) return;
    // Read before the switch, because afterwards localeDecimalSeparator would see the C locale and
    // give nullopt.
    pinned.separator = localeDecimalSeparator();
    pinned.pinned = true;
    std::setlocale(LC_NUMERIC, "C");
}

std::optional<std::string> datePatternFromStrftime(std::string_view format) {
    std::string out;
    bool day = false, month = false, year = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            // Letters, backslashes and double quotes are escaped with a backslash so the formatter
            // copies them literally. Digits and punctuation such as '.', '/' and '-' pass
            // unchanged, so "%d.%m.%Y" gives "dd.MM.yyyy".
            if (isAsciiLetter(c) || c == '\\' || c == '"') {
                out.push_back('\\');
            }
            out.push_back(c);
            continue;
        }
        // A '%' at the very end has no conversion and makes the whole format unusable.
        if (++i >= format.size()) return std::nullopt;
        char conversion = format[i];
        // Alternative-digit and era modifiers (%Od, %Ey) use the plain conversion.
        if ((conversion == 'O' || conversion == 'E') && i + 1 < format.size()) {
            conversion = format[++i];
        }
        // Any conversion not listed rejects the format, and so does a modifier with nothing after
        // it, which stays 'O' or 'E'; shortDateFormat then falls back to its default.
        switch (conversion) {
            case 'd':
                out += "dd", day = true;
                break;
            case 'e':
                out += "d", day = true;
                break;
            case 'm':
                out += "MM", month = true;
                break;
            case 'b':
            case 'h':
                out += "MMM", month = true;
                break;
            case 'B':
                out += "MMMM", month = true;
                break;
            case 'Y':
                out += "yyyy", year = true;
                break;
            case 'y':
                out += "yy", year = true;
                break;
            case 'D':
                out += "MM/dd/yy", day = month = year = true;
                break;
            case 'F':
                out += "yyyy-MM-dd", day = month = year = true;
                break;
            case '%':
                out += '%';
                break;
            default:
                return std::nullopt;
        }
    }
    // A format lacking day, month or year, such as "%m/%y", is rejected.
    if (!day || !month || !year) return std::nullopt;
    return out;
}

std::optional<std::string> localeShortDatePattern() {
    // For the C locale nl_langinfo is never consulted, so its date format is never used.
    if (isCLocale(LC_TIME)) return std::nullopt;
    const char* format = nl_langinfo(D_FMT);
    if (format == nullptr) return std::nullopt;
    return datePatternFromStrftime(format);
}

std::optional<std::string> localeDecimalSeparator() {
    // The pinned answer must come first: after pinNumericLocale, LC_NUMERIC is "C" and the checks
    // below would report no separator.
    if (pinnedSeparator().pinned) return pinnedSeparator().separator;
    if (isCLocale(LC_NUMERIC)) return std::nullopt;
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        conventions->decimal_point[0] == '\0') {
        return std::nullopt;
    }
    return std::string(conventions->decimal_point);
}

char decimalSeparator() {
    const auto separator = localeDecimalSeparator();
    // A separator longer than one byte, such as a multi-byte UTF-8 character, cannot be returned
    // as a char and gives '.'.
    return separator && separator->size() == 1 ? separator->front() : '.';
}

std::string shortDateFormat() { return localeShortDatePattern().value_or("yyyy-MM-dd"); }

}  // namespace kyd::platform::runtime
