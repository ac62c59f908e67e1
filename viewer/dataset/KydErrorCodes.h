// Error codes of the dataset layer (16-bit, 0 = success). The numbers are
// shared with the history/map I/O library, whose last error a history/map
// operation returns as its own code.
#pragma once

#include <cstdint>

namespace kyd::dataset {

using KydError = std::int16_t;

// Zero is the only success value and every other code is a failure, so a caller can test a result
// against kydOkay alone. The numbers are shared with the history/map I/O library, so an existing
// value must keep its number and a new code must take one that is not yet used.
inline constexpr KydError kydOkay = 0;
// Codes 1 to 3 concern the kind of a file and whether it can be read as that kind.
inline constexpr KydError kydUnknownFileType = 1;
inline constexpr KydError kydTypeNotImplemented = 2;
inline constexpr KydError kydNotOfIndicatedType = 3;
// Codes 10 to 18 concern opening, locking, creating and writing a file.
inline constexpr KydError kydFileDoesNotExist = 10;
inline constexpr KydError kydNoFreeHandle = 11;
inline constexpr KydError kydFileAlreadyOpen = 12;
inline constexpr KydError kydFileLocked = 13;
inline constexpr KydError kydAccessDenied = 14;
inline constexpr KydError kydRecordLocked = 15;
inline constexpr KydError kydCannotLock = 16;
inline constexpr KydError kydFileNotNew = 17;
inline constexpr KydError kydWriteError = 18;
// Codes 20 to 24 concern what a file holds: missing information, an early end, an unreadable
// interface and a missing required item.
inline constexpr KydError kydNoWantedInformation = 20;
inline constexpr KydError kydUnexpectedEndOfFile = 21;
inline constexpr KydError kydInterfaceError = 22;
inline constexpr KydError kydRequiredItemMissing = 23;
inline constexpr KydError kydNoDataForCombination = 24;
// Codes 30 to 32 are for counts above a limit, and codes 35 to 37 are for an empty list of
// parameters, locations or times.
inline constexpr KydError kydTooManyParameters = 30;
inline constexpr KydError kydTooManyLocations = 31;
inline constexpr KydError kydTooManyTimes = 32;
inline constexpr KydError kydNoParameters = 35;
inline constexpr KydError kydNoLocations = 36;
inline constexpr KydError kydNoTimes = 37;
// Codes 40 to 45 are for a bad date or time, or for two sources whose run, parameters, locations,
// times or lower bound differ.
inline constexpr KydError kydBadDateTime = 40;
inline constexpr KydError kydRunIdNotEqual = 41;
inline constexpr KydError kydParNotEqual = 42;
inline constexpr KydError kydLocNotEqual = 43;
inline constexpr KydError kydTimeNotEqual = 44;
inline constexpr KydError kydLowerBoundMismatch = 45;
inline constexpr KydError kydBufferTooSmall = 91;
inline constexpr KydError kydNoSpaceLeft = 92;
inline constexpr KydError kydOtherError = 99;

}  // namespace kyd::dataset
