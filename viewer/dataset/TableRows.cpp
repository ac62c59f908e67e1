// Reading the rows of an export table slab by slab.
#include "viewer/dataset/TableRows.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kyd::dataset {

namespace {

// The order of the table's rows as dimensions of a box: rows by line, then
// outer; a matrix row spreads the inner dimension over its columns.
layout::Table dimensionsOf(TableLayout table, const ExportSelection& data) {
    // Counts come straight from the selection; each layout then gives the three dimensions their
    // roles, e.g. MatrixLoc makes parameters the line, time steps the outer and locations the
    // inner.
    layout::Table dims{};
    dims.count[layout::Par] = data.nPar();
    dims.count[layout::Loc] = data.nLoc();
    dims.count[layout::Tim] = data.nTim();
    switch (table) {
        case TableLayout::Tabular:
            dims.line = layout::Loc, dims.outer = layout::Par, dims.inner = layout::Tim;
            break;
        case TableLayout::MatrixPar:
            dims.line = layout::Loc, dims.outer = layout::Tim, dims.inner = layout::Par;
            break;
        case TableLayout::MatrixLoc:
            dims.line = layout::Par, dims.outer = layout::Tim, dims.inner = layout::Loc;
            break;
    }
    return dims;
}

}  // namespace

// Matching is exact and case-sensitive: "tabular" throws.
TableLayout tableLayoutOf(const std::string& name) {
    if (name == "TABULAR") return TableLayout::Tabular;
    if (name == "MATRIXPAR") return TableLayout::MatrixPar;
    if (name == "MATRIXLOC") return TableLayout::MatrixLoc;
    throw std::runtime_error("Unknown table type '" + name + "'");
}

std::uint64_t maxRowCount(TableLayout table, const ExportSelection& data) {
    // A negative count is taken as 0, so it cannot wrap into a huge unsigned product.
    const auto count = [](std::int32_t n) { return static_cast<std::uint64_t>(std::max(n, 0)); };
    switch (table) {
        case TableLayout::Tabular:
            return count(data.nLoc()) * count(data.nPar()) * count(data.nTim());
        case TableLayout::MatrixPar:
            return count(data.nLoc()) * count(data.nTim());
        case TableLayout::MatrixLoc:
            return count(data.nPar()) * count(data.nTim());
    }
    return 0;
}

TableSlabs::TableSlabs(TableLayout table, const ExportSelection& data, ValueBlocks& source)
    : layout_(table), data_(data), source_(source), dims_(dimensionsOf(table, data)) {
    // A matrix row is read whole: a slab holds at least one.
    const std::size_t row = table == TableLayout::Tabular
                                ? 1
                                : static_cast<std::size_t>(std::max(dims_.count[dims_.inner], 0));
    // Slab size in cells: the export block size, but no more than the table's cells and never less
    // than one whole matrix row or 1. E.g. MatrixPar with 5000 parameters and a block size of 1000
    // gets 5000; an empty table gets 1.
    limit_ = std::max(
        std::min<std::uint64_t>(exportBlockValues(), std::max<std::uint64_t>(cellCount(), 1)),
        std::max<std::uint64_t>(row, 1));
}

const float* TableSlabs::read(const layout::Box& box) {
    // The block is allocated once, at the first read, and reused for every later box, so each read
    // overwrites what the previous one returned.
    if (!block_) block_ = allocateValues(limit_, "of a block of the export");
    float* block = block_.get();
    layout::readBox(source_, dims_, box, block);
    const std::size_t cells = layout::cellCount(box);
    // Only the box's cells are scanned; missing and non-finite values are counted separately, so a
    // value can count in both.
    std::int64_t missing = 0, nonFinite = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        missing += data_.isMissing(block[i]) ? 1 : 0;
        nonFinite += std::isfinite(block[i]) ? 0 : 1;
    }
    // Totals grow across reads; forEach sets them to zero before its first slab.
    missing_ += missing;
    nonFinite_ += nonFinite;
    return block;
}

}  // namespace kyd::dataset
