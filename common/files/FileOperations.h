// The file-system work behind File: native paths, wildcard listing,
// attribute bits, the copy/move/delete operations, protected folders and
// replacing a file's content safely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyd::vitrum {

// "\" becomes "/" (both separate path parts here).
std::string nativePath(const std::string& path);

// The names of the directory entries matching the last part of the path
// ("*" and "?" wildcards, case-insensitive; "*.*" also matches names without
// a period), without "." and "..", in the order the system lists them.
std::vector<std::string> matchingEntries(const std::string& pattern);

// Attribute bits as the classic file system reported them: 1 read-only (no
// write permission), 2 hidden (name starting with "."), 4 system (devices,
// sockets, pipes), 16 folder, 32 archive (regular files); 0 when unreadable.
std::int32_t fileAttributes(const std::string& path);
// Only the read-only bit can be changed (it sets or clears write permission).
void setFileAttributes(const std::string& path, std::int32_t attributes);

// The file-system root, the user's home folder and the system folders.
bool isProtectedPath(const std::string& path);

// Copy and move the entries matching `source` (wildcards allowed) to the
// target: into it when it is a folder, else as the target name. Existing
// files are replaced; flag 8 (rename on collision) picks a free name instead.
void copyEntries(const std::string& source, const std::string& target, std::int32_t flags);
void moveEntries(const std::string& source, const std::string& target, std::int32_t flags);
void deleteEntries(const std::string& source);

// Replaces the file's content: written beside it and renamed into place, so
// a failure never leaves a half-written file; creates the folder when missing.
void writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace kyd::vitrum
