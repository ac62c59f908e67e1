// Writes the sample results as a history file (stations) and a map file (segments) through
// libzevozuv's define and put operations, with descriptions in the companion files. The files
// are written under temporary names and replace the previous ones only when complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "samples/PendingFile.h"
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
    // A data file and its description file "<data file>.dsc".
    struct PendingPair {
        explicit PendingPair(const std::string& target);
        ~PendingPair();
        void commit();
        std::string temporary() const { return data.temporary().string(); }

        PendingFile data;
    };

    std::string folder_;
    std::unique_ptr<PendingPair> his_;
    std::unique_ptr<PendingPair> map_;
    int32_t nPars_ = 0;
    int32_t nStations_ = 0;
    int32_t nSegments_ = 0;
    int32_t hisHandle_ = 0;
    int32_t mapHandle_ = 0;
};

}  // namespace kyd::samples
