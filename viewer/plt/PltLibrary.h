// The module operations of the history/map binding: preparing the I/O library,
// its version, widths and last error, opening an existing file and defining a
// new history or map file. All from the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "viewer/plt/TVOPLTDataSet.h"

namespace kyd::plt {

// Loads libzevozuv.so from strDllPath (the program's folder when empty) and
// calls its initialisation, with strIniFile when given. When the library is
// missing or cannot be loaded, shows the critical message and returns false;
// the caller then ends the program.
bool InitLibrary(const std::string& strDllPath, const std::string& strIniFile);

// True after a successful InitLibrary.
bool LibraryInitialised();

// The library's version as a number: 1.07 for "1.07" and for "1.07.3".
float LibraryVersion();

// Whether library failures are raised as TvoError (initially off).
bool RaiseErrors();
void RaiseErrors(bool value);

// Opens an existing file; empty when the library cannot open it.
std::shared_ptr<TVOPLTDataSet> OpenDataSet(const std::string& strFile, std::int32_t Base);

// Defines a new history file (replacing an existing one) and returns it open
// for writing; empty when the library refuses. Without run identification
// texts the library numbers the locations itself.
std::shared_ptr<TVOPLTDataSet> CreateHisFile(const std::string& strFile,
                                             const StringArray& ParNames, const IntArray& LocIntIds,
                                             const StringArray& LocNames, double dStart,
                                             double dEnd, const std::string& aRunID1,
                                             const std::string& aRunID2, const std::string& aRunID3,
                                             std::int32_t Base);

// Defines a new map file of NSegments segments.
std::shared_ptr<TVOPLTDataSet> CreateMapFile(const std::string& strFile,
                                             const StringArray& ParNames, std::int32_t NSegments,
                                             double dStart, double dEnd, const std::string& RunID1,
                                             const std::string& RunID2, const std::string& RunID3,
                                             std::int32_t Base);

std::int32_t LastErrorCode();
std::string LastErrorMessage();
std::int32_t MaxParLen();
std::int32_t MaxLocLen();
std::int32_t MaxDescrLen();
std::int32_t HisRunIdSize();

// The version number of a version text buffer: the text up to the first NUL,
// trimmed, cut before a second point, read as a leading decimal number (0 when
// there is none).
float parseVersionText(const char* buffer, std::size_t size);

// Raises the library's last error when result is 0, RaiseErrors is on and the
// library reports an error; the description names the class and subName.
void raiseLastLibraryError(std::int32_t result, const std::string& subName);

}  // namespace kyd::plt
