// DArray: construction, element type, storage and allocation, counts; and the
// registration of the class with the class registry.
#include "common/darray/DArray.h"

#include <cmath>
#include <limits>

#include "common/strings/DateTimeX.h"
#include "common/strings/NumberX.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {

// Registers, at static initialisation, a factory that creates a new default DArray through
// make_shared, so created arrays are owned by a shared_ptr as Show() requires.
com::ClassRegistrar registrar(CLSID_DArray, "Vitrum10.DArray",
                              [] { return std::make_shared<DArray>(); });

// The viewer is a function-local static, so all arrays share one viewer and it is constructed on
// first use, whatever the order of static initialisation.
DArray::GridViewer& viewerSlot() {
    static DArray::GridViewer viewer;
    return viewer;
}

}  // namespace

// The default type is Double (typeNumber_), and this null value lies inside Double's range.
DArray::DArray() { setNullValue(-1.7e308); }

DArray::~DArray() = default;

void* DArray::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID__DArray) return static_cast<_DArray*>(this);
    return Object::interfacePointer(iid);
}

void DArray::setGridViewer(GridViewer viewer) { viewerSlot() = std::move(viewer); }
const DArray::GridViewer& DArray::gridViewer() { return viewerSlot(); }

bool DArray::isSupportedType(std::int32_t type) {
    switch (type) {
        case daInteger:
        case daLong:
        case daSingle:
        case daDouble:
        case daString:
        case daVariant:
        case daByte:
            return true;
        default:
            return false;
    }
}

// Throws ComError code 1; it is declared noreturn, so ElementSize's default branch needs no
// return.
void DArray::raiseTypeError() { throw com::ComError(1, "DArray"); }

// --- type and string settings ---

std::int32_t DArray::TypeNumber() { return typeNumber_; }

// A code equal to the current type is a no-op, and an unsupported code throws before anything
// changes. The capacity is remembered and the storage is emptied under the old type, which clears
// the store that type used. Only then is the type switched and the remembered capacity allocated
// again in the new type's layout. The elements are lost, but the capacity stays.
void DArray::setTypeNumber(std::int32_t typeNumber) {
    if (typeNumber == typeNumber_) return;
    if (!isSupportedType(typeNumber)) raiseTypeError();
    const std::int32_t remembered = maxCount_;
    setMaxCount(0);
    // The null value follows the new type's range.
    auto numericNull = [&](double lo, double hi, double fallback) {
        double v = fallback;
        // A null value that is neither numeric nor empty, such as a string, starts from the type's
        // fallback.
        if (nullValue_.isNumeric() || nullValue_.isEmpty()) v = nullValue_.toDouble();
        // The negated test also sends a NaN to the fallback. For example, Double's -1.7e308
        // changed to Integer fails -32768..32767 and becomes -32768, and a null of -1 changed to
        // Byte becomes 255.
        if (!(v >= lo && v <= hi)) v = fallback;
        nullValue_ = v;
    };
    switch (typeNumber) {
        case daInteger: numericNull(-32768, 32767, -32768); break;
        case daLong: numericNull(-2147483648.0, 2147483647.0, -2147483648.0); break;
        case daSingle:
            // The fallback is passed through float so that it is exactly representable as a Single
            // element.
            numericNull(-3.402823e38, 3.402823e38, static_cast<double>(static_cast<float>(-3.4e38)));
            break;
        case daDouble: numericNull(-1.7976e308, 1.7976e308, -1.7e308); break;
        case daByte: numericNull(0, 255, 255); break;
        case daString: nullValue_ = Variant(); break;
        default: nullValue_ = Variant::null(); break;
    }
    typeNumber_ = typeNumber;
    setMaxCount(remembered);
}

std::string DArray::TypeName() {
    switch (typeNumber_) {
        case daInteger: return "Integer";
        case daLong: return "Long";
        case daSingle: return "Single";
        case daDouble: return "Double";
        case daString: return "String";
        case daVariant: return "Variant";
        case daByte: return "Byte";
        // Any other type code gives an empty name.
        default: return {};
    }
}

