// DArray: clones, attribute copies, and copying or filling blocks.
#include <algorithm>
#include <cstring>

#include "common/darray/DArray.h"
#include "common/darray/DArrayBlock.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {
// Runs f and swallows only com::ComError, so any other exception still propagates. Each attribute
// is wrapped on its own, which means one rejected attribute does not stop the ones after it.
template <class F>
void ignoringFailures(F f) {
    try {
        f();
    } catch (const com::ComError&) {
    }
}
}  // namespace

// Returns an aliasing shared_ptr that shares ownership with shared_from_this() and points at this
// DArray. The array must already be owned by a shared_ptr, as the clones made with make_shared in
// cloneShape are.
std::shared_ptr<DArray> DArray::self() { return std::shared_ptr<DArray>(shared_from_this(), this); }

// The attributes a copy takes over; failures of single attributes are ignored.
void DArray::copyAttributesFrom(_DArray& a, bool withName) {
    // The type goes first so that the typeNumber_ check on the null value below sees the copied
    // type, unless setting the type failed.
    ignoringFailures([&] { setTypeNumber(a.TypeNumber()); });
    ignoringFailures([&] { setMaxStringLength(a.MaxStringLength()); });
    ignoringFailures([&] { setUnicode(a.Unicode()); });
    ignoringFailures([&] { setIsNullTerminated(a.isNullTerminated()); });
    ignoringFailures([&] {
        // Text and variant arrays keep the null value their type gives them.
        if (typeNumber_ != daString && typeNumber_ != daVariant) setNullValue(a.NullValue());
    });
    ignoringFailures([&] { setMinValidValue(a.MinValidValue()); });
    ignoringFailures([&] { setMaxValidValue(a.MaxValidValue()); });
    ignoringFailures([&] { setLowerNullValue(a.LowerNullValue()); });
    ignoringFailures([&] { setUpperNullValue(a.UpperNullValue()); });
    if (withName) ignoringFailures([&] { setName(a.Name()); });
    ignoringFailures([&] {
        // A zero origin, counted in days from 1899-12-30, is not copied, so this array keeps its
        // own origin in that case.
        const double origin = a.DateTime0()->DaysFrom1899dec30();
        if (origin != 0) setDateTime0(Variant::date(origin));
    });
    ignoringFailures([&] { setDateTimeDimension(a.DateTimeDimension()); });
    ignoringFailures([&] { setIsDateTime(a.IsDateTime()); });
    // A clone takes the source's dimension count. A plain attribute copy (withName false) walks
    // only this array's own dimensions. Index -1 carries the attributes of the values themselves,
    // so begin position and step size are copied only for real dimensions.
    const std::int32_t dims = withName ? a.DimensionCount() : DimensionCount();
    for (std::int32_t d = -1; d < dims; ++d) {
        ignoringFailures([&] { setUnit(a.Unit(d), d); });
        if (d >= 0) {
            ignoringFailures([&] { setBeginPosition(a.BeginPosition(d), d); });
            ignoringFailures([&] { setStepSize(a.StepSize(d), d); });
        }
        ignoringFailures([&] { setQuantity(a.Quantity(d), d); });
        ignoringFailures([&] {
            const Variant tag = a.Tag(d);
            // Object references held in a tag are skipped; only plain tag values are copied.
            if (!tag.isObject()) setTag(tag, d);
        });
        ignoringFailures([&] { setAttrib(a.Attrib(d), d); });
        ignoringFailures([&] { setCaption(a.Caption(d), d); });
    }
}

// Builds a new DArray with all attributes, the name included, then the same dimension count and
// per-dimension counts, and storage for maxCount_ elements. zeroStorage only chooses whether
// allocate clears that storage; no element values are copied here.
std::shared_ptr<DArray> DArray::cloneShape(bool zeroStorage) {
    auto c = std::make_shared<DArray>();
    c->copyAttributesFrom(*this, true);
    c->setDimensionCount(DimensionCount());
    for (std::int32_t d = 0; d < DimensionCount(); ++d) c->setCount(counts_[d], d);
    c->allocate(maxCount_, zeroStorage);
    return c;
}

// Has the same shape and attributes, with storage cleared. Variable-length strings are not carried
// over either.
DArrayPtr DArray::EmptyClone() { return cloneShape(true); }

DArrayPtr DArray::Clone() {
    // Variable-length strings (maxStringLength_ <= 0) live in strings_ rather than bytes_, so they
    // are copied as a vector instead of as raw bytes.
    if (typeNumber_ == daString && maxStringLength_ <= 0) {
        auto c = cloneShape(true);
        c->strings_ = strings_;  // variable-length texts are copied one by one
        return c;
    }
    const std::int64_t size = Size();  // raises for variant arrays
    auto c = cloneShape(false);
    // The byte copy needs both arrays to report the same Size. On a mismatch it raises InvalidCall
    // before touching either buffer.
    if (c->Size() != size) throw com::ComError(com::errors::InvalidCall, "DArray", "Clone sizes differ");
    if (size > 0) std::memcpy(c->bytes_.data(), bytes_.data(), static_cast<std::size_t>(size));
    return c;
}

