// The result-file reader library (libTarvoKyd.so), loaded at its first use and bound by
// name: from the program's folder, else from the folder of the chart server library itself.
// A library or function that cannot be found is an error of the caller that needed it; the
// next use tries again.
#pragma once

#include "platform/tarvokyd/tarvokyd.h"

namespace kyd::chart {

struct ReaderFunctions {
    GETDIM_Fn GETDIM = nullptr;
    GETTME_Fn GETTME = nullptr;
    GETLOC_Fn GETLOC = nullptr;
    GETPAR_Fn GETPAR = nullptr;
    GETMAT_Fn GETMAT = nullptr;
};

// The bound functions; raises com::ComError 53 ("File not found: ...") when the library
// cannot be loaded and 453 when it lacks a function.
const ReaderFunctions& readerLibrary();

}  // namespace kyd::chart
