// Files and folders an export writes before they take the place of a target:
// a new file is made under a temporary name in the target's folder and renamed
// onto the target only when it is complete, so that a failed export leaves an
// existing target as it was. Whatever is not committed is removed.
#pragma once

#include <filesystem>
#include <string>

namespace kyd::dataset {

class ReplacementFile {
  public:
    // Chooses a temporary name beside target; nothing is created yet.
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Where to write the new file.
    const std::filesystem::path& path() const { return temporary_; }
    const std::filesystem::path& target() const { return target_; }

    // Renames the new file onto the target (replaceByRename). Throws std::runtime_error with
    // a readable text when that fails; the target is then untouched.
    void commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// A scratch folder beside (inside) a folder, removed with its content when it goes.
class TemporaryFolder {
  public:
    // Chooses a name inside parent; nothing is created yet.
    explicit TemporaryFolder(const std::filesystem::path& parent);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes the file's data to disk; throws std::runtime_error on failure.
void syncFile(const std::filesystem::path& file);

// Replaces every mention of the temporary path in text by the target's, so
// that messages name the file the user asked for.
std::string withTargetName(std::string text, const std::string& temporary,
                           const std::string& target);

// Renames from onto to after flushing from to disk and giving it the
// permissions of the file it replaces; throws std::runtime_error with a
// readable text on failure, to being untouched then.
void replaceByRename(const std::filesystem::path& from, const std::filesystem::path& to);

// True when target exists and may not be replaced: it has no write permission
// (for anyone, or for this process). A read-only file is kept, as a copy
// command would keep it, even where the process could override that.
bool isReadOnlyTarget(const std::filesystem::path& target);

// The message for such a target.
std::string accessDeniedText(const std::string& target);

// Removes the temporary files and folders that exports of processes no longer
// running left in folder (an export that was killed part-way). Never throws.
void removeStaleTemporaries(const std::filesystem::path& folder);

// A readable text of a failed file operation on path.
std::string fileErrorText(const std::string& action, const std::filesystem::path& path,
                          const std::string& reason);

}  // namespace kyd::dataset
