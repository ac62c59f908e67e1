// Writing the export table: its definition, its rows by layout, and the
// replacement of an existing table once the new one is complete.
#include "viewer/dataset/TableWriter.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "platform/runtime/DateValue.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DatasetText.h"
#include "viewer/dataset/ExportFieldNames.h"
#include "viewer/dataset/ReplacementFile.h"

namespace fs = std::filesystem;

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

constexpr const char* kCreateLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr int kFileNotFound = 3024;
constexpr int kMaxTextWidth = 255;
constexpr int kMaxDbaseTextWidth = 254;

enum class Layout { Tabular, MatrixPar, MatrixLoc };

Layout layoutOf(const std::string& layout) {
    if (layout == "TABULAR") return Layout::Tabular;
    if (layout == "MATRIXPAR") return Layout::MatrixPar;
    if (layout == "MATRIXLOC") return Layout::MatrixLoc;
    throw std::runtime_error("Unknown table type '" + layout + "'");
}

// The location name as a 32-bit integer, rounded as the classic conversion did.
std::int32_t locationNumber(const std::string& name) {
    const auto number = strictNumber(name);
    if (!number || !std::isfinite(*number))
        throw std::runtime_error("Type mismatch: the location '" + name + "' is not a number");
    const double rounded = std::nearbyint(*number);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("Overflow: the location '" + name +
                                 "' is too large for a location number");
    return static_cast<std::int32_t>(rounded);
}

// The table as laid out, and the names of its matrix columns in selection order.
struct TablePlan {
    Layout layout;
    db::TableDef def;
    std::vector<std::string> columns;
};

TablePlan planTable(const ExportTable& target, const ExportSelection& data, bool dBase) {
    TablePlan plan{layoutOf(target.layout), {}, {}};
    const int maxWidth = dBase ? kMaxDbaseTextWidth : kMaxTextWidth;
    auto textWidth = [&](const StringList& names) {
        return std::min(funTextFieldWidth(names.items), maxWidth);
    };
    std::vector<db::FieldDef>& fields = plan.def.fields;
    plan.def.name = target.table;
    if (plan.layout != Layout::MatrixPar)
        fields.push_back({target.fieldPar, db::FieldType::Text, textWidth(data.strPar)});
    if (plan.layout != Layout::MatrixLoc) {
        if (target.numericLocationIds)
            fields.push_back({target.fieldLoc, db::FieldType::Long, 0});
        else
            fields.push_back({target.fieldLoc, db::FieldType::Text, textWidth(data.strLoc)});
    }
    fields.push_back({target.fieldDat, db::FieldType::Date, 0});
    if (!target.fieldTim.empty()) fields.push_back({target.fieldTim, db::FieldType::Integer, 0});
    if (plan.layout == Layout::Tabular) {
        fields.push_back({target.fieldVal, db::FieldType::Single, 0});
        return plan;
    }
    // Field names ignore case: a column is kept apart from the fixed fields and
    // from the other columns (two parameters may share a name).
    std::vector<std::string> used;
    std::unordered_set<std::string> taken;
    for (const db::FieldDef& field : fields) {
        used.push_back(base::toUpper(field.name));
        taken.insert(used.back());
    }
    const StringList& names = plan.layout == Layout::MatrixPar ? data.strPar : data.strLoc;
    for (const std::string& name : names.items) {
        std::string column;
        if (dBase) {
            column = funFieldName(dBase, name, used, static_cast<int>(plan.columns.size()));
        } else {
            column = name;
            for (int n = 2; taken.count(base::toUpper(column)) != 0; ++n)
                column = name + "_" + std::to_string(n);
        }
        used.push_back(base::toUpper(column));
        taken.insert(used.back());
        plan.columns.push_back(column);
        fields.push_back({std::move(column), db::FieldType::Single, 0});
    }
    return plan;
}

// The date and time-of-day values of the time steps. With a time field the date
// is the day alone and the time field holds hour x 100 + minute; without one
// the date keeps its time of day.
struct StepTimes {
    std::vector<double> dates;
    std::vector<std::int32_t> hhmm;
};

StepTimes stepTimes(const ExportSelection& data, bool timeField) {
    StepTimes times;
    for (std::int32_t t = 0; t < data.nTim(); ++t) {
        const double date = data.timeDate(t);
        const platform::runtime::DateParts parts = platform::runtime::splitDate(date);
        times.dates.push_back(
            timeField ? platform::runtime::dateSerial(parts.year, parts.month, parts.day) : date);
        times.hhmm.push_back(parts.hour * 100 + parts.minute);
    }
    return times;
}

