// DArray: reading and writing elements (by linear index, by indices, at the
// cursor, typed), element text, and the addresses of the storage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/NumberText.h"
#include "common/strings/NumberX.h"
#include "common/strings/StringX.h"
#include "common/strings/TextCodec.h"
#include "platform/com/ComError.h"
#include "platform/text/Cp1252.h"

namespace kyd::vitrum {

template <class T>
T* DArray::typed(std::int32_t i) {
    // Returns element i of the storage read as an array of T, or nullptr when i is negative or the
    // element would end past bytes_.size(). For example, a double at i = 3 needs 32 bytes, so 24
    // bytes of storage gives nullptr. typeNumber_ is not checked, so the caller chooses T.
    if (i < 0 || (static_cast<std::size_t>(i) + 1) * sizeof(T) > bytes_.size()) return nullptr;
    return reinterpret_cast<T*>(bytes_.data()) + i;
}

// These explicit instantiations let other translation units call typed with these five element
// types, because the template is defined only here.
template std::int16_t* DArray::typed<std::int16_t>(std::int32_t);
template std::int32_t* DArray::typed<std::int32_t>(std::int32_t);
template float* DArray::typed<float>(std::int32_t);
template double* DArray::typed<double>(std::int32_t);
template std::uint8_t* DArray::typed<std::uint8_t>(std::int32_t);

// If converting the null value to a number raises ComError, 0 is used instead.
double DArray::nullAsDouble() const {
    try {
        return nullValue_.toDouble();
    } catch (const com::ComError&) {
        return 0;
    }
}

// Variant and Byte arrays raise a type error here, so callers must use other paths for them. An
// index outside the range yields the null value, not an error. If a numeric typed read returns
// nullptr because the storage is shorter, the switch falls through to the final null value.
Variant DArray::readElement(std::int32_t i) {
    if (typeNumber_ == daVariant || typeNumber_ == daByte) raiseTypeError();
    if (!inRange(i)) return nullValue_;
    switch (typeNumber_) {
        case daInteger:
            if (auto p = typed<std::int16_t>(i)) return *p;
            break;
        case daLong:
            if (auto p = typed<std::int32_t>(i)) return *p;
            break;
        case daSingle:
            if (auto p = typed<float>(i)) return *p;
            break;
        case daDouble:
            if (auto p = typed<double>(i)) return *p;
            break;
        case daString: {
            // Strings without a maximum length live in strings_. Fixed-length strings are packed
            // into bytes_, each slot fixedStringBytes() long, so element i starts at i * size.
            if (maxStringLength_ <= 0) return i < static_cast<std::int32_t>(strings_.size()) ? strings_[i] : nullValue_;
            const std::size_t size = fixedStringBytes();
            const std::size_t offset = static_cast<std::size_t>(i) * size;
            if (offset + size > bytes_.size()) return nullValue_;
            const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
            std::u16string chars;
            // Unicode slots hold little-endian 16-bit units, two bytes per character; other slots
            // hold one cp1252 byte per character. Decoding stops at the first zero, so a slot
            // holding "AB\0..." reads as "AB".
            for (std::int32_t k = 0; k < maxStringLength_; ++k) {
                const char16_t c = unicode_ ? static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8))
                                            : platform::text::cp1252ToUtf16(p[k]);
                if (c == 0) break;
                chars += c;
            }
            std::string out = platform::text::utf16ToUtf8(chars);
            // Slots that are not null-terminated are padded on write, so trailing blanks are cut
            // here: with length 5, "AB   " reads as "AB".
            if (!nullTerminated_) out.resize(text::trimRight(out).size());
            return out;
        }
        default:
            break;
    }
    return nullValue_;
}

