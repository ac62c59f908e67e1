// A file that is made beside its target under a temporary name and takes the target's place
// only when it is complete: a failed run leaves the previous target as it was.
#pragma once

#include <filesystem>

namespace kyd::samples {

class PendingFile {
  public:
    // Removes what an earlier, broken run may have left under the temporary name.
    explicit PendingFile(std::filesystem::path target);
    // Removes whatever is left under the temporary name.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // Where to write: the target's name with "~" before and ".part" after it, in its folder.
    // A writer that makes its file inside a folder of its own may use this as that folder.
    const std::filesystem::path& temporary() const { return temporary_; }

    // Replaces the target by the temporary file, or by `written` (a file inside the temporary
    // folder), with one rename.
    void commit() { commit(temporary_); }
    void commit(const std::filesystem::path& written);

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
};

}  // namespace kyd::samples
