// dtView: the property selector of _clsPrism's GetProperty and SetProperty.
// Two pairs of names share a value. The chart server has an enumeration of
// the same name with other values; it lives in its own namespace.
#pragma once

#include <cstdint>

namespace kyd::prism {

enum dtView : std::int32_t {
    dtViewXAxis = 1,
    dtViewRow = 1,
    dtViewYAxis = 2,
    dtViewColumn = 2,
    dtViewX2Axis = 3,
    dtViewY2Axis = 4,
    dtViewTitle = 11,
    dtViewFooter = 12,
    dtViewLegend = 13,
    dtViewTemplate = 21,
    dtViewExecutable = 51,
    dtViewCommandLineOption = 52,
};

}  // namespace kyd::prism