// Matching is ASCII case-insensitive, and one trailing "()" is dropped when something comes before
// it, so "Double()" gives daDouble. Unknown names, an empty one, and "()" alone all give
// daVariant.
void DArray::setTypeName(const std::string& typeName) {
    std::string t;
    for (char c : typeName) t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "()") == 0) t.resize(t.size() - 2);
    std::int32_t code = daVariant;
    if (t == "byte") code = daByte;
    else if (t == "single") code = daSingle;
    else if (t == "double") code = daDouble;
    else if (t == "long") code = daLong;
    else if (t == "integer") code = daInteger;
    else if (t == "string") code = daString;
    setTypeNumber(code);
}

std::int32_t DArray::MaxStringLength() { return maxStringLength_; }
void DArray::setMaxStringLength(std::int32_t length) { maxStringLength_ = length; }
// A positive length selects fixed-length strings packed into bytes_. Zero or negative selects
// variable strings held in strings_.
bool DArray::isMaxStringLengthFixed() { return maxStringLength_ > 0; }
bool DArray::Unicode() { return unicode_; }
void DArray::setUnicode(bool unicode) { unicode_ = unicode; }
bool DArray::isNullTerminated() { return nullTerminated_; }
void DArray::setIsNullTerminated(bool nullTerminated) { nullTerminated_ = nullTerminated; }

std::size_t DArray::fixedStringBytes() const {
    // Bytes per fixed string element: for example, a length of 10 with unicode_ gives 20 bytes,
    // and 10 without it.
    return maxStringLength_ > 0 ? static_cast<std::size_t>(maxStringLength_) * (unicode_ ? 2 : 1) : 0;
}

// Variable-length strings report 0 bytes, and the Variant type throws, because neither lives in
// the byte block.
std::int32_t DArray::ElementSize() {
    switch (typeNumber_) {
        case daInteger: return 2;
        case daLong:
        case daSingle: return 4;
        case daDouble: return 8;
        case daByte: return 1;
        case daString: return static_cast<std::int32_t>(fixedStringBytes());
        default: raiseTypeError();
    }
}

// Measures the allocated capacity (maxCount_), not the element count. It throws for the Variant
// type through ElementSize.
std::int64_t DArray::Size() { return static_cast<std::int64_t>(ElementSize()) * maxCount_; }

// --- dimensions and allocation ---

std::int32_t DArray::DimensionCount() { return static_cast<std::int32_t>(counts_.size()); }

// Negative counts are clamped to no dimensions, and more than 60 throws. New dimensions start at
// count 0 and trailing ones are dropped. Nothing is reallocated here.
void DArray::setDimensionCount(std::int32_t count) {
    if (count < 0) count = 0;
    if (count > 60) throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Too many dimensions");
    counts_.resize(count, 0);
    recomputeCount();
}

// The total is the product of all counts. For example, {3, 4} gives 12. Any zero count, or no
// dimensions at all, gives 0.
void DArray::recomputeCount() {
    if (counts_.empty()) {
        count_ = 0;
        return;
    }
    std::int64_t product = 1;
    for (auto c : counts_) {
        product *= c;
        if (product > std::numeric_limits<std::int32_t>::max()) {
            product = 0;  // a total that cannot be held counts as no elements
            break;
        }
    }
    count_ = static_cast<std::int32_t>(product);
}

// A negative index gives the total. An index past the last dimension, or a dimension whose count
// is 0, reports 1. So Count(d) can be 1 while the total is 0.
std::int32_t DArray::Count(std::int32_t DimensionIndex) {
    if (DimensionIndex < 0) return count_;
    if (DimensionIndex >= DimensionCount()) return 1;
    const auto c = counts_[DimensionIndex];
    return c <= 0 ? 1 : c;
}

