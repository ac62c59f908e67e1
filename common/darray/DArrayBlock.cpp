// DArrayBlock: start and counts of a block within its parent array.
#include "common/darray/DArrayBlock.h"

#include <algorithm>

#include "common/darray/DArray.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {
// Registers a factory under the class id and program id, so the class registry can create empty
// blocks.
com::ClassRegistrar registrar(CLSID_DArrayBlock, "Vitrum10.DArrayBlock",
                              [] { return std::make_shared<DArrayBlock>(); });

// Runs f with the parent's cursor at `start`, restoring it afterwards.
template <class F>
auto atCursor(_DArray& parent, std::int32_t start, F f) {
    // Saves the parent's linear cursor, moves it to start and runs f. The Restore destructor puts
    // the cursor back even if f throws, so block calls leave the parent's cursor unchanged.
    const std::int32_t saved = parent.Index(-1);
    parent.setIndex(start, -1);
    struct Restore {
        _DArray& p;
        std::int32_t c;
        ~Restore() { p.setIndex(c, -1); }
    } restore{parent, saved};
    return f();
}
}  // namespace

void* DArrayBlock::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID__DArrayBlock) return static_cast<_DArrayBlock*>(this);
    return Object::interfacePointer(iid);
}

DArrayPtr DArrayBlock::requireParent() {
    // Every operation that needs the parent raises ObjectNotSet while none is set.
    if (!parent_) throw com::ComError(com::errors::ObjectNotSet, "DArrayBlock", "The block has no parent array");
    return parent_;
}

void DArrayBlock::setIndices(const Variant& indices) {
    auto p = requireParent();
    // The parent does the conversion: its cursor is placed at the current start, given the new
    // indices, and its linear cursor is read back as the new start.
    start_ = atCursor(*p, start_, [&] {
        p->setIndices(indices);
        return p->Index(-1);
    });
}

std::int32_t DArrayBlock::Index(std::int32_t DimensionIndex) {
    auto p = requireParent();
    // Reports the start's component in one dimension, or the linear start for -1, as the parent
    // computes it.
    return atCursor(*p, start_, [&] { return p->Index(DimensionIndex); });
}

void DArrayBlock::setIndex(std::int32_t value, std::int32_t DimensionIndex) {
    auto p = requireParent();
    // Only one component changes; the other components keep their values from the current start.
    start_ = atCursor(*p, start_, [&] {
        p->setIndex(value, DimensionIndex);
        return p->Index(-1);
    });
}

std::int32_t DArrayBlock::Count(std::int32_t DimensionIndex) {
    // For -1 the product of all counts is returned, or 0 if it exceeds INT32_MAX: counts {4, 3}
    // give 12, and no counts give 1. Dimensions beyond counts_ count as 1.
    if (DimensionIndex < 0) {
        std::int64_t product = 1;
        for (auto c : counts_) {
            product *= c;
            if (product > INT32_MAX) return 0;
        }
        return static_cast<std::int32_t>(product);
    }
    if (DimensionIndex >= static_cast<std::int32_t>(counts_.size())) return 1;
    return counts_[DimensionIndex];
}

void DArrayBlock::setCount(std::int32_t value, std::int32_t DimensionIndex) {
    if (DimensionIndex < 0) {
        // For DimensionIndex -1, the value -1 stretches every dimension to the parent's end, from
        // the last dimension down. Any other value sets dimension 0.
        if (value == -1) {
            auto p = requireParent();
            const std::int32_t dims = std::max(p->DimensionCount(), 1);
            for (std::int32_t d = dims - 1; d >= 0; --d) setCount(-1, d);
        } else {
            setCount(value, 0);
        }
        return;
    }
    if (DimensionIndex >= 60) throw com::ComError(com::errors::SubscriptOutOfRange, "DArrayBlock", "Too many dimensions");
    if (DimensionIndex >= static_cast<std::int32_t>(counts_.size())) counts_.resize(DimensionIndex + 1, 1);
    if (value == -1) {
        auto p = requireParent();
        // -1 means up to the parent's end: the parent count minus the start component, or minus
        // the linear start for parents with at most one dimension. Parent count 10 with start 7
        // gives 3, and a parent without dimensions gives 0. Negative results are stored as 0.
        value = p->Count(DimensionIndex) - (p->DimensionCount() <= 1 ? start_ : Index(DimensionIndex));
        if (p->DimensionCount() == 0) value = 0;
    }
    counts_[DimensionIndex] = std::max(value, 0);
}

