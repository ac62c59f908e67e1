// DArrayBlock: a rectangular part of a parent DArray (start element and one
// count per dimension), to be copied, filled or turned into a new array.
#pragma once

#include <cstdint>
#include <vector>

#include "common/darray/DArrayInterface.h"

namespace kyd::vitrum {

class DArrayBlock final : public _DArrayBlock {
public:
    DArrayBlock() = default;
    DArrayBlock(DArrayPtr parent, std::int32_t start) : parent_(std::move(parent)), start_(start) {}

    void* interfacePointer(const com::Guid& iid) noexcept override;

    DArrayPtr Parent() override { return parent_; }
    void setParent(DArrayPtr parent) override { parent_ = std::move(parent); }
    Variant Indices() override { return start_; }
    void setIndices(const Variant& indices) override;
    std::int32_t Index(std::int32_t DimensionIndex = -1) override;
    void setIndex(std::int32_t value, std::int32_t DimensionIndex = -1) override;
    std::int32_t Count(std::int32_t DimensionIndex = -1) override;
    void setCount(std::int32_t value, std::int32_t DimensionIndex = -1) override;
    Variant Counts() override;
    void setCounts(const Variant& counts) override;
    void* Address() override;
    void FillWithValue(const Variant& value) override;
    void FillWithNullValue() override;
    DArrayPtr DArray() override;

    // The per-dimension start components and counts over all dimensions of
    // the parent, and the linear index of every element in block order
    // (first dimension fastest); elements outside the parent are left out
    // of `inside` but keep their place.
    struct Shape {
        std::vector<std::int32_t> start, count, parentCount, weight;
        std::int64_t total = 0;
    };
    Shape shape();

private:
    DArrayPtr requireParent();

    DArrayPtr parent_;
    std::int32_t start_ = 0;
    std::vector<std::int32_t> counts_;
};

// Walks the elements of a block in block order; `visit(linear, inside)`
// returns false to stop.
template <class Visit>
void forEachBlockElement(const DArrayBlock::Shape& s, std::int64_t limit, Visit visit) {
    const std::size_t dims = s.count.size();
    if (dims == 0 || s.total <= 0) return;
    for (auto c : s.count)
        if (c <= 0) return;
    std::vector<std::int32_t> offset(dims, 0);
    for (std::int64_t k = 0; k < limit && k < s.total; ++k) {
        std::int64_t linear = 0;
        bool inside = true;
        for (std::size_t d = 0; d < dims; ++d) {
            const std::int64_t comp = static_cast<std::int64_t>(s.start[d]) + offset[d];
            if (comp < 0 || comp >= s.parentCount[d]) inside = false;
            linear += comp * s.weight[d];
        }
        if (!visit(linear, inside)) return;
        for (std::size_t d = 0; d < dims; ++d) {
            if (++offset[d] < s.count[d]) break;
            offset[d] = 0;
        }
    }
}

}  // namespace kyd::vitrum
