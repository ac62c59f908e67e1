// Reading files of the desktop database program through libmdb. libmdb runs in a child process
// (ChildProcess.h): a damaged file that makes it crash or loop gives DbError 3343, never a crash
// or a hang of the program. Callers check the file's signature before.
#pragma once

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/TableDatabase.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace kyd::platform::tabledb {

class ChildProcess;

// A table of the file: its definition and, for a table linked to another database, where the
// rows are (connect text as stored, e.g. "" or "dBase IV;", the database path and the table name
// there).
struct MdbTable {
    TableDef def;
    bool linked = false;
    std::string linkConnect;
    std::string linkDatabase;
    std::string linkForeignName;
};

// The tables in the file's catalog order: user tables, system tables whose names begin with
// "MSys", and linked tables. Properties: "Description" where the table has one, and "Connect"
// (empty for a table of the file, e.g. ";DATABASE=c:\data\other.mdb" for a linked one).
std::vector<MdbTable> readMdbCatalog(const std::filesystem::path& file);

// The rows of one table of the file, read forward. Dates come in storage form (DateCodec.h).
class MdbRowStream {
public:
    MdbRowStream(const std::filesystem::path& file, const std::string& table);
    ~MdbRowStream();
    const std::vector<FieldDef>& fields() const { return fields_; }
    // The next row; false at the end.
    bool next(std::vector<StoredValue>& row);

private:
    std::filesystem::path file_;
    std::unique_ptr<ChildProcess> child_;
    std::vector<FieldDef> fields_;
    bool done_ = false;
};

// How long the reading process may stay silent before it counts as stuck (30 seconds).
void setMdbIdleSeconds(int seconds);

}  // namespace kyd::platform::tabledb
