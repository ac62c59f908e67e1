// The component model's self-describing value: empty, missing (an optional
// argument left out), null, boolean, 16/32-bit integer, byte, single, double,
// date, string (UTF-8), object reference or plain array.
//
// Copies are cheap: an array is shared between copies until one of them asks
// for mutableArray(), which then takes its own copy (value semantics).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/Object.h"
#include "platform/com/VarType.h"

namespace kyd::com {

class PlainArray;

class Variant {
public:
    Variant() = default;  // empty
    Variant(bool v) : v_(v) {}
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(std::uint8_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v ? v : "")) {}
    Variant(ObjectPtr v) : v_(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : v_(ObjectPtr(std::move(v))) {}
    Variant(PlainArray array);
    Variant(std::shared_ptr<const PlainArray> array);

    static Variant missing();
    static Variant null();
    static Variant date(double serial);

    VarType type() const;
    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isMissing() const { return std::holds_alternative<MissingTag>(v_); }
    bool isNull() const { return std::holds_alternative<NullTag>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isObject() const { return std::holds_alternative<ObjectPtr>(v_); }
    bool isArray() const { return std::holds_alternative<ArrayPtr>(v_); }
    bool isDate() const { return std::holds_alternative<DateTag>(v_); }
    // Boolean, the integers, byte, single, double and date.
    bool isNumeric() const;
    // Empty, missing, or an object reference that is nothing.
    bool isNothing() const;

    // Conversions of the component model. Failures raise ComError: 13 type
    // mismatch, 6 overflow, 94 invalid use of null.
    bool toBool() const;
    std::int16_t toInteger() const;  // rounds half to even
    std::int32_t toLong() const;     // rounds half to even
    std::uint8_t toByte() const;
    float toSingle() const;
    double toDouble() const;
    double toDate() const;
    std::string toString() const;
    ObjectPtr toObject() const;  // empty for empty/missing; 13 otherwise

    template <class Interface>
    std::shared_ptr<Interface> objectAs() const {
        if (!isObject()) return {};
        return queryInterface<Interface>(std::get<ObjectPtr>(v_));
    }

    // The object as a concrete class (for classes without an interface identifier).
    template <class T>
    std::shared_ptr<T> objectCast() const {
        if (!isObject()) return {};
        return std::dynamic_pointer_cast<T>(std::get<ObjectPtr>(v_));
    }

    // The array held (raises 13 when this is no array).
    const PlainArray& array() const;
    // The array for modification; takes a private copy when it is shared.
    PlainArray& mutableArray();
    std::shared_ptr<const PlainArray> sharedArray() const;

    // Same type and same value (arrays and objects: the same instance).
    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct MissingTag {
        bool operator==(const MissingTag&) const = default;
    };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct DateTag {
        double serial;
        bool operator==(const DateTag&) const = default;
    };
    using ArrayPtr = std::shared_ptr<const PlainArray>;

    std::variant<std::monostate, MissingTag, NullTag, bool, std::int16_t, std::int32_t,
                 std::uint8_t, float, double, DateTag, std::string, ObjectPtr, ArrayPtr>
        v_;
};

using VariantList = std::vector<Variant>;

// Comparison as the "=" operator of the component model: numbers compare by
// value, texts by text (case-sensitive), a number and a numeric text by value;
// null and differing kinds compare unequal.
bool valuesEqual(const Variant& a, const Variant& b);

// Readable text of a double as the model's text conversion gives it (up to 15
// significant digits, "1E+20" form for large and small magnitudes, "." as
// decimal point), and of a single (7 digits).
std::string doubleToText(double v);
std::string singleToText(float v);

// Strict reading of a whole text as a number (blanks around it allowed,
// optional sign, decimals and exponent, "&H" hexadecimal); nothing otherwise.
bool parseNumber(std::string_view text, double& out);

}  // namespace kyd::com