void DArray::CopyAttributesFormDArray(const DArrayPtr& a) {
    // Does nothing for a null pointer or a copy onto itself. withName false keeps this array's
    // name, and the dimension loop uses this array's own dimension count.
    if (a && a.get() != this) copyAttributesFrom(*a, false);
}

bool DArray::isClone(const DArrayPtr& da) {
    // Compares the total count, the dimension count and each element in linear order with
    // com::valuesEqual. Per-dimension counts and attributes are not compared, so a 2x3 and a 3x2
    // array holding the same six values in the same order count as clones.
    if (!da || da->Count(-1) != count_ || da->DimensionCount() != DimensionCount()) return false;
    for (std::int32_t i = 0; i < count_; ++i)
        if (!com::valuesEqual(readElement(i), da->Value1D(i))) return false;
    return true;
}

// --- blocks ---

DArrayBlockPtr DArray::BlockAtCursor(const VariantList& counts) {
    // The block starts at the current cursor. A single counts argument is either an array of
    // per-dimension counts or the count of dimension 0. Several arguments set the counts per
    // dimension, from the last dimension down to 0. No argument passes count -1 for dimension -1.
    auto block = std::make_shared<DArrayBlock>(self(), cursor_);
    if (counts.empty()) {
        block->setCount(-1, -1);
    } else if (counts.size() == 1) {
        if (counts[0].isArray())
            block->setCounts(counts[0]);
        else
            block->setCount(counts[0].toLong(), 0);
    } else {
        for (std::size_t k = counts.size(); k-- > 0;)
            block->setCount(counts[k].toLong(), static_cast<std::int32_t>(k));
    }
    return block;
}

DArrayBlockPtr DArray::Block(const VariantList& indices) {
    // The cursor is moved to the linear index of the given indices (0 when there are none) only
    // while the block is built. It is restored on success and on any exception, so the caller's
    // cursor is unchanged.
    const std::int32_t saved = cursor_;
    cursor_ = indices.empty() ? 0 : linearIndex(indices);
    DArrayBlockPtr block;
    try {
        block = BlockAtCursor();
    } catch (...) {
        cursor_ = saved;
        throw;
    }
    cursor_ = saved;
    return block;
}

void DArray::setBlockAtCursor(const Variant& value, const VariantList& counts) {
    // Writes nothing when the cursor is past count_ or past the allocated storage.
    if (CursorBeyondEnd()) return;
    auto target = std::static_pointer_cast<DArrayBlock>(BlockAtCursor(counts));
    // A block value is copied element for element. A whole DArray is copied through its Block()
    // built at index 0 with default counts. Any other value, including other objects, is written
    // into every block element. Each path that writes marks the cached statistics as not current.
    if (value.isObject()) {
        if (auto block = value.objectAs<_DArrayBlock>()) {
            copyBlock(*target, *block);
            stats_.current = false;
            return;
        }
        if (auto array = value.objectAs<_DArray>()) {
            auto whole = array->Block();
            copyBlock(*target, *whole);
            stats_.current = false;
            return;
        }
    }
    fillBlock(*target, value);
    stats_.current = false;
}

void DArray::setBlock(const Variant& value, const VariantList& indices) {
    // Uses the same save-and-restore of the cursor as Block.
    const std::int32_t saved = cursor_;
    cursor_ = indices.empty() ? 0 : linearIndex(indices);
    try {
        setBlockAtCursor(value);
    } catch (...) {
        cursor_ = saved;
        throw;
    }
    cursor_ = saved;
}

void DArray::fillBlock(DArrayBlock& target, const Variant& value) {
    const auto shape = target.shape();
    // Fixed-size types (not variant, not variable-length string) have a byte stride. For the
    // others, size stays 0 and every element is written on its own.
    const bool fixedSize = typeNumber_ != daVariant && !(typeNumber_ == daString && maxStringLength_ <= 0);
    const std::size_t size = fixedSize ? static_cast<std::size_t>(ElementSize()) : 0;
    std::int64_t pattern = -1;  // the first element written: the others copy its bytes
    // Only elements inside the block and below both count_ and maxCount_ are written. For
    // fixed-size types other than bytes, the first element goes through writeElement, which
    // converts value once; each later element copies that element's bytes. For example, a double
    // block covering linear 4..6 writes 4 through writeElement, then copies ElementSize bytes from
    // 4 into 5 and into 6.
    forEachBlockElement(shape, shape.total, [&](std::int64_t linear, bool inside) {
        if (!inside || linear < 0 || linear >= count_ || linear >= maxCount_) return true;
        const auto i = static_cast<std::int32_t>(linear);
        if (pattern < 0 || size == 0 || typeNumber_ == daByte) {
            if (typeNumber_ == daByte) {
                // Byte arrays write each element through setValueAsByte, and conversion failures
                // are ignored.
                ignoringFailures([&] { setValueAsByte(i, value.toByte()); });
            } else {
                writeElement(i, value);
            }
            pattern = linear;
        } else {
            std::memcpy(bytes_.data() + linear * size, bytes_.data() + pattern * size, size);
        }
        return true;
    });
}

