// Whole-file reads and atomic replacement (see FileAccess.h).
#include "platform/ini/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

namespace kyd::platform::profile {

namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes at most once: fd_ becomes -1 whatever ::close returns, so a later call (such as the
    // destructor's) returns true without closing again. The result is that of ::close, so an error
    // reported only at close is seen.
    bool close() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

  private:
    int fd_;
};

// Loops because write may take only part of the data; each pass drops the bytes already written.
// Example: 10 bytes, write takes 6, the next pass writes the other 4. EINTR retries; any other
// error returns false with part of the data possibly written.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A hidden name (leading dot) built from the target's name, the process id, a per-process counter
// and a random number below 1000000, so writers in different processes and threads seldom collide.
// A collision that does happen is caught by O_EXCL in createTemporary.
std::string temporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    // thread_local: each thread has its own generator, seeded once, so no lock is needed.
    thread_local std::mt19937 random{std::random_device{}()};
    return "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
}

// Opens a fresh temporary file beside the target; fills `path` with its name.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& path) {
    // O_EXCL makes open fail with EEXIST when the name is taken, so an existing file is never
    // reused. On EEXIST a new name is tried, up to 100 times. Any other error returns -1 at once,
    // with errno still set. The mode 0666 is narrowed by the umask.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = target.parent_path() / temporaryName(target);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Flushes the folder so the rename itself is on disk. A folder that cannot be opened is skipped,
// and the result of fsync is not checked.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

FileContent readWholeFile(const std::filesystem::path& file) {
    FileContent result;
    // O_NONBLOCK keeps a named pipe from blocking the open; it is rejected below.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        // ENOTDIR means a path component is not a folder, so no such file can exist there; it
        // counts as Missing, like ENOENT.
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileContent::Status::Missing
                                                              : FileContent::Status::Failed;
        return result;
    }
    struct stat info {};
    // fstat on the open descriptor checks the very file that was opened, whatever happens to the
    // path later.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = FileContent::Status::Failed;
        return result;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileSize) {
        result.status = FileContent::Status::Failed;
        return result;
    }
    // Memory follows the bytes actually read, even when the file changes meanwhile.
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    // The limit is checked again on every chunk because the file may grow after fstat.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileContent::Status::Failed;
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        if (result.bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsFileSize) {
            result.status = FileContent::Status::Failed;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    result.status = FileContent::Status::Ok;
    return result;
}

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::error_code ec;
    std::filesystem::path target = file;
    // For a symbolic link, the path it points to is resolved, so that file is replaced and the
    // link stays. weakly_canonical also accepts a link whose target does not exist yet.
    if (std::filesystem::is_symlink(target, ec)) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
    }
    if (target.filename().empty()) return false;
    // A bare name gets "." as its folder. Example: "a.ini" becomes "./a.ini", so the temporary
    // file and syncFolder get a non-empty folder.
    if (target.parent_path().empty()) target = std::filesystem::path(".") / target;

    struct stat original {};
    // A failing stat counts as "no file", and the new file keeps the mode given at creation.
    const bool existed = ::stat(target.c_str(), &original) == 0;
    if (existed && !S_ISREG(original.st_mode)) return false;
    // A file the user may not write stays as it is, although the folder would allow a rename.
    if (existed && ::access(target.c_str(), W_OK) != 0) return false;

    std::filesystem::path temporary;
    FileDescriptor fd(createTemporary(target, temporary));
    if (!fd.valid()) return false;

    bool ok = writeAll(fd.get(), content);
    if (ok && existed) {
        // 07777 keeps the permission bits together with the set-ID and sticky bits.
        ok = ::fchmod(fd.get(), original.st_mode & 07777) == 0;
        // Keeping the owner only works with the rights to do so; not an error otherwise.
        if (ok && ::fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
            ::fchmod(fd.get(), original.st_mode & 0777);
        }
    }
    // fsync comes before rename, so the name never points at data that is not yet on disk.
    ok = ok && ::fsync(fd.get()) == 0;
    // fd.close() is written first so it runs even when ok is already false; the descriptor is then
    // closed before any unlink.
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    // Any failed step removes the temporary file. The target is untouched on every failure path
    // because rename is the last step.
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

}  // namespace kyd::platform::profile
