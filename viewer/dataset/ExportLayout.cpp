// The separated-text layout of an export's cells.
#include "viewer/dataset/ExportLayout.h"

#include <stdexcept>

namespace kyd::dataset::layout {

// Only 1, 2 and 3 pass. tableOf reads any value other than 1 and 2 as 3, so an unchecked bad value
// would quietly give the time-step layout.
void checkXAxis(int xAxis) {
    if (xAxis < 1 || xAxis > 3)
        throw std::runtime_error("Internal error: x-axis type " + std::to_string(xAxis));
}

// Names and counts are indexed by Dim. The x-axis decides which dimension gets one text line per
// item (line) and how each line's cells are split (outer, then inner). For example, xAxis 1 gives
// one line per parameter, and in it the cells of each location, each split by time step.
Table tableOf(const ExportSelection& data, int xAxis) {
    Table table{};
    // Only pointers to data's lists are kept, so data must outlive the table.
    table.names[Par] = &data.strPar.items;
    table.names[Loc] = &data.strLoc.items;
    table.names[Tim] = &data.strTim.items;
    table.count[Par] = data.nPar();
    table.count[Loc] = data.nLoc();
    table.count[Tim] = data.nTim();
    switch (xAxis) {
        case 1:
            table.line = Par, table.outer = Loc, table.inner = Tim;
            table.firstLabel = "Location:", table.secondLabel = "Timestep:";
            break;
        case 2:
            table.line = Loc, table.outer = Tim, table.inner = Par;
            table.firstLabel = "Timestep:", table.secondLabel = "Parameter:";
            break;
        default:
            table.line = Tim, table.outer = Par, table.inner = Loc;
            table.firstLabel = "Parameter:", table.secondLabel = "Location:";
            break;
    }
    return table;
}

// A negative count counts as 0. The product is taken in 64 bits, so 100000 × 100000 × 1000 cells
// do not overflow.
std::uint64_t cellCount(const Table& table) {
    return static_cast<std::uint64_t>(std::max(table.count[0], 0)) *
           static_cast<std::uint64_t>(std::max(table.count[1], 0)) *
           static_cast<std::uint64_t>(std::max(table.count[2], 0));
}

std::uint64_t cellCount(const Box& box) {
    return static_cast<std::uint64_t>(box.line.count) * static_cast<std::uint64_t>(box.outer.count) *
           static_cast<std::uint64_t>(box.inner.count);
}

void readBox(ValueBlocks& source, const Table& table, const Box& box, float* out) {
    // The box is in layout order; ranges is indexed by Dim so that source.read gets parameter,
    // location, time.
    Range ranges[3];
    ranges[table.line] = box.line;
    ranges[table.outer] = box.outer;
    ranges[table.inner] = box.inner;
    source.read(ranges[Par], ranges[Loc], ranges[Tim], out);
}

Box wholeBox(const Table& table) {
    return {{0, table.count[table.line]}, {0, table.count[table.outer]}, {0, table.count[table.inner]}};
}

std::string oneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair gives one blank, and so does a lone CR or LF: "a\r\nb" becomes "a b",
        // "a\n\nb" becomes "a  b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return line;
}

}  // namespace kyd::dataset::layout
