// Reads a text file line by line through a fixed buffer: lines end with LF,
// CR LF or CR; a line longer than the limit is cut and the rest of it skipped,
// so no input makes the reader hold more than the buffer and one line.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>

namespace kyd::dataset {

class TextFileLines {
  public:
    // Throws std::runtime_error when the file cannot be opened for reading.
    explicit TextFileLines(const std::string& path, std::size_t maxLineLength = 1 << 20);

    // The next line without its end; false at the end of the file. Throws
    // std::runtime_error when reading fails.
    bool next(std::string& line);

  private:
    bool fill();

    std::ifstream in_;
    // Left uninitialised: a data file is read several times per action, and zeroing the
    // buffer would cost more than reading a small file.
    static constexpr std::size_t kBufferSize = 1 << 16;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t maxLineLength_;
    bool skipLineFeed_ = false;
};

}  // namespace kyd::dataset