// Grows the step sizes with zeros and then turns every zero step, old ones included, into 1. Begin
// positions grow with 0.
void DArray::ensureStepEntry(std::int32_t d) {
    if (d < 0) return;
    if (static_cast<std::int32_t>(stepSizes_.size()) <= d) stepSizes_.resize(d + 1, 0.0);
    for (auto& s : stepSizes_)
        if (s == 0) s = 1;
    if (static_cast<std::int32_t>(beginPositions_.size()) <= d) beginPositions_.resize(d + 1, 0.0);
}

// With a dimension index, this sets only that count (negatives become 0, indices of 60 or more
// throw) and allocates nothing. With -1, the total is reached by resizing the last dimension, and
// storage then grows if needed.
void DArray::setCount(std::int32_t value, std::int32_t DimensionIndex) {
    if (DimensionIndex >= 0) {
        if (DimensionIndex >= 60) throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Too many dimensions");
        if (DimensionIndex >= DimensionCount()) counts_.resize(DimensionIndex + 1, 0);
        counts_[DimensionIndex] = std::max(value, 0);
        ensureStepEntry(DimensionIndex);
        recomputeCount();
        return;
    }
    const std::int32_t dims = DimensionCount();
    if (dims > 1) {
        const double w = DimensionWeight(dims - 1);
        // The quotient is rounded up unless its fraction is below 0.00001. For example, counts {3,
        // 2} and value 10 give w = 3 and 10/3 = 3.33, so the last count becomes 4 and the total
        // 12. Since Count never reports 0, w is at least 1.
        const double last = std::floor(static_cast<double>(value) / w + 0.99999);
        // A negative or oversized result leaves the counts as they were, but allocation still
        // runs.
        if (last >= 0 && last <= std::numeric_limits<std::int32_t>::max())
            setCount(static_cast<std::int32_t>(last), dims - 1);
    } else {
        // With no dimensions yet, this creates dimension 0.
        setCount(value, 0);
    }
    AllocateMemoryIfNecessary();
    recomputeCount();
}

Variant DArray::Counts() {
    PlainArray a(com::VarType::Long, {{0, DimensionCount()}});
    for (std::int32_t d = 0; d < DimensionCount(); ++d) a.dataAs<std::int32_t>()[d] = counts_[d];
    return a;
}

void DArray::setCounts(const Variant& counts) {
    if (counts.isArray()) {
        const auto& a = counts.array();
        // Entry k sets dimension k. Dimensions beyond the array's length keep their counts.
        for (std::size_t k = 0; k < a.elementCount(); ++k) {
            try {
                setCount(a.at(k).toLong(), static_cast<std::int32_t>(k));
            } catch (const com::ComError&) {
                // Count bookkeeping goes on after a failing entry.
            }
        }
    } else if (!counts.isNothing()) {
        setCount(counts.toLong(), 0);
    }
    AllocateMemoryIfNecessary();
}

void DArray::AllocateMemory(std::int32_t Count) { allocate(Count, true); }