void addRows(db::Recordset& rows, const TablePlan& plan, const ExportTable& target,
             const ExportSelection& data) {
    const bool timeField = !target.fieldTim.empty();
    const StepTimes times = stepTimes(data, timeField);
    std::vector<db::Value> locations;
    for (const std::string& name : data.strLoc.items)
        locations.push_back(target.numericLocationIds ? db::Value::fromNumber(locationNumber(name))
                                                      : db::Value::fromText(name));
    auto setTime = [&](std::int32_t t) {
        rows.setValue(target.fieldDat, db::Value::fromDate(times.dates[t]));
        if (timeField) rows.setValue(target.fieldTim, db::Value::fromNumber(times.hhmm[t]));
    };
    auto number = [](float v) { return db::Value::fromNumber(static_cast<double>(v)); };
    const std::int32_t nPar = data.nPar();
    const std::int32_t nLoc = data.nLoc();
    const std::int32_t nTim = data.nTim();

    switch (plan.layout) {
        case Layout::Tabular:
            for (std::int32_t l = 0; l < nLoc; ++l)
                for (std::int32_t p = 0; p < nPar; ++p)
                    for (std::int32_t t = 0; t < nTim; ++t) {
                        const float v = data.value(l, p, t);
                        if (data.isMissing(v)) continue;
                        rows.addNew();
                        rows.setValue(target.fieldLoc, locations[l]);
                        rows.setValue(target.fieldPar, db::Value::fromText(data.strPar.items[p]));
                        setTime(t);
                        rows.setValue(target.fieldVal, number(v));
                        rows.update();
                    }
            break;
        case Layout::MatrixPar:
            for (std::int32_t l = 0; l < nLoc; ++l)
                for (std::int32_t t = 0; t < nTim; ++t) {
                    bool started = false;
                    for (std::int32_t p = 0; p < nPar; ++p) {
                        const float v = data.value(l, p, t);
                        if (data.isMissing(v)) continue;
                        if (!started) {
                            rows.addNew();
                            rows.setValue(target.fieldLoc, locations[l]);
                            setTime(t);
                            started = true;
                        }
                        rows.setValue(plan.columns[p], number(v));
                    }
                    if (started) rows.update();
                }
            break;
        case Layout::MatrixLoc:
            for (std::int32_t p = 0; p < nPar; ++p)
                for (std::int32_t t = 0; t < nTim; ++t) {
                    bool started = false;
                    for (std::int32_t l = 0; l < nLoc; ++l) {
                        const float v = data.value(l, p, t);
                        if (data.isMissing(v)) continue;
                        if (!started) {
                            rows.addNew();
                            rows.setValue(target.fieldPar,
                                          db::Value::fromText(data.strPar.items[p]));
                            setTime(t);
                            started = true;
                        }
                        rows.setValue(plan.columns[l], number(v));
                    }
                    if (started) rows.update();
                }
            break;
    }
}

using TableFiller = std::function<void(db::Database&)>;

// A database file: the table is replaced in a copy of the file (a new file when
// there was none), which then takes the file's place.
void replaceInDatabaseFile(db::Engine& engine, const ExportTable& target, bool exists,
                           const TableFiller& fill) {
    ReplacementFile file{fs::path(target.database)};
    std::unique_ptr<db::Database> work;
    if (exists) {
        std::error_code ec;
        fs::copy_file(target.database, file.path(), ec);
        if (ec)
            throw std::runtime_error(
                fileErrorText("Cannot copy the database", target.database, ec.message()));
        work = engine.openDatabase(file.path(), false, false, target.connect);
        try {
            work->deleteTableDef(target.table);
        } catch (const db::DbError&) {
            // No such table yet.
        }
    } else {
        work = engine.createDatabase(file.path(), kCreateLocale + target.connect);
    }
    try {
        fill(*work);
        work->close();
        work.reset();
    } catch (const std::exception& e) {
        throw std::runtime_error(
            withTargetName(e.what(), file.path().string(), target.database));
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

// A dBase folder: the table is made in a scratch folder inside it and its file
// then takes the place of the table's file; other files of the same table
// name (differing in case) go.
void replaceInDbaseFolder(db::Engine& engine, const ExportTable& target, const TableFiller& fill) {
    const fs::path folder(target.database);
    TemporaryFolder scratch(folder);
    try {
        std::unique_ptr<db::Database> work =
            engine.createDatabase(scratch.path(), kCreateLocale + target.connect);
        fill(*work);
        work->close();
    } catch (const std::exception& e) {
        // The scratch folder is the program's business: messages name the table's folder.
        std::string shown = folder.lexically_normal().string();
        while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        throw std::runtime_error(withTargetName(e.what(), scratch.path().string(), shown));
    }
    fs::path made;
    std::error_code ec;
    for (fs::directory_iterator it(scratch.path(), ec), end; !ec && it != end; it.increment(ec))
        if (base::iequals(it->path().extension().string(), ".dbf")) made = it->path();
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
    for (const fs::path& file : old)
        if (file.filename() != final.filename()) fs::remove(file, ec);
}

}  // namespace

KydError writeExportTable(const ExportTable& target, const ExportSelection& data,
                          std::string& strLastError, db::Engine& engine) {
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
        data.checkShape();
        const TablePlan plan = planTable(target, data, dBase);
        const TableFiller fill = [&](db::Database& work) {
            work.appendTableDef(plan.def);
            std::unique_ptr<db::Recordset> rows =
                work.openRecordset(target.table, db::RecordsetType::Dynaset);
            addRows(*rows, plan, target, data);
            rows->close();
        };
        if (dBase)
            replaceInDbaseFolder(engine, target, fill);
        else
            replaceInDatabaseFile(engine, target, exists, fill);
        return kydOkay;
    } catch (const std::exception& e) {
        if (strLastError.empty()) strLastError = e.what();
    } catch (...) {
        if (strLastError.empty()) strLastError = "Unknown error";
    }
    return kydWriteError;
}

}  // namespace kyd::dataset
