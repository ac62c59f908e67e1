// Files that replace their target only when complete.
#include "samples/PendingFile.h"

namespace kyd::samples {

PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)),
      temporary_(target_.parent_path() / ("~" + target_.filename().string() + ".part")) {
    // remove_all also clears a folder, because a writer may use the temporary name as its own
    // folder. It throws if the removal fails.
    std::filesystem::remove_all(temporary_);
}

PendingFile::~PendingFile() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing. After commit() there is nothing
    // left under this name.
    std::filesystem::remove_all(temporary_, ec);
}

void PendingFile::commit(const std::filesystem::path& written) {
    // This is a single rename; an existing target file is replaced by it.
    std::filesystem::rename(written, target_);
}

}  // namespace kyd::samples
