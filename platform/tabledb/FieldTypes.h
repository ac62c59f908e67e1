// Field types of the table database: the SQLite column declarations that carry them, their
// sizes, and the conversion of a value to what a field of a type stores.
#pragma once

#include "platform/tabledb/TableDatabase.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kyd::platform::tabledb {

// A value as a store keeps it: Null, an integer, a real number (dates in storage form) or a text.
using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// How a store keeps Date fields: storage numbers (the in-memory stores, SQLite files written by
// earlier versions) or ISO texts (the SQLite files this program creates); see DateCodec.h.
enum class DateForm { Number, IsoText };

// A date storage number in the store's form. An ISO text of a date outside the years 1 to 9999
// cannot be made and throws 3349, naming `fieldName` (or the date literal when it is empty).
StoredValue storedDate(double storage, DateForm form, std::string_view fieldName = {});

// True for the type codes a table definition may use.
bool isKnownFieldType(int code);

// The size a field of the type has (the given size for Text, Char and Binary).
int fieldSize(FieldType type, int givenSize);

// The column declaration of a field: type name (with size) and, for texts, the collation that
// makes comparisons ignore ASCII case, e.g. "VARCHAR(20) COLLATE NOCASE", "DATETIME", "SMALLINT".
std::string columnDeclaration(const FieldDef& field);

// The field type and size of a declared SQLite column type (as sqlite3_column_decltype gives it).
// Declarations of other programs are mapped by SQLite's affinity rules. An empty declaration
// (an expression) gives nullopt.
std::optional<FieldDef> fieldFromDeclaration(std::string_view declaration);

// Converts a value for a field (dates to storage form, numbers rounded and range-checked, texts
// checked against the size). Throws DbError 3421, 3163 or 3349.
StoredValue toStored(const Value& value, const FieldDef& field);

// Number of characters of a UTF-8 text.
std::size_t utf8Length(std::string_view text);

// Parses a whole text as a number (blanks around it allowed); nullopt otherwise.
std::optional<double> parseNumber(std::string_view text);

// Shortest decimal text of a number with at most `digits` significant digits.
std::string formatNumber(double value, int digits);

}  // namespace kyd::platform::tabledb
