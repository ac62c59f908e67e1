// The sample results as a dBase IV table.
#include "samples/DbfSampleWriter.h"

#include <fstream>
#include <stdexcept>

namespace kyd::samples {

namespace db = platform::tabledb;

namespace {

constexpr const char* kTable = "river";

// A dBase table's header holds the date of its last change (bytes 1 to 3: years since 1900,
// month, day), which the table database sets to today. The sample carries the run's date
// instead, so that rebuilding it gives the same bytes.
void stampDate(const std::filesystem::path& file, const SampleTime& date) {
    std::fstream table(file, std::ios::in | std::ios::out | std::ios::binary);
    const char stamp[3] = {static_cast<char>(date.year - 1900), static_cast<char>(date.month),
                           static_cast<char>(date.day)};
    table.seekp(1);
    table.write(stamp, sizeof stamp);
    table.close();
    if (!table) throw std::runtime_error("Cannot date " + file.string());
}

}  // namespace

DbfSampleWriter::DbfSampleWriter(std::string folder) : folder_(std::move(folder)) {}

DbfSampleWriter::~DbfSampleWriter() {
    // Close before the pending file removes what is left of the table.
    try {
        if (rows_) rows_->close();
        if (database_) database_->close();
    } catch (const db::DbError&) {
    }
}

void DbfSampleWriter::begin(const SampleLayout& layout) {
    runDate_ = sampleTimeOf(layout.startJulian);
    table_ = std::make_unique<SampleTable>(layout);
    const std::filesystem::path tableFolder = std::filesystem::path(folder_) / "river_dbf";
    std::filesystem::create_directories(tableFolder);
    file_ = std::make_unique<PendingFile>(tableFolder / (std::string(kTable) + ".dbf"));
    // The table is made in a scratch dBase folder of its own and moved into place when complete.
    database_ = db::defaultEngine().createDatabase(file_->temporary(), "dBase IV;");
    database_->appendTableDef({kTable,
                               {{"SUBST", db::FieldType::Text, 20},
                                {"STAT", db::FieldType::Text, 20},
                                {"DATE", db::FieldType::Date, 0},
                                {"TIME", db::FieldType::Integer, 0},
                                {"VALUE", db::FieldType::Single, 0}},
                               {}});
    rows_ = database_->openRecordset(kTable, db::RecordsetType::Dynaset);
}

void DbfSampleWriter::write(const SampleStep& step) {
    for (const SampleRow& row : table_->rowsOf(step)) {
        rows_->addNew();
        rows_->setValue("SUBST", db::Value::fromText(*row.parameter));
        rows_->setValue("STAT", db::Value::fromText(*row.station));
        rows_->setValue("DATE", db::Value::fromDate(row.time.dateValue));
        rows_->setValue("TIME", db::Value::fromNumber(row.time.hhmm()));
        rows_->setValue("VALUE", db::Value::fromNumber(row.value));
        rows_->update();
    }
}

void DbfSampleWriter::finish() {
    rows_->close();
    rows_.reset();
    database_->close();
    database_.reset();
    const std::filesystem::path written = file_->temporary() / (std::string(kTable) + ".dbf");
    stampDate(written, runDate_);
    file_->commit(written);
}

}  // namespace kyd::samples
