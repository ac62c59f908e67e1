// Writes the sample results as a history file (stations) and a map file (segments) through
// libzevozuv's define and put operations, with descriptions in the companion files.
#pragma once

#include <cstdint>
#include <string>

#include "samples/SampleWriter.h"

namespace kyd::samples {

class PltSampleWriter : public SampleWriter {
  public:
    // Writes <folder>/river.his and <folder>/river.map.
    explicit PltSampleWriter(std::string folder);
    ~PltSampleWriter() override;

    void begin(const SampleLayout& layout) override;
    void write(const SampleStep& step) override;
    void finish() override;

  private:
    std::string folder_;
    int32_t nPars_ = 0;
    int32_t nStations_ = 0;
    int32_t nSegments_ = 0;
    int32_t hisHandle_ = 0;
    int32_t mapHandle_ = 0;
};

}  // namespace kyd::samples
