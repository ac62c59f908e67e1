// Writes the sample results as a dBase IV table through the table database: the table river in
// the folder river_dbf, with the fields SUBST (parameter), STAT (station), DATE, TIME (hhmm) and
// VALUE, one row for each row of SampleTable.
#pragma once

#include <memory>
#include <string>

#include "platform/tabledb/TableDatabase.h"
#include "samples/PendingFile.h"
#include "samples/SampleTable.h"
#include "samples/SampleWriter.h"

namespace kyd::samples {

class DbfSampleWriter : public SampleWriter {
  public:
    // Writes <folder>/river_dbf/river.dbf.
    explicit DbfSampleWriter(std::string folder);
    ~DbfSampleWriter() override;

    void begin(const SampleLayout& layout) override;
    void write(const SampleStep& step) override;
    void finish() override;

  private:
    std::string folder_;
    SampleTime runDate_;
    std::unique_ptr<SampleTable> table_;
    std::unique_ptr<PendingFile> file_;
    std::unique_ptr<platform::tabledb::Database> database_;
    std::unique_ptr<platform::tabledb::Recordset> rows_;
};

}  // namespace kyd::samples
