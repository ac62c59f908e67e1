// Temporary files and folders of the export writers, committed by rename.
#include "viewer/dataset/ReplacementFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace kyd::dataset {

namespace {

constexpr std::size_t kNamePartLength = 180;

// A name no other export of this or another process uses at the same time.
std::string uniqueSuffix() {
    // The counter is shared by every ReplacementFile and TemporaryFolder of the process, and it is
    // atomic so that threads never draw the same number. Together with the process number it gives
    // names such as "1234-0" and then "1234-1", which differ from the names of any other running
    // process.
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// A bare file name has an empty parent. Using "." puts the temporary file in the current folder,
// beside the target, so the later rename stays in one folder.
fs::path folderOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// ownerOf tests kFolderMark first because kFolderMark begins with kFileMark. A file mark follows
// the target's name, while a folder mark starts the name.
constexpr const char* kFileMark = ".kyd-";
constexpr const char* kFolderMark = ".kyd-export-";
// What a database engine may add beside a file it works on.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Errors are swallowed, so a companion that was never made is not a failure.
void removeCompanions(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : kCompanionSuffixes) fs::remove(fs::path(file.string() + suffix), ec);
}

// The process number in a temporary name ("<mark><pid>-<n>..."), when the
// name is one of ours.
std::optional<pid_t> ownerOf(const std::string& name) {
    std::size_t start;
    // Example: ".data.plt.kyd-1234-5.tmp-journal" has its last mark at position 9. ".tmp" follows
    // the mark, and the rest, "-journal", is a companion suffix, so parsing starts at "1234".
    if (name.rfind(kFolderMark, 0) == 0) {
        start = std::strlen(kFolderMark);
    } else {
        if (name.empty() || name[0] != '.') return std::nullopt;
        // rfind takes the last mark, because the target's own name may contain ".kyd-" as well.
        const std::size_t mark = name.rfind(kFileMark);
        if (mark == std::string::npos || mark == 0) return std::nullopt;
        const std::size_t tmp = name.find(".tmp", mark);
        if (tmp == std::string::npos) return std::nullopt;
        const std::string rest = name.substr(tmp + 4);
        bool companion = rest.empty();
        for (const char* suffix : kCompanionSuffixes) companion = companion || rest == suffix;
        if (!companion) return std::nullopt;
        start = mark + std::strlen(kFileMark);
    }
    long pid = 0;
    std::size_t i = start;
    // Digits stop being read once the number reaches 1e9, so it cannot overflow. The next digit
    // then fails the '-' test, and the name is rejected.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1'000'000'000)
        pid = pid * 10 + (name[i++] - '0');
    // At least one digit, a '-' after the digits and a positive number are all required. A name
    // such as ".kyd-export-0-3" is not ours.
    if (i == start || i >= name.size() || name[i] != '-' || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Signal 0 only checks that the process exists. Only ESRCH counts as gone; EPERM, a live process
// of another user, keeps its files.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

bool isReadOnlyTarget(const fs::path& target) {
    struct stat info {};
    // stat follows links. A missing or non-regular target gives false, so a new target can be
    // written.
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // A target with no write bit for anyone has already returned true, even for a privileged
    // process. Here only EACCES counts; other errors, such as a read-only file system, give false.
    return ::access(target.c_str(), W_OK) != 0 && errno == EACCES;
}

std::string accessDeniedText(const std::string& target) {
    return "Access denied: '" + target + "' is read-only; it was not replaced";
}

void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<pid_t> owner = ownerOf(name);
        // Names that are not ours are skipped, as are names of this process (an export of it may
        // be running) and names whose owner is alive. Iteration errors end the scan quietly.
        if (!owner || *owner == ::getpid() || !processIsGone(*owner)) continue;
        std::error_code removeError;
        if (name.rfind(kFolderMark, 0) == 0)
            fs::remove_all(it->path(), removeError);
        else
            fs::remove(it->path(), removeError);
    }
}

std::string withTargetName(std::string text, const std::string& temporary,
                           const std::string& target) {
    if (temporary.empty()) return text;
    // The search resumes after the inserted target, so a target that itself contains the temporary
    // path is not replaced again. An empty temporary is refused because find("") matches
    // everywhere.
    for (std::size_t at = text.find(temporary); at != std::string::npos;
         at = text.find(temporary, at + target.size()))
        text.replace(at, temporary.size(), target);
    return text;
}

std::string fileErrorText(const std::string& action, const fs::path& path,
                          const std::string& reason) {
    return action + " '" + path.string() + "': " + reason;
}

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
    // Part of the target's name, short enough that the temporary name stays a
    // valid file name however long the target's is.
    std::string name = target_.filename().string();
    if (name.size() > kNamePartLength) name.resize(kNamePartLength);
    // Example: "/d/run.plt" becomes "/d/.run.plt.kyd-1234-0.tmp", a hidden name in the same
    // folder.
    temporary_ = folderOf(target_) / ("." + name + kFileMark + uniqueSuffix() + ".tmp");
    removeStaleTemporaries(folderOf(target_));
}

ReplacementFile::~ReplacementFile() {
    std::error_code ec;
    // After a commit the temporary name no longer exists, so it is not removed.
    if (!committed_) fs::remove(temporary_, ec);
    // A database engine's journal may outlive the file it belonged to.
    removeCompanions(temporary_);
}

void ReplacementFile::commit() {
    replaceByRename(temporary_, target_);
    // This is set only after replaceByRename returns. When the rename throws, the destructor
    // removes the temporary file.
    committed_ = true;
}

TemporaryFolder::TemporaryFolder(const fs::path& parent)
    : path_(parent / (kFolderMark + uniqueSuffix())) {
    removeStaleTemporaries(parent);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    // Errors are ignored, so a folder that was never created is not a failure.
    fs::remove_all(path_, ec);
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(fileErrorText("Cannot open", file, std::strerror(errno)));
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, which may change it.
    const int error = errno;
    ::close(fd);
    if (!synced)
        throw std::runtime_error(fileErrorText("Cannot write", file, std::strerror(error)));
}

void replaceByRename(const fs::path& from, const fs::path& to) {
    try {
        // The data reaches the disk before the rename makes it the target.
        syncFile(from);
    } catch (const std::runtime_error& e) {
        // The temporary file is the program's business: the message names the target.
        throw std::runtime_error(withTargetName(e.what(), from.string(), to.string()));
    }
    std::error_code ec;
    const fs::file_status old = fs::status(to, ec);
    // Permissions are copied only from an existing regular target, and a failure to copy them is
    // ignored.
    if (!ec && fs::is_regular_file(old))
        fs::permissions(from, old.permissions(), fs::perm_options::replace, ec);
    // When rename fails, from is left in place for the destructor and the target keeps its
    // content.
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error(fileErrorText("Cannot replace", to, std::strerror(errno)));
}

}  // namespace kyd::dataset