// Indices outside the range are ignored without error. The store lambda converts the value to the
// element type first. If that raises ComError, the null value is stored instead, and a second
// failure is swallowed, which leaves the element as it was.
void DArray::writeElement(std::int32_t i, const Variant& value) {
    if (!inRange(i)) return;
    auto store = [&](const Variant& v) {
        switch (typeNumber_) {
            case daInteger: {
                const auto x = v.toInteger();
                if (auto p = typed<std::int16_t>(i)) *p = x;
                break;
            }
            case daLong: {
                const auto x = v.toLong();
                if (auto p = typed<std::int32_t>(i)) *p = x;
                break;
            }
            case daSingle: {
                const auto x = v.toSingle();
                if (auto p = typed<float>(i)) *p = x;
                break;
            }
            case daDouble: {
                const auto x = v.toDouble();
                if (auto p = typed<double>(i)) *p = x;
                break;
            }
            case daVariant:
                if (i < static_cast<std::int32_t>(variants_.size())) variants_[i] = v;
                break;
            case daString: {
                const std::string textValue = v.toString();
                // Strings without a maximum length go to strings_; an index past its size is
                // ignored.
                if (maxStringLength_ <= 0) {
                    if (i < static_cast<std::int32_t>(strings_.size())) strings_[i] = textValue;
                    break;
                }
                const std::size_t size = fixedStringBytes();
                const std::size_t offset = static_cast<std::size_t>(i) * size;
                if (offset + size > bytes_.size()) break;
                std::u16string chars = platform::text::utf8ToUtf16(textValue);
                const std::size_t length = static_cast<std::size_t>(maxStringLength_);
                // With a terminator, the text is cut to length - 1 characters and a zero is
                // appended. With length 4, "HELLO" becomes "HEL\0", and any bytes after the
                // terminator keep their old contents. Without a terminator, the text is cut or
                // space-padded to exactly the length, so "AB" becomes "AB  ".
                if (nullTerminated_) {
                    chars.resize(std::min(chars.size(), length - 1));
                    chars += u'\0';
                } else {
                    chars.resize(length, u' ');
                }
                auto* p = reinterpret_cast<unsigned char*>(bytes_.data()) + offset;
                for (std::size_t k = 0; k < chars.size(); ++k) {
                    // The low byte is written first, which mirrors the decoding in readElement.
                    if (unicode_) {
                        p[2 * k] = static_cast<unsigned char>(chars[k] & 0xFF);
                        p[2 * k + 1] = static_cast<unsigned char>(chars[k] >> 8);
                    } else {
                        p[k] = platform::text::utf16ToCp1252(chars[k]);
                    }
                }
                break;
            }
            default:  // Byte elements are not written through this path.
                break;
        }
    };
    try {
        store(value);
    } catch (const com::ComError&) {
        try {
            store(nullValue_);
        } catch (const com::ComError&) {
        }
    }
}

// NaN and infinities are stored as the null value, so numeric storage only receives finite numbers
// through this path.
void DArray::storeDouble(std::int32_t i, double value) {
    if (std::isfinite(value))
        writeElement(i, value);
    else
        writeElement(i, nullValue_);
}

// Returns false when no double can be produced, and out is then left untouched. Indices outside
// the range report the null value as a number (0 if it has none) for numeric and string arrays,
// but false for Variant and Byte arrays. Numeric types are read directly without building a
// Variant.
bool DArray::readAsDouble(std::int32_t i, double& out) {
    if (!inRange(i)) {
        if (typeNumber_ == daVariant || typeNumber_ == daByte) return false;
        out = nullAsDouble();
        return true;
    }
    switch (typeNumber_) {
        case daInteger:
            if (auto p = typed<std::int16_t>(i)) return out = *p, true;
            return false;
        case daLong:
            if (auto p = typed<std::int32_t>(i)) return out = *p, true;
            return false;
        case daSingle:
            if (auto p = typed<float>(i)) return out = *p, true;
            return false;
        case daDouble:
            if (auto p = typed<double>(i)) return out = *p, true;
            return false;
        case daString:
            try {
                // String elements are parsed through readElement; text that cannot be converted
                // gives false instead of an error.
                out = readElement(i).toDouble();
                return true;
            } catch (const com::ComError&) {
                return false;
            }
        default:
            return false;
    }
}

