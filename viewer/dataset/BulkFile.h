// A file written from large buffers: the caller fills one while a background
// thread writes the other. Full buffers go to the disk past the system's page
// cache where the file system takes such writes: gigabytes written through
// the cache cost the copy into it and then wait for it to be flushed, which
// more than doubles the time. The last buffer (all of a small file), and
// every write of a file system without them, goes the usual way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

namespace kyd::dataset {

class BulkFile {
  public:
    // The most a caller may reserve at once.
    static constexpr std::size_t kMaxReserve = std::size_t{1} << 20;

    // Opens the existing file for writing from its start (its bytes stay until
    // written over). Throws std::runtime_error with a readable text on failure.
    explicit BulkFile(const std::filesystem::path& file);
    // Waits for the writing thread; closes the file.
    ~BulkFile();
    BulkFile(const BulkFile&) = delete;
    BulkFile& operator=(const BulkFile&) = delete;

    // Room for `bytes` (at most kMaxReserve) after what was appended; commit
    // says how many were filled. Throws what an earlier write failed with.
    char* reserve(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes) flush();
        return at_;
    }
    void commit(std::size_t bytes) { at_ += bytes; }

    // Writes what was appended; then writes `size` bytes at `offset`
    // (within what was written); closes the file. Throws on failure.
    void finish(std::uint64_t offset = 0, const void* patch = nullptr, std::size_t size = 0);

  private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    void flush();
    void wait();
    // On the writing thread.
    void writeBlocks(const char* data, std::size_t size, std::uint64_t offset);
    void writeCached(const char* data, std::size_t size, std::uint64_t offset);

    std::filesystem::path file_;
    int fd_ = -1;
    std::atomic<int> direct_{-1};  // past the page cache, -1 without
    std::unique_ptr<char, Free> buffers_[2];
    int current_ = 0;
    char *begin_ = nullptr, *at_ = nullptr, *end_ = nullptr;
    std::uint64_t written_ = 0;  // the file offset of begin_
    std::uint64_t started_ = 0;  // cached bytes the disk was told to start on
    std::future<void> writing_;
};

}  // namespace kyd::dataset
