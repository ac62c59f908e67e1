// The self-describing plain array of the component model: element type,
// number of dimensions and per-dimension lower bound and count, elements
// stored with the first index varying fastest (column-major).
//
// Fixed-size element types (Integer, Long, Single, Double, Date, Boolean,
// Byte) live in one contiguous block reachable through data(); strings and
// variants are held per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/ByteBuffer.h"
#include "platform/com/VarType.h"
#include "platform/com/Variant.h"

namespace kyd::com {

struct ArrayBound {
    std::int32_t lower = 0;
    std::int32_t count = 0;
    bool operator==(const ArrayBound&) const = default;
};

class PlainArray {
public:
    // Upper limits that keep hostile shapes from allocating without bound.
    static constexpr int MaxDimensions = 60;
    static constexpr std::int64_t MaxElements = 0x7FFFFFFF;

    // An erased array of variants (no dimensions, no elements).
    PlainArray() = default;
    // Elements zero, empty texts or empty variants. Raises 5 for an element
    // type that arrays do not hold or a negative count, 9 for more than
    // MaxDimensions dimensions, 7 for more than MaxElements elements.
    PlainArray(VarType elementType, std::vector<ArrayBound> bounds);
    // A one-dimensional array from `lower` holding the values (converted).
    static PlainArray fromValues(VarType elementType, const VariantList& values,
                                 std::int32_t lower = 0);

    static bool isElementType(VarType type);
    // Bytes per element of fixed-size types; 0 for String and Variant.
    static std::size_t elementSizeOf(VarType type);

    VarType elementType() const { return type_; }
    int dimensionCount() const { return static_cast<int>(bounds_.size()); }
    const std::vector<ArrayBound>& bounds() const { return bounds_; }
    // Dimension d counted from 0; raises 9 for a dimension that does not exist.
    std::int32_t lowerBound(int d) const;
    std::int32_t upperBound(int d) const;
    std::int32_t count(int d) const;
    std::size_t elementCount() const { return elementCount_; }
    std::size_t elementSize() const { return elementSizeOf(type_); }
    // "Single()", "String()", ... : the model's type name of the array.
    std::string typeName() const;

    // Re-dimensions; `zero` false leaves fixed-size elements undefined (for a
    // caller that overwrites all of them at once). Same errors as the constructor.
    void redim(VarType elementType, std::vector<ArrayBound> bounds, bool zero = true);
    // Drops all dimensions and elements, keeping the element type.
    void erase();

    // The contiguous element block (fixed-size types; nullptr otherwise).
    void* data();
    const void* data() const;
    template <class T>
    T* dataAs() {
        return static_cast<T*>(data());
    }
    template <class T>
    const T* dataAs() const {
        return static_cast<const T*>(data());
    }
    std::vector<std::string>& strings() { return strings_; }
    const std::vector<std::string>& strings() const { return strings_; }
    std::vector<Variant>& variants() { return variants_; }
    const std::vector<Variant>& variants() const { return variants_; }

    // Element by linear (storage) index; raises 9 out of range. setAt converts
    // the value to the element type (conversion errors are raised).
    Variant at(std::size_t linear) const;
    void setAt(std::size_t linear, const Variant& value);

    // Linear index of the element at the given indices (within the bounds);
    // raises 9 when the number of indices or an index does not fit.
    std::size_t linearIndex(std::span<const std::int32_t> indices) const;
    Variant get(std::initializer_list<std::int32_t> indices) const;
    void set(std::initializer_list<std::int32_t> indices, const Variant& value);

    bool operator==(const PlainArray& other) const;

private:
    void checkIndex(std::size_t linear) const;

    VarType type_ = VarType::Variant;
    std::vector<ArrayBound> bounds_;
    std::size_t elementCount_ = 0;
    ByteBuffer bytes_;
    std::vector<std::string> strings_;
    std::vector<Variant> variants_;
};

}  // namespace kyd::com
