// The date pattern formatter (see DateFormat.h). The pattern is first split
// into codes and literal text; month/minute codes are then resolved by their
// neighbouring codes, and the result is written.
#include "platform/runtime/DateFormat.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/runtime/DateValue.h"
#include "platform/runtime/MonthNames.h"

namespace kyd::platform::runtime {

namespace {

// The kinds of token a pattern splits into. MonthOrMinute exists only between tokenize and
// resolveMonthOrMinute.
enum class Code {
    Literal,
    Year4,
    Year2,
    MonthOrMinute,  // m or mm, resolved after the split
    Month,
    MonthAbbr,
    MonthName,
    Day,
    WeekdayAbbr,
    WeekdayName,
    Hour,
    Minute,
    Second,
};

// One pattern piece; text is used only by Literal tokens, width only by numeric codes.
struct Token {
    Code code = Code::Literal;
    int width = 0;  // 1 or 2 digits for numeric codes
    std::string text;
};

// ASCII-only lowercasing, so pattern letters match in any case and independent of the C locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void addLiteral(std::vector<Token>& tokens, std::string_view text) {
    // Adjacent literal characters merge into one token, so the neighbour search in
    // resolveMonthOrMinute skips each literal run in a single step.
    if (tokens.empty() || tokens.back().code != Code::Literal) tokens.push_back({});
    tokens.back().text.append(text);
}

// The code a run of `run` equal letters starts with, and how many letters it
// takes; 0 letters for a character that is no code.
std::pair<Token, std::size_t> codeOf(char letter, std::size_t run) {
    // Numeric codes take at most two letters, so "hhh" becomes hh followed by h.
    const auto numeric = [run](Code code) {
        const std::size_t width = run >= 2 ? 2 : 1;
        return std::pair{Token{code, static_cast<int>(width), {}}, width};
    };
    switch (letter) {
        case 'y':
            // "yyy" gives yy and then a lone y, which is not a code and is copied literally.
            if (run >= 4) return {Token{Code::Year4, 0, {}}, 4};
            if (run >= 2) return {Token{Code::Year2, 0, {}}, 2};
            break;
        case 'm':
            if (run >= 4) return {Token{Code::MonthName, 0, {}}, 4};
            // Five or more m's give mmmm followed by the rest as a new run.
            if (run == 3) return {Token{Code::MonthAbbr, 0, {}}, 3};
            return numeric(Code::MonthOrMinute);
        case 'd':
            if (run >= 4) return {Token{Code::WeekdayName, 0, {}}, 4};
            if (run == 3) return {Token{Code::WeekdayAbbr, 0, {}}, 3};
            return numeric(Code::Day);
        case 'h':
            return numeric(Code::Hour);
        case 'n':
            return numeric(Code::Minute);
        case 's':
            return numeric(Code::Second);
    }
    // Letters not listed here are copied literally.
    return {Token{Code::Literal, 0, {}}, 0};
}

std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // An unclosed quote takes the rest of the pattern as literal text.
        if (c == '"') {
            const std::size_t close = pattern.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            addLiteral(tokens, pattern.substr(i + 1, end - i - 1));
            i = end == pattern.size() ? end : end + 1;
            continue;
        }
        if (c == '\\') {
            // A trailing backslash is dropped; i then passes the end and the loop stops.
            if (i + 1 < pattern.size()) addLiteral(tokens, pattern.substr(i + 1, 1));
            i += 2;
            continue;
        }
        const char code = lower(c);
        std::size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == code) ++run;
        const auto [token, used] = codeOf(code, run);
        if (used == 0) {
            addLiteral(tokens, pattern.substr(i, 1));
            ++i;
        } else {
            tokens.push_back(token);
            i += used;
        }
    }
    return tokens;
}

// m/mm means minutes right after an hour code or right before a seconds code.
void resolveMonthOrMinute(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].code != Code::MonthOrMinute) continue;
        bool minutes = false;
        // Walks backwards to the nearest non-literal token; `j-- > 0` counts an unsigned index
        // down to 0 without wrapping.
        for (std::size_t j = i; j-- > 0;) {
            if (tokens[j].code == Code::Literal) continue;
            minutes = tokens[j].code == Code::Hour;
            break;
        }
        // Looks forward only when the previous code did not already decide minutes.
        for (std::size_t j = i + 1; !minutes && j < tokens.size(); ++j) {
            if (tokens[j].code == Code::Literal) continue;
            minutes = tokens[j].code == Code::Second;
            break;
        }
        // "hh:mm" gives minutes, "mm:ss" gives minutes, and "yyyy-mm-dd" gives the month, since
        // the nearest codes are Year4 and Day.
        tokens[i].code = minutes ? Code::Minute : Code::Month;
    }
}

void appendNumber(std::string& out, int value, int width) {
    char buffer[16];
    // %0*d zero-pads to the given width; width 1 adds no padding, so the 5th day prints "5" for d
    // and "05" for dd.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out.append(buffer);
}

}  // namespace

std::string formatDate(double dateValue, std::string_view pattern) {
    std::vector<Token> tokens = tokenize(pattern);
    resolveMonthOrMinute(tokens);
    // splitDate rounds to the second and clamps to years 100..9999, so every part is in range.
    const DateParts p = splitDate(dateValue);

    std::string out;
    for (const Token& t : tokens) {
        switch (t.code) {
            case Code::Literal:
                out.append(t.text);
                break;
            case Code::Year4:
                appendNumber(out, p.year, 4);
                break;
            case Code::Year2:
                // Last two digits of the year: 2023 gives "23", 1905 gives "05".
                appendNumber(out, p.year % 100, 2);
                break;
            case Code::Month:
                appendNumber(out, p.month, t.width);
                break;
            case Code::MonthAbbr:
                out.append(monthAbbreviation(p.month));
                break;
            case Code::MonthName:
                out.append(monthName(p.month));
                break;
            case Code::Day:
                appendNumber(out, p.day, t.width);
                break;
            case Code::WeekdayAbbr:
                // The abbreviation is the first three characters of the weekday name; weekDay
                // splits the date value again by itself.
                out.append(weekdayName(weekDay(dateValue)).substr(0, 3));
                break;
            case Code::WeekdayName:
                out.append(weekdayName(weekDay(dateValue)));
                break;
            case Code::Hour:
                appendNumber(out, p.hour, t.width);
                break;
            case Code::Minute:
                appendNumber(out, p.minute, t.width);
                break;
            case Code::Second:
                appendNumber(out, p.second, t.width);
                break;
            case Code::MonthOrMinute:
                // Never reached, since resolveMonthOrMinute replaces every MonthOrMinute token.
                break;  // resolved above
        }
    }
    return out;
}

}  // namespace kyd::platform::runtime
