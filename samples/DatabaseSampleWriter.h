// Writes the sample results as a table of a database that the program's table database
// creates (river.mdb, table Results: Parameter, Location, Date, Time as hhmm, Value; one row for
// each row of SampleTable), and the interface file river.kyd that lets the viewer read that
// table as a data file. The interface file names the database by its bare file name.
#pragma once

#include <memory>
#include <string>

#include "platform/tabledb/TableDatabase.h"
#include "samples/PendingFile.h"
#include "samples/SampleTable.h"
#include "samples/SampleWriter.h"

namespace kyd::samples {

class DatabaseSampleWriter : public SampleWriter {
  public:
    // Writes <folder>/river.mdb and <folder>/river.kyd.
    explicit DatabaseSampleWriter(std::string folder);
    ~DatabaseSampleWriter() override;

    void begin(const SampleLayout& layout) override;
    void write(const SampleStep& step) override;
    void finish() override;

  private:
    std::string folder_;
    std::string info_;
    std::unique_ptr<SampleTable> table_;
    std::unique_ptr<PendingFile> file_;
    std::unique_ptr<platform::tabledb::Database> database_;
    std::unique_ptr<platform::tabledb::Recordset> rows_;
};

}  // namespace kyd::samples
