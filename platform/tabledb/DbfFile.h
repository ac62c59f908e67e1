// One dBase table file (.dbf), read and written through the DBF routines of shapelib.
// The header is checked before the file is handed to the library: a damaged or foreign file
// gives DbError 3343, never a crash; a record count beyond the file's size is cut to the records
// the file holds. Texts are Windows-1252 (UTF-8 when a .cpg file says so).
//
// Field types read: C (Text of its width), N and F (Integer up to width 6 without decimals, Long
// up to 11, else Double), D (Date), L (Boolean), M (Memo, read as Null: the memo file is not
// read); any other type reads as Text. Blank values read as Null.
#pragma once

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/TableDatabase.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kyd::platform::tabledb {

struct DbfField {
    FieldDef def;       // name, type code, size as the table database reports them
    char type = 'C';    // dBase type letter
    int width = 0;
    int decimals = 0;
    int offset = 0;     // within the record (after the deletion flag)
};

class DbfReader {
public:
    explicit DbfReader(const std::filesystem::path& file);
    ~DbfReader();
    DbfReader(const DbfReader&) = delete;
    DbfReader& operator=(const DbfReader&) = delete;

    const std::vector<DbfField>& fields() const { return fields_; }
    std::size_t recordCount() const { return records_; }
    // Reads record `index` into `row` (one value per field); false for a deleted record.
    bool read(std::size_t index, std::vector<StoredValue>& row);

private:
    std::filesystem::path file_;
    void* handle_ = nullptr;
    std::vector<DbfField> fields_;
    std::size_t records_ = 0;
    std::size_t recordLength_ = 0;
    bool utf8_ = false;
};

// The dBase field a table definition field becomes: Text and Char -> C(size), Memo -> C(254),
// Long -> N(11,0), Integer -> N(6,0), Byte -> N(3,0), Single -> N(20,6), Double -> N(20,10),
// Currency and Decimal -> N(20,4), Date -> D(8), Boolean -> L(1), Guid -> C(38). Field names of
// 1 to 10 characters. Throws 3001 for names that do not fit and for binary fields.
std::vector<DbfField> dbfLayout(const std::vector<FieldDef>& fields);

// Writes a new, empty table file (through a temporary file in the same folder, then renamed).
void createDbf(const std::filesystem::path& file, const std::vector<DbfField>& layout);

// Appends records to a table file; close writes the record count.
class DbfAppender {
public:
    explicit DbfAppender(const std::filesystem::path& file);
    ~DbfAppender();
    DbfAppender(const DbfAppender&) = delete;
    DbfAppender& operator=(const DbfAppender&) = delete;

    const std::vector<DbfField>& fields() const { return fields_; }
    // One value per field (converted for the field beforehand); throws 3349 for a number that
    // does not fit its width.
    void append(const std::vector<StoredValue>& row);
    void close();

private:
    std::filesystem::path file_;
    void* handle_ = nullptr;
    std::vector<DbfField> fields_;
    std::size_t recordLength_ = 0;
    int count_ = 0;
};

}  // namespace kyd::platform::tabledb