Variant DArrayBlock::Counts() {
    // Returns one Long element per stored count, in dimension order.
    PlainArray a(com::VarType::Long, {{0, static_cast<std::int32_t>(counts_.size())}});
    std::copy(counts_.begin(), counts_.end(), a.dataAs<std::int32_t>());
    return a;
}

void DArrayBlock::setCounts(const Variant& counts) {
    if (counts.isArray()) {
        const auto& a = counts.array();
        // Going from the last index down makes the first setCount grow counts_ to its full size. A
        // value that is neither an array nor Nothing sets dimension 0.
        for (std::size_t k = a.elementCount(); k-- > 0;) setCount(a.at(k).toLong(), static_cast<std::int32_t>(k));
    } else if (!counts.isNothing()) {
        setCount(counts.toLong(), 0);
    }
}

void* DArrayBlock::Address() { return requireParent()->Address(start_); }

// Runs with the parent's cursor at the block start. DArray parents fill the block through
// fillBlock, and other parents receive setBlockAtCursor with the block's counts.
void DArrayBlock::FillWithValue(const Variant& value) {
    auto p = requireParent();
    atCursor(*p, start_, [&] {
        if (auto impl = std::dynamic_pointer_cast<vitrum::DArray>(p))
            impl->fillBlock(*this, value);
        else
            p->setBlockAtCursor(value, {Counts()});
        return 0;
    });
}

void DArrayBlock::FillWithNullValue() {
    auto p = requireParent();
    const Variant nullValue = p->NullValue();
    // Numeric null values are passed on as doubles.
    FillWithValue(nullValue.isNumeric() ? Variant(nullValue.toDouble()) : nullValue);
}

DArrayPtr DArrayBlock::DArray() {
    auto p = requireParent();
    // The new array takes the parent's attributes, is reset to no dimensions, gets the block's
    // counts and is bound to this block. shared_from_this requires the block to be owned by a
    // shared_ptr.
    auto result = std::make_shared<vitrum::DArray>();
    result->CopyAttributesFormDArray(p);
    result->setDimensionCount(0);
    result->setCounts(Counts());
    auto self = std::static_pointer_cast<_DArrayBlock>(std::shared_ptr<DArrayBlock>(shared_from_this(), this));
    result->setBlock(Variant(self));
    return result;
}

DArrayBlock::Shape DArrayBlock::shape() {
    auto p = requireParent();
    Shape s;
    // Uses at least one dimension. A parent without dimensions gets counts of 0, and a single
    // dimension uses the parent's total count.
    const std::int32_t dims = std::max<std::int32_t>(p->DimensionCount(), 1);
    s.start.assign(dims, 0);
    s.count.assign(dims, 1);
    s.parentCount.assign(dims, 1);
    s.weight.assign(dims, 1);
    for (std::int32_t d = 0; d < dims; ++d) {
        s.weight[d] = p->DimensionWeight(d);
        s.parentCount[d] = p->DimensionCount() == 0 ? 0 : p->Count(d);
        s.count[d] = Count(d);
    }
    if (dims == 1) {
        s.parentCount[0] = p->Count(-1);
    }
    // Splits the linear start into components, dividing by each weight from the last dimension
    // down, with weights below 1 taken as 1. Weights {1, 10} and start 23 give start {3, 2}.
    std::int32_t remainder = start_;
    for (std::int32_t d = dims - 1; d >= 0; --d) {
        const std::int32_t w = std::max(s.weight[d], 1);
        s.start[d] = remainder / w;
        remainder %= w;
    }
    s.total = 1;
    for (auto c : s.count) s.total *= c;
    return s;
}

}  // namespace kyd::vitrum
