// The values of a selection read from the history and map files themselves,
// block by block, merged over several files as the gathering merges them: a
// cell holds the value of the first file (in file order) that has its
// parameter, location and time step, else the missing value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/dataset/ValueBlocks.h"

namespace kyd::plt {
class TVOPLTDataSet;
}

namespace kyd::dataset {

struct SourceFile {
    std::string path;
    // The opened file (index values from 1); opened from path when empty.
    std::shared_ptr<plt::TVOPLTDataSet> dataset;
    // Per selected row, the file's own index (from 1), -1 where it has none.
    std::vector<std::int32_t> parIndex, locIndex, timIndex;
};

class SlabReader : public ValueBlocks {
  public:
    // files in file order; every index list has one entry per selected row.
    // Throws std::runtime_error when a list has another length or a history or
    // map file cannot be opened.
    SlabReader(std::vector<SourceFile> files, std::int32_t nPar, std::int32_t nLoc,
               std::int32_t nTim, float missing);
    ~SlabReader() override;

    std::int32_t nPar() const override { return nPar_; }
    std::int32_t nLoc() const override { return nLoc_; }
    std::int32_t nTim() const override { return nTim_; }
    void read(Range par, Range loc, Range tim, float* out) override;

  private:
    std::vector<SourceFile> files_;
    std::int32_t nPar_, nLoc_, nTim_;
    float missing_;
    std::vector<float> scratch_;
};

}  // namespace kyd::dataset
