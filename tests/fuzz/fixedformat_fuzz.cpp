// Fuzzing the reader of fixed-format text files through the dataset access class.
// Input: the text of the file; an odd length reads the values with conditions on the rows.
#include <cstdint>

#include "DatasetReading.h"
#include "FuzzSupport.h"
#include "viewer/dataset/clsKyd.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyd::fuzz::prepareDatasetReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("data/f.fix");
    file.set(data, size);
    // A new one per input: what it keeps (its last error) would otherwise look like memory
    // the input took and never gave back, and make the fuzzer search for leaks every time.
    kyd::dataset::clsKyd kyd;
    kyd::fuzz::readThroughDataset(kyd, file.path(), size % 2 == 1);
    return 0;
}
