// Writing the export table: its definition through the table database, its
// rows slab by slab straight into the file, and the replacement of an existing
// table once the new one is complete.
#include "viewer/dataset/TableWriter.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DbfLimit.h"
#include "viewer/dataset/DbfRecords.h"
#include "viewer/dataset/ReplacementFile.h"
#include "viewer/dataset/SqliteRows.h"
#include "viewer/dataset/TablePlan.h"
#include "viewer/dataset/TableRows.h"
#include "viewer/dataset/ValueBlocks.h"

namespace fs = std::filesystem;

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

constexpr const char* kCreateLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr int kFileNotFound = 3024;

// What the rows of the table are made of.
struct Rows {
    const TablePlan& plan;
    const TableKeys& keys;
    const ExportSelection& data;
    TableSlabs& slabs;
    ExportProgress* progress;
};

// Tells progress how far the rows have come; a progress that asks to stop
// stops the export.
void report(ExportProgress* progress, std::uint64_t done, std::uint64_t total,
            std::uint64_t bytes) {
    if (progress && !progress->update(done, total, bytes)) throw ExportCancelled();
}

// The rows into the table of a database file, a transaction per slab.
// newFile: the table database has just created the file for the table.
void addRows(const Rows& rows, const fs::path& file, db::DateForm dates, bool newFile) {
    SqliteRows table(file, rows.plan, rows.keys, rows.data, dates, newFile);
    rows.slabs.forEach([&](const TableRow& row) { table.add(row); },
                       [&](std::uint64_t done, std::uint64_t total) {
                           table.commit();
                           std::error_code ec;
                           const auto bytes = fs::file_size(file, ec);
                           report(rows.progress, done, total, ec ? 0 : bytes);
                       });
    table.close();
}

// The rows into a dBase table file, as records.
void addRecords(const Rows& rows, const fs::path& file) {
    DbfRecords records(file, rows.plan, rows.keys, rows.data);
    rows.slabs.forEach([&](const TableRow& row) { records.add(row); },
                       [&](std::uint64_t done, std::uint64_t total) {
                           report(rows.progress, done, total, records.bytes());
                       });
    records.finish();
}

// A database file: the table is replaced in a copy of the file (a new file when
// there was none), which then takes the file's place.
void replaceInDatabaseFile(db::Engine& engine, const ExportTable& target, bool exists,
                           const Rows& rows) {
    ReplacementFile file{fs::path(target.database)};
    std::unique_ptr<db::Database> work;
    db::DateForm dates = db::DateForm::IsoText;
    if (exists) {
        std::error_code ec;
        fs::copy_file(target.database, file.path(), ec);
        if (ec)
            throw std::runtime_error(
                fileErrorText("Cannot copy the database", target.database, ec.message()));
        work = engine.openDatabase(file.path(), false, false, target.connect);
    } else {
        work = engine.createDatabase(file.path(), kCreateLocale + target.connect);
    }
    try {
        if (exists) {
            dates = dateFormOf(file.path(), work->tableDefs());
            try {
                work->deleteTableDef(target.table);
            } catch (const db::DbError&) {
                // No such table yet.
            }
        }
        work->appendTableDef(rows.plan.def);
        work->close();
        work.reset();
        addRows(rows, file.path(), dates, !exists);
    } catch (const std::exception& e) {
        throw std::runtime_error(withTargetName(e.what(), file.path().string(), target.database));
    }
    file.commit();
}

// The table file of a dBase folder that a table name stands for.
bool isTableFileOf(const fs::directory_entry& entry, const std::string& stem) {
    std::error_code ec;
    return entry.is_regular_file(ec) && base::iequals(entry.path().extension().string(), ".dbf") &&
           base::iequals(entry.path().stem().string(), stem);
}

std::vector<fs::path> tableFiles(const fs::path& folder, const std::string& stem) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTableFileOf(*it, stem)) files.push_back(it->path());
    return files;
}

// The table file made in a folder, empty when there is none.
fs::path madeTableFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (base::iequals(it->path().extension().string(), ".dbf")) return it->path();
    return {};
}