// An n of -1 means the current total. With no dimensions and -1 nothing happens, while an explicit
// n with no dimensions first creates dimension 0 with count 0. Existing elements up to the smaller
// size are kept by the resize.
void DArray::allocate(std::int32_t n, bool zeroNew) {
    if (counts_.empty() && n == -1) return;
    if (n == -1) n = count_;
    if (counts_.empty()) setCount(0, 0);
    if (n < 0) throw com::ComError(com::errors::InvalidCall, "DArray", "Negative element count");
    if (!isSupportedType(typeNumber_)) raiseTypeError();
    // The stores are resized only when the capacity changes. So a new string length or Unicode
    // setting reaches the layout only at an allocation to a different capacity.
    if (n != maxCount_) {
        try {
            switch (typeNumber_) {
                case daString:
                    if (maxStringLength_ > 0) {
                        // zeroNew is passed on to the byte buffer, and the variable-string store
                        // is emptied.
                        bytes_.resize(static_cast<std::size_t>(n) * fixedStringBytes(), zeroNew);
                        strings_.clear();
                    } else {
                        strings_.resize(n);
                        strings_.shrink_to_fit();
                        bytes_.clear();
                    }
                    break;
                case daVariant:
                    variants_.resize(n);
                    variants_.shrink_to_fit();
                    break;
                default:
                    bytes_.resize(static_cast<std::size_t>(n) * ElementSize(), zeroNew);
                    break;
            }
        } catch (const std::bad_alloc&) {
            // An allocation failure is reported as the component error OutOfMemory instead of
            // std::bad_alloc.
            throw com::ComError(com::errors::OutOfMemory, "DArray", "Out of memory");
        }
        // At zero capacity every store is released, including those the type does not use.
        if (n == 0) {
            bytes_.clear();
            strings_.clear();
            strings_.shrink_to_fit();
            variants_.clear();
            variants_.shrink_to_fit();
        }
    }
    maxCount_ = n;
    // Position arrays are reallocated to their own current totals along with this array.
    if (hasPositionArrays_)
        for (auto& pa : positionArrays_)
            if (pa) pa->AllocateMemory(-1);
    // Weights let the first index vary fastest. For example, counts {3, 4, 5} give weights {1, 3,
    // 12}. They are recomputed on every call, even when the capacity is unchanged.
    weights_.assign(counts_.size(), 1);
    for (std::size_t d = 1; d < counts_.size(); ++d)
        weights_[d] = DimensionWeight(static_cast<std::int32_t>(d));
    // A reallocation discards the cached split of the cursor into per-dimension indices.
    invalidateCursorParts();
}

void DArray::AllocateMemoryIfNecessary() {
    // Only grows the storage; a capacity above the count is kept.
    if (maxCount_ < count_) AllocateMemory(-1);
}

void DArray::FreeMemory() {
    // Sets the last dimension (or the only one) to 0, so the total becomes 0; the other dimensions
    // keep their counts. The allocation then releases every store.
    setCount(0, -1);
    AllocateMemory(-1);
}

void DArray::FreeUnusedMemory() {
    if (maxCount_ < count_) AllocateMemory(-1);
}

std::int32_t DArray::MaxCount() { return maxCount_; }
// Allocates exactly this capacity, which may fall below Count(). Element access then stays within
// both limits through inRange.
void DArray::setMaxCount(std::int32_t maxCount) { AllocateMemory(maxCount); }

// Product of Count(d) over the dimensions below DimensionIndex, capped at the int32 maximum. Zero
// counts act as 1, so counts {3, 0, 5} give a weight of 3 for dimension 2.
std::int32_t DArray::DimensionWeight(std::int32_t DimensionIndex) {
    std::int64_t w = 1;
    for (std::int32_t d = 0; d < DimensionIndex && d < DimensionCount(); ++d) {
        w *= Count(d);
        if (w > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(w);
}

// --- object references ---

com::ObjectPtr DArray::Grid() { return grid_; }
void DArray::setGrid(com::ObjectPtr grid) { grid_ = std::move(grid); }
com::ObjectPtr DArray::Chart() { return chart_; }
void DArray::setChart(com::ObjectPtr chart) { chart_ = std::move(chart); }
com::ObjectPtr DArray::Storage() { return storage_; }
void DArray::setStorage(com::ObjectPtr storage) { storage_ = std::move(storage); }

DateTimeX& DArray::sharedDateTime() {
    // Created on first use and then reused, so every caller gets the same helper object.
    if (!dateTimeX_) dateTimeX_ = std::make_shared<DateTimeX>();
    return *dateTimeX_;
}

NumberX& DArray::sharedNumber() {
    if (!numberX_) numberX_ = std::make_shared<NumberX>();
    return *numberX_;
}

void DArray::Show() {
    // The aliasing shared_ptr shares ownership with shared_from_this(), which keeps the array
    // alive during the viewer call. The array must already be owned by a shared_ptr.
    if (const auto& viewer = gridViewer()) viewer(std::static_pointer_cast<_DArray>(
        std::shared_ptr<DArray>(shared_from_this(), this)));
}

}  // namespace kyd::vitrum
