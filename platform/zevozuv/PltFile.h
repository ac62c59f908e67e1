// One open history or map file: its layout, header lines and time reference, reading names,
// times and values, and, for a file defined through the library, appending records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/zevozuv/FileIo.h"
#include "platform/zevozuv/PltLayout.h"
#include "platform/zevozuv/TimeReference.h"

namespace zevozuv {

// Everything needed to define a new file.
struct FileDefinition {
    FileKind kind = FileKind::History;
    std::array<std::string, 3> runIds;
    std::vector<std::string> parNames;
    std::vector<int32_t> locIds;        // history files: one per location
    std::vector<std::string> locNames;  // history files
    int32_t nSegments = 0;              // map files
    double startJulian = 0;
    double endJulian = 0;
};

class PltFile {
  public:
    // Opens an existing file for reading; its kind follows from the name (".map" or not).
    static std::unique_ptr<PltFile> open(const std::string& path);

    // Creates (or replaces) a file and opens it for writing and reading.
    static std::unique_ptr<PltFile> define(const std::string& path, const FileDefinition& def);

    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    const PltLayout& layout() const { return layout_; }

    // Whole records now in the file (looks at the file's size).
    uint64_t recordCount() const;
    int32_t nTimes() const;

    void readParNames(int32_t n, char* block, int32_t width) const;
    void readLocNames(int32_t n, char* block, int32_t width) const;
    void readLocIds(int32_t n, int32_t* ids) const;
    void readTimes(int32_t n, double* julians) const;
    // Header line 1..4 as its 40 bytes (NUL bytes as blanks).
    std::string headerLine(int32_t line) const;
    void readDescriptions(int32_t kind, int32_t n, char* block, int32_t width) const;
    void addDescriptions(int32_t kind, std::span<const std::string> texts) const;

    void readNext(int32_t np, int32_t nl, double* julian, float* values);
    void readSelection(std::span<const int32_t> pars, std::span<const int32_t> locs,
                       std::span<const int32_t> times, float* values) const;

    void putFloats(double julian, int32_t np, int32_t nl, const float* values);
    void putNextFloats(int32_t np, int32_t nl, const float* values);

  private:
    PltFile(std::string path, FileDescriptor fd, PltLayout layout, bool writable);

    int32_t countOf(int32_t kind) const;
    void checkCount(int32_t n, int32_t kind) const;
    void checkDimensions(int32_t np, int32_t nl) const;
    void append(int32_t time, const float* values);

    std::string path_;
    FileDescriptor fd_;
    PltLayout layout_;
    bool writable_;
    std::array<std::string, 4> lines_;
    TimeReference timeRef_;
    uint64_t nextRecord_ = 0;  // the record the next readNext reads
    // Writing: records written, and the times of the last two.
    uint64_t written_ = 0;
    std::optional<int32_t> lastTime_;
    std::optional<int32_t> previousTime_;
};

}  // namespace zevozuv
