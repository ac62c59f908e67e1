// Loading the history/map I/O library and resolving its operations.
#include "viewer/plt/ZevozuvLibrary.h"

#include <dlfcn.h>

#include "platform/system/ProgramPaths.h"
#include "viewer/plt/TvoError.h"

namespace kyd::plt {

namespace {

// The module handle and the table in use. The module stays null until a load succeeds, and
// zevozuvLoaded tests exactly that.
struct LoadedLibrary {
    void* module = nullptr;
    ZevozuvApi api;
};

// This is a function-local static, so one instance is built on first use and shared by
// loadZevozuv, zevozuvLoaded and zevozuv.
LoadedLibrary& current() {
    static LoadedLibrary library;
    return library;
}

// Looks the name up in the module and casts the symbol to the pointer type of target. When the
// name is absent, target keeps its value and the name is appended to a comma-separated list, such
// as "A, B", so one error message can name every absent operation.
template <class Fn>
bool resolve(void* module, const char* name, Fn& target, std::string& missing) {
    void* symbol = ::dlsym(module, name);
    if (!symbol) {
        if (!missing.empty()) missing += ", ";
        missing += name;
        return false;
    }
    target = reinterpret_cast<Fn>(symbol);
    return true;
}

}  // namespace

// RTLD_NOW makes the library resolve its own references while loading, so an incomplete file fails
// here instead of at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
void* loadZevozuv(const std::string& libraryFile, std::string& error) {
    void* module = ::dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        error = why ? why : "cannot load " + libraryFile;
        return nullptr;
    }
    // A local table is filled first, so the shared table changes only after every name has
    // resolved.
    ZevozuvApi api;
    std::string missing;
    // Every resolve runs even after an earlier one has failed, so missing ends up listing all
    // absent names, not just the first.
    resolve(module, "TVOFINIT", api.init, missing);
    resolve(module, "TVOFINITBYFILE", api.initByFile, missing);
    resolve(module, "TVOFGETVERSION", api.getVersion, missing);
    resolve(module, "TVOFGETLASTERROR", api.getLastError, missing);
    resolve(module, "TVOFGETLASTERRORMSG", api.getLastErrorMsg, missing);
    resolve(module, "TVOFGETHISRUNIDSIZE", api.getHisRunIdSize, missing);
    resolve(module, "TVOFGETMAXPARLEN", api.getMaxParLen, missing);
    resolve(module, "TVOFGETMAXLOCLEN", api.getMaxLocLen, missing);
    resolve(module, "TVOFGETMAXDESCRLEN", api.getMaxDescrLen, missing);
    resolve(module, "TVOFPLTGETDATASET", api.getDataset, missing);
    resolve(module, "TVOFPLTCLOSE", api.close, missing);
    resolve(module, "TVOFPLTGETNPARS", api.getNPars, missing);
    resolve(module, "TVOFPLTGETNLOCS", api.getNLocs, missing);
    resolve(module, "TVOFPLTGETNTIMES", api.getNTimes, missing);
    resolve(module, "TVOFPLTGETPARS", api.getPars, missing);
    resolve(module, "TVOFPLTGETLOCS", api.getLocs, missing);
    resolve(module, "TVOFPLTGETINTIDS", api.getIntIds, missing);
    resolve(module, "TVOFPLTGETDESCRIPTIONS", api.getDescriptions, missing);
    resolve(module, "TVOFPLTADDDESCRIPTIONS", api.addDescriptions, missing);
    resolve(module, "TVOFPLTGETTIMES", api.getTimes, missing);
    resolve(module, "TVOFPLTGETHEADERLINE", api.getHeaderLine, missing);
    resolve(module, "TVOFPLTGETNEXTFLOATS", api.getNextFloats, missing);
    resolve(module, "TVOFPLTGETSELECTIONFLOATS", api.getSelectionFloats, missing);
    resolve(module, "TVOFPLTPUTFLOATS", api.putFloats, missing);
    resolve(module, "TVOFPLTPUTNEXTFLOATS", api.putNextFloats, missing);
    resolve(module, "TVOFPLTDEFINE_2A", api.define2A, missing);
    resolve(module, "TVOFPLTDEFINE_5A", api.define5A, missing);
    resolve(module, "TVOFPLTDEFINE_12A", api.define12A, missing);
    resolve(module, "TVOFPLTDEFINE_14A", api.define14A, missing);
    if (!missing.empty()) {
        // The rejected module is unloaded and the shared table is left as it was, as the header
        // promises.
        error = libraryFile + " lacks " + missing;
        ::dlclose(module);
        return nullptr;
    }
    // An earlier library stays mapped: data sets opened through it may still
    // hold its handles.
    current().module = module;
    current().api = api;
    return module;
}

bool zevozuvLoaded() { return current().module != nullptr; }

const ZevozuvApi& zevozuv() {
    // The library is loaded lazily on the first request. The path is the program's folder, given a
    // trailing slash when it lacks one, followed by the library's file name.
    if (!current().module) {
        std::string file = platform::programDirectory();
        if (file.empty() || file.back() != '/') file += '/';
        file += kZevozuvFileName;
        std::string error;
        // Any load failure, including a file that exists but lacks operations, becomes error 53
        // with the path. The dlopen or missing-name text in error is not passed on.
        if (!loadZevozuv(file, error)) throw TvoError(53, "File not found: " + file);
    }
    return current().api;
}

}  // namespace kyd::plt
