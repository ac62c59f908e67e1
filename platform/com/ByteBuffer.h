// A contiguous, suitably aligned block of bytes that grows without zeroing
// what the caller is about to overwrite. Numeric storage of arrays lives in
// one of these, so that whole arrays move with a single memory copy.
#pragma once

#include <cstddef>
#include <memory>

namespace kyd::com {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size, bool zero = true);
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::byte* data() { return data_.get(); }
    const std::byte* data() const { return data_.get(); }

    // New size keeping the first min(old, new) bytes; bytes beyond the old
    // size are zero when `zero` is true, undefined otherwise. Size 0 frees.
    void resize(std::size_t size, bool zero = true);
    void clear();

private:
    std::unique_ptr<std::byte[]> data_;
    std::size_t size_ = 0;
};

}  // namespace kyd::com
