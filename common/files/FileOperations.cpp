// File-system operations on std::filesystem.
#include "common/files/FileOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/strings/Like.h"
#include "platform/com/ComError.h"

namespace fs = std::filesystem;

namespace kyd::vitrum {

namespace {

// Only "*" and "?" make a name a pattern.
bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool nameMatches(const std::string& name, const std::string& pattern) {
    // The match-all patterns skip like; both also match names without a dot.
    if (pattern == "*.*" || pattern == "*") return true;
    // Only "*" and "?" are wildcards in file patterns: brackets and "#" are literal.
    std::string escaped;
    for (char c : pattern) {
        if (c == '[' || c == '#') {
            escaped += '[';
            escaped += c;
            escaped += ']';
        } else {
            escaped += c;
        }
    }
    // For example, "v#1[a]" becomes "v[#]1[[]a]" before matching.
    return text::like(name, escaped);
}

fs::path freeName(const fs::path& wanted) {
    std::error_code ec;
    if (!fs::exists(wanted, ec)) return wanted;
    for (int n = 2; n < 10000; ++n) {
        fs::path candidate = wanted.parent_path() /
                             (wanted.stem().string() + " (" + std::to_string(n) + ")" + wanted.extension().string());
        if (!fs::exists(candidate, ec)) return candidate;
    }
    // When every numbered name from 2 to 9999 is taken, the wanted name itself is returned.
    return wanted;
}

std::vector<fs::path> sources(const std::string& source) {
    const std::string native = nativePath(source);
    fs::path p(native);
    std::vector<fs::path> out;
    // A wildcard in the last part expands to the matching entries of its folder, "." when no
    // folder is given.
    if (hasWildcard(p.filename().string())) {
        const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
        for (const auto& name : matchingEntries(native)) out.push_back(dir / name);
    } else {
        std::error_code ec;
        // A missing plain path gives an empty list, so the operation does nothing and raises no
        // error.
        if (fs::exists(p, ec)) out.push_back(p);
    }
    return out;
}

fs::path destinationFor(const fs::path& source, const fs::path& target, std::size_t sourceCount, std::int32_t flags) {
    std::error_code ec;
    fs::path dest = target;
    // Into a folder, or with several sources, each entry keeps its own name. A single source with
    // a target that is not a folder takes the target as its new name.
    if (fs::is_directory(target, ec) || sourceCount > 1) dest = target / source.filename();
    // Bit 8 is RenameOnCollision, which picks a numbered free name instead of overwriting.
    if ((flags & 8) != 0) dest = freeName(dest);
    return dest;
}

void fail(const std::string& what, const std::error_code& ec) {
    // Every failure here becomes ComError 75, carrying the system's message.
    throw com::ComError(75, "File", what + ": " + ec.message());
}

}  // namespace

std::string nativePath(const std::string& path) {
    std::string out = path;
    // For example, "C:\\a\\b" becomes "C:/a/b".
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::vector<std::string> matchingEntries(const std::string& pattern) {
    const fs::path p(nativePath(pattern));
    const std::string namePattern = p.filename().string();
    const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::vector<std::string> out;
    std::error_code ec;
    // The first iteration error ends the loop, so an unreadable folder gives an empty list. Names
    // come in the order the directory yields them.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        if (nameMatches(name, namePattern)) out.push_back(name);
    }
    return out;
}

std::int32_t fileAttributes(const std::string& path) {
    if (path.empty()) return 0;
    const std::string native = nativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return 0;
    std::int32_t bits = 0;
    // stat follows links, so a link is judged by its target. A folder gives 16, a regular file 32,
    // and anything else, such as a device, 4.
    if (S_ISDIR(st.st_mode)) bits |= 16;
    else if (S_ISREG(st.st_mode)) bits |= 32;
    else bits |= 4;
    // A path that cannot be written gets the read-only bit.
    if (::access(native.c_str(), W_OK) != 0) bits |= 1;
    const std::string name = fs::path(native).filename().string();
    // A name starting with a dot, other than "." and "..", gets the hidden bit.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") bits |= 2;
    return bits;
}

void setFileAttributes(const std::string& path, std::int32_t attributes) {
    std::error_code ec;
    const fs::path p(nativePath(path));
    if (!fs::exists(p, ec)) return;
    const auto write = fs::perms::owner_write;
    // A set bit 1 removes owner write, and a clear bit 1 adds it. A missing path is ignored.
    fs::permissions(p, write, (attributes & 1) ? fs::perm_options::remove : fs::perm_options::add, ec);
}

namespace {
std::string normalised(const fs::path& p) {
    // Trailing slashes are stripped, except that "/" stays as it is.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

// "?" stands for any one drive letter, so a path such as "D:\\" or "D:\\windows" is refused.
bool isProtectedPath(const std::string& path) {
    // The classic protected patterns, still refused when a caller uses them.
    for (const char* pattern : {"?:\\", "?:/", "?:\\program files", "?:\\progra~1", "?:\\windows"})
        if (text::like(path, pattern)) return true;
    std::error_code ec;
    // Both the path as written (a link such as /bin is protected itself) and
    // the folder it leads to are checked.
    const fs::path absolute = fs::absolute(nativePath(path), ec).lexically_normal();
    const std::string candidates[] = {normalised(absolute), normalised(fs::weakly_canonical(absolute, ec))};
    std::vector<std::string> folders = {"/",     "/usr",  "/etc", "/bin",  "/sbin", "/lib",  "/lib32",
                                        "/lib64", "/var", "/boot", "/opt", "/proc", "/sys",  "/dev",
                                        "/root", "/home", "/srv",  "/tmp", "/run",  "/usr/local"};
    // The comparison is exact, so only the listed folders and the home folder themselves are
    // refused. For example, "/home" is refused but "/home/x/docs" is not.
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(home);
    std::vector<std::string> protectedFolders;
    for (const auto& f : folders) {
        protectedFolders.push_back(normalised(fs::path(f)));
        // Each folder is added both as written and resolved, so a folder that is itself a link
        // also matches through its target.
        protectedFolders.push_back(normalised(fs::weakly_canonical(fs::path(f), ec)));
    }
    for (const auto& c : candidates)
        if (std::find(protectedFolders.begin(), protectedFolders.end(), c) != protectedFolders.end()) return true;
    return false;
}

void copyEntries(const std::string& source, const std::string& target, std::int32_t flags) {
    const auto list = sources(source);
    const fs::path t(nativePath(target));
    for (const auto& s : list) {
        std::error_code ec;
        const fs::path dest = destinationFor(s, t, list.size(), flags);
        // Folders are copied recursively, and existing files at the destination are overwritten.
        if (fs::is_directory(s, ec))
            fs::copy(s, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        else
            fs::copy_file(s, dest, fs::copy_options::overwrite_existing, ec);
        // The first failure throws, and entries copied before it stay in place.
        if (ec) fail("Copying " + s.string(), ec);
    }
}

void moveEntries(const std::string& source, const std::string& target, std::int32_t flags) {
    const auto list = sources(source);
    const fs::path t(nativePath(target));
    for (const auto& s : list) {
        std::error_code ec;
        const fs::path dest = destinationFor(s, t, list.size(), flags);
        // A rename is tried first. Any error leads to the copy-and-remove path below, and an error
        // from removing the original is ignored.
        fs::rename(s, dest, ec);
        if (ec) {
            // Another file system: copy, then remove the original.
            ec.clear();
            fs::copy(s, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            if (ec) fail("Moving " + s.string(), ec);
            fs::remove_all(s, ec);
        }
    }
}

void deleteEntries(const std::string& source) {
    for (const auto& s : sources(source)) {
        std::error_code ec;
        fs::remove_all(s, ec);
        // The first entry that cannot be removed stops the loop with an error.
        if (ec) fail("Deleting " + s.string(), ec);
    }
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    const fs::path target(nativePath(path));
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    // The temporary file sits beside the target, named with the process id, so the rename below
    // stays on one file system and swaps the whole file in a single step.
    temp += ".tmp~" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw com::ComError(75, "File", "Cannot write " + target.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Write errors such as a full disk surface at close, and the partial temporary file is
        // then removed.
        if (!out) {
            fs::remove(temp, ec);
            throw com::ComError(75, "File", "Cannot write " + target.string());
        }
    }
    fs::rename(temp, target, ec);
    // When the rename fails, the target is left as it was and the temporary file is removed.
    if (ec) {
        fs::remove(temp, ec);
        throw com::ComError(75, "File", "Cannot replace " + target.string());
    }
}

}  // namespace kyd::vitrum
