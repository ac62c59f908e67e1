// Type codes of component-model values and of plain-array elements; the
// numbering is the component model's own (2 Integer ... 17 Byte).
#pragma once

#include <cstdint>

namespace kyd::com {

enum class VarType : std::int16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,  // 16-bit signed
    Long = 3,     // 32-bit signed
    Single = 4,
    Double = 5,
    Date = 7,  // days since 1899-12-30, time as fraction
    String = 8,
    Object = 9,
    Error = 10,  // only as the "missing" argument marker
    Boolean = 11,
    Variant = 12,  // element type of arrays of variants
    Byte = 17,
};

}  // namespace kyd::com
