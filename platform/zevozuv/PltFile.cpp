// One open history or map file.
#include "platform/zevozuv/PltFile.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/zevozuv/DescriptionFile.h"
#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltError.h"
#include "platform/zevozuv/SelectionReader.h"

namespace zevozuv {

namespace {

// Names and identifiers are read this many at a time.
constexpr int32_t kNamesPerRead = 4096;
// Records up to this size have their times read in blocks of whole records; larger ones one
// time at a time.
constexpr uint64_t kSmallRecord = 16384;
// Byte budget for one read of small records; records per read is this budget divided by the record
// size, but at least 1. For example, a 404-byte record (100 values) gives 2595 records per read.
constexpr uint64_t kTimeBlockBytes = 1u << 20;

// Kind numbers that callers pass, as named in countOf's error text.
constexpr int32_t kParameterKind = 1;
constexpr int32_t kLocationKind = 2;

// Case-insensitive suffix test, so "RUN.MAP" and "run.map" are map files. Any other name,
// including one shorter than 4 bytes, is a history file.
FileKind kindOfName(const std::string& path) {
    if (path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".map") == 0) {
        return FileKind::Map;
    }
    return FileKind::History;
}

// memcpy avoids an unaligned load. The byte order is the host's, which PltLayout's static_assert
// requires to be little-endian.
int32_t int32At(const char* bytes) {
    int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Checks only the pointer and the width; the caller must supply a block of at least n * width
// bytes.
void checkBlock(const void* block, int32_t width) {
    if (block == nullptr) throw interfaceError("No buffer given");
    if (width < 1) throw interfaceError("Width below 1: " + std::to_string(width));
}

}  // namespace

PltFile::PltFile(std::string path, FileDescriptor fd, PltLayout layout, bool writable)
    : path_(std::move(path)), fd_(std::move(fd)), layout_(layout), writable_(writable) {}

std::unique_ptr<PltFile> PltFile::open(const std::string& path) {
    FileDescriptor fd = openForReading(path);
    const uint64_t size = fileSize(fd.get(), path);
    char head[kParNamesOffset];
    // The size is checked before reading, so a short file gives error 3 and not readExactlyAt's
    // end-of-file error 21.
    if (size < kParNamesOffset) {
        throw PltError(kNotOfType, "File is not of indicated type (header incomplete): " + path);
    }
    readExactlyAt(fd.get(), head, sizeof head, 0, path);
    // The two counts follow the header lines: parameters, then locations. PltLayout throws error 3
    // for counts below 1 or a record too large to address.
    PltLayout layout(kindOfName(path), int32At(head + kCountsOffset),
                     int32At(head + kCountsOffset + 4), path);
    // For history files the header size includes the location table, so a file cut short inside
    // its names is rejected here.
    if (layout.headerSize() > size) {
        throw PltError(kNotOfType,
                       "File is not of indicated type (header larger than file): " + path);
    }
    // A history file's header lists its locations, so the file's length bounds their count.
    // A map file names its segments by number only: until it holds a complete time step,
    // nothing in the file backs the count, and every reader makes a name per segment.
    if (layout.kind() == FileKind::Map && layout.recordsIn(size) == 0 &&
        layout.nLocs() > kMaxSegmentsWithoutTimeStep) {
        throw PltError(kNotOfType, "File is not of indicated type (" +
                                       std::to_string(layout.nLocs()) +
                                       " segments and no time step): " + path);
    }
    // The constructor is private, so the object is built with new. Opened files are not writable,
    // so putFloats and putNextFloats reject them with error 14.
    std::unique_ptr<PltFile> file(new PltFile(path, std::move(fd), layout, false));
    // The header begins with four fixed-width lines: three run identification lines, then the time
    // reference line that define writes.
    for (size_t i = 0; i < 4; ++i) {
        file->lines_[i] =
            fixedWidth(std::string_view(head + i * kRunIdLength, kRunIdLength), kRunIdLength);
    }
    file->timeRef_ = TimeReference::parse(file->lines_[3]);
    return file;
}

std::unique_ptr<PltFile> PltFile::define(const std::string& path, const FileDefinition& def) {
    // Map files carry no location table, so their count comes from nSegments and locIds and
    // locNames go unused. For history files the count is locNames.size(), and headerBytes reads
    // locIds at the same indices, so locIds needs at least as many entries.
    const auto nLocs =
        def.kind == FileKind::Map ? static_cast<size_t>(def.nSegments) : def.locNames.size();
    constexpr size_t kMaxCount = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // Guards the casts to int32 below against wrapping. Zero counts pass here, and PltLayout then
    // rejects them with error 3.
    if (def.parNames.size() > kMaxCount || nLocs > kMaxCount) {
        throw interfaceError("Too many parameters or locations");
    }
    PltLayout layout(def.kind, static_cast<int32_t>(def.parNames.size()),
                     static_cast<int32_t>(nLocs), path);
    const TimeReference timeRef = TimeReference::forSpan(def.startJulian, def.endJulian);
    const std::array<std::string, 4> lines = {def.runIds[0], def.runIds[1], def.runIds[2],
                                              timeRef.line()};
    FileDescriptor fd =
        replaceFile(path, layout.headerBytes(lines, def.parNames, def.locIds, def.locNames));
    // Descriptions of an earlier file of this name do not belong to the new one.
    ::unlink(descriptionPathOf(path).c_str());
    // The unlink result is ignored, so a missing description file is no error. The new file starts
    // with written_ at 0, so the first record lands right after the header.
    std::unique_ptr<PltFile> file(new PltFile(path, std::move(fd), layout, true));
    // Stored padded, so headerLine returns the same bytes that open would read back from the file.
    for (size_t i = 0; i < 4; ++i) file->lines_[i] = fixedWidth(lines[i], kRunIdLength);
    file->timeRef_ = timeRef;
    return file;
}

// Recomputed from the current size on every call, so records appended later are seen and a
// trailing partial record is not counted.
uint64_t PltFile::recordCount() const { return layout_.recordsIn(fileSize(fd_.get(), path_)); }

// The interface counts times in int32; more records than that gives error 32.
int32_t PltFile::nTimes() const {
    const uint64_t records = recordCount();
    if (records > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw PltError(kTooManyTimes, "Too many time steps for the interface: " + path_);
    }
    return static_cast<int32_t>(records);
}

int32_t PltFile::countOf(int32_t kind) const {
    if (kind == kParameterKind) return layout_.nPars();
    if (kind == kLocationKind) return layout_.nLocs();
    throw interfaceError("Unknown kind " + std::to_string(kind) + " (1 parameters, 2 locations)");
}

// n must lie in 1..count for the given kind; an unknown kind throws from countOf first.
void PltFile::checkCount(int32_t n, int32_t kind) const {
    const int32_t count = countOf(kind);
    if (n < 1 || n > count) {
        throw interfaceError("Number " + std::to_string(n) + " out of range 1.." +
                             std::to_string(count) + ": " + path_);
    }
}

// Values travel as whole records of np * nl floats, so both counts must match the file exactly.
void PltFile::checkDimensions(int32_t np, int32_t nl) const {
    if (np != layout_.nPars() || nl != layout_.nLocs()) {
        throw interfaceError("Dimensions " + std::to_string(np) + " x " + std::to_string(nl) +
                             " differ from the file's " + std::to_string(layout_.nPars()) + " x " +
                             std::to_string(layout_.nLocs()) + ": " + path_);
    }
}

// Names are read in batches of kNamesPerRead to bound the buffer; n = 5000 reads 4096, then 904.
// Each name has NULs turned into blanks, and putSlot then cuts or pads it to the caller's width.
void PltFile::readParNames(int32_t n, char* block, int32_t width) const {
    checkCount(n, kParameterKind);
    checkBlock(block, width);
    std::vector<char> bytes;
    for (int32_t first = 0; first < n; first += kNamesPerRead) {
        const int32_t count = std::min(kNamesPerRead, n - first);
        bytes.resize(static_cast<size_t>(count) * kParNameLength);
        readExactlyAt(fd_.get(), bytes.data(), bytes.size(), layout_.parNameOffset(first), path_);
        for (int32_t i = 0; i < count; ++i) {
            std::string_view field(bytes.data() + static_cast<size_t>(i) * kParNameLength,
                                   kParNameLength);
            putSlot(block, width, first + i, fixedWidth(field, kParNameLength));
        }
    }
}

// Map files store no location names, so every slot is filled with blanks.
void PltFile::readLocNames(int32_t n, char* block, int32_t width) const {
    checkCount(n, kLocationKind);
    checkBlock(block, width);
    if (layout_.kind() == FileKind::Map) {
        for (int32_t i = 0; i < n; ++i) putSlot(block, width, i, {});
        return;
    }
    std::vector<char> bytes;
    for (int32_t first = 0; first < n; first += kNamesPerRead) {
        const int32_t count = std::min(kNamesPerRead, n - first);
        bytes.resize(static_cast<size_t>(count) * kLocEntryLength);
        readExactlyAt(fd_.get(), bytes.data(), bytes.size(), layout_.locEntryOffset(first), path_);
        for (int32_t i = 0; i < count; ++i) {
            // A history location entry is a 4-byte identifier followed by the name, hence the skip
            // of 4 bytes.
            std::string_view field(bytes.data() + static_cast<size_t>(i) * kLocEntryLength + 4,
                                   kLocNameLength);
            putSlot(block, width, first + i, fixedWidth(field, kLocNameLength));
        }
    }
}

void PltFile::readLocIds(int32_t n, int32_t* ids) const {
    checkCount(n, kLocationKind);
    if (ids == nullptr) throw interfaceError("No identifier array given");
    // Map segments have no stored identifiers and are numbered 1..n.
    if (layout_.kind() == FileKind::Map) {
        for (int32_t i = 0; i < n; ++i) ids[i] = i + 1;
        return;
    }
    std::vector<char> bytes;
    for (int32_t first = 0; first < n; first += kNamesPerRead) {
        const int32_t count = std::min(kNamesPerRead, n - first);
        bytes.resize(static_cast<size_t>(count) * kLocEntryLength);
        readExactlyAt(fd_.get(), bytes.data(), bytes.size(), layout_.locEntryOffset(first), path_);
        for (int32_t i = 0; i < count; ++i) {
            ids[first + i] = int32At(bytes.data() + static_cast<size_t>(i) * kLocEntryLength);
        }
    }
}

// Here n is bounded by the records present, not by a header count; asking for more than the file
// holds gives error 21.
void PltFile::readTimes(int32_t n, double* julians) const {
    if (julians == nullptr) throw interfaceError("No time array given");
    if (n < 1) throw interfaceError("Number of times below 1: " + std::to_string(n));
    const uint64_t records = recordCount();
    if (static_cast<uint64_t>(n) > records) {
        throw PltError(kUnexpectedEof, "File has " + std::to_string(records) + " time steps, not " +
                                           std::to_string(n) + ": " + path_);
    }
    const uint64_t recordSize = layout_.recordSize();
    // Large records: one 4-byte read per record, so no value bytes are read.
    if (recordSize > kSmallRecord) {
        for (int32_t i = 0; i < n; ++i) {
            char bytes[4];
            readExactlyAt(fd_.get(), bytes, 4, layout_.recordOffset(i), path_);
            julians[i] = timeRef_.julianOf(int32At(bytes));
        }
        return;
    }
    // Small records: every page holds times anyway, so read whole blocks of records.
    const uint64_t perBlock = std::max<uint64_t>(1, kTimeBlockBytes / recordSize);
    std::vector<char> bytes;
    for (uint64_t first = 0; first < static_cast<uint64_t>(n); first += perBlock) {
        const uint64_t count = std::min<uint64_t>(perBlock, static_cast<uint64_t>(n) - first);
        // The read stops at the last needed time: count - 1 whole records plus 4 bytes. For
        // example, recordSize 404 and count 3 read 812 bytes, with times at offsets 0, 404 and
        // 808.
        bytes.resize((count - 1) * recordSize + 4);
        readExactlyAt(fd_.get(), bytes.data(), bytes.size(), layout_.recordOffset(first), path_);
        for (uint64_t i = 0; i < count; ++i) {
            // Times are stored as int32 in the file's own unit and converted to Julian by the time
            // reference.
            julians[first + i] = timeRef_.julianOf(int32At(bytes.data() + i * recordSize));
        }
    }
}

std::string PltFile::headerLine(int32_t line) const {
    // Lines are numbered 1..4; the stored copy is already padded to full width.
    if (line < 1 || line > 4)
        throw interfaceError("Header line " + std::to_string(line) + " (1..4)");
    return lines_[static_cast<size_t>(line - 1)];
}

void PltFile::readDescriptions(int32_t kind, int32_t n, char* block, int32_t width) const {
    checkCount(n, kind);
    checkBlock(block, width);
    // Only the requested kind gets a count; the other kind gets 0.
    const Descriptions all = zevozuv::readDescriptions(
        descriptionPathOf(path_), kind == kParameterKind ? n : 0, kind == kLocationKind ? n : 0);
    const auto& texts = kind == kParameterKind ? all.parameters : all.locations;
    for (int32_t i = 0; i < n; ++i) {
        auto found = texts.find(i + 1);
        // Positions are 1-based; a position with no stored text gets a blank slot.
        putSlot(block, width, i, found == texts.end() ? std::string_view() : found->second);
    }
}

// Read-modify-write of the whole description file: both kinds are read with their full counts,
// positions 1..texts.size() of one kind are replaced, and everything is written back. Positions
// beyond texts.size() keep their texts.
void PltFile::addDescriptions(int32_t kind, std::span<const std::string> texts) const {
    // texts.size() must lie in 1..count, so an empty span is an error.
    checkCount(static_cast<int32_t>(texts.size()), kind);
    const std::string dscPath = descriptionPathOf(path_);
    Descriptions all = zevozuv::readDescriptions(dscPath, layout_.nPars(), layout_.nLocs());
    auto& target = kind == kParameterKind ? all.parameters : all.locations;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t position = static_cast<int32_t>(i + 1);
        // A blank or empty text removes the entry instead of storing blanks.
        if (trimBlanks(texts[i]).empty()) {
            target.erase(position);
        } else {
            target[position] = texts[i];
        }
    }
    writeDescriptions(dscPath, all);
}

