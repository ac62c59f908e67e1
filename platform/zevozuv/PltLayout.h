// Where things are in a history or map file: the header's size and fields, the size of a
// record, the offset of each record; and the header bytes of a new file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zevozuv {

enum class FileKind { History, Map };

inline constexpr int32_t kParNameLength = 20;
inline constexpr int32_t kLocNameLength = 20;
inline constexpr int32_t kRunIdLength = 40;
inline constexpr int32_t kDescriptionLength = 60;
inline constexpr uint64_t kCountsOffset = 160;
inline constexpr uint64_t kParNamesOffset = 168;
inline constexpr uint64_t kLocEntryLength = 4 + kLocNameLength;
// Most segments a map file may claim while it holds no complete time step (the
// size of the longest lists the viewer shows).
inline constexpr int32_t kMaxSegmentsWithoutTimeStep = 1'000'000;

class PltLayout {
  public:
    // Throws error 3 (naming `path`) when a count is below 1 or the sizes overflow.
    PltLayout(FileKind kind, int32_t nPars, int32_t nLocs, const std::string& path);

    FileKind kind() const { return kind_; }
    int32_t nPars() const { return nPars_; }
    int32_t nLocs() const { return nLocs_; }
    uint64_t headerSize() const { return headerSize_; }
    uint64_t recordSize() const { return recordSize_; }
    uint64_t valuesPerRecord() const { return valuesPerRecord_; }

    uint64_t parNameOffset(uint64_t index) const {
        return kParNamesOffset + index * kParNameLength;
    }
    // Offset of location `index`'s identifier (history files); its name follows.
    uint64_t locEntryOffset(uint64_t index) const;
    uint64_t recordOffset(uint64_t index) const { return headerSize_ + index * recordSize_; }

    // Whole records in a file of `fileSize` bytes.
    uint64_t recordsIn(uint64_t fileSize) const;

    // The header of a new file: four 40-byte lines, counts, names (and for a history file the
    // location identifiers and names), each name cut or padded to its width.
    std::string headerBytes(const std::array<std::string, 4>& lines,
                            const std::vector<std::string>& parNames,
                            const std::vector<int32_t>& locIds,
                            const std::vector<std::string>& locNames) const;

  private:
    FileKind kind_;
    int32_t nPars_;
    int32_t nLocs_;
    uint64_t headerSize_;
    uint64_t recordSize_;
    uint64_t valuesPerRecord_;
};

}  // namespace zevozuv
