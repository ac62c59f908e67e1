// The loaded history/map I/O library: its file is opened with dlopen and every
// operation is resolved by name into this table.
#pragma once

#include <string>

#include "platform/zevozuv/zevozuv.h"

namespace kyd::plt {

struct ZevozuvApi {
    TVOFINIT_Fn init = nullptr;
    TVOFINITBYFILE_Fn initByFile = nullptr;
    TVOFGETVERSION_Fn getVersion = nullptr;
    TVOFGETLASTERROR_Fn getLastError = nullptr;
    TVOFGETLASTERRORMSG_Fn getLastErrorMsg = nullptr;
    TVOFGETHISRUNIDSIZE_Fn getHisRunIdSize = nullptr;
    TVOFGETMAXPARLEN_Fn getMaxParLen = nullptr;
    TVOFGETMAXLOCLEN_Fn getMaxLocLen = nullptr;
    TVOFGETMAXDESCRLEN_Fn getMaxDescrLen = nullptr;
    TVOFPLTGETDATASET_Fn getDataset = nullptr;
    TVOFPLTCLOSE_Fn close = nullptr;
    TVOFPLTGETNPARS_Fn getNPars = nullptr;
    TVOFPLTGETNLOCS_Fn getNLocs = nullptr;
    TVOFPLTGETNTIMES_Fn getNTimes = nullptr;
    TVOFPLTGETPARS_Fn getPars = nullptr;
    TVOFPLTGETLOCS_Fn getLocs = nullptr;
    TVOFPLTGETINTIDS_Fn getIntIds = nullptr;
    TVOFPLTGETDESCRIPTIONS_Fn getDescriptions = nullptr;
    TVOFPLTADDDESCRIPTIONS_Fn addDescriptions = nullptr;
    TVOFPLTGETTIMES_Fn getTimes = nullptr;
    TVOFPLTGETHEADERLINE_Fn getHeaderLine = nullptr;
    TVOFPLTGETNEXTFLOATS_Fn getNextFloats = nullptr;
    TVOFPLTGETSELECTIONFLOATS_Fn getSelectionFloats = nullptr;
    TVOFPLTPUTFLOATS_Fn putFloats = nullptr;
    TVOFPLTPUTNEXTFLOATS_Fn putNextFloats = nullptr;
    TVOFPLTDEFINE_2A_Fn define2A = nullptr;
    TVOFPLTDEFINE_5A_Fn define5A = nullptr;
    TVOFPLTDEFINE_12A_Fn define12A = nullptr;
    TVOFPLTDEFINE_14A_Fn define14A = nullptr;
};

// File name of the library inside its folder.
inline constexpr const char* kZevozuvFileName = "libzevozuv.so";

// Loads the library file (full path) and resolves every operation. On success
// the table becomes the one in use and the module handle is returned; on
// failure nothing changes, nullptr is returned and `error` says why.
void* loadZevozuv(const std::string& libraryFile, std::string& error);

// True once a library is in use.
bool zevozuvLoaded();

// The table in use. When no library was loaded yet, the copy in the program's
// folder is loaded first; when that fails, TvoError 53 ("File not found: ...").
const ZevozuvApi& zevozuv();

}  // namespace kyd::plt