// A record is a 4-byte time followed by nPars * nLocs floats, read straight into the caller's
// buffer. nextRecord_ advances only after both reads succeed, so after a failure the same record
// is read again.
void PltFile::readNext(int32_t np, int32_t nl, double* julian, float* values) {
    if (julian == nullptr || values == nullptr) throw interfaceError("No result buffer given");
    checkDimensions(np, nl);
    // The record count is re-read on every call, so records appended after opening can be read.
    if (nextRecord_ >= recordCount()) {
        throw PltError(kUnexpectedEof,
                       "No time step after number " + std::to_string(nextRecord_) + ": " + path_);
    }
    const uint64_t offset = layout_.recordOffset(nextRecord_);
    char timeBytes[4];
    readExactlyAt(fd_.get(), timeBytes, 4, offset, path_);
    readExactlyAt(fd_.get(), values, layout_.valuesPerRecord() * sizeof(float), offset + 4, path_);
    *julian = timeRef_.julianOf(int32At(timeBytes));
    ++nextRecord_;
}

void PltFile::readSelection(std::span<const int32_t> pars, std::span<const int32_t> locs,
                            std::span<const int32_t> times, float* values) const {
    // The current record count is passed so that the selection can be checked against the records
    // present.
    zevozuv::readSelection(fd_.get(), path_, layout_, recordCount(), pars, locs, times, values);
}

