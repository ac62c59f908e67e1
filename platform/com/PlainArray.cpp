// The plain array: shape bookkeeping, element storage and element access.
#include "platform/com/PlainArray.h"

#include <cstring>

#include "platform/com/ComError.h"

namespace kyd::com {

namespace {
[[noreturn]] void outOfRange() {
    throw ComError(errors::SubscriptOutOfRange, "PlainArray", "Subscript out of range");
}
}  // namespace

// Only these nine types can be array elements, and redim rejects the rest with error 5.
bool PlainArray::isElementType(VarType type) {
    switch (type) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Date:
        case VarType::String:
        case VarType::Boolean:
        case VarType::Variant:
        case VarType::Byte:
            return true;
        default:
            return false;
    }
}

// These are the sizes of the element types held in the byte buffer; Boolean takes two bytes like
// Integer. String and Variant give 0 because they live in their own vectors, and data() and
// operator== use this 0 to tell the two kinds of storage apart.
std::size_t PlainArray::elementSizeOf(VarType type) {
    switch (type) {
        case VarType::Integer:
        case VarType::Boolean:
            return 2;
        case VarType::Long:
        case VarType::Single:
            return 4;
        case VarType::Double:
        case VarType::Date:
            return 8;
        case VarType::Byte:
            return 1;
        default:
            return 0;
    }
}

PlainArray::PlainArray(VarType elementType, std::vector<ArrayBound> bounds) {
    redim(elementType, std::move(bounds), true);
}

