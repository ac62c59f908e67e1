// Field types: declarations, sizes and value conversion.
#include "platform/tabledb/FieldTypes.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace kyd::platform::tabledb {

namespace {

// Copies the text and upper-cases each ASCII letter. Each byte is cast to unsigned char first, so
// UTF-8 bytes above 0x7F never reach toupper as negative values.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Never returns. It raises the conversion error naming the field, so code after a call to it is
// not reached.
[[noreturn]] void conversionFailure(const FieldDef& field) {
    errors::raise(errors::conversionError,
                  "Data type conversion error (field '" + field.name + "').");
}

[[noreturn]] void overflow(const FieldDef& field) {
    errors::raise(errors::numericOverflow, "Numeric field overflow (field '" + field.name + "').");
}

// Gives the number a value holds for a numeric field. Number and Date values pass through unless
// they are infinite or NaN. A text must parse completely as a number. For Boolean fields the words
// TRUE, YES, ON and FALSE, NO, OFF are also accepted in any case and give -1 and 0. Any other text
// raises the conversion error.
double numberFor(const Value& value, const FieldDef& field) {
    if (value.kind == Value::Kind::Number || value.kind == Value::Kind::Date) {
        if (!std::isfinite(value.number)) conversionFailure(field);
        return value.number;
    }
    const auto n = parseNumber(value.text);
    if (!n) {
        if (field.type == FieldType::Boolean) {
            const std::string t = upper(value.text);
            // Only spaces are trimmed here. A text made only of spaces skips the word test and
            // fails below.
            if (t.find_first_not_of(' ') != std::string::npos) {
                const auto a = t.find_first_not_of(' ');
                const auto b = t.find_last_not_of(' ');
                const std::string w = t.substr(a, b - a + 1);
                if (w == "TRUE" || w == "YES" || w == "ON") return -1;
                if (w == "FALSE" || w == "NO" || w == "OFF") return 0;
            }
        }
        conversionFailure(field);
    }
    return *n;
}

// Rounds to an integer and checks the range before the cast, so the conversion to int64 never sees
// an out-of-range value. Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. For a
// Byte field 255.4 stores 255, while 255.5 rounds to 256 and overflows.
std::int64_t integerFor(const Value& value, const FieldDef& field, double low, double high) {
    const double x = std::nearbyint(numberFor(value, field));  // halves to even
    if (x < low || x > high) overflow(field);
    return static_cast<std::int64_t>(x);
}

}  // namespace

// Codes 13, 14, 16, 17, 19 and everything outside 1 to 20 are rejected. readFields checks a code
// here before casting it to FieldType.
bool isKnownFieldType(int code) {
    switch (code) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        case 11: case 12: case 15: case 18: case 20:
            return true;
        default:
            return false;
    }
}

// Fixed-width types get their byte size. Memo and LongBinary report 0, and so does any value
// outside the enumeration.
int fieldSize(FieldType type, int givenSize) {
    switch (type) {
        case FieldType::Boolean: case FieldType::Byte: return 1;
        case FieldType::Integer: return 2;
        case FieldType::Long: case FieldType::Single: return 4;
        case FieldType::Currency: case FieldType::Double: case FieldType::Date: return 8;
        case FieldType::Guid: case FieldType::Decimal: return 16;
        case FieldType::Text: case FieldType::Char: case FieldType::Binary: return givenSize;
        case FieldType::Memo: case FieldType::LongBinary: return 0;
    }
    return 0;
}

// Only Binary, Text and Char carry their size in the declaration. fieldFromDeclaration reads such
// names back, e.g. "VARCHAR(20) COLLATE NOCASE" gives Text of size 20.
std::string columnDeclaration(const FieldDef& field) {
    const std::string size = std::to_string(field.size);
    switch (field.type) {
        case FieldType::Boolean: return "BOOLEAN";
        case FieldType::Byte: return "TINYINT";
        case FieldType::Integer: return "SMALLINT";
        case FieldType::Long: return "INTEGER";
        case FieldType::Currency: return "CURRENCY";
        case FieldType::Single: return "FLOAT";
        case FieldType::Double: return "DOUBLE";
        case FieldType::Date: return "DATETIME";
        case FieldType::Binary: return "BINARY(" + size + ")";
        case FieldType::Text: return "VARCHAR(" + size + ") COLLATE NOCASE";
        case FieldType::LongBinary: return "BLOB";
        case FieldType::Memo: return "LONGTEXT COLLATE NOCASE";
        case FieldType::Guid: return "GUID";
        case FieldType::Char: return "CHAR(" + size + ") COLLATE NOCASE";
        case FieldType::Decimal: return "DECIMAL";
    }
    return "BLOB";
}

