// Thin, checked wrappers around the POSIX file calls the library needs: opening for reading
// without blocking on special files, positioned reads and writes with 64-bit offsets, and
// replacing a file atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevozuv {

// Owns a file descriptor.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    int release();

  private:
    int fd_ = -1;
};

// Opens an existing regular file for reading; 10 when it is missing, 3 when it is no regular
// file (a folder, a pipe, a device), 14 when it may not be read.
FileDescriptor openForReading(const std::string& path);

// The current size of an open file.
uint64_t fileSize(int fd, const std::string& path);

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
size_t readAt(int fd, void* buffer, size_t length, uint64_t offset, const std::string& path);

// Reads exactly `length` bytes at `offset`; a file that ends earlier is error 21.
void readExactlyAt(int fd, void* buffer, size_t length, uint64_t offset, const std::string& path);

// Writes all of `length` bytes at `offset` (one call unless the system splits it).
void writeAllAt(int fd, const void* buffer, size_t length, uint64_t offset,
                const std::string& path);

// Writes `head` followed by `tail` at `offset`, in one call unless the system splits it.
void writeAllAt(int fd, const void* head, size_t headLength, const void* tail, size_t tailLength,
                uint64_t offset, const std::string& path);

// Writes `content` to a new file beside `path` and renames it over `path`, so that readers see
// the old file or the complete new one. A symbolic link at `path` is followed. Returns the new
// file opened for reading and writing.
FileDescriptor replaceFile(const std::string& path, std::string_view content);

}  // namespace zevozuv
