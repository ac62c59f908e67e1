// Whole-file reads and atomic replacement, as the settings-file engine needs
// them: a read never blocks on special files, and a replacement never leaves a
// half-written file where a good one stood.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kyd::platform::profile {

// Larger files are not settings files; reading them fails rather than filling memory.
inline constexpr std::size_t kMaxSettingsFileSize = 256u * 1024 * 1024;

struct FileContent {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
};

// Reads a regular file whole. Missing: no such file. Failed: not a regular file
// (folder, device, pipe), not readable, or larger than kMaxSettingsFileSize.
FileContent readWholeFile(const std::filesystem::path& file);

// Writes the content to a temporary file in the same folder, flushes it to
// disk and renames it over the file (the target of a symbolic link is
// replaced, not the link). An existing file keeps its permissions and, where
// allowed, its owner. A file that may not be written is not replaced, and the
// folder is not created. On failure the file is left
// as it was and no temporary file remains.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace kyd::platform::profile
