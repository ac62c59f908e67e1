// The tokenizer that turns the desktop engine's statements into SQLite statements.
#include "platform/tabledb/SqlTranslator.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"

#include <cctype>

namespace kyd::platform::tabledb {

namespace {

bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

[[noreturn]] void syntax(std::string_view statement, const std::string& what) {
    errors::raise(errors::syntaxError,
                  "Syntax error (" + what + ") in query expression '" + std::string(statement) + "'.");
}

// Reads a quoted run starting after the opening character; a doubled closing character stands
// for itself. Returns the content and moves `i` past the closing character.
bool readQuoted(std::string_view s, std::size_t& i, char close, std::string& out) {
    while (i < s.size()) {
        const char c = s[i++];
        if (c == close) {
            if (i < s.size() && s[i] == close) {
                out += close;
                ++i;
                continue;
            }
            return true;
        }
        out += c;
    }
    return false;
}

// Appends the mark of a bound value. SQLite reads "?" followed by digits as a numbered
// parameter ("?2"): the values, bound in order, would miss it and it would stay NULL. A blank
// keeps the mark apart from a number that directly follows the literal.
void appendPlaceholder(std::string& sql, std::string_view s, std::size_t next) {
    sql += '?';
    if (next < s.size() && std::isdigit(static_cast<unsigned char>(s[next]))) sql += ' ';
}

}  // namespace

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

TranslatedStatement translateStatement(std::string_view s) {
    TranslatedStatement out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const auto uc = static_cast<unsigned char>(c);
        if (c == '[' || c == '`') {
            ++i;
            std::string name;
            if (!readQuoted(s, i, c == '[' ? ']' : '`', name)) syntax(s, "missing closing bracket");
            out.sql += quoteName(name);
            out.names.push_back(name);
        } else if (c == '"' || c == '\'') {
            ++i;
            std::string text;
            if (!readQuoted(s, i, c, text)) syntax(s, "missing closing quote");
            appendPlaceholder(out.sql, s, i);
            out.values.emplace_back(std::move(text));
        } else if (c == '#') {
            const std::size_t end = s.find('#', i + 1);
            if (end == std::string_view::npos) syntax(s, "missing closing #");
            const std::string_view literal = s.substr(i + 1, end - i - 1);
            const auto date = dates::parseDateText(literal);
            if (!date) syntax(s, "invalid date #" + std::string(literal) + "#");
            i = end + 1;
            appendPlaceholder(out.sql, s, i);
            out.values.emplace_back(*date);
        } else if (c == ';') {
            for (std::size_t j = i + 1; j < s.size(); ++j)
                if (!std::isspace(static_cast<unsigned char>(s[j])))
                    syntax(s, "characters found after end of statement");
            break;
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            errors::raise(errors::tooFewParameters, "Too few parameters. Expected 1.");
        } else if (isWordStart(uc)) {
            std::size_t j = i;
            while (j < s.size() && isWordChar(static_cast<unsigned char>(s[j]))) ++j;
            out.names.emplace_back(s.substr(i, j - i));
            out.sql.append(s.substr(i, j - i));
            i = j;
        } else if (std::isdigit(uc)) {
            // Numbers (with exponents such as 1E+5) pass through whole.
            std::size_t j = i;
            while (j < s.size()) {
                const auto d = static_cast<unsigned char>(s[j]);
                if (std::isalnum(d) || d == '.') {
                    ++j;
                } else if ((d == '+' || d == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E')) {
                    ++j;
                } else {
                    break;
                }
            }
            out.sql.append(s.substr(i, j - i));
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace kyd::platform::tabledb
