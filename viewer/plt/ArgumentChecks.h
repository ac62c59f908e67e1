// The argument checks of the history/map binding, raised always with error 100.
#pragma once

#include <cstdint>

#include "viewer/plt/BasedArray.h"
#include "viewer/plt/TvoError.h"

namespace kyd::plt {

inline void checkBase(std::int32_t Base) {
    if (Base != 0 && Base != 1) raiseArgumentError("Illegal argument, Base must be zero or one");
}

// An array argument must have elements and run from Base.
template <class T>
void checkArray(const BasedArray<T>& array, std::int32_t Base) {
    if (array.empty()) raiseArgumentError("Illegal argument, Array contains no elements");
    if (array.lower != Base)
        raiseArgumentError(Base == 0 ? "Illegal argument, Zero based arrays expected"
                                     : "Illegal argument, One based arrays expected");
}

}  // namespace kyd::plt
