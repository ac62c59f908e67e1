// The table database: databases made of tables of typed fields, reached through one small,
// DAO-like interface. Three kinds of database stand behind it:
// - databases that this program creates (connect text ";"): SQLite files; read and written;
// - existing files of the desktop database program (.mdb, .accdb): read only;
// - dBase IV folders (connect text "dBase IV;" in any case): every .dbf file of the folder is a
//   table named after the file without its extension; read and written.
// Opening a file tells the first two kinds apart by the file's content, not by its name.
//
// Statements use the desktop engine's dialect: names in square brackets ("]]" inside brackets
// stands for one "]"), texts in double quotes (a doubled "" inside stands for one quote
// character) or single quotes, date literals #yyyy/mm/dd# and #yyyy/mm/dd hh:mm:ss# (also
// #mm/dd/yyyy#, #hh:mm:ss#), SELECT DISTINCT, IN lists, ORDER BY. Texts and dates are bound as
// values, never pasted into the statement. Names and texts compare without regard to ASCII case,
// as the desktop engine does.
//
// Dates are exchanged as the program's date values: days since 1899-12-30 00:00, the fraction
// being the time of day (before 1899-12-30 the whole part counts days back while the fraction
// still counts the time forward: -1.25 is 1899-12-29 06:00). Values are kept to the millisecond.
// The SQLite files this program creates keep dates as ISO texts ("2020-02-29 23:59:59.999"), which
// other programs read as dates; files written by earlier versions keep their day numbers (also in
// tables added to them). Both are read (see DateCodec.h).
//
// Every failure throws DbError with a number and a text:
//   3001 invalid argument (a bad type code, size or name in a table definition)
//   3010 the table already exists
//   3020 update without add new
//   3021 no current record (reading or moving past the end)
//   3024 "Could not find file '<path>'." (a missing database file)
//   3027 the database or recordset is read-only
//   3044 "'<path>' is not a valid path." (a missing dBase folder)
//   3051 the file cannot be opened (no access, a folder where a file is expected, a file of the
//        desktop database program opened for writing)
//   3061 too few parameters: the statement names a field that does not exist
//   3075 syntax error in the statement
//   3078 the statement or recordset names a table that does not exist
//   3163 a text is longer than its field
//   3170 the connect text names a kind of database that is not supported
//   3204 the database to create already exists
//   3265 item not found: a field or table definition name that does not exist
//   3343 "Unrecognized database format '<path>'." (garbage, empty or damaged files)
//   3349 a number too large for its field, a date outside the years 100 to 9999
//   3420 the database or recordset was closed
//   3421 a value that cannot be converted to the field's type
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyd::platform::tabledb {

// The failure of an operation: a number (listed above) and a text.
class DbError : public std::runtime_error {
public:
    DbError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }
    std::string text() const { return what(); }

private:
    int number_;
};

// Field type codes.
enum class FieldType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,     // 16-bit integer
    Long = 4,        // 32-bit integer
    Currency = 5,
    Single = 6,      // 32-bit float
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,       // text with a size (characters)
    LongBinary = 11,
    Memo = 12,       // long text
    Guid = 15,
    Char = 18,       // fixed-width text
    Decimal = 20,
};

// A field value: Null, a number, a text or a date (a date value, see above). `type` is the
// type code of the field the value was read from (Text for values made by the caller).
struct Value {
    enum class Kind { Null, Number, Text, Date };
    Kind kind = Kind::Null;
    double number = 0.0;  // Number and Date
    std::string text;     // Text
    FieldType type = FieldType::Text;

    static Value null() { return {}; }
    static Value fromNumber(double v) { return {Kind::Number, v, {}, FieldType::Double}; }
    static Value fromText(std::string v) { return {Kind::Text, 0.0, std::move(v), FieldType::Text}; }
    static Value fromDate(double dateValue) { return {Kind::Date, dateValue, {}, FieldType::Date}; }

    bool isNull() const { return kind == Kind::Null; }
    // The value as text: Null gives "", a number its shortest decimal text ("101", "2.5",
    // Single fields to 7 significant digits, Double to 15), a date "yyyy/mm/dd" or
    // "yyyy/mm/dd hh:mm:ss" when it has a time of day.
    std::string toText() const;
    // The value as a number: a number or date as it is, a text that is a number (blanks around
    // it allowed). Null or any other text throws 3421.
    double toNumber() const;
};

// A field of a table definition or recordset: name, type code and size (characters for Text
// and Char, bytes for the others; 0 for Memo and binary fields).
struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;
};

// A named property of a table definition ("Description", "Connect").
struct Property {
    std::string name;
    std::string value;
};

