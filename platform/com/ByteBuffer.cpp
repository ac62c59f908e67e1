// The byte block behind numeric array storage.
#include "platform/com/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/ComError.h"

namespace kyd::com {

namespace {
// A memory failure becomes component error 7, so callers meet one error type.
std::unique_ptr<std::byte[]> allocate(std::size_t size) {
    try {
        // Default-initialised: no zeroing of large blocks that are filled next.
        return std::unique_ptr<std::byte[]>(new std::byte[size]);
    } catch (const std::bad_alloc&) {
        throw ComError(errors::OutOfMemory, "ByteBuffer", "Out of memory");
    }
}
}  // namespace

ByteBuffer::ByteBuffer(std::size_t size, bool zero) { resize(size, zero); }

// An empty source leaves this buffer empty, with no block allocated.
ByteBuffer::ByteBuffer(const ByteBuffer& other) {
    if (other.size_) {
        data_ = allocate(other.size_);
        std::memcpy(data_.get(), other.data_.get(), other.size_);
        size_ = other.size_;
    }
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        // The copy is made before anything changes, so a failed allocation leaves this buffer as
        // it was.
        ByteBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_) {
    // The source keeps size 0 to match its released pointer.
    other.size_ = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = other.size_;
    other.size_ = 0;
    return *this;
}

// Any size change other than to 0 allocates a fresh block, even when shrinking. For example,
// growing 4 bytes to 10 copies 4 and, with zero set, clears the other 6. The old block is freed
// only after the copy, so a failed allocation leaves the buffer unchanged. An equal size returns
// at once, so zero then has no effect.
void ByteBuffer::resize(std::size_t size, bool zero) {
    if (size == size_) return;
    if (size == 0) {
        clear();
        return;
    }
    auto fresh = allocate(size);
    const std::size_t kept = std::min(size, size_);
    if (kept) std::memcpy(fresh.get(), data_.get(), kept);
    if (zero && size > kept) std::memset(fresh.get() + kept, 0, size - kept);
    data_ = std::move(fresh);
    size_ = size;
}

void ByteBuffer::clear() {
    data_.reset();
    size_ = 0;
}

}  // namespace kyd::com
