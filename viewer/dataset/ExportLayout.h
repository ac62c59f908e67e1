// The cells of the separated-text layout, which the workbook export shares:
// three lines of information, two header lines, then one line per item of the
// line dimension, in it the cells for each item of the outer and of the inner
// one. The x-axis choice says which dimension goes where. Values are read and
// written in pieces of bounded size, in writing order.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset::layout {

enum Dim { Par = 0, Loc = 1, Tim = 2 };

struct Table {
    Dim line, outer, inner;
    const std::vector<std::string>* names[3];  // names of parameters, locations, time steps
    std::int32_t count[3];                     // selected parameters, locations, time steps
    const char* firstLabel;                    // heads the first and the second header line
    const char* secondLabel;
};

// Throws std::runtime_error for an x-axis type other than 1 (parameters),
// 2 (locations) or 3 (time steps).
void checkXAxis(int xAxis);

// The layout of x-axis type xAxis (1 to 3) for the selection of data.
Table tableOf(const ExportSelection& data, int xAxis);

// The number of cells of the table's values.
std::uint64_t cellCount(const Table& table);

// The information text on one line: every line break becomes one blank.
std::string oneLine(const std::string& text);

// A box of cells: ranges of the line, outer and inner dimensions.
struct Box {
    Range line, outer, inner;
};

// The number of cells in box.
std::uint64_t cellCount(const Box& box);

// Reads the values of box from source into out (parameter fastest).
void readBox(ValueBlocks& source, const Table& table, const Box& box, float* out);

// The box of all the table's values.
Box wholeBox(const Table& table);

// The pieces of box of at most limit cells, in writing order: whole lines
// when one fits, else parts of a line.
template <class Visit>
void forEachPiece(const Box& box, std::size_t limit, Visit visit) {
    const std::int32_t lineEnd = box.line.first + box.line.count;
    const std::int32_t outerEnd = box.outer.first + box.outer.count;
    const std::int32_t innerEnd = box.inner.first + box.inner.count;
    const std::size_t perLine =
        static_cast<std::size_t>(box.outer.count) * static_cast<std::size_t>(box.inner.count);
    if (perLine <= limit) {
        const auto step = static_cast<std::int32_t>(
            std::min<std::size_t>(limit / std::max<std::size_t>(perLine, 1), INT32_MAX));
        for (std::int32_t l = box.line.first; l < lineEnd; l += step)
            visit(Box{{l, std::min(step, lineEnd - l)}, box.outer, box.inner});
        return;
    }
    if (static_cast<std::size_t>(box.inner.count) <= limit) {
        const auto step =
            static_cast<std::int32_t>(limit / static_cast<std::size_t>(box.inner.count));
        for (std::int32_t l = box.line.first; l < lineEnd; ++l)
            for (std::int32_t o = box.outer.first; o < outerEnd; o += step)
                visit(Box{{l, 1}, {o, std::min(step, outerEnd - o)}, box.inner});
        return;
    }
    const auto step = static_cast<std::int32_t>(limit);
    for (std::int32_t l = box.line.first; l < lineEnd; ++l)
        for (std::int32_t o = box.outer.first; o < outerEnd; ++o)
            for (std::int32_t i = box.inner.first; i < innerEnd; i += step)
                visit(Box{{l, 1}, {o, 1}, {i, std::min(step, innerEnd - i)}});
}

}  // namespace kyd::dataset::layout
