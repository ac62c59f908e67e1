// dBase folders: listing, loading, creating and deleting tables, adding rows.
#include "platform/tabledb/DbaseDatabase.h"

#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/DbfFile.h"
#include "platform/tabledb/MemoryStore.h"
#include "platform/tabledb/SqliteSupport.h"
#include "platform/tabledb/SqlTranslator.h"
#include "platform/tabledb/TableDefCheck.h"

#include <sqlite3.h>

#include <algorithm>

namespace kyd::platform::tabledb {

namespace {

// Appends the dynaset's rows to the .dbf file.
class DbaseAppendSink : public RowSink {
public:
    // Opening the DbfAppender checks the file's header and opens it for update, so a damaged or
    // vanished table fails when the sink is made, before any row is taken.
    DbaseAppendSink(std::shared_ptr<StoreConnection> store, std::string table, const std::filesystem::path& file)
        : store_(std::move(store)), table_(std::move(table)), appender_(file) {}

    // A closed store stops the append with 3420 before anything reaches the file.
    void insert(const std::vector<StoredValue>& row) override {
        if (store_->closed) errors::closedError();
        appender_.append(row);
        // Remembered so that finish drops the loaded copy only when the file really changed.
        written_ = true;
    }

    // The appender is closed first, which stamps the date and releases the file. Only after that,
    // and only when a row was written, is the table dropped from the store, so the next statement
    // naming it reloads the file with the new rows. A sink that wrote nothing keeps the loaded
    // copy.
    void finish() override {
        appender_.close();
        if (written_) unloadFromStore(*store_, table_);
    }

private:
    std::shared_ptr<StoreConnection> store_;
    std::string table_;
    DbfAppender appender_;
    bool written_ = false;
};

// The extension is compared with sameName, so "A.DBF" counts as a table file as well as "a.dbf".
bool isDbf(const std::filesystem::path& p) {
    return sameName(p.extension().string(), ".dbf");
}

// A table name without a ".dbf" or "#dbf" ending.
std::string withoutExtension(std::string_view name) {
    // Only names longer than the four-character ending lose it, so ".dbf" alone stays as it is;
    // e.g. "Orders#DBF" gives "Orders" and "x.dbf" gives "x".
    if (name.size() > 4) {
        const auto end = name.substr(name.size() - 4);
        if (sameName(end, ".dbf") || sameName(end, "#dbf")) name.remove_suffix(4);
    }
    return std::string(name);
}

}  // namespace

DbaseDatabase::DbaseDatabase(std::shared_ptr<StoreConnection> connection, std::filesystem::path folder, bool readOnly)
    : StoreDatabase(std::move(connection), readOnly), folder_(std::move(folder)) {}

std::unique_ptr<Database> DbaseDatabase::open(const std::filesystem::path& folder, bool readOnly) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        errors::raise(errors::invalidPath, "'" + folder.string() + "' is not a valid path.");
    auto connection = std::make_shared<StoreConnection>();
    // Each opened folder gets its own empty in-memory SQLite store; tables enter it only when
    // loadTables pulls them from their files.
    connection->db = sqlite::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Built with new because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<Database>(new DbaseDatabase(std::move(connection), folder, readOnly));
}

std::unique_ptr<Database> DbaseDatabase::create(const std::filesystem::path& folder) {
    std::error_code ec;
    // A failure to make the folder is ignored here; open then reports 3044 when the path is still
    // not a directory.
    std::filesystem::create_directories(folder, ec);
    return open(folder, false);
}