// A table definition. When listed: its name, its fields in order and the properties the
// database has for it, in order ("Description" where the table has one, "Connect" for a table
// linked to another database, e.g. ";DATABASE=c:\data\other.mdb"). When appended: the name and
// the fields (Text with a size of 1 to 255; the other types take their own size and ignore it).
struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<Property> properties;

    // The value of the property of that name (ASCII case ignored), if the table has it.
    std::optional<std::string> property(std::string_view propertyName) const;
};

enum class RecordsetType : int {
    Dynaset = 2,   // a table opened for adding rows
    Snapshot = 4,  // read only
};

// Recordset option: the rows are read forward only (every recordset is, the flag is accepted).
inline constexpr int dbForwardOnly = 256;

// Rows of a table or statement, read forward. Field lookups by name ignore ASCII case.
class Recordset {
public:
    virtual ~Recordset() = default;

    // True when there is no current row (past the last row, or no row at all).
    virtual bool eof() const = 0;
    // To the next row; 3021 at the end.
    virtual void moveNext() = 0;

    // The fields in order: names, type codes, sizes.
    virtual const std::vector<FieldDef>& fields() const = 0;
    std::vector<std::string> fieldNames() const;
    // The type code of the field of that name; 3265 when absent.
    FieldType fieldType(std::string_view name) const;

    // The current row's value of a field, by name or by position from 0; 3021 without a current
    // row, 3265 for an unknown name or position.
    virtual Value value(std::string_view name) const = 0;
    virtual Value value(std::size_t index) const = 0;

    // Adding rows (a table opened as a dynaset): addNew starts a new row (dropping a pending one),
    // setValue sets its fields (converted to the field's type: 3421, 3163, 3349 on failure),
    // update stores it (3020 without addNew). A pending row is dropped by close.
    virtual void addNew() = 0;
    virtual void setValue(std::string_view name, const Value& value) = 0;
    virtual void update() = 0;

    // Releases the rows; stores what update stored. Further calls give 3420; close again is a no-op.
    virtual void close() = 0;
};

// An open database. Closing it closes its open recordsets.
class Database {
public:
    virtual ~Database() = default;

    // The table definitions in the engine's order (creation order for created databases, the
    // file's catalog order for desktop database files, name order for dBase folders).
    virtual std::vector<TableDef> tableDefs() = 0;
    // Deletes a table (for dBase: its .dbf file); 3265 when absent, 3027 when read-only.
    virtual void deleteTableDef(const std::string& name) = 0;
    // Creates a table with the fields in order; 3010 when it exists, 3001 for a bad definition
    // (no fields, an empty or repeated field name, a bad type or size), 3027 when read-only.
    // dBase tables take Text -> C(size), Long -> N(11,0), Integer -> N(6,0), Single -> N(20,6),
    // Double -> N(20,10), Date -> D (the date without its time of day), Boolean -> L; field
    // names of up to 10 characters; no binary fields.
    virtual void appendTableDef(const TableDef& def) = 0;

    // Opens a table (when `source` is the name of a table, ASCII case ignored) or a statement.
    // A Dynaset of a table allows adding rows (3027 for a read-only database or a statement).
    virtual std::unique_ptr<Recordset> openRecordset(const std::string& source,
                                                     RecordsetType type = RecordsetType::Snapshot,
                                                     int options = 0) = 0;

    // Closes the open recordsets and the database; further calls give 3420; close again is a no-op.
    virtual void close() = 0;
};

// The database engine; stateless, one may be kept for the program run.
class Engine {
public:
    virtual ~Engine() = default;

    // Opens a database. `connect` ";" (or "", or ";PWD=..."): the file `path`, a created database
    // or a desktop database file (the latter read only: readOnly false gives 3051).
    // "dBase IV;" (any case, also "dBase III;", "dBase 5.0;"): the folder `path`.
    // A missing file gives 3024, a missing folder 3044, a file of unknown content 3343.
    // `exclusive` is accepted and has no effect.
    virtual std::unique_ptr<Database> openDatabase(const std::filesystem::path& path, bool exclusive,
                                                   bool readOnly, const std::string& connect);

    // Creates a new, empty database, opened for writing. `localeAndConnect`: a locale text and the
    // connect text, e.g. ";LANGID=0x0409;CP=1252;COUNTRY=0;" or
    // ";LANGID=0x0409;CP=1252;COUNTRY=0dBase IV;" (the locale is accepted and has no effect).
    // Access: a new SQLite file (3204 when the file exists). dBase: the folder is made when missing.
    virtual std::unique_ptr<Database> createDatabase(const std::filesystem::path& path,
                                                     const std::string& localeAndConnect);
};

// The engine kept for the program run.
Engine& defaultEngine();

}  // namespace kyd::platform::tabledb