std::optional<FieldDef> fieldFromDeclaration(std::string_view declaration) {
    std::string d = upper(declaration);
    int size = 0;
    // The leading digits after the first parenthesis become the size, and everything from the
    // parenthesis on is dropped. So "NUMERIC(10,2)" gives size 10 and the name "NUMERIC". When no
    // digits follow, from_chars leaves size at 0.
    if (const auto open = d.find('('); open != std::string::npos) {
        const auto inner = d.substr(open + 1);
        std::from_chars(inner.data(), inner.data() + inner.size(), size);
        d.erase(open);
    }
    while (!d.empty() && d.back() == ' ') d.pop_back();
    while (!d.empty() && d.front() == ' ') d.erase(0, 1);
    // A declaration that is blank or starts with a parenthesis gives nullopt.
    if (d.empty()) return std::nullopt;
    FieldDef f;
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (d == n) return true;
        return false;
    };
    // Names are matched exactly after upper-casing and trimming. VARCHAR, NVARCHAR and TEXT become
    // Text only with a positive size; without one they fall through to the Memo list, so "TEXT" is
    // Memo and "TEXT(50)" is Text of 50. Past the exact names, "BIGINT" contains INT and becomes
    // Long, and a declaration that matches nothing becomes Double.
    if (is({"BOOLEAN", "BOOL", "BIT", "LOGICAL", "YESNO"})) f.type = FieldType::Boolean;
    else if (is({"TINYINT", "BYTE"})) f.type = FieldType::Byte;
    else if (is({"SMALLINT", "SHORT", "INT2"})) f.type = FieldType::Integer;
    else if (is({"INTEGER", "INT", "LONG", "INT4", "MEDIUMINT", "COUNTER", "AUTOINCREMENT"})) f.type = FieldType::Long;
    else if (is({"CURRENCY", "MONEY"})) f.type = FieldType::Currency;
    else if (is({"FLOAT", "SINGLE", "FLOAT4", "REAL4"})) f.type = FieldType::Single;
    else if (is({"DOUBLE", "REAL", "DOUBLE PRECISION", "FLOAT8", "NUMBER"})) f.type = FieldType::Double;
    else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) f.type = FieldType::Date;
    else if (is({"BINARY", "VARBINARY"})) f.type = FieldType::Binary;
    else if (is({"VARCHAR", "NVARCHAR", "TEXT", "CHARACTER VARYING", "VARYING CHARACTER"}) && size > 0) f.type = FieldType::Text;
    else if (is({"BLOB", "LONGBINARY", "IMAGE", "OLEOBJECT"})) f.type = FieldType::LongBinary;
    else if (is({"LONGTEXT", "MEMO", "TEXT", "CLOB", "NTEXT", "VARCHAR", "NVARCHAR"})) f.type = FieldType::Memo;
    else if (is({"GUID", "UNIQUEIDENTIFIER"})) f.type = FieldType::Guid;
    else if (is({"CHAR", "NCHAR", "CHARACTER"})) f.type = FieldType::Char;
    else if (is({"DECIMAL", "NUMERIC"})) f.type = FieldType::Decimal;
    // Other declarations by SQLite's affinity rules.
    else if (d.find("INT") != std::string::npos) f.type = FieldType::Long;
    else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
             d.find("TEXT") != std::string::npos) f.type = size > 0 ? FieldType::Text : FieldType::Memo;
    else if (d.find("BLOB") != std::string::npos) f.type = FieldType::LongBinary;
    else f.type = FieldType::Double;
    // Fixed-width types get their fixed size whatever was written in parentheses, so "INTEGER(11)"
    // still has size 4.
    f.size = fieldSize(f.type, size);
    return f;
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). So "é", which is two bytes,
// counts as one character.
std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Blanks here are spaces, tabs, CR and LF. from_chars accepts no leading plus sign, so one is
// removed. The parse must use all of the trimmed text. Results that are out of range or not
// finite, such as "inf", "nan" or "1e999", give nullopt, as does a text of blanks only.
std::optional<double> parseNumber(std::string_view text) {
    auto a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return std::nullopt;
    auto b = text.find_last_not_of(" \t\r\n");
    std::string_view t = text.substr(a, b - a + 1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string formatNumber(double value, int digits) {
    // Both zeros, including -0.0, print as "0".
    if (value == 0.0) return "0";
    char buffer[64];
    // The shortest text that reads back as the same number (as a float for Single fields), with
    // at most `digits` significant digits.
    auto r = digits <= 7 ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    // Counts mantissa digits from the first nonzero digit and stops at the exponent. For 1/3 with
    // 7 digits, the float text "0.33333334" has 8 digits, so it is printed again below.
    int significant = 0;
    bool leading = true;
    for (const char* p = buffer; p < r.ptr && *p != 'e'; ++p) {
        if (*p >= '1' && *p <= '9') leading = false;
        if (!leading && *p >= '0' && *p <= '9') ++significant;
    }
    // The second printing uses the double value in general format with `digits` of precision,
    // which gives "0.3333333" in that example.
    if (significant > digits) r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, r.ptr);
    // The exponent marker is upper-cased, so 1e+20 prints as "1E+20".
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// Number form returns the storage number unchanged. For ISO form, isoTextFromStorage gives nullopt
// when no text can be made, and that raises numeric overflow; the field name is appended only when
// one is given.
StoredValue storedDate(double storage, DateForm form, std::string_view fieldName) {
    if (form == DateForm::Number) return storage;
    if (auto text = dates::isoTextFromStorage(storage)) return std::move(*text);
    errors::raise(errors::numericOverflow,
                  "Numeric field overflow: the date lies outside the years 1 to 9999" +
                      (fieldName.empty() ? std::string() : " (field '" + std::string(fieldName) + "')") + ".");
}

StoredValue toStored(const Value& value, const FieldDef& field) {
    // A Null value gives Null for every field type, before the type is looked at.
    if (value.isNull()) return std::monostate{};
    switch (field.type) {
        case FieldType::Text: case FieldType::Char: case FieldType::Memo: case FieldType::Guid: {
            std::string text = value.toText();
            // Only Text and Char with a positive size are checked, and the limit counts UTF-8
            // characters rather than bytes. Memo and Guid texts are stored at any length.
            if ((field.type == FieldType::Text || field.type == FieldType::Char) && field.size > 0 &&
                utf8Length(text) > static_cast<std::size_t>(field.size))
                errors::raise(errors::fieldTooSmall,
                              "The field '" + field.name +
                                  "' is too small to accept the amount of data you attempted to add.");
            return text;
        }
        case FieldType::Boolean:
            // True is stored as -1 and false as 0. Any nonzero number, such as 2 or 0.5, is true.
            return std::int64_t{numberFor(value, field) != 0.0 ? -1 : 0};
        case FieldType::Byte:
            return integerFor(value, field, 0, 255);
        case FieldType::Integer:
            return integerFor(value, field, -32768, 32767);
        case FieldType::Long:
            return integerFor(value, field, -2147483648.0, 2147483647.0);
        case FieldType::Single: {
            const double x = numberFor(value, field);
            // The range is checked before narrowing, because converting a double beyond the float
            // range is undefined. The stored double keeps only float precision, so 0.1 is stored
            // as 0.100000001490116.
            if (std::fabs(x) > std::numeric_limits<float>::max()) overflow(field);
            return static_cast<double>(static_cast<float>(x));
        }
        case FieldType::Currency: case FieldType::Double: case FieldType::Decimal:
            return numberFor(value, field);
        case FieldType::Date: {
            double storage = 0.0;
            // A text goes through the date parser, and text it cannot read fails as a conversion
            // error. Numbers and Date values go through numberFor and dates::toStorage.
            if (value.kind == Value::Kind::Text) {
                const auto parsed = dates::parseDateText(value.text);
                if (!parsed) conversionFailure(field);
                storage = *parsed;
            } else {
                storage = dates::toStorage(numberFor(value, field));
            }
            // Turns the storage number back into a calendar date so that years before 100 and
            // after 9999 can be rejected.
            const auto t = dates::civilFromMilliseconds(dates::linearToMilliseconds(storage));
            if (t.year < 100 || t.year > 9999)
                errors::raise(errors::numericOverflow, "Numeric field overflow: the date lies outside the years "
                                                       "100 to 9999 (field '" + field.name + "').");
            return storage;
        }
        case FieldType::Binary: case FieldType::LongBinary:
            // Binary values are kept as their text form in the string alternative.
            return value.toText();
    }
    // Reached only for a type value outside the enumeration.
    conversionFailure(field);
}

}  // namespace kyd::platform::tabledb
