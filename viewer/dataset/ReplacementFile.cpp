// Temporary files and folders of the export writers, committed by rename.
#include "viewer/dataset/ReplacementFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace kyd::dataset {

namespace {

constexpr std::size_t kNamePartLength = 180;

// A name no other export of this or another process uses at the same time.
std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

fs::path folderOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::string fileErrorText(const std::string& action, const fs::path& path,
                          const std::string& reason) {
    return action + " '" + path.string() + "': " + reason;
}

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
    // Part of the target's name, short enough that the temporary name stays a
    // valid file name however long the target's is.
    std::string name = target_.filename().string();
    if (name.size() > kNamePartLength) name.resize(kNamePartLength);
    temporary_ = folderOf(target_) / ("." + name + ".kyd-" + uniqueSuffix() + ".tmp");
}

ReplacementFile::~ReplacementFile() {
    if (committed_) return;
    std::error_code ec;
    fs::remove(temporary_, ec);
}

void ReplacementFile::commit() {
    replaceByRename(temporary_, target_);
    committed_ = true;
}

TemporaryFolder::TemporaryFolder(const fs::path& parent)
    : path_(parent / (".kyd-export-" + uniqueSuffix())) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(fileErrorText("Cannot open", file, std::strerror(errno)));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced)
        throw std::runtime_error(fileErrorText("Cannot write", file, std::strerror(error)));
}

void replaceByRename(const fs::path& from, const fs::path& to) {
    syncFile(from);
    std::error_code ec;
    const fs::file_status old = fs::status(to, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(from, old.permissions(), fs::perm_options::replace, ec);
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error(fileErrorText("Cannot replace", to, std::strerror(errno)));
}

}  // namespace kyd::dataset