std::vector<DbaseDatabase::TableFile> DbaseDatabase::tableFiles() const {
    std::vector<TableFile> files;
    std::error_code ec;
    // A folder that cannot be read, or that fails part way through the listing, gives the files
    // found so far instead of an error.
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        std::error_code fileError;
        // Entries whose type cannot be determined are skipped, like files with other extensions.
        if (!isDbf(path) || !it->is_regular_file(fileError)) continue;
        const std::string stem = path.stem().string();
        if (stem.empty() || stem[0] == '~') continue;  // our own temporary files
        files.push_back({stem, path});
    }
    // Sorting on the folded name first puts names that differ only in case side by side, and the
    // exact name breaks ties so the order is fixed; e.g. "sales", "Sales" and "SALES" sort as
    // "SALES", "Sales", "sales", and unique below keeps "SALES".
    std::sort(files.begin(), files.end(), [](const TableFile& a, const TableFile& b) {
        const auto fa = foldName(a.name), fb = foldName(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    // One table per name: the first of names that differ only in case.
    files.erase(std::unique(files.begin(), files.end(),
                            [](const TableFile& a, const TableFile& b) { return sameName(a.name, b.name); }),
                files.end());
    return files;
}

std::optional<DbaseDatabase::TableFile> DbaseDatabase::findFile(std::string_view name) const {
    const std::string table = withoutExtension(name);
    // The folder is scanned again on every lookup, so files added or removed outside the database
    // are seen at once.
    for (auto& f : tableFiles())
        if (sameName(f.name, table)) return f;
    return std::nullopt;
}

std::optional<std::string> DbaseDatabase::findTable(std::string_view name) {
    if (const auto f = findFile(name)) return f->name;
    return std::nullopt;
}

std::vector<std::string> DbaseDatabase::tableNames() {
    std::vector<std::string> names;
    for (auto& f : tableFiles()) names.push_back(std::move(f.name));
    return names;
}

std::vector<TableDef> DbaseDatabase::listTables() {
    std::vector<TableDef> tables;
    for (auto& f : tableFiles()) {
        TableDef def;
        def.name = f.name;
        try {
            // Only the header is read here; the records stay on disk.
            DbfReader reader(f.file);
            for (const auto& field : reader.fields()) def.fields.push_back(field.def);
        } catch (const DbError&) {
            // A damaged file is listed without fields; opening it reports the damage.
        }
        tables.push_back(std::move(def));
    }
    return tables;
}

void DbaseDatabase::loadTables(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        // Tables already in the store are skipped by their folded name, so a table named twice, in
        // one statement or over several, is loaded once until a row sink drops it.
        if (connection()->loadedTables.count(foldName(name))) continue;
        const auto file = findFile(name);
        if (!file) continue;  // the statement reports the missing table
        DbfReader reader(file->file);
        std::vector<FieldDef> fields;
        for (const auto& f : reader.fields()) fields.push_back(f.def);
        std::size_t index = 0;
        // The callback fills one row per call and returns false when the records run out; deleted
        // records are passed over inside the loop, and index keeps its place between calls. The
        // lambda holds the reader by reference, which stays valid because loadIntoStore runs
        // within this iteration.
        loadIntoStore(*connection(), file->name, fields, [&](std::vector<StoredValue>& row) {
            while (index < reader.recordCount())
                if (reader.read(index++, row)) return true;
            return false;
        });
    }
}

void DbaseDatabase::deleteTableDef(const std::string& name) {
    checkWritable();
    const auto file = findFile(name);
    if (!file) errors::itemNotFoundError(name);
    std::error_code ec;
    // The file goes first: the loaded copy is dropped only after the remove succeeded, so a failed
    // delete leaves both the file and the store as they were.
    std::filesystem::remove(file->file, ec);
    if (ec)
        errors::raise(errors::cannotOpen, "Cannot delete the table file '" + file->file.string() + "' (" +
                                              ec.message() + ").");
    unloadFromStore(*connection(), file->name);
}

void DbaseDatabase::appendTableDef(const TableDef& def) {
    checkWritable();
    const auto fields = checkedFields(def);
    const std::string name = withoutExtension(def.name);
    // The name must work as a file name in this folder: no path separators, not "." or "..", and
    // no leading '~', which tableFiles would skip as a temporary file so the table could never be
    // listed.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." || name[0] == '~')
        errors::raise(errors::invalidArgument, "Invalid argument: '" + def.name + "' is not a valid table name.");
    // The lookup ignores case and the ending, so "Orders" is refused when "ORDERS.DBF" exists.
    if (findFile(name)) errors::raise(errors::tableExists, "Table '" + def.name + "' already exists.");
    // The new file always ends in lowercase ".dbf"; field problems found by dbfLayout (3001)
    // surface before any file is made.
    createDbf(folder_ / (name + ".dbf"), dbfLayout(fields));
}

std::unique_ptr<RowSink> DbaseDatabase::openRowSink(const TableDef& table) {
    const auto file = findFile(table.name);
    if (!file) errors::tableNotFoundError(table.name);
    // The sink gets the file's own name rather than the caller's spelling, so finish drops the
    // same store table that loadTables created under that name.
    return std::make_unique<DbaseAppendSink>(connection(), file->name, file->file);
}

}  // namespace kyd::platform::tabledb
