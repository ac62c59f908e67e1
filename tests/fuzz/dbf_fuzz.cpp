// Fuzzing the reading of dBase tables (the data files with the fields SUBST, STAT, DATE, TIME
// and VALUE) through the dataset access class: the table database opens the file's folder as
// a dBase database and the file as its table.
// Input: the bytes of the .dbf file; an odd length reads the values with conditions on the rows.
#include <cstdint>

#include "DatasetReading.h"
#include "FuzzSupport.h"
#include "viewer/dataset/clsKyd.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyd::fuzz::prepareDatasetReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Alone in its folder: the folder is the database, every .dbf file in it a table.
    static kyd::fuzz::MemoryFile file("dbase/river.dbf");
    file.set(data, size);
    // A new one per input: what it keeps (its last error) would otherwise look like memory
    // the input took and never gave back, and make the fuzzer search for leaks every time.
    kyd::dataset::clsKyd kyd;
    kyd::fuzz::readThroughDataset(kyd, file.path(), size % 2 == 1);
    return 0;
}
