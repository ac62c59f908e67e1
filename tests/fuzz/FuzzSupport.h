// What the fuzzing harnesses share: input files that live in memory but are reached by name,
// a scratch folder, a message service that answers every box without waiting, and a reader of
// the small argument header some harnesses put before the file bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kyd::fuzz {

// A folder of this process for the harness's files, made on first use and removed at exit.
// Inside $KYD_FUZZ_SCRATCH when set, else in memory (/dev/shm) where that is writable, else
// under the temporary folder.
const std::filesystem::path& scratchFolder();

// A file of the scratch folder whose bytes live in memory. Its name is a symbolic link to
// /proc/self/fd/<n>; every set() puts a new memory file under that descriptor number, so that
// each input is a new file (a new inode, as when a file is replaced on disk: caches keyed on
// the file's identity start afresh) and no input touches the disk. Readers see a regular file.
class MemoryFile {
  public:
    // `name` may hold folders below the scratch folder; they are made.
    explicit MemoryFile(const std::string& name);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void set(std::string_view bytes);
    void set(const uint8_t* data, size_t size) {
        set(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// Installs a message service that records nothing and takes every box's default answer, so
// that readers reporting to the user neither block nor fill memory.
void installQuietMessages();

// Reads numbers from the front of an input; past the end it gives zeros. What is left after
// the numbers taken is the rest of the input (the file bytes).
class InputHeader {
  public:
    InputHeader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() {
        if (pos_ >= size_) return 0;
        return data_[pos_++];
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::string_view rest() const {
        return pos_ >= size_ ? std::string_view()
                             : std::string_view(reinterpret_cast<const char*>(data_ + pos_),
                                                size_ - pos_);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Splits `input` at the first `marker`: the part before, and after it (empty when absent).
std::pair<std::string_view, std::string_view> splitAt(std::string_view input,
                                                      std::string_view marker);

}  // namespace kyd::fuzz
