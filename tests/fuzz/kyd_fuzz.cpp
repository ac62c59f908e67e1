// Fuzzing interface files (.kyd) through the dataset access class: the settings-file keys that
// name a database table, its layout and its fields, and the statements built from them and run
// on the table database.
//
// Input: the text of the interface file. Beside it lie a database "river.db" with a table for
// each layout (Results: Parameter, Location, Date, Time, Value; ByPar: Location, Date, Time
// and one column per parameter; ByLoc: Parameter, Date, Time and one column per location) and
// a dBase folder "dbase" with the table "river" of the same rows as Results. An odd length of
// the input reads the values with conditions on the rows.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DatasetReading.h"
#include "FuzzSupport.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/dataset/clsKyd.h"

namespace {

namespace db = kyd::platform::tabledb;

constexpr const char* kCreateLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr double kJan1 = 46023.0;  // 2026-01-01

db::Value txt(const std::string& text) { return db::Value::fromText(text); }
db::Value num(double value) { return db::Value::fromNumber(value); }
db::Value date(double value) { return db::Value::fromDate(value); }

void addTable(db::Database& database, const std::string& name,
              const std::vector<db::FieldDef>& fields,
              const std::vector<std::vector<db::Value>>& rows) {
    database.appendTableDef(db::TableDef{name, fields, {}});
    auto recordset = database.openRecordset(name, db::RecordsetType::Dynaset);
    for (const auto& row : rows) {
        recordset->addNew();
        for (size_t i = 0; i < row.size() && i < fields.size(); ++i)
            if (!row[i].isNull()) recordset->setValue(fields[i].name, row[i]);
        recordset->update();
    }
    recordset->close();
}

void makeTables(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<db::FieldDef> tabular = {{"Parameter", db::FieldType::Text, 40},
                                               {"Location", db::FieldType::Text, 40},
                                               {"Date", db::FieldType::Date, 0},
                                               {"Time", db::FieldType::Integer, 0},
                                               {"Value", db::FieldType::Double, 0}};
    const std::vector<std::vector<db::Value>> rows = {
        {txt("BOD"), txt("Loc A"), date(kJan1), num(0), num(1.5)},
        {txt("BOD"), txt("Loc B"), date(kJan1), num(1230), num(2.5)},
        {txt("COD (mg/l)"), txt("Loc A"), date(kJan1 + 1), num(0), num(3.5)},
        {txt("COD (mg/l)"), txt("Loc [B]"), date(kJan1 + 1), db::Value::null(), num(4.5)},
        {txt("pH's \"value\""), txt("12"), date(kJan1 + 2.5), num(2359), db::Value::null()}};
    auto database = db::defaultEngine().createDatabase(folder / "river.db",
                                                       std::string(kCreateLocale) + ";");
    addTable(*database, "Results", tabular, rows);
    addTable(*database, "ByPar",
             {{"Location", db::FieldType::Text, 40},
              {"Date", db::FieldType::Date, 0},
              {"Time", db::FieldType::Integer, 0},
              {"BOD", db::FieldType::Single, 0},
              {"COD", db::FieldType::Double, 0}},
             {{txt("Loc A"), date(kJan1), num(0), num(1), num(2)},
              {txt("Loc B"), date(kJan1 + 1), num(1230), num(3), db::Value::null()}});
    addTable(*database, "ByLoc",
             {{"Parameter", db::FieldType::Text, 40},
              {"Date", db::FieldType::Date, 0},
              {"Time", db::FieldType::Integer, 0},
              {"Loc A", db::FieldType::Double, 0},
              {"Loc B", db::FieldType::Long, 0}},
             {{txt("BOD"), date(kJan1), num(0), num(1), num(2)},
              {txt("COD"), date(kJan1 + 1), num(600), db::Value::null(), num(-7)}});
    database->close();

    auto dbase = db::defaultEngine().createDatabase(folder / "dbase",
                                                    std::string(kCreateLocale) + "dBase IV;");
    addTable(*dbase, "river",
             {{"SUBST", db::FieldType::Text, 30},
              {"STAT", db::FieldType::Text, 30},
              {"DATE", db::FieldType::Date, 0},
              {"TIME", db::FieldType::Integer, 0},
              {"VALUE", db::FieldType::Double, 0}},
             rows);
    dbase->close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyd::fuzz::prepareDatasetReading();
    makeTables(kyd::fuzz::scratchFolder() / "kyd");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("kyd/river.kyd");
    file.set(data, size);
    // A new one per input: what it keeps (its last error) would otherwise look like memory
    // the input took and never gave back, and make the fuzzer search for leaks every time.
    kyd::dataset::clsKyd kyd;
    kyd::fuzz::readThroughDataset(kyd, file.path(), size % 2 == 1);
    return 0;
}
