// Translation of the desktop engine's statements into SQLite statements. A small tokenizer walks
// the statement once:
// - [name] becomes "name" (a "]]" inside the brackets stands for one "]"; a double quote inside
//   the name is doubled for SQLite); `name` likewise;
// - "text" and 'text' become a bound text parameter ("" and '' inside stand for one quote);
// - #date# becomes a bound date parameter (a storage number of DateCodec.h, which the database
//   binds in the form its store keeps dates in);
// - a ";" ends the statement; only blanks may follow;
// - SQLite parameter marks (?, :, @, $) outside texts are refused (3061);
// - everything else is passed through unchanged.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kyd::platform::tabledb {

// A value bound to a statement: a text, or the storage number of a date literal.
using BoundValue = std::variant<std::string, double>;

struct TranslatedStatement {
    std::string sql;                  // the SQLite statement, with "?" for each bound value (and a
                                      // blank after it where digits follow)
    std::vector<BoundValue> values;   // in the order of the "?" marks
    std::vector<std::string> names;   // the bracketed names and bare words, for finding tables
};

// Throws DbError 3075 for an unterminated name, text or date literal, an invalid date, or text
// after the ";"; 3061 for a SQLite parameter mark.
TranslatedStatement translateStatement(std::string_view statement);

// A name quoted for SQLite: "name" with inner double quotes doubled.
std::string quoteName(std::string_view name);

}  // namespace kyd::platform::tabledb