// A dBase folder: the table is made in a scratch folder inside it and its file
// then takes the place of the table's file; other files of the same table
// name (differing in case) go.
void replaceInDbaseFolder(db::Engine& engine, const ExportTable& target, const Rows& rows) {
    const fs::path folder(target.database);
    TemporaryFolder scratch(folder);
    fs::path made;
    try {
        std::unique_ptr<db::Database> work =
            engine.createDatabase(scratch.path(), kCreateLocale + target.connect);
        work->appendTableDef(rows.plan.def);
        work->close();
        made = madeTableFile(scratch.path());
        if (!made.empty()) addRecords(rows, made);
    } catch (const std::exception& e) {
        // The scratch folder is the program's business: messages name the table's folder.
        std::string shown = folder.lexically_normal().string();
        while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        throw std::runtime_error(withTargetName(e.what(), scratch.path().string(), shown));
    }
    if (made.empty())
        throw std::runtime_error("The table '" + target.table + "' was not made in '" +
                                 folder.string() + "'");
    const std::string stem = made.stem().string();
    const std::vector<fs::path> old = tableFiles(folder, stem);
    fs::path final = folder / made.filename();
    if (!target.dbfFile.empty())
        final = fs::path(target.dbfFile);
    else if (!old.empty())
        final = old.front();
    replaceByRename(made, final);
    std::error_code ec;
    for (const fs::path& file : old)
        if (file.filename() != final.filename()) fs::remove(file, ec);
}

// Refuses a dBase table larger than a dBase file can be. Missing values make
// no rows: when the table could be too large with every value present, the
// rows there are are counted first.
void checkDbaseSize(const ExportTable& target, const TablePlan& plan, const ExportSelection& data,
                    TableSlabs& slabs) {
    if (dbfSizeProblem(target, plan, data, maxRowCount(plan.layout, data)).empty()) return;
    std::uint64_t rows = 0;
    slabs.forEach([&](const TableRow&) { ++rows; }, [](std::uint64_t, std::uint64_t) {});
    if (std::string problem = dbfSizeProblem(target, plan, data, rows); !problem.empty())
        throw std::runtime_error(problem);
}

}  // namespace

KydError writeExportTable(const ExportTable& target, const ExportSelection& data,
                          std::string& strLastError, db::Engine& engine, TableLeftOut* leftOut) {
    const bool dBase = base::toUpper(target.connect).find("DBASE") != std::string::npos;
    const fs::path replaced =
        !dBase                    ? fs::path(target.database)
        : !target.dbfFile.empty() ? fs::path(target.dbfFile)
                                  : fs::path(target.database) / (target.table + ".dbf");
    if (isReadOnlyTarget(replaced)) {
        strLastError = accessDeniedText(replaced.string());
        return kydAccessDenied;
    }
    bool exists = true;
    try {
        engine.openDatabase(target.database, false, false, target.connect)->close();
    } catch (const db::DbError& e) {
        if (e.number() != kFileNotFound) {
            strLastError = e.text();
            return kydWriteError;
        }
        exists = false;
    }
    try {
        const StreamedValues* streamed = StreamedValues::of(data.sngValue);
        std::optional<ArrayBlocks> array;
        if (!streamed) {
            data.checkShape();
            array.emplace(data.sngValue);
        }
        ValueBlocks& source = streamed ? streamed->source() : *array;
        ExportProgress* progress = streamed ? streamed->progress() : nullptr;
        data.checkShape(source);
        const TablePlan plan = planTable(target, data, dBase);
        const TableKeys keys = tableKeys(target, data);
        TableSlabs slabs(plan.layout, data, source);
        const Rows rows{plan, keys, data, slabs, progress};
        if (dBase) {
            checkDbaseSize(target, plan, data, slabs);
            replaceInDbaseFolder(engine, target, rows);
        } else {
            replaceInDatabaseFile(engine, target, exists, rows);
        }
        if (leftOut) *leftOut = {slabs.missing(), slabs.nonFinite()};
        return kydOkay;
    } catch (const std::exception& e) {
        if (strLastError.empty()) strLastError = e.what();
    } catch (...) {
        if (strLastError.empty()) strLastError = "Unknown error";
    }
    return kydWriteError;
}

}  // namespace kyd::dataset
