// History and map files as data files.
#include "viewer/dataset/PltReader.h"

#include "viewer/plt/JulianTime.h"
#include "viewer/plt/PltLibrary.h"

namespace kyd::dataset {

namespace {

// The positions (from 0) of the indices the file holds, and those indices.
struct PresentIndices {
    // Indexes from 0 into the caller's selection list, so that each value read can be put back
    // into the row it was asked for.
    std::vector<std::size_t> positions;
    plt::IntArray indices;
};

// Negative entries are rows the file does not hold and are skipped. For example, all {3, -1, 5}
// gives positions {0, 2} and indices {3, 5}. The lower bound is the data set's Base, so the
// library sees its own numbering.
PresentIndices presentIndices(const IntList& all, std::int32_t base) {
    PresentIndices present;
    present.indices.lower = base;
    for (std::size_t i = 0; i < all.items.size(); ++i) {
        if (all.items[i] < 0) continue;
        present.positions.push_back(i);
        present.indices.items.push_back(all.items[i]);
    }
    return present;
}

}  // namespace

NamesAndDescriptions readPltParameters(const plt::TVOPLTDataSet& dataset) {
    return {dataset.ParNames().items, dataset.ParDescriptions().items};
}

NamesAndDescriptions readPltLocations(const plt::TVOPLTDataSet& dataset, bool isMap) {
    NamesAndDescriptions result;
    if (isMap) {
        // The map's index, not its position, names the segment: index 7 gives "segment 7".
        for (std::int32_t index : dataset.LocIndices().items)
            result.names.push_back("segment " + std::to_string(index));
    } else {
        result.names = dataset.LocNames().items;
    }
    // The descriptions come from the same call for both kinds of file.
    result.descriptions = dataset.LocDescriptions().items;
    return result;
}

std::vector<double> readPltTimes(plt::TVOPLTDataSet& dataset, bool useDate) {
    std::vector<double> times = dataset.Julians().items;
    if (useDate)
        for (double& t : times) t = plt::julianToDate(t);
    return times;
}

bool readPltValues(plt::TVOPLTDataSet& dataset, const IntList& parIndices,
                   const IntList& locIndices, const IntList& timeIndices, ValueArray& work) {
    const std::int32_t base = dataset.Base();
    const PresentIndices pars = presentIndices(parIndices, base);
    const PresentIndices locs = presentIndices(locIndices, base);
    const PresentIndices times = presentIndices(timeIndices, base);
    // Asking the library for an empty dimension is avoided; the caller learns from false that work
    // was not touched.
    if (pars.positions.empty() || locs.positions.empty() || times.positions.empty()) return false;
    const plt::FloatArray3 block =
        dataset.GetSelectionFloats(pars.indices, locs.indices, times.indices);
    // A failed read leaves work as it was; the caller reports the library's error.
    if (plt::LastErrorCode() != 0 || !block.consistent() ||
        block.count[0] != pars.indices.count() || block.count[1] != locs.indices.count() ||
        block.count[2] != times.indices.count())
        return true;
    // The block is [parameter, location, time]; work is [location, parameter, time].
    std::size_t k = 0;
    // The nesting must follow the block's memory order, with parameter varying fastest and time
    // slowest, because k walks the block linearly. Rows left out of the read keep whatever work
    // already held.
    for (std::size_t t : times.positions)
        for (std::size_t l : locs.positions)
            for (std::size_t p : pars.positions)
                work.values[valueOffset(work, l, p, t)] = block.values[k++];
    // This is also reached after a failed read, which returns true above as well; the error is
    // found through the library.
    return true;
}

}  // namespace kyd::dataset
