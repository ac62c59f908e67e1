// Fuzzing the table database on the SQLite files the program creates (and earlier versions
// wrote, with dates as day numbers): the engine tells the kind of file by its content, then
// the tables are listed and their rows read, as tables and through statements.
// Input: the bytes of the database file.
#include <cstdint>

#include "FuzzSupport.h"
#include "TableReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("db/river.mdb");
    file.set(data, size);
    kyd::fuzz::readDatabase(file.path(), 16, true);
    return 0;
}
