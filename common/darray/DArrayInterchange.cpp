// DArray: assignment from and export to plain arrays. Numeric elements move
// as one block of bytes; strings and variants element by element.
#include <algorithm>
#include <cstring>

#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {

// Assignment accepts up to 10 dimensions. A resized export target has at most 9, though an
// existing target of up to 10 that already fits is reused.
constexpr int kMaxAssignDimensions = 10;
constexpr int kMaxGetDimensions = 9;

// Every code not listed, daVariant among them, maps to the Variant element type.
com::VarType plainTypeOf(std::int32_t typeNumber) {
    switch (typeNumber) {
        case daInteger: return com::VarType::Integer;
        case daLong: return com::VarType::Long;
        case daSingle: return com::VarType::Single;
        case daDouble: return com::VarType::Double;
        case daString: return com::VarType::String;
        case daByte: return com::VarType::Byte;
        default: return com::VarType::Variant;
    }
}

// These types keep raw values in bytes_, so they move by memcpy.
bool isNumericStorage(std::int32_t typeNumber) {
    return typeNumber == daInteger || typeNumber == daLong || typeNumber == daSingle ||
           typeNumber == daDouble || typeNumber == daByte;
}

[[noreturn]] void tooManyDimensions() {
    throw com::ComError(com::errors::InvalidCall, "DArray", "Too many dimensions");
}

}  // namespace

Variant DArray::elementVariant(std::int32_t i) {
    // Variant arrays read variants_ and give the null value outside the range or beyond the
    // vector. Byte arrays read their storage directly, with the null value outside the range. All
    // other types go through readElement.
    if (typeNumber_ == daVariant) return inRange(i) && i < static_cast<std::int32_t>(variants_.size()) ? variants_[i] : nullValue_;
    if (typeNumber_ == daByte) {
        if (!inRange(i)) return nullValue_;
        auto p = typed<std::uint8_t>(i);
        return p ? Variant(*p) : nullValue_;
    }
    return readElement(i);
}

void DArray::shapeFrom(const PlainArray& a) {
    if (a.dimensionCount() > kMaxAssignDimensions) tooManyDimensions();
    setDimensionCount(a.dimensionCount());
    for (int k = 0; k < a.dimensionCount(); ++k) setCount(a.count(k), k);
}

void DArray::assignTyped(const PlainArray& a, std::int32_t type, com::VarType plainType) {
    // No conversion takes place: the plain array's element type must match exactly, or
    // TypeMismatch is raised.
    if (a.elementType() != plainType)
        throw com::ComError(com::errors::TypeMismatch, "DArray", "Type mismatch");
    // Raising before setTypeNumber leaves the type unchanged when there are too many dimensions.
    if (a.dimensionCount() > kMaxAssignDimensions) tooManyDimensions();
    setTypeNumber(type);
    shapeFrom(a);
    if (maxCount_ < count_) allocate(count_, false);  // every element is written next
    const std::size_t bytes = static_cast<std::size_t>(count_) * ElementSize();
    if (bytes) std::memcpy(bytes_.data(), a.data(), bytes);
}

void DArray::AssignSingleArray(const PlainArray& a) { assignTyped(a, daSingle, com::VarType::Single); }
void DArray::AssignDoubleArray(const PlainArray& a) { assignTyped(a, daDouble, com::VarType::Double); }
void DArray::AssignIntegerArray(const PlainArray& a) { assignTyped(a, daInteger, com::VarType::Integer); }
void DArray::AssignLongArray(const PlainArray& a) { assignTyped(a, daLong, com::VarType::Long); }
void DArray::AssignByteArray(const PlainArray& a) { assignTyped(a, daByte, com::VarType::Byte); }

void DArray::AssignStringArray(const PlainArray& a) {
    setTypeNumber(daString);
    // The count is reset before the new shape is applied. Each element is converted by
    // writeElement, up to the smaller of count_ and a's element count.
    setCount(0, -1);
    shapeFrom(a);
    AllocateMemoryIfNecessary();
    for (std::int32_t i = 0; i < count_ && static_cast<std::size_t>(i) < a.elementCount(); ++i)
        writeElement(i, a.at(i));
}

