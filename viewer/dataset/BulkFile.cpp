// Writing a large file from buffers, past the page cache where possible.
#include "viewer/dataset/BulkFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "viewer/dataset/ReplacementFile.h"

namespace kyd::dataset {

namespace {

// Writes past the page cache start and end on such a boundary of the file and
// of memory, and are whole such blocks.
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kBufferBytes = std::size_t{8} << 20;
// Cached writes: the disk is told to start on them every so often, so that the
// flush before the file replaces its target has little left to do.
constexpr std::uint64_t kStartBytes = std::uint64_t{32} << 20;

static_assert(kBufferBytes % kBlock == 0 && BulkFile::kMaxReserve + kBlock <= kBufferBytes);

// Writes all of data at offset; false with errno set when a write fails, with
// data, size and offset telling what is left.
bool writeAll(int fd, const char*& data, std::size_t& size, std::uint64_t& offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

BulkFile::BulkFile(const std::filesystem::path& file) : file_(file) {
    for (auto& buffer : buffers_) {
        buffer.reset(static_cast<char*>(std::aligned_alloc(kBlock, kBufferBytes)));
        if (!buffer)
            throw std::runtime_error(
                fileErrorText("Not enough memory to write", file, "no room for the write buffers"));
    }
    begin_ = at_ = buffers_[0].get();
    end_ = begin_ + kBufferBytes;
    fd_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error(fileErrorText("Cannot open", file, std::strerror(errno)));
    // A file system without such writes refuses the opening (or, later, a write).
    direct_ = ::open(file.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
}

BulkFile::~BulkFile() {
    try {
        wait();
    } catch (...) {
        // Failing anyway: the caller reports the first failure.
    }
    if (const int direct = direct_.exchange(-1); direct >= 0) ::close(direct);
    if (fd_ >= 0) ::close(fd_);
}

void BulkFile::flush() {
    const auto size = static_cast<std::size_t>(at_ - begin_);
    const std::size_t whole = size - size % kBlock;
    wait();
    if (whole > 0) {
        const char* data = begin_;
        const std::uint64_t offset = written_;
        writing_ = std::async(std::launch::async,
                              [this, data, whole, offset] { writeBlocks(data, whole, offset); });
    }
    // The part of a block left over starts the other buffer.
    char* next = buffers_[current_ ^ 1].get();
    std::memcpy(next, begin_ + whole, size - whole);
    current_ ^= 1;
    written_ += whole;
    begin_ = next;
    at_ = next + (size - whole);
    end_ = next + kBufferBytes;
}

void BulkFile::wait() {
    if (writing_.valid()) writing_.get();
}

void BulkFile::writeBlocks(const char* data, std::size_t size, std::uint64_t offset) {
    if (const int direct = direct_.load(); direct >= 0) {
        if (writeAll(direct, data, size, offset)) return;
        if (errno != EINVAL)
            throw std::runtime_error(fileErrorText("Cannot write", file_, std::strerror(errno)));
        // The file system takes no such writes after all: the rest goes cached.
        if (direct_.exchange(-1) >= 0) ::close(direct);
    }
    writeCached(data, size, offset);
}

void BulkFile::writeCached(const char* data, std::size_t size, std::uint64_t offset) {
    if (!writeAll(fd_, data, size, offset))
        throw std::runtime_error(fileErrorText("Cannot write", file_, std::strerror(errno)));
    if (offset > started_ && offset - started_ >= kStartBytes) {
        ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(offset - started_),
                          SYNC_FILE_RANGE_WRITE);
        started_ = offset;
    }
}

void BulkFile::finish(std::uint64_t offset, const void* patch, std::size_t size) {
    wait();
    // The last buffer goes cached: a small file never waits for the disk here.
    const auto left = static_cast<std::size_t>(at_ - begin_);
    writeCached(begin_, left, written_);
    written_ += left;
    at_ = begin_;
    const char* bytes = static_cast<const char*>(patch);
    if (patch && !writeAll(fd_, bytes, size, offset))
        throw std::runtime_error(fileErrorText("Cannot write", file_, std::strerror(errno)));
    if (const int direct = direct_.exchange(-1); direct >= 0) ::close(direct);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw std::runtime_error(fileErrorText("Cannot write", file_, std::strerror(errno)));
}

}  // namespace kyd::dataset
