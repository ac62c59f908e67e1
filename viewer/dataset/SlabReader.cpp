// Reading blocks of a selection from history and map files.
#include "viewer/dataset/SlabReader.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TVOPLTDataSet.h"
#include "viewer/plt/ZevozuvLibrary.h"

namespace kyd::dataset {

namespace {

// The rows of a range that one file holds: their positions in the range and
// the file's indices of them.
struct Present {
    // Positions rise in the order they are found, which std::includes in covers needs.
    std::vector<std::int32_t> positions;
    std::vector<std::int32_t> indices;
    bool all = false;  // every row of the range
};

// Example: index {3,-1,5,7} with range first 1 and count 3 gives positions {1,2} and indices
// {5,7}, with all false. Any negative entry means the file lacks that row.
Present presentIn(const std::vector<std::int32_t>& index, Range range) {
    Present present;
    for (std::int32_t i = 0; i < range.count; ++i) {
        const std::int32_t k = index[static_cast<std::size_t>(range.first + i)];
        if (k < 0) continue;
        present.positions.push_back(i);
        present.indices.push_back(k);
    }
    present.all = static_cast<std::int32_t>(present.positions.size()) == range.count;
    return present;
}

// a holds every position of b; both lists must be sorted.
bool covers(const Present& a, const Present& b) {
    if (a.all) return true;
    return std::includes(a.positions.begin(), a.positions.end(), b.positions.begin(),
                         b.positions.end());
}

struct FilePresent {
    Present par, loc, tim;
    // A file without a single row in any one dimension adds no cell to the block.
    bool empty() const {
        return par.positions.empty() || loc.positions.empty() || tim.positions.empty();
    }
    bool all() const { return par.all && loc.all && tim.all; }
};

}  // namespace

SlabReader::SlabReader(std::vector<SourceFile> files, std::int32_t nPar, std::int32_t nLoc,
                       std::int32_t nTim, float missing)
    : files_(std::move(files)), nPar_(nPar), nLoc_(nLoc), nTim_(nTim), missing_(missing) {
    for (SourceFile& file : files_) {
        if (file.parIndex.size() != static_cast<std::size_t>(nPar) ||
            file.locIndex.size() != static_cast<std::size_t>(nLoc) ||
            file.timIndex.size() != static_cast<std::size_t>(nTim))
            throw std::runtime_error("The index lists of '" + file.path +
                                     "' do not match the selection");
        // A dataset handed in is kept; only an empty one is opened from path.
        if (!file.dataset) file.dataset = plt::OpenDataSet(file.path, 1);
        if (!file.dataset) {
            std::string why = plt::LastErrorMessage();
            throw std::runtime_error("Cannot open '" + file.path + "'" +
                                     (why.empty() ? std::string() : ": " + why));
        }
    }
}

SlabReader::~SlabReader() = default;

void SlabReader::read(Range par, Range loc, Range tim, float* out) {
    // out holds par × loc × tim floats, with the parameter varying fastest, then the location,
    // then the time step.
    const std::size_t blockSize = static_cast<std::size_t>(par.count) *
                                  static_cast<std::size_t>(loc.count) *
                                  static_cast<std::size_t>(tim.count);
    std::vector<FilePresent> present(files_.size());
    std::vector<bool> wanted(files_.size(), false);
    bool covered = false;
    for (std::size_t f = 0; f < files_.size(); ++f) {
        FilePresent& p = present[f];
        p.par = presentIn(files_[f].parIndex, par);
        p.loc = presentIn(files_[f].locIndex, loc);
        p.tim = presentIn(files_[f].timIndex, tim);
        if (p.empty()) continue;
        // A file is read unless an earlier one, whose values win, has all its cells.
        bool hidden = false;
        // A file is compared only with earlier files that will be read, and each such file is
        // tested alone; rows split over two earlier files do not hide a later one.
        for (std::size_t g = 0; g < f && !hidden; ++g)
            hidden = wanted[g] && covers(present[g].par, p.par) && covers(present[g].loc, p.loc) &&
                     covers(present[g].tim, p.tim);
        wanted[f] = !hidden;
        // A wanted file that holds every cell writes all of out, so the missing-value fill can be
        // skipped.
        if (!hidden && p.all()) covered = true;
    }
    // Cells that no file holds keep the missing value.
    if (!covered) std::fill(out, out + blockSize, missing_);

    // Last file first: earlier files overwrite what later ones wrote.
    for (std::size_t f = files_.size(); f-- > 0;) {
        if (!wanted[f]) continue;
        const FilePresent& p = present[f];
        std::int32_t np = static_cast<std::int32_t>(p.par.indices.size());
        std::int32_t nl = static_cast<std::int32_t>(p.loc.indices.size());
        std::int32_t nt = static_cast<std::int32_t>(p.tim.indices.size());
        float* target = out;
        // A partial file yields a dense block of only its rows, so it is read into scratch_ and
        // scattered into out. A file holding every cell is read straight into out.
        if (!p.all()) {
            const std::size_t size = static_cast<std::size_t>(np) * static_cast<std::size_t>(nl) *
                                     static_cast<std::size_t>(nt);
            try {
                // scratch_ only grows and is reused across calls; a failed allocation becomes a
                // readable text.
                if (scratch_.size() < size) scratch_.resize(size);
            } catch (const std::bad_alloc&) {
                throw std::runtime_error("Not enough memory to read a block of '" + files_[f].path +
                                         "'");
            }
            target = scratch_.data();
        }
        std::int32_t handle = files_[f].dataset->Handle();
        // The lists are copied because p is const, while the call takes non-const pointers.
        std::vector<std::int32_t> pars = p.par.indices, locs = p.loc.indices, times = p.tim.indices;
        const std::int32_t result = plt::zevozuv().getSelectionFloats(
            &handle, &np, pars.data(), &nl, locs.data(), &nt, times.data(), target);
        // A result of 0 is a failure. The file's path is added to the library's text when the text
        // does not name it already.
        if (result == 0) {
            std::string why = plt::LastErrorMessage();
            if (why.find(files_[f].path) == std::string::npos) why += " (" + files_[f].path + ")";
            throw std::runtime_error(why);
        }
        if (target == out) continue;
        // [parameter, location, time] of the rows held, into their cells.
        const float* v = target;
        for (std::int32_t t : p.tim.positions)
            for (std::int32_t l : p.loc.positions) {
                // Example: with par.count 4 and loc.count 3, time position 2 and location position
                // 1 start at 4·(1+3·2) = 28.
                float* line =
                    out + static_cast<std::size_t>(par.count) *
                              (static_cast<std::size_t>(l) +
                               static_cast<std::size_t>(loc.count) * static_cast<std::size_t>(t));
                for (std::int32_t q : p.par.positions) line[q] = *v++;
            }
    }
}

}  // namespace kyd::dataset