// The second argument is ignored. Elements are stored into variants_ as they are, with no
// conversion.
void DArray::AssignVariantArray(const PlainArray& a, bool) {
    setTypeNumber(daVariant);
    shapeFrom(a);
    AllocateMemoryIfNecessary();
    for (std::int32_t i = 0; i < count_ && static_cast<std::size_t>(i) < a.elementCount(); ++i)
        variants_[i] = a.at(i);
}

void DArray::AssignVBArray(const Variant& value, bool AssignType) {
    // The array is emptied first, so a value that is not an array leaves it with count 0. With
    // AssignType the element type comes from the plain array's type name.
    setCount(0, -1);
    if (!value.isArray()) return;
    const PlainArray& a = value.array();
    if (AssignType) setTypeName(a.typeName());
    // A matching numeric type is copied as bytes. Anything else is copied element by element, with
    // variants stored as they are and other types converted. A Long plain array assigned to a
    // double array, for example, takes the element path.
    if (a.elementType() == plainTypeOf(typeNumber_) && isNumericStorage(typeNumber_)) {
        assignTyped(a, typeNumber_, a.elementType());
        return;
    }
    shapeFrom(a);
    AllocateMemoryIfNecessary();
    for (std::int32_t i = 0; i < count_ && static_cast<std::size_t>(i) < a.elementCount(); ++i) {
        if (typeNumber_ == daVariant)
            variants_[i] = a.at(i);
        else
            writeElement(i, a.at(i));
    }
}

bool DArray::prepareTarget(PlainArray& a, std::int32_t base, com::VarType plainType) {
    // An empty array erases the target and copies nothing. A target whose element type and count
    // already match is reused as it is, so Base is not applied to it.
    if (count_ == 0 || maxCount_ == 0) {
        a.erase();
        return false;
    }
    if (a.elementType() == plainType && a.elementCount() == static_cast<std::size_t>(count_) &&
        a.dimensionCount() <= kMaxAssignDimensions)
        return true;
    const std::int32_t dims = DimensionCount();
    // When the target has to be resized, every dimension gets lower bound base and Count(k)
    // elements. A dimension count outside 1..9, or a failed redim, returns false and leaves
    // nothing to copy.
    if (dims < 1 || dims > kMaxGetDimensions) return false;
    std::vector<com::ArrayBound> bounds;
    for (std::int32_t k = 0; k < dims; ++k) bounds.push_back({base, Count(k)});
    try {
        // Elements beyond the storage (counts set but not allocated) stay zero.
        a.redim(plainType, std::move(bounds), maxCount_ < count_);
    } catch (const com::ComError&) {
        return false;
    }
    return true;
}

void DArray::getTyped(PlainArray& a, std::int32_t base, std::int32_t type, com::VarType plainType) {
    // Does nothing at all when the array's type differs from the requested one.
    if (typeNumber_ != type) return;
    if (!prepareTarget(a, base, plainType)) return;
    // Copies only the allocated elements, and never more bytes than the storage holds.
    const std::size_t n = static_cast<std::size_t>(std::min(count_, maxCount_));
    const std::size_t bytes = n * PlainArray::elementSizeOf(plainType);
    if (bytes) std::memcpy(a.data(), bytes_.data(), std::min(bytes, bytes_.size()));
}

void DArray::GetSingleArray(PlainArray& a, std::int32_t Base) { getTyped(a, Base, daSingle, com::VarType::Single); }
void DArray::GetDoubleArray(PlainArray& a, std::int32_t Base) { getTyped(a, Base, daDouble, com::VarType::Double); }
void DArray::GetIntegerArray(PlainArray& a, std::int32_t Base) {
    getTyped(a, Base, daInteger, com::VarType::Integer);
}
void DArray::GetLongArray(PlainArray& a, std::int32_t Base) { getTyped(a, Base, daLong, com::VarType::Long); }
void DArray::GetByteArray(PlainArray& a, std::int32_t Base) { getTyped(a, Base, daByte, com::VarType::Byte); }

void DArray::GetVBDateArray(PlainArray& a, std::int32_t Base) {
    // Only double arrays flagged as date/time qualify. The bytes of each double become one Date
    // element.
    if (typeNumber_ != daDouble || !isDateTime_) return;
    if (!prepareTarget(a, Base, com::VarType::Date)) return;
    const std::size_t bytes = static_cast<std::size_t>(std::min(count_, maxCount_)) * sizeof(double);
    if (bytes) std::memcpy(a.data(), bytes_.data(), std::min(bytes, bytes_.size()));
}

