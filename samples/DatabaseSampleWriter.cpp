// The sample results as a database table and its interface file.
#include "samples/DatabaseSampleWriter.h"

#include <fstream>
#include <stdexcept>

namespace kyd::samples {

namespace db = platform::tabledb;

namespace {

// The interface file names the database by this bare name, so it is found beside river.kyd in the
// same folder.
constexpr const char* kDatabase = "river.mdb";
constexpr const char* kTable = "Results";

void writeInterfaceFile(const std::filesystem::path& file, const std::string& info) {
    // The content goes to a temporary file and only commit moves it into place; a throw before
    // commit leaves no interface file.
    PendingFile pending(file);
    std::ofstream out(pending.temporary(), std::ios::binary);
    out << "[General]\n"
        << "Info=" << info << "\n"
        << "Type=TABULAR\n"
        << "Database=" << kDatabase << "\n"
        << "Table=" << kTable << "\n"
        << "Source=;\n"
        << "ParField=Parameter\n"
        << "LocField=Location\n"
        << "DateField=Date\n"
        << "TimField=Time\n"
        << "ValField=Value\n";
    out.close();
    // Closing first flushes the buffer, so a failed write is seen in the stream state before
    // commit.
    if (!out) throw std::runtime_error("Writing " + file.string() + " failed");
    pending.commit();
}

}  // namespace

DatabaseSampleWriter::DatabaseSampleWriter(std::string folder) : folder_(std::move(folder)) {}

DatabaseSampleWriter::~DatabaseSampleWriter() {
    // Close before the pending file removes the unfinished database.
    try {
        // The recordset is closed before the database, and DbError is swallowed so the destructor
        // cannot throw.
        if (rows_) rows_->close();
        if (database_) database_->close();
    } catch (const db::DbError&) {
    }
}

void DatabaseSampleWriter::begin(const SampleLayout& layout) {
    // The info text uses the first two run ids, so layout.runIds must hold at least two.
    info_ = layout.runIds[0] + ": " + layout.runIds[1] + "; every " +
            std::to_string(SampleTable::kHourStep) + " hours at the history stations";
    table_ = std::make_unique<SampleTable>(layout);
    file_ = std::make_unique<PendingFile>(std::filesystem::path(folder_) / kDatabase);
    // The database is built at the pending file's temporary path and only appears under river.mdb
    // at commit.
    database_ = db::defaultEngine().createDatabase(file_->temporary(), ";");
    database_->appendTableDef({kTable,
                               {{"Parameter", db::FieldType::Text, 20},
                                {"Location", db::FieldType::Text, 20},
                                {"Date", db::FieldType::Date, 0},
                                {"Time", db::FieldType::Integer, 0},
                                {"Value", db::FieldType::Single, 0}},
                               {}});
    rows_ = database_->openRecordset(kTable, db::RecordsetType::Dynaset);
}

void DatabaseSampleWriter::write(const SampleStep& step) {
    for (const SampleRow& row : table_->rowsOf(step)) {
        rows_->addNew();
        rows_->setValue("Parameter", db::Value::fromText(*row.parameter));
        rows_->setValue("Location", db::Value::fromText(*row.station));
        rows_->setValue("Date", db::Value::fromDate(row.time.dateValue));
        // Time is stored as an integer in hhmm form.
        rows_->setValue("Time", db::Value::fromNumber(row.time.hhmm()));
        rows_->setValue("Value", db::Value::fromNumber(row.value));
        rows_->update();
    }
}

// Resetting after each close keeps the destructor from closing again; the database is committed
// before the interface file is written, so river.kyd never names a database that is not there.
void DatabaseSampleWriter::finish() {
    rows_->close();
    rows_.reset();
    database_->close();
    database_.reset();
    file_->commit();
    writeInterfaceFile(std::filesystem::path(folder_) / "river.kyd", info_);
}

}  // namespace kyd::samples
