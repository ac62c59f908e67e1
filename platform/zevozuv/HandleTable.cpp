// The open files of the library.
#include "platform/zevozuv/HandleTable.h"

#include <filesystem>

#include "platform/zevozuv/PltError.h"

namespace zevozuv {

namespace {

// Handles run from 1 up to this count, and the largest fits the int32_t handle type.
constexpr size_t kMaxHandles = 65535;

// Comparison key for a path: made absolute and lexically normalized, or the given path normalized
// when absolute() fails. Symbolic and hard links are not resolved, so two names of one file can
// compare unequal.
std::filesystem::path identityOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal();
}

}  // namespace

// Fills the lowest empty slot first, so a closed handle's number is given out again. Handle h
// lives at index h - 1: with slot 2 empty, the file gets handle 3.
int32_t HandleTable::add(std::unique_ptr<PltFile> file) {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i]) {
            files_[i] = std::move(file);
            return static_cast<int32_t>(i + 1);
        }
    }
    // Reached only when no gap remains.
    if (files_.size() >= kMaxHandles) throw PltError(kNoFreeHandle, "No free handle");
    files_.push_back(std::move(file));
    return static_cast<int32_t>(files_.size());
}

PltFile& HandleTable::get(const int32_t* handle) const {
    if (handle == nullptr) throw interfaceError("No handle given");
    // The range is checked before indexing. A removed handle leaves a null slot and is reported as
    // not open.
    if (*handle < 1 || static_cast<size_t>(*handle) > files_.size() || !files_[*handle - 1]) {
        throw interfaceError("Handle " + std::to_string(*handle) + " is not open");
    }
    return *files_[*handle - 1];
}

// get validates first, so an unknown handle throws and changes nothing. Trailing empty slots are
// then dropped, which lets add's push_back path hand out those numbers again.
void HandleTable::remove(const int32_t* handle) {
    get(handle);
    files_[*handle - 1].reset();
    while (!files_.empty() && !files_.back()) files_.pop_back();
}

// Only files open for writing are compared, by their normalized identity. The scan is linear in
// the number of slots.
bool HandleTable::isOpenForWriting(const std::string& path) const {
    const std::filesystem::path wanted = identityOf(path);
    for (const auto& file : files_) {
        if (file && file->writable() && identityOf(file->path()) == wanted) return true;
    }
    return false;
}

}  // namespace zevozuv
