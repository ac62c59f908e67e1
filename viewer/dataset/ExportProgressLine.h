// Progress of a long export on a terminal: one line on standard error,
// updated in place, with the share done, the writing speed and the time left.
// Nothing is shown for an export that ends within its first two seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

// "Exporting 'out.csv':  42 %  310.5 MB/s  0:12 left" (without a leading
// carriage return); the speed and time once something was written.
std::string progressLineText(const std::string& target, std::uint64_t done, std::uint64_t total,
                             std::uint64_t bytes, double seconds);

class ExportProgressLine : public ExportProgress {
  public:
    // Writes to stream (standard error when it is a terminal, else nothing).
    explicit ExportProgressLine(std::string target, std::FILE* stream = nullptr);
    // Ends the line when one was shown.
    ~ExportProgressLine() override;

    bool update(std::uint64_t done, std::uint64_t total, std::uint64_t bytes) override;

  private:
    using Clock = std::chrono::steady_clock;
    std::string target_;
    std::FILE* stream_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
    bool showing_ = false;
    std::size_t width_ = 0;
};

}  // namespace kyd::dataset
