// Fuzzing the table database on files of the desktop database program: the engine tells them
// by their content and reads them through libmdb in a child process, which a damaged file may
// crash without harm; the harness lists the tables and reads their rows, and so tries the
// program's side: the catalog and rows the child sends, and their decoding. Every read starts
// a child process, so this harness runs far slower than the others; it reads four tables
// only, those of the data first.
// Input: the bytes of the database file.
#include <cstdint>

#include "FuzzSupport.h"
#include "TableReading.h"
#include "platform/tabledb/MdbFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A file that makes libmdb loop costs the wait for the silent child: two seconds here
    // instead of the program's thirty, to stay within the fuzzer's time limit per input.
    kyd::platform::tabledb::setMdbIdleSeconds(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("mdb/river.mdb");
    file.set(data, size);
    kyd::fuzz::readDatabase(file.path(), 4, false);
    return 0;
}