void DArray::copyBlock(DArrayBlock& target, _DArrayBlock& source) {
    auto sourceParent = source.Parent();
    // Copies nothing when the source has no parent or is not a DArrayBlock, because its shape is
    // needed.
    if (!sourceParent) return;
    const auto ts = target.shape();
    auto* sourceBlock = dynamic_cast<DArrayBlock*>(&source);
    if (!sourceBlock) return;
    const auto ss = sourceBlock->shape();
    // Copies at most the smaller of the two block totals, and never a negative count.
    const std::int64_t n = std::max<std::int64_t>(std::min(ss.total, ts.total), 0);
    if (n == 0) return;
    auto sourceImpl = std::dynamic_pointer_cast<DArray>(sourceParent);
    const bool fixedSize = typeNumber_ != daVariant && !(typeNumber_ == daString && maxStringLength_ <= 0);
    // A raw byte copy is possible only when the source parent is a DArray with the same fixed-size
    // type and element size.
    const bool sameStorage = sourceImpl && fixedSize && sourceImpl->typeNumber_ == typeNumber_ &&
                             sourceImpl->ElementSize() == ElementSize();
    const std::int64_t targetStart = target.Indices().toLong();
    const std::int64_t sourceStart = source.Indices().toLong();
    // rows holds when both blocks extend only along dimension 0, so each is one run of adjacent
    // elements. wholes holds when both blocks start at 0 and cover their whole arrays.
    const bool rows = ts.total == ts.count[0] && ss.total == ss.count[0];
    const bool wholes = targetStart == 0 && ts.total == count_ && sourceStart == 0 &&
                        ss.total == sourceParent->Count(-1);
    if (sameStorage && (rows || wholes)) {
        // For example, a target start of 10 with n 5 and count_ 12 ends at 15 > 12 and raises. The
        // storage check after it also covers counts that were set without allocating.
        if (targetStart + n > count_)
            throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Block copy beyond the last element");
        const std::size_t size = static_cast<std::size_t>(ElementSize());
        if (targetStart + n > maxCount_ || sourceStart < 0 || sourceStart + n > sourceImpl->maxCount_)
            throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Block copy beyond the storage");
        // memmove, not memcpy, because source and target may be overlapping parts of this same
        // array.
        std::memmove(bytes_.data() + targetStart * size, sourceImpl->bytes_.data() + sourceStart * size,
                     static_cast<std::size_t>(n) * size);
        return;
    }
    // Element by element: the source positions first (and, when copying within
    // this array, their values), then the target walk.
    std::vector<std::int64_t> from;
    from.reserve(static_cast<std::size_t>(n));
    // Records the source's linear positions in walk order, with -1 for positions outside the
    // block. The k-th target element then takes the k-th recorded source.
    forEachBlockElement(ss, n, [&](std::int64_t linear, bool inside) {
        from.push_back(inside ? linear : -1);
        return true;
    });
    std::vector<Variant> snapshot;
    // When copying within this array, all source values are read before any write. Otherwise an
    // overlapping target could change sources that have not been read yet.
    if (sourceImpl.get() == this) {
        snapshot.reserve(from.size());
        for (auto s : from) snapshot.push_back(s >= 0 ? elementVariant(static_cast<std::int32_t>(s)) : Variant());
    }
    auto put = [&](std::int32_t i, const Variant& v) {
        if (typeNumber_ == daByte)
            ignoringFailures([&] { setValueAsByte(i, v.toByte()); });
        else
            writeElement(i, v);
    };
    std::size_t k = 0;
    forEachBlockElement(ts, n, [&](std::int64_t linear, bool inside) {
        const std::int64_t s = k < from.size() ? from[k] : -1;
        const std::size_t position = k++;
        // Skips target positions outside the block, sources outside theirs, and targets at or past
        // count_.
        if (!inside || s < 0 || linear >= count_) return true;
        const auto i = static_cast<std::int32_t>(linear);
        const auto si = static_cast<std::int32_t>(s);
        if (!snapshot.empty()) {
            put(i, snapshot[position]);
        } else if (sameStorage && inRange(i) && sourceImpl->inRange(si)) {
            const std::size_t size = static_cast<std::size_t>(ElementSize());
            std::memcpy(bytes_.data() + linear * size, sourceImpl->bytes_.data() + s * size, size);
        } else {
            // A parent that is not a DArray is read through the interface's Value1D.
            put(i, sourceImpl ? sourceImpl->elementVariant(si) : sourceParent->Value1D(si));
        }
        return true;
    });
}

}  // namespace kyd::vitrum
