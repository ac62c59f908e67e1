// Writes the sample results as a fixed-format text file: two lines of run information, a
// column header, then one value per line (parameter in columns 1-20, station 21-40, date and
// time 41-59 as "yyyy-mm-dd hh:mm:ss", the value from column 60, right-aligned to column 71),
// for the rows of SampleTable.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "samples/PendingFile.h"
#include "samples/SampleTable.h"
#include "samples/SampleWriter.h"

namespace kyd::samples {

class FixedFormatSampleWriter : public SampleWriter {
  public:
    // Writes <folder>/river.fix.
    explicit FixedFormatSampleWriter(std::string folder);

    void begin(const SampleLayout& layout) override;
    void write(const SampleStep& step) override;
    void finish() override;

  private:
    std::string folder_;
    std::unique_ptr<SampleTable> table_;
    std::unique_ptr<PendingFile> file_;
    std::ofstream out_;
};

}  // namespace kyd::samples
