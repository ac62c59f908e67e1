// DArray: the cursor (a linear element index) and its per-dimension parts.
#include <cmath>

#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

// Cursor moves are not checked. MovePrevious from 0 gives -1, which CursorBeforeBegin reports.
void DArray::MoveFirst() { cursor_ = 0; }
void DArray::MoveNext() { ++cursor_; }
void DArray::MovePrevious() { --cursor_; }
// Sets the cursor to count_, one past the last element, so CursorBeyondEnd is true afterwards and
// CursorAtLastValue is false.
void DArray::MoveLast() { cursor_ = count_; }

// Accepts three forms: one array of per-dimension indices, one scalar taken as the linear index
// itself, or several per-dimension indices. Missing arguments count as 0. Each index is multiplied
// by DimensionWeight of its dimension and the sum is clamped to int32. If DimensionWeight(1) is 4,
// the indices (2, 1) give 2 + 1*4 = 6.
std::int32_t DArray::linearIndex(const VariantList& indices) {
    if (indices.size() == 1 && indices[0].isArray()) {
        const auto& a = indices[0].array();
        std::int64_t linear = 0;
        for (std::size_t k = 0; k < a.elementCount(); ++k)
            linear += static_cast<std::int64_t>(a.at(k).toLong()) * DimensionWeight(static_cast<std::int32_t>(k));
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(linear, INT32_MIN, INT32_MAX));
    }
    if (indices.size() == 1) return indices[0].toLong();
    std::int64_t linear = 0;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (indices[k].isMissing()) continue;
        linear += static_cast<std::int64_t>(indices[k].toLong()) * DimensionWeight(static_cast<std::int32_t>(k));
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(linear, INT32_MIN, INT32_MAX));
}

void DArray::Move(const VariantList& counts) {
    // Moves relative to the current cursor by the linear offset of counts. An empty list does not
    // move the cursor.
    if (counts.empty()) return;
    cursor_ += linearIndex(counts);
}

std::int32_t DArray::Index(std::int32_t DimensionIndex) {
    // Dimension -1, or 0 on a one-dimensional array, returns the linear cursor. A dimension past
    // the last returns -1.
    if (DimensionIndex < 0 || (DimensionIndex == 0 && DimensionCount() == 1)) return cursor_;
    if (DimensionIndex >= DimensionCount()) return -1;
    // The per-dimension parts are cached for one cursor value. Weights are rebuilt only when the
    // dimension count changes.
    if (!cursorPartsValid_ || cursorPartsFor_ != cursor_) {
        const auto dims = DimensionCount();
        if (static_cast<std::int32_t>(weights_.size()) != dims) {
            weights_.assign(dims, 1);
            for (std::int32_t d = 1; d < dims; ++d) weights_[d] = DimensionWeight(d);
        }
        cursorParts_.assign(dims, 0);
        std::int32_t remainder = cursor_;
        // Splits the cursor by dividing from the highest dimension down, and treats a non-positive
        // weight as 1 so there is no division by zero. With weights [1, 4], cursor 6 gives
        // dimension 1: 6/4 = 1, remainder 2, then dimension 0: 2, so the parts are (2, 1).
        for (std::int32_t d = dims - 1; d >= 0; --d) {
            const std::int32_t w = weights_[d] > 0 ? weights_[d] : 1;
            cursorParts_[d] = remainder / w;
            remainder %= w;
        }
        cursorPartsFor_ = cursor_;
        cursorPartsValid_ = true;
    }
    return cursorParts_[DimensionIndex];
}

void DArray::movePositionArrays(std::int32_t value) {
    // Sets the linear index of every non-null position array to value, whichever dimension was
    // changed.
    if (!hasPositionArrays_) return;
    for (auto& pa : positionArrays_)
        if (pa) pa->setIndex(value, -1);
}

void DArray::setIndex(std::int32_t value, std::int32_t DimensionIndex) {
    if (DimensionIndex < 0 || (DimensionIndex == 0 && DimensionCount() == 1)) {
        cursor_ = value;
    } else if (DimensionIndex < DimensionCount()) {
        // Shifts the cursor by the change in that dimension's part times its weight, so the other
        // parts stay the same. With weights [1, 4] and cursor 6, the parts are (2, 1), and
        // setIndex(3, 1) gives 6 + (3-1)*4 = 14, which is parts (2, 3).
        const std::int64_t moved = static_cast<std::int64_t>(cursor_) +
                                   (static_cast<std::int64_t>(value) - Index(DimensionIndex)) *
                                       DimensionWeight(DimensionIndex);
        cursor_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, INT32_MIN, INT32_MAX));
    }
    movePositionArrays(value);
}

// Returns the linear cursor, not the per-dimension indices.
Variant DArray::Indices() { return cursor_; }

void DArray::setIndices(const Variant& indices) {
    // An array is read as per-dimension indices, a Nothing value leaves the cursor unchanged, and
    // any other value is taken as the linear index.
    if (indices.isArray())
        cursor_ = linearIndex({indices});
    else if (!indices.isNothing())
        cursor_ = indices.toLong();
}

void DArray::SetIndices(const VariantList& indices) {
    if (indices.empty()) return;
    cursor_ = linearIndex(indices);
}

// A position counts as valid only within both count_ and the allocated maxCount_, so elements
// counted but not allocated are excluded.
bool DArray::ValidCursorPosition() { return cursor_ >= 0 && cursor_ < count_ && cursor_ < maxCount_; }
bool DArray::CursorBeyondEnd() { return cursor_ >= count_ || cursor_ >= maxCount_; }
bool DArray::CursorBeforeBegin() { return cursor_ < 0; }
bool DArray::CursorAtLastValue() { return cursor_ == count_ - 1; }
// On an empty array, count_ - 1 is -1, so any cursor of -1 or more qualifies.
bool DArray::CursorAtOrBeyondLastValue() { return cursor_ >= count_ - 1; }

}  // namespace kyd::vitrum
