// The files the reader library keeps open between calls.
#include "platform/tarvokyd/OpenFiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include "platform/zevozuv/PltFile.h"

namespace tarvokyd {

namespace {

// What tells one state of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // status change (also permissions, links), nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Nothing for what is no regular file: opening it reports why.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                        nanoseconds(st.st_ctim)};
}

// The last few files opened, the latest first. Kept files hold a descriptor each.
class OpenFileList {
  public:
    static constexpr size_t kFiles = 4;

    std::shared_ptr<const zevozuv::PltFile> find(const std::string& path,
                                                 const FileIdentity& identity) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->path != path) continue;
            if (!(it->identity == identity)) {
                // Another state of the file: its descriptor is of no further use.
                entries_.erase(it);
                return nullptr;
            }
            entries_.splice(entries_.begin(), entries_, it);
            return it->file;
        }
        return nullptr;
    }

    void add(const std::string& path, const FileIdentity& identity,
             std::shared_ptr<const zevozuv::PltFile> file) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.remove_if([&](const Entry& e) { return e.path == path; });
        entries_.push_front(Entry{path, identity, std::move(file)});
        if (entries_.size() > kFiles) entries_.pop_back();
    }

    void forget(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.remove_if([&](const Entry& e) { return e.path == path; });
    }

  private:
    struct Entry {
        std::string path;
        FileIdentity identity;
        std::shared_ptr<const zevozuv::PltFile> file;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

OpenFileList& openFiles() {
    static OpenFileList list;
    return list;
}

}  // namespace

std::shared_ptr<const zevozuv::PltFile> openFile(const std::string& path) {
    // The identity is taken before opening: a file that changes meanwhile no longer matches
    // it at the next call and is opened again then.
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity) {
        openFiles().forget(path);
        return zevozuv::PltFile::open(path);
    }
    if (auto kept = openFiles().find(path, *identity)) return kept;
    std::shared_ptr<const zevozuv::PltFile> file = zevozuv::PltFile::open(path);
    openFiles().add(path, *identity, file);
    return file;
}

}  // namespace tarvokyd
