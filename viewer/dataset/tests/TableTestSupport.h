// Small tables for the reader tests: a database the program creates, or a
// dBase folder, made through the table database with rows given as values.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tabledb/TableDatabase.h"

namespace kyd::dataset::test {

namespace db = platform::tabledb;

inline db::Value txt(const std::string& text) { return db::Value::fromText(text); }
inline db::Value num(double value) { return db::Value::fromNumber(value); }
inline db::Value date(double dateValue) { return db::Value::fromDate(dateValue); }
inline db::Value null() { return db::Value::null(); }

inline constexpr const char* kCreateLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Creates the table and adds the rows (values in field order).
inline void addTable(db::Database& database, const std::string& name,
                     const std::vector<db::FieldDef>& fields,
                     const std::vector<std::vector<db::Value>>& rows) {
    db::TableDef def;
    def.name = name;
    def.fields = fields;
    database.appendTableDef(def);
    auto recordset = database.openRecordset(name, db::RecordsetType::Dynaset);
    for (const auto& row : rows) {
        recordset->addNew();
        for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
            if (!row[i].isNull()) recordset->setValue(fields[i].name, row[i]);
        recordset->update();
    }
    recordset->close();
}

// A new database file (connect ";") holding one table.
inline void makeDatabase(const std::filesystem::path& file, const std::string& table,
                         const std::vector<db::FieldDef>& fields,
                         const std::vector<std::vector<db::Value>>& rows) {
    auto database = db::defaultEngine().createDatabase(file, std::string(kCreateLocale) + ";");
    addTable(*database, table, fields, rows);
    database->close();
}

// A dBase table <folder>/<table>.dbf.
inline void makeDbf(const std::filesystem::path& folder, const std::string& table,
                    const std::vector<db::FieldDef>& fields,
                    const std::vector<std::vector<db::Value>>& rows) {
    auto database =
        db::defaultEngine().createDatabase(folder, std::string(kCreateLocale) + "dBase IV;");
    addTable(*database, table, fields, rows);
    database->close();
}

}  // namespace kyd::dataset::test