// Makes one dimension starting at lower, with one element per value, each converted to the element
// type by setAt.
PlainArray PlainArray::fromValues(VarType elementType, const VariantList& values,
                                  std::int32_t lower) {
    PlainArray a(elementType, {ArrayBound{lower, static_cast<std::int32_t>(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i) a.setAt(i, values[i]);
    return a;
}

// Every check runs before any member changes. More than MaxDimensions bounds, or an upper bound
// past the 32-bit range, raises 9; a negative count raises 5; a product above MaxElements raises
// 7. With no bounds the array has no elements. Old elements are discarded, not kept.
void PlainArray::redim(VarType elementType, std::vector<ArrayBound> bounds, bool zero) {
    if (!isElementType(elementType))
        throw ComError(errors::InvalidCall, "PlainArray", "Unsupported element type");
    if (static_cast<int>(bounds.size()) > MaxDimensions) outOfRange();
    std::int64_t total = bounds.empty() ? 0 : 1;
    for (const auto& b : bounds) {
        if (b.count < 0)
            throw ComError(errors::InvalidCall, "PlainArray", "Negative element count");
        if (static_cast<std::int64_t>(b.lower) + b.count - 1 > 0x7FFFFFFF) outOfRange();
        // The product is checked after each factor, in 64 bits, so it cannot overflow. For
        // example, bounds (lower 1, count 3) and (lower 0, count 4) give 12 elements, which is 96
        // bytes for Double.
        total *= b.count;
        if (total > MaxElements) throw ComError(errors::OutOfMemory, "PlainArray", "Array too large");
    }
    const std::size_t n = static_cast<std::size_t>(total);
    // Nothing is changed until the new storage exists.
    ByteBuffer bytes;
    std::vector<std::string> strings;
    std::vector<Variant> variants;
    // The new storage starts empty, so zero decides whether the whole numeric block is cleared,
    // not just a tail.
    try {
        if (elementType == VarType::String) strings.resize(n);
        else if (elementType == VarType::Variant) variants.resize(n);
        else bytes.resize(n * elementSizeOf(elementType), zero);
    } catch (const std::bad_alloc&) {
        throw ComError(errors::OutOfMemory, "PlainArray", "Out of memory");
    }
    type_ = elementType;
    bounds_ = std::move(bounds);
    elementCount_ = n;
    bytes_ = std::move(bytes);
    strings_ = std::move(strings);
    variants_ = std::move(variants);
}

// The element type is kept; only the shape and the storage go.
void PlainArray::erase() {
    bounds_.clear();
    elementCount_ = 0;
    bytes_.clear();
    strings_.clear();
    variants_.clear();
}

std::int32_t PlainArray::lowerBound(int d) const {
    if (d < 0 || d >= dimensionCount()) outOfRange();
    return bounds_[d].lower;
}
// With count 0 the upper bound is one below the lower bound: lower 1 with count 0 gives 0.
std::int32_t PlainArray::upperBound(int d) const {
    if (d < 0 || d >= dimensionCount()) outOfRange();
    return bounds_[d].lower + bounds_[d].count - 1;
}
std::int32_t PlainArray::count(int d) const {
    if (d < 0 || d >= dimensionCount()) outOfRange();
    return bounds_[d].count;
}

std::string PlainArray::typeName() const {
    switch (type_) {
        case VarType::Integer: return "Integer()";
        case VarType::Long: return "Long()";
        case VarType::Single: return "Single()";
        case VarType::Double: return "Double()";
        case VarType::Date: return "Date()";
        case VarType::String: return "String()";
        case VarType::Boolean: return "Boolean()";
        case VarType::Byte: return "Byte()";
        default: return "Variant()";
    }
}

// Returns null for String and Variant arrays, whose elements are not in the byte block.
void* PlainArray::data() { return elementSizeOf(type_) ? bytes_.data() : nullptr; }
const void* PlainArray::data() const { return elementSizeOf(type_) ? bytes_.data() : nullptr; }

void PlainArray::checkIndex(std::size_t linear) const {
    if (linear >= elementCount_) outOfRange();
}

// Numeric elements are copied out with memcpy wherever they lie in the byte block. Boolean reads
// any nonzero value as true, and Date comes back as a date Variant.
Variant PlainArray::at(std::size_t linear) const {
    checkIndex(linear);
    const std::byte* p = bytes_.data() + linear * elementSizeOf(type_);
    switch (type_) {
        case VarType::Integer: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case VarType::Boolean: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v != 0;
        }
        case VarType::Long: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case VarType::Single: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case VarType::Double: {
            double v;
            std::memcpy(&v, p, 8);
            return v;
        }
        case VarType::Date: {
            double v;
            std::memcpy(&v, p, 8);
            return Variant::date(v);
        }
        case VarType::Byte:
            return static_cast<std::uint8_t>(*p);
        case VarType::String:
            return strings_[linear];
        default:
            return variants_[linear];
    }
}

// Each value is converted to the element type before it is stored. Boolean stores -1 for true and
// 0 for false, and Date is stored as a double, the same as Double.
void PlainArray::setAt(std::size_t linear, const Variant& value) {
    checkIndex(linear);
    std::byte* p = bytes_.data() + linear * elementSizeOf(type_);
    switch (type_) {
        case VarType::Integer: {
            const std::int16_t v = value.toInteger();
            std::memcpy(p, &v, 2);
            break;
        }
        case VarType::Boolean: {
            const std::int16_t v = value.toBool() ? -1 : 0;
            std::memcpy(p, &v, 2);
            break;
        }
        case VarType::Long: {
            const std::int32_t v = value.toLong();
            std::memcpy(p, &v, 4);
            break;
        }
        case VarType::Single: {
            const float v = value.toSingle();
            std::memcpy(p, &v, 4);
            break;
        }
        case VarType::Double:
        case VarType::Date: {
            const double v = value.toDouble();
            std::memcpy(p, &v, 8);
            break;
        }
        case VarType::Byte:
            *p = static_cast<std::byte>(value.toByte());
            break;
        case VarType::String:
            strings_[linear] = value.toString();
            break;
        default:
            variants_[linear] = value;
            break;
    }
}

// The first index varies fastest. For example, with bounds (1, 3) and (0, 4), indices (2, 3) give
// offsets 1 and 3, so the result is 1 * 1 + 3 * 3 = 10. The number of indices must equal the
// dimension count, and each offset must lie within its count, or error 9 is raised. The
// subtraction is done in 64 bits so extreme indices cannot wrap.
std::size_t PlainArray::linearIndex(std::span<const std::int32_t> indices) const {
    if (static_cast<int>(indices.size()) != dimensionCount()) outOfRange();
    std::size_t linear = 0;
    std::size_t weight = 1;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        const std::int64_t offset = static_cast<std::int64_t>(indices[d]) - bounds_[d].lower;
        if (offset < 0 || offset >= bounds_[d].count) outOfRange();
        linear += static_cast<std::size_t>(offset) * weight;
        weight *= static_cast<std::size_t>(bounds_[d].count);
    }
    return linear;
}

Variant PlainArray::get(std::initializer_list<std::int32_t> indices) const {
    return at(linearIndex(std::span(indices.begin(), indices.size())));
}

void PlainArray::set(std::initializer_list<std::int32_t> indices, const Variant& value) {
    setAt(linearIndex(std::span(indices.begin(), indices.size())), value);
}

// Arrays are equal only if the element type and the bounds are identical, so equal values under
// different lower bounds count as different. Numeric storage is compared byte for byte, and the
// comparison is skipped when there are no elements.
bool PlainArray::operator==(const PlainArray& other) const {
    if (type_ != other.type_ || bounds_ != other.bounds_) return false;
    if (elementSizeOf(type_))
        return elementCount_ == 0 ||
               std::memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0;
    if (type_ == VarType::String) return strings_ == other.strings_;
    return variants_ == other.variants_;
}

}  // namespace kyd::com
