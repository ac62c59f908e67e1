// The failures of the table database: numbers and texts, in one place.
#pragma once

#include "platform/tabledb/TableDatabase.h"

#include <string>

namespace kyd::platform::tabledb::errors {

// Numbers carried by the DbError values this database throws; the helpers below and the dBase code
// pass these names to raise instead of writing the numbers out.
inline constexpr int invalidArgument = 3001;
inline constexpr int tableExists = 3010;
inline constexpr int updateWithoutAddNew = 3020;
inline constexpr int noCurrentRecord = 3021;
inline constexpr int fileNotFound = 3024;
inline constexpr int readOnly = 3027;
inline constexpr int invalidPath = 3044;
inline constexpr int cannotOpen = 3051;
inline constexpr int tooFewParameters = 3061;
inline constexpr int syntaxError = 3075;
inline constexpr int tableNotFound = 3078;
inline constexpr int fieldTooSmall = 3163;
inline constexpr int noIsam = 3170;
inline constexpr int databaseExists = 3204;
inline constexpr int itemNotFound = 3265;
inline constexpr int unrecognizedFormat = 3343;
inline constexpr int numericOverflow = 3349;
inline constexpr int objectClosed = 3420;
inline constexpr int conversionError = 3421;

// Throws a DbError with the given number and text; being [[noreturn]], a call can end a path of a
// function that would otherwise need to return a value.
[[noreturn]] void raise(int number, const std::string& text);

// Each helper below builds the fixed text for one number and throws through raise, so none of them
// returns.
[[noreturn]] void fileNotFoundError(const std::string& path);
// The detail defaults to empty, which leaves the text without its trailing part.
[[noreturn]] void unrecognizedFormatError(const std::string& path, const std::string& detail = {});
[[noreturn]] void tableNotFoundError(const std::string& name);
[[noreturn]] void itemNotFoundError(const std::string& name);
[[noreturn]] void readOnlyError();
[[noreturn]] void closedError();
[[noreturn]] void noCurrentRecordError();

}  // namespace kyd::platform::tabledb::errors