std::string DArray::elementText(std::int32_t i) { return readElement(i).toString(); }

Variant DArray::Value1D(std::int32_t Index) { return readElement(Index); }
void DArray::setValue1D(std::int32_t Index, const Variant& value) { writeElement(Index, value); }

// With no indices this reads element 0, while ValueAsString and ValueAsNumberX use the cursor
// instead.
Variant DArray::Value(const VariantList& indices) {
    return readElement(indices.empty() ? 0 : linearIndex(indices));
}

void DArray::setValue(const Variant& value, const VariantList& indices) {
    // An array value replaces the contents through AssignVBArray, and the indices are ignored.
    if (value.isArray()) {
        AssignVBArray(value, true);
        return;
    }
    writeElement(indices.empty() ? 0 : linearIndex(indices), value);
}

std::string DArray::ValueAsString(const VariantList& indices) {
    return elementText(indices.empty() ? cursor_ : linearIndex(indices));
}

// Numeric arrays without the numeric test take the leading number of the text as it is. With the
// test, only text that passes isNumericText is stored, through storeDouble so non-finite results
// become the null value; any other text stores the null value.
void DArray::storeTextAt(std::int32_t i, const std::string& textValue, bool numericTest) {
    // Text arrays keep the text itself.
    if (typeNumber_ == daString || typeNumber_ == daVariant) {
        writeElement(i, textValue);
        return;
    }
    if (!numericTest)
        writeElement(i, text::leadingNumber(textValue));
    else if (text::isNumericText(textValue))
        storeDouble(i, text::leadingNumber(textValue));
    else
        writeElement(i, nullValue_);
}

void DArray::setValueAsString(const std::string& value, const VariantList& indices) {
    // Without indices the text goes to the cursor without the numeric test; with indices the test
    // applies.
    if (indices.empty())
        storeTextAt(cursor_, value, false);
    else
        storeTextAt(linearIndex(indices), value, true);
}

std::shared_ptr<NumberX> DArray::ValueAsNumberX(const VariantList& indices) {
    // The element, at the cursor if no indices are given, is loaded into the object from
    // sharedNumber(), and numberX_ is returned rather than a new object.
    sharedNumber().setValue(readElement(indices.empty() ? cursor_ : linearIndex(indices)));
    return numberX_;
}

Variant DArray::ValueAtCursor(bool MoveForwardAfterOperation) {
    // The cursor is not bounds-checked. After moving past the end, reads give the null value and
    // writes are ignored, because readElement and writeElement handle indices outside the range
    // that way.
    Variant v = readElement(cursor_);
    if (MoveForwardAfterOperation) ++cursor_;
    return v;
}

void DArray::setValueAtCursor(const Variant& value, bool MoveForwardAfterOperation) {
    writeElement(cursor_, value);
    if (MoveForwardAfterOperation) ++cursor_;
}

std::string DArray::ValueAtCursorAsString(bool MoveForwardAfterOperation) {
    std::string s = elementText(cursor_);
    if (MoveForwardAfterOperation) ++cursor_;
    return s;
}

void DArray::setValueAtCursorAsString(const std::string& value, bool MoveForwardAfterOperation) {
    // Unlike setValueAsString without indices, writing at the cursor applies the numeric test.
    storeTextAt(cursor_, value, true);
    if (MoveForwardAfterOperation) ++cursor_;
}

std::shared_ptr<NumberX> DArray::ValueAtCursorAsNumberX(bool MoveForwardAfterOperation) {
    sharedNumber().setValue(readElement(cursor_));
    if (MoveForwardAfterOperation) ++cursor_;
    return numberX_;
}

std::shared_ptr<StringX> DArray::ValueAtCursorAsStringX() {
    // A new StringX is made on each call, and the cursor does not move.
    return std::make_shared<StringX>(elementText(cursor_));
}

