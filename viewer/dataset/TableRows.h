// The rows of an export table, read from a source of values a slab at a time:
// one row per value ("TABULAR"), one per location and time step with a column
// per parameter ("MATRIXPAR"), or one per parameter and time step with a
// column per location ("MATRIXLOC"). A missing value makes no tabular row and
// an empty matrix cell; a matrix row whose cells are all empty is left out.
// Rows come in the table's order: by location (MATRIXLOC: by parameter), then
// parameter (tabular), then time step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/ExportLayout.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset {

enum class TableLayout { Tabular, MatrixPar, MatrixLoc };

// "TABULAR", "MATRIXPAR" or "MATRIXLOC"; std::runtime_error for another name.
TableLayout tableLayoutOf(const std::string& name);

// The most rows a table of the layout has: one for every value, or for every
// location (parameter) and time step.
std::uint64_t maxRowCount(TableLayout layout, const ExportSelection& data);

// One row: the positions (from 0) of its parameter, location and time step in
// the selection, -1 for the dimension spread over the columns; its values:
// one for a tabular row, one per column for a matrix row (column c at
// values[c * stride], missing ones included).
struct TableRow {
    std::int32_t par = -1, loc = -1, tim = -1;
    const float* values = nullptr;
    std::size_t stride = 1;
};

class TableSlabs {
  public:
    // data's names give the counts; source must have them too.
    TableSlabs(TableLayout layout, const ExportSelection& data, ValueBlocks& source);

    // Calls row(const TableRow&) for every row in table order and, after the
    // rows of each slab, slab(cellsDone, cellsTotal). A row's values stay
    // valid until slab returns. Throws what the source throws.
    template <class Row, class Slab>
    void forEach(Row&& row, Slab&& slab);

    // The missing values met by the last forEach, and among them those that
    // are not numbers (NaN or infinite), which tables hold as missing.
    std::int64_t missing() const { return missing_; }
    std::int64_t nonFinite() const { return nonFinite_; }
    std::uint64_t cellCount() const { return layout::cellCount(dims_); }

  private:
    // Reads the box into the block and counts its missing values.
    const float* read(const layout::Box& box);

    TableLayout layout_;
    const ExportSelection& data_;
    ValueBlocks& source_;
    layout::Table dims_;
    std::size_t limit_;
    std::unique_ptr<float[]> block_;
    std::int64_t missing_ = 0, nonFinite_ = 0;
};

template <class Row, class Slab>
void TableSlabs::forEach(Row&& row, Slab&& slab) {
    missing_ = nonFinite_ = 0;
    const std::uint64_t total = cellCount();
    std::uint64_t done = 0;
    // The block holds [parameter, location, time] of the box, parameter fastest.
    layout::forEachPiece(layout::wholeBox(dims_), limit_, [&](const layout::Box& box) {
        const float* block = read(box);
        const std::int32_t nLine = box.line.count, nOuter = box.outer.count,
                           nInner = box.inner.count;
        auto present = [&](const float* v, std::int32_t count, std::size_t stride) {
            for (std::int32_t c = 0; c < count; ++c)
                if (!data_.isMissing(v[static_cast<std::size_t>(c) * stride])) return true;
            return false;
        };
        switch (layout_) {
            case TableLayout::Tabular: {  // line locations, outer parameters, inner steps
                const std::size_t step = static_cast<std::size_t>(nOuter) * nLine;
                for (std::int32_t l = 0; l < nLine; ++l)
                    for (std::int32_t p = 0; p < nOuter; ++p) {
                        const float* v = block + p + static_cast<std::size_t>(nOuter) * l;
                        for (std::int32_t t = 0; t < nInner; ++t, v += step)
                            if (!data_.isMissing(*v))
                                row(TableRow{box.outer.first + p, box.line.first + l,
                                             box.inner.first + t, v, 1});
                    }
                break;
            }
            case TableLayout::MatrixPar:  // line locations, outer steps, inner parameters
                for (std::int32_t l = 0; l < nLine; ++l)
                    for (std::int32_t t = 0; t < nOuter; ++t) {
                        const float* v = block + static_cast<std::size_t>(nInner) *
                                                     (l + static_cast<std::size_t>(nLine) * t);
                        if (present(v, nInner, 1))
                            row(TableRow{-1, box.line.first + l, box.outer.first + t, v, 1});
                    }
                break;
            case TableLayout::MatrixLoc:  // line parameters, outer steps, inner locations
                for (std::int32_t p = 0; p < nLine; ++p)
                    for (std::int32_t t = 0; t < nOuter; ++t) {
                        const float* v = block + p + static_cast<std::size_t>(nLine) * nInner * t;
                        if (present(v, nInner, static_cast<std::size_t>(nLine)))
                            row(TableRow{box.line.first + p, -1, box.outer.first + t, v,
                                         static_cast<std::size_t>(nLine)});
                    }
                break;
        }
        done += layout::cellCount(box);
        slab(done, total);
    });
}

}  // namespace kyd::dataset
