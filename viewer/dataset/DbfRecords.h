// The records of a dBase export table, appended to the file the table
// database has just created for it (the header, no records). Records are
// formatted straight into the large buffers of the file (BulkFile.h), field by
// field as the file lays them out and as the table database would store them;
// finish gives the header its record count and date. Field texts are made
// once per parameter, location and time step; only the values are formatted
// per record.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/dataset/BulkFile.h"
#include "viewer/dataset/TablePlan.h"

namespace kyd::dataset {

class DbfRecords {
  public:
    // Opens file, whose fields are plan.def's. Throws std::runtime_error (or
    // DbError) when it cannot be read or opened for writing.
    DbfRecords(const std::filesystem::path& file, const TablePlan& plan, const TableKeys& keys,
               const ExportSelection& data);
    DbfRecords(const DbfRecords&) = delete;
    DbfRecords& operator=(const DbfRecords&) = delete;

    // Appends the row. Throws the table database's DbError for a key it could
    // not store (a name longer than its field, a date outside its years).
    void add(const TableRow& row) {
        format(row, out_.reserve(recordLength_));
        out_.commit(recordLength_);
        ++records_;
    }

    // Writes the rest and the header's record count and date; closes the file.
    void finish();

    // The bytes of the file so far.
    std::uint64_t bytes() const { return headerLength_ + records_ * recordLength_; }

  private:
    // A field of the record: what it holds, where, how wide.
    struct Slot {
        FieldRole role;
        std::int32_t column;
        std::size_t offset, width;
    };
    // The texts of one key field, one per parameter, location or time step,
    // each exactly as wide as the field; a key the field cannot hold fails
    // when a record uses it.
    struct KeyTexts {
        std::vector<std::string> texts;
        std::vector<std::exception_ptr> faults;
        const char* at(std::int32_t i) const {
            if (faults[static_cast<std::size_t>(i)])
                std::rethrow_exception(faults[static_cast<std::size_t>(i)]);
            return texts[static_cast<std::size_t>(i)].data();
        }
    };

    void format(const TableRow& row, char* record) const;

    const ExportSelection& data_;
    BulkFile out_;
    std::size_t headerLength_ = 0, recordLength_ = 0;
    std::uint64_t records_ = 0;
    std::vector<Slot> slots_;
    KeyTexts par_, loc_, date_, time_;
};

}  // namespace kyd::dataset
