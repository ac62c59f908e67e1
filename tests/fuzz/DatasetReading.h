// Reading a data file through the viewer's dataset access class the way the main window does:
// its information, parameters, locations and time steps, then the values of everything found,
// into a block as a gathering makes it.
#pragma once

#include <string>

namespace kyd::dataset {
class clsKyd;
}

namespace kyd::fuzz {

// Loads the history/map library from the build's program folder and quiets the message boxes.
// Call once, from LLVMFuzzerInitialize.
void prepareDatasetReading();

// Reads everything `file` offers through `kyd`; failures are the codes the class returns.
// withConditions: the values are read as a later file of a gathering reads them, with
// conditions on the rows, else as the first file reads them, everything.
void readThroughDataset(dataset::clsKyd& kyd, const std::string& file, bool withConditions);

}  // namespace kyd::fuzz
