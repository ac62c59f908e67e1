// The arrays the dataset access class exchanges with its callers: lists of
// names, codes and times, and the block of values [location, parameter, time]
// (location fastest). Lists handed out run from 1; lists handed in are read by
// position, whatever their lower bound.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/plt/BasedArray.h"

namespace kyd::dataset {

using StringList = plt::BasedArray<std::string>;
using IntList = plt::BasedArray<std::int32_t>;
using DoubleList = plt::BasedArray<double>;
// Values [location, parameter, time], every lower bound 1.
using ValueArray = plt::FloatArray<3>;

// A block of values [nLoc, nPar, nTim] from 1, every element `fill`.
inline ValueArray makeValueArray(std::int32_t nLoc, std::int32_t nPar, std::int32_t nTim,
                                 float fill) {
    ValueArray values({1, 1, 1}, {nLoc, nPar, nTim});
    for (float& v : values.values) v = fill;
    return values;
}

// Position (from 0) of element (l, p, t), all counted from 0, in a block of
// nLoc locations and nPar parameters.
inline std::size_t valueOffset(const ValueArray& values, std::size_t l, std::size_t p,
                               std::size_t t) {
    const auto nLoc = static_cast<std::size_t>(values.count[0]);
    const auto nPar = static_cast<std::size_t>(values.count[1]);
    return l + nLoc * (p + nPar * t);
}

}  // namespace kyd::dataset