void PltFile::putFloats(double julian, int32_t np, int32_t nl, const float* values) {
    if (!writable_) throw PltError(kAccessDenied, "File is open for reading only: " + path_);
    if (values == nullptr) throw interfaceError("No values given");
    checkDimensions(np, nl);
    // The time reference converts the Julian date into the file's int32 time unit.
    append(timeRef_.timeOf(julian), values);
}

void PltFile::putNextFloats(int32_t np, int32_t nl, const float* values) {
    if (!writable_) throw PltError(kAccessDenied, "File is open for reading only: " + path_);
    if (values == nullptr) throw interfaceError("No values given");
    checkDimensions(np, nl);
    int64_t time = 0;
    // Continues the last step: times 10 and 15 give 20. With one earlier record the next time is
    // last + 1, and with none it is 0. The arithmetic is 64-bit so that results outside int32 can
    // be detected below.
    if (lastTime_ && previousTime_) {
        time = 2 * static_cast<int64_t>(*lastTime_) - *previousTime_;
    } else if (lastTime_) {
        time = static_cast<int64_t>(*lastTime_) + 1;
    }
    // Error 40 when the extrapolated time leaves the int32 range.
    if (time < std::numeric_limits<int32_t>::min() || time > std::numeric_limits<int32_t>::max()) {
        throw PltError(kBadDateTime, "Next time step does not fit the file's time unit: " + path_);
    }
    append(static_cast<int32_t>(time), values);
}

void PltFile::append(int32_t time, const float* values) {
    // The offset comes from written_, not from the file's size, so each record follows the last
    // one this object wrote.
    const uint64_t offset = layout_.recordOffset(written_);
    try {
        // Time and values go out together from two buffers, with no copy into one record.
        writeAllAt(fd_.get(), &time, sizeof time, values, layout_.valuesPerRecord() * sizeof(float),
                   offset, path_);
    } catch (...) {
        // Leave no partial record behind.
        if (::ftruncate(fd_.get(), static_cast<off_t>(offset)) != 0) {
            // Nothing more to do: the error being reported is the write's.
        }
        throw;
    }
    // Counters and times change only after a successful write, so a failed append leaves the next
    // offset and the extrapolation as they were.
    ++written_;
    previousTime_ = lastTime_;
    lastTime_ = time;
}

}  // namespace zevozuv