std::shared_ptr<DateTimeX> DArray::ValueAtCursorAsDateTimeX() { return ValueAsDateTimeX(cursor_); }

std::shared_ptr<DateTimeX> DArray::ValueAsDateTimeX(std::int32_t Index) {
    sharedDateTime().setValue(readElement(Index));
    return dateTimeX_;
}

// Typed access: no type check, but never outside the storage (0 / ignored).
float DArray::ValueAsSingle(std::int32_t Index) {
    auto p = typed<float>(Index);
    return p ? *p : 0.0f;
}
void DArray::setValueAsSingle(std::int32_t Index, float value) {
    if (auto p = typed<float>(Index)) *p = value;
}
// The element is read at i * sizeof(T) whatever typeNumber_ says. For example, ValueAsDouble(1) on
// a Long array reads bytes 8 to 15, which are Long elements 2 and 3.
double DArray::ValueAsDouble(std::int32_t Index) {
    auto p = typed<double>(Index);
    return p ? *p : 0.0;
}
void DArray::setValueAsDouble(std::int32_t Index, double value) {
    if (auto p = typed<double>(Index)) *p = value;
}
std::int16_t DArray::ValueAsInteger(std::int32_t Index) {
    auto p = typed<std::int16_t>(Index);
    return p ? *p : std::int16_t(0);
}
void DArray::setValueAsInteger(std::int32_t Index, std::int16_t value) {
    if (auto p = typed<std::int16_t>(Index)) *p = value;
}
std::int32_t DArray::ValueAsLong(std::int32_t Index) {
    auto p = typed<std::int32_t>(Index);
    return p ? *p : 0;
}
void DArray::setValueAsLong(std::int32_t Index, std::int32_t value) {
    if (auto p = typed<std::int32_t>(Index)) *p = value;
}
// For Byte arrays this is the read path, since readElement raises a type error for them.
std::uint8_t DArray::ValueAsByte(std::int32_t Index) {
    auto p = typed<std::uint8_t>(Index);
    return p ? *p : std::uint8_t(0);
}
void DArray::setValueAsByte(std::int32_t Index, std::uint8_t value) {
    if (auto p = typed<std::uint8_t>(Index)) *p = value;
}

// On an empty array the index is -1, so LastValue gives the null value and setLastValue does
// nothing.
Variant DArray::LastValue() { return readElement(count_ - 1); }
void DArray::setLastValue(const Variant& value) { writeElement(count_ - 1, value); }

void* DArray::Address(std::int32_t Index) {
    // Variant arrays and strings without a maximum length have no flat storage, so they raise a
    // type error.
    if (typeNumber_ == daVariant || (typeNumber_ == daString && maxStringLength_ <= 0)) raiseTypeError();
    const std::int32_t size = ElementSize();
    // Index may be as large as maxCount_, and an offset equal to bytes_.size() is accepted and
    // yields the end of the storage. Unallocated storage gives nullptr.
    if (Index < 0 || Index > maxCount_)
        throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Address beyond the storage");
    if (!bytes_.data()) return nullptr;
    const std::size_t offset = static_cast<std::size_t>(Index) * size;
    if (offset > bytes_.size()) throw com::ComError(com::errors::SubscriptOutOfRange, "DArray", "Address beyond the storage");
    return bytes_.data() + offset;
}

void* DArray::AddressAtCursor() { return Address(cursor_); }

std::int64_t DArray::BlockSizeAtCursor(std::int32_t Length) {
    // Counts the elements from the cursor up to Length, limited to those before count_ and never
    // negative. With count_ 10, cursor 7 and Length 5, that is 3 elements, or 24 bytes for
    // doubles.
    const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(count_) - cursor_, Length);
    return std::max<std::int64_t>(n, 0) * ElementSize();
}

}  // namespace kyd::vitrum