// Works for any element type. An element that cannot be converted is written as an empty string.
void DArray::GetStringArray(PlainArray& a, std::int32_t Base) {
    if (!prepareTarget(a, Base, com::VarType::String)) return;
    for (std::int32_t i = 0; i < count_ && static_cast<std::size_t>(i) < a.elementCount(); ++i) {
        try {
            a.strings()[i] = elementVariant(i).toString();
        } catch (const com::ComError&) {
            a.strings()[i].clear();
        }
    }
}

void DArray::GetVariantArray(PlainArray& a, std::int32_t Base) {
    if (!prepareTarget(a, Base, com::VarType::Variant)) return;
    for (std::int32_t i = 0; i < count_ && static_cast<std::size_t>(i) < a.elementCount(); ++i)
        a.variants()[i] = elementVariant(i);
}

// Builds a one-dimensional plain array with lower bound 0 and n elements of the mapped type.
// Numeric and byte storage is copied as bytes, capped at the storage size. Variable-length strings
// come from strings_, empty beyond its end, while fixed-length strings are converted element by
// element. Variants come from variants_, empty beyond its end.
PlainArray DArray::storageCopy(std::int32_t n) {
    const auto type = plainTypeOf(typeNumber_);
    PlainArray a(type, {{0, n}});
    if (isNumericStorage(typeNumber_)) {
        const std::size_t bytes = static_cast<std::size_t>(n) * ElementSize();
        if (bytes) std::memcpy(a.data(), bytes_.data(), std::min(bytes, bytes_.size()));
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            if (type == com::VarType::String)
                a.strings()[i] = maxStringLength_ <= 0
                                     ? (i < static_cast<std::int32_t>(strings_.size()) ? strings_[i] : std::string())
                                     : elementVariant(i).toString();
            else
                a.variants()[i] = i < static_cast<std::int32_t>(variants_.size()) ? variants_[i] : Variant();
        }
    }
    return a;
}

Variant DArray::VariantArray() {
    switch (typeNumber_) {
        case daInteger:
        case daLong:
        case daSingle:
        case daDouble:
            // Numeric arrays export all maxCount_ allocated elements, including those past count_.
            return storageCopy(maxCount_);
        case daString: {
            if (maxStringLength_ <= 0 && unicode_) return storageCopy(maxCount_);
            return storageCopy(std::min(count_, maxCount_));
        }
        case daVariant:
            // Variant and byte arrays return only the element at the cursor, not an array.
            return elementVariant(cursor_);
        case daByte:
            return elementVariant(cursor_);
        default:
            raiseTypeError();
    }
}

void DArray::GetVBArray(Variant& a, std::int32_t Base) {
    // An empty array leaves a untouched. So does a target that is already an array whose type name
    // is TypeName() followed by "()".
    if (count_ == 0 || maxCount_ == 0) return;
    if (a.isArray() && a.array().typeName() == TypeName() + "()") return;
    // A one-dimensional export with base 0 is a storage copy of the counted, allocated elements.
    // All other cases are exported by type with lower bound 0, so any other Base ends up as 0.
    if (DimensionCount() == 1 && Base == 0) {
        a = storageCopy(std::min(count_, maxCount_));
        return;
    }
    PlainArray out;
    switch (typeNumber_) {
        case daInteger: GetIntegerArray(out, 0); break;
        case daLong: GetLongArray(out, 0); break;
        case daSingle: GetSingleArray(out, 0); break;
        case daDouble: GetDoubleArray(out, 0); break;
        case daByte: GetByteArray(out, 0); break;
        case daString: GetStringArray(out, 0); break;
        default: GetVariantArray(out, 0); break;
    }
    a = std::move(out);
}

Variant DArray::VBArray() {
    // Returns an empty Variant when the array holds no elements.
    Variant a;
    GetVBArray(a, 0);
    return a;
}

// Takes the element type from the assigned array's type name.
void DArray::setVBArray(const Variant& a) { AssignVBArray(a, true); }

}  // namespace kyd::vitrum
