// Layout of history and map files.
#include "platform/zevozuv/PltLayout.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltError.h"

namespace zevozuv {

// Integers are copied in host byte order with memcpy, which matches the files only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little,
              "history and map files are little-endian; this build assumes a little-endian host");

namespace {

void appendInt32(std::string& out, int32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

}  // namespace

PltLayout::PltLayout(FileKind kind, int32_t nPars, int32_t nLocs, const std::string& path)
    : kind_(kind), nPars_(nPars), nLocs_(nLocs) {
    // Counts below 1 are rejected before any size is derived, so every derived size is positive.
    if (nPars < 1 || nLocs < 1) {
        throw PltError(kNotOfType, "File is not of indicated type (parameters " +
                                       std::to_string(nPars) + ", " +
                                       (kind == FileKind::Map ? "segments " : "locations ") +
                                       std::to_string(nLocs) + "): " + path);
    }
    // With counts below 2^31 none of these overflow 64 bits; the record must also be
    // addressable with a signed 64-bit offset.
    const uint64_t pars = static_cast<uint64_t>(nPars);
    const uint64_t locs = static_cast<uint64_t>(nLocs);
    // The header is the fixed part, one name per parameter and, for history files only, one entry
    // per location (a 4-byte identifier plus a name).
    headerSize_ = kParNamesOffset + pars * kParNameLength;
    if (kind == FileKind::History) headerSize_ += locs * kLocEntryLength;
    valuesPerRecord_ = pars * locs;
    // A record is a 4-byte time and one 4-byte float per parameter and location pair: 3 parameters
    // and 10 locations give 30 values and 124 bytes.
    recordSize_ = 4 + 4 * valuesPerRecord_;
    constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The test is written as a subtraction so it cannot overflow itself. It keeps the header plus
    // one record within a signed 64-bit offset.
    if (recordSize_ > kMaxOffset - headerSize_) {
        throw PltError(kNotOfType, "File is not of indicated type (record too large): " + path);
    }
}

// Location entries follow the parameter names; index counts from 0.
uint64_t PltLayout::locEntryOffset(uint64_t index) const {
    return kParNamesOffset + static_cast<uint64_t>(nPars_) * kParNameLength +
           index * kLocEntryLength;
}

uint64_t PltLayout::recordsIn(uint64_t fileSize) const {
    // A trailing partial record is not counted: with header 200, record 124 and size 500, the file
    // holds 2 records.
    return fileSize <= headerSize_ ? 0 : (fileSize - headerSize_) / recordSize_;
}

std::string PltLayout::headerBytes(const std::array<std::string, 4>& lines,
                                   const std::vector<std::string>& parNames,
                                   const std::vector<int32_t>& locIds,
                                   const std::vector<std::string>& locNames) const {
    std::string out;
    out.reserve(headerSize_);
    // Lines and names are cut or padded to their field widths. The output reaches headerSize_ only
    // when each list matches its count.
    for (const std::string& line : lines) out += fixedWidth(line, kRunIdLength);
    appendInt32(out, nPars_);
    appendInt32(out, nLocs_);
    for (const std::string& name : parNames) out += fixedWidth(name, kParNameLength);
    if (kind_ == FileKind::History) {
        // Loops over locNames and reads locIds at the same index; map files get no location table.
        for (size_t i = 0; i < locNames.size(); ++i) {
            appendInt32(out, locIds[i]);
            out += fixedWidth(locNames[i], kLocNameLength);
        }
    }
    return out;
}

}  // namespace zevozuv
