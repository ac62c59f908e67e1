// Loading the result-file reader library and binding its functions.
#include "chartserver/reader/ReaderLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/com/ComError.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart {

namespace {

constexpr const char* kLibraryFile = "libTarvoKyd.so";
// Error numbers raised through com::ComError when the library does not load or lacks a function.
constexpr int kFileNotFound = 53;
constexpr int kEntryPointNotFound = 453;

// The folder of this library (the chart server), found through one of its own functions.
std::string ownFolder() {
    // dladdr on the address of readerLibrary names the shared object holding this code; its folder
    // is returned, or an empty string when dladdr cannot tell.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&readerLibrary), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

void* openLibrary(std::string& tried) {
    // The program's folder is tried before this library's own. An empty folder is skipped, and
    // each tried path is added to tried, comma separated, for the error message.
    for (const std::string& folder : {platform::programDirectory(), ownFolder()}) {
        if (folder.empty()) continue;
        const std::string file = folder + "/" + kLibraryFile;
        if (!tried.empty()) tried += ", ";
        tried += file;
        // RTLD_NOW resolves every symbol of the library at once, so an unresolved dependency fails
        // here rather than at a later call. RTLD_LOCAL keeps its symbols out of other lookups.
        if (void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    return nullptr;
}

template <class Fn>
void bind(void* module, const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(::dlsym(module, name));
    if (!target) {
        throw com::ComError(kEntryPointNotFound, "KydObjects10",
                            std::string("Can't find entry point ") + name + " in " + kLibraryFile);
    }
}

}  // namespace

const ReaderFunctions& readerLibrary() {
    static std::mutex mutex;
    static ReaderFunctions bound;
    static bool loaded = false;
    // The mutex makes concurrent first uses load and bind the library once.
    std::lock_guard<std::mutex> lock(mutex);
    if (loaded) return bound;
    std::string tried;
    void* module = openLibrary(tried);
    if (!module) throw com::ComError(kFileNotFound, "KydObjects10", "File not found: " + tried);
    ReaderFunctions functions;
    // On a missing function the handle is closed and the error passed on; loaded stays false.
    try {
        bind(module, "GETDIM", functions.GETDIM);
        bind(module, "GETTME", functions.GETTME);
        bind(module, "GETLOC", functions.GETLOC);
        bind(module, "GETPAR", functions.GETPAR);
        bind(module, "GETMAT", functions.GETMAT);
    } catch (...) {
        ::dlclose(module);
        throw;
    }
    // bound is filled only after all five functions are bound, so callers never see a partial set.
    bound = functions;
    loaded = true;
    return bound;
}

}  // namespace kyd::chart
