// Checked POSIX file calls with 64-bit offsets.
#include "platform/zevozuv/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/zevozuv/PltError.h"

namespace zevozuv {

// toOffset and the casts to off_t rely on off_t being 64 bits wide.
static_assert(sizeof(off_t) == 8, "64-bit file offsets are required");

namespace {

// pread/pwrite move at most this much in one call on Linux.
constexpr size_t kMaxTransfer = 0x7ffff000;

// pread and pwrite take a signed off_t, so offsets above INT64_MAX are refused rather than wrapped
// to negative values.
off_t toOffset(uint64_t offset, const std::string& path) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        throw PltError(kNotOfType, "File offset out of range: " + path);
    }
    return static_cast<off_t>(offset);
}

// The file a symbolic link points to, so that replacing keeps the link.
std::string followLink(const std::string& path) {
    struct stat st;
    // Only a path that is itself a symbolic link is resolved. If it is not a link, or lstat fails,
    // the path is used unchanged.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // realpath resolves the whole chain of links and allocates the result, which must be freed. If
    // it fails, the link itself is what gets replaced.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

}  // namespace

// The self check stops a move onto itself from closing its own descriptor. Otherwise the old
// descriptor is closed before taking the other's, which is left at -1.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor to the caller, who must close it; this object then owns nothing.
int FileDescriptor::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

FileDescriptor openForReading(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw errorFromErrno(errno, "Cannot open", path, false);
    struct stat st;
    if (fstat(fd.get(), &st) != 0) throw errorFromErrno(errno, "Cannot examine", path, false);
    // Directories, devices, FIFOs and sockets are refused. The check is made after opening, so it
    // applies to the object actually opened.
    if (!S_ISREG(st.st_mode)) throw PltError(kNotOfType, "Not a regular file: " + path);
    int flags = fcntl(fd.get(), F_GETFL);
    // Blocking mode is restored for the later reads. If F_GETFL fails, the flags are left as they
    // are.
    if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

uint64_t fileSize(int fd, const std::string& path) {
    struct stat st;
    if (fstat(fd, &st) != 0) throw errorFromErrno(errno, "Cannot examine", path, false);
    // A negative size is reported as 0.
    return st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
}

size_t readAt(int fd, void* buffer, size_t length, uint64_t offset, const std::string& path) {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        // Each call moves at most kMaxTransfer bytes, so a request of 3 GiB takes at least two
        // calls.
        size_t chunk = length - done < kMaxTransfer ? length - done : kMaxTransfer;
        ssize_t got = ::pread(fd, out + done, chunk, toOffset(offset + done, path));
        if (got < 0) {
            // An interrupted call is retried with the same arguments.
            if (errno == EINTR) continue;
            throw errorFromErrno(errno, "Read error", path, false);
        }
        // End of file ends the loop early, so the result may be shorter than length.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void readExactlyAt(int fd, void* buffer, size_t length, uint64_t offset, const std::string& path) {
    // Unlike readAt, this treats a short read as an error.
    if (readAt(fd, buffer, length, offset, path) != length) {
        throw PltError(kUnexpectedEof, "Unexpected end of file: " + path);
    }
}

void writeAllAt(int fd, const void* buffer, size_t length, uint64_t offset,
                const std::string& path) {
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < length) {
        size_t chunk = length - done < kMaxTransfer ? length - done : kMaxTransfer;
        ssize_t put = ::pwrite(fd, in + done, chunk, toOffset(offset + done, path));
        if (put < 0) {
            if (errno == EINTR) continue;
            throw errorFromErrno(errno, "Write error", path, true);
        }
        // A write that makes no progress would loop forever, so it is reported as a full disk.
        if (put == 0) throw errorFromErrno(ENOSPC, "Write error", path, true);
        done += static_cast<size_t>(put);
    }
}

void writeAllAt(int fd, const void* head, size_t headLength, const void* tail, size_t tailLength,
                uint64_t offset, const std::string& path) {
    struct iovec parts[2] = {{const_cast<void*>(head), headLength},
                             {const_cast<void*>(tail), tailLength}};
    ssize_t put;
    do {
        // Both pieces go out in one call where possible, and a partial result is finished below.
        put = ::pwritev(fd, parts, 2, toOffset(offset, path));
    } while (put < 0 && errno == EINTR);
    if (put < 0) throw errorFromErrno(errno, "Write error", path, true);
    // The rest of a split write, if any.
    size_t done = static_cast<size_t>(put);
    // For example, with a head of 10 bytes and a tail of 5: if 4 bytes were written, the other 6
    // head bytes go to offset 4 and then all 5 tail bytes to offset 10. If 12 were written, only
    // the last 3 tail bytes go to offset 12.
    if (done < headLength) {
        writeAllAt(fd, static_cast<const char*>(head) + done, headLength - done, offset + done,
                   path);
        done = headLength;
    }
    size_t tailDone = done - headLength;
    if (tailDone < tailLength) {
        writeAllAt(fd, static_cast<const char*>(tail) + tailDone, tailLength - tailDone,
                   offset + done, path);
    }
}

FileDescriptor replaceFile(const std::string& path, std::string_view content) {
    static std::atomic<unsigned> counter{0};
    const std::string target = followLink(path);
    const std::string temp =
        target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // O_EXCL makes the open fail rather than reuse a file that already has this name.
    FileDescriptor fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) throw errorFromErrno(errno, "Cannot create", path, true);
    try {
        writeAllAt(fd.get(), content.data(), content.size(), 0, path);
        // rename puts the new file in place under the target name, so readers see either the old
        // or the new content.
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            throw errorFromErrno(errno, "Cannot replace", path, true);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        // The temporary is already unlinked at this point, so a failure leaves the old file as it
        // was.
        throw;
    }
    // The descriptor stays open on the new file, which now has the target name.
    return fd;
}

}  // namespace zevozuv
