// The library's C entry points: each takes the library lock, resets the last error, does its
// work through the handle table and turns any failure into the last error and a 0 result.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/zevozuv/HandleTable.h"
#include "platform/zevozuv/NameBlock.h"
#include "platform/zevozuv/PltError.h"
#include "platform/zevozuv/PltFile.h"
#include "platform/zevozuv/zevozuv.h"

using namespace zevozuv;

namespace {

constexpr const char* kVersion = "1.07.0";
// checkType accepts only this file type, and any other value is an interface error.
constexpr int32_t kDefineType = 2;
// TVOFPLTGETHEADERLINE assumes the caller's buffer holds this many bytes, so a header line is cut
// to 999 characters plus the NUL.
constexpr size_t kHeaderLineBuffer = 1000;

// This is the single instance that state() returns. The mutex guards the handle table and both
// last-error fields, and every guarded call and both last-error getters take it.
struct LibraryState {
    std::mutex mutex;
    HandleTable handles;
    int32_t lastError = 0;
    std::string lastMessage;
};

LibraryState& state() {
    // A function-local static is built once, on first use, and the language makes its
    // initialisation thread-safe, so no init call is needed.
    static LibraryState instance;
    return instance;
}

// Runs `work` under the lock with the last error reset; a failure sets it and gives 0.
template <class Work>
int32_t guarded(Work&& work) {
    LibraryState& st = state();
    // The lock is held for the whole of `work`, so the entry points that go through guarded run
    // one at a time.
    std::lock_guard<std::mutex> lock(st.mutex);
    st.lastError = kOk;
    st.lastMessage.clear();
    try {
        // The result of work is returned unchanged. A work that returns 0 leaves lastError at kOk,
        // so callers can tell failure apart only through TVOFGETLASTERROR.
        return work(st);
    } catch (const PltError& error) {
        st.lastError = error.code();
        st.lastMessage = error.what();
    } catch (const std::bad_alloc&) {
        st.lastError = kOtherError;
        st.lastMessage = "Not enough memory";
    } catch (const std::exception& error) {
        st.lastError = kOtherError;
        st.lastMessage = error.what();
    } catch (...) {
        st.lastError = kOtherError;
        st.lastMessage = "Unknown failure";
    }
    return 0;
}

// Copies `text` into a caller's buffer with a NUL when it fits.
int32_t copyText(const std::string& text, char* buffer, int32_t length) {
    // A null buffer or a length below 1 gives 0 and sets no error. Otherwise at most length - 1
    // characters are copied and the NUL always fits: "abcdef" into length 4 gives "abc". A cut
    // text still returns 1.
    if (buffer == nullptr || length < 1) return 0;
    const size_t room = static_cast<size_t>(length);
    const size_t count = std::min(text.size(), room - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return 1;
}

std::string fileName(const char* file, int32_t length) {
    if (file == nullptr) throw interfaceError("No file name given");
    if (length < 0) throw interfaceError("Negative file name length");
    // Exactly length bytes are taken, then the name is cut at the first NUL: "abc\0xyz" with
    // length 7 becomes "abc". A name that is empty after this is reported as a file that does not
    // exist.
    std::string name(file, static_cast<size_t>(length));
    name.resize(std::strlen(name.c_str()));  // ends at a NUL inside the length
    if (name.empty()) throw PltError(kNotExist, "File does not exist: (no name)");
    return name;
}

int32_t valueOf(const int32_t* pointer, const char* what) {
    // A null pointer is rejected before it is dereferenced, and the error names what was missing.
    if (pointer == nullptr) throw interfaceError(std::string("No ") + what + " given");
    return *pointer;
}

double valueOf(const double* pointer, const char* what) {
    if (pointer == nullptr) throw interfaceError(std::string("No ") + what + " given");
    return *pointer;
}

void checkType(const int32_t* type) {
    const int32_t value = valueOf(type, "file type");
    if (value != kDefineType) {
        throw interfaceError("File type " + std::to_string(value) + " (only 2 is known)");
    }
}

std::array<std::string, 3> runIdLines(const char* block, int32_t width) {
    std::vector<std::string> lines = readBlock(block, 3, width, "run identification lines");
    return {lines[0], lines[1], lines[2]};
}

// Defines the file and hands out its handle.
int32_t defineFile(LibraryState& st, const std::string& path, const FileDefinition& def) {
    // A path that the table already holds open for writing is refused before PltFile::define runs.
    // On success the result is the new file's handle.
    if (st.handles.isOpenForWriting(path)) {
        throw PltError(kAlreadyOpen, "File already open for writing: " + path);
    }
    return st.handles.add(PltFile::define(path, def));
}

std::span<const int32_t> indexList(const int32_t* count, const int32_t* indices, const char* what) {
    // The span points into the caller's array without copying it, so it is valid only during the
    // call. Counts below 1 are rejected here, so readSelection never gets an empty list through
    // this path.
    const int32_t n = valueOf(count, what);
    if (n < 1) throw interfaceError(std::string("Number of ") + what + " below 1");
    if (indices == nullptr) throw interfaceError(std::string("No ") + what + " given");
    return {indices, static_cast<size_t>(n)};
}

}  // namespace

extern "C" {

// Nothing needs setting up, because state() builds the library state on first use. Both
// initialisers return 0 and leave the last error as it is.
int32_t TVOFINIT(void) { return 0; }

int32_t TVOFINITBYFILE(const char*, int32_t) { return 0; }

int32_t TVOFGETVERSION(char* buffer, int32_t bufferLen) {
    // This call is not guarded: it takes no lock and leaves the last error unchanged. It writes at
    // most bufferLen characters, and adds the NUL only when room is left after them.
    if (buffer == nullptr || bufferLen < 1) return 0;
    const size_t count = std::min(std::strlen(kVersion), static_cast<size_t>(bufferLen));
    std::memcpy(buffer, kVersion, count);
    if (count < static_cast<size_t>(bufferLen)) buffer[count] = '\0';
    return 1;
}

int32_t TVOFGETLASTERROR(void) {
    LibraryState& st = state();
    // It takes the lock but does not reset anything, so it reports the outcome of the most recent
    // guarded call.
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.lastError;
}

int32_t TVOFGETLASTERRORMSG(char* buffer, int32_t bufferLen) {
    LibraryState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // The message is cut to bufferLen - 1 characters. The result is 0 only for a missing buffer or
    // a length below 1.
    return copyText(st.lastMessage, buffer, bufferLen);
}

// These are the widths from PltLayout, so callers can size their name blocks and
// run-identification lines.
int32_t TVOFGETHISRUNIDSIZE(void) { return kRunIdLength; }
int32_t TVOFGETMAXPARLEN(void) { return kParNameLength; }
int32_t TVOFGETMAXLOCLEN(void) { return kLocNameLength; }
int32_t TVOFGETMAXDESCRLEN(void) { return kDescriptionLength; }

int32_t TVOFPLTGETDATASET(const char* file, int32_t fileLen) {
    // The new handle is the result. A file that cannot be opened gives 0 with the last error set.
    return guarded(
        [&](LibraryState& st) { return st.handles.add(PltFile::open(fileName(file, fileLen))); });
}

int32_t TVOFPLTCLOSE(int32_t* handle) {
    return guarded([&](LibraryState& st) {
        st.handles.remove(handle);
        return 1;
    });
}

int32_t TVOFPLTGETNPARS(int32_t* handle) {
    // The count itself is the result, so 0 means failure here, since the layout rejects counts
    // below 1.
    return guarded([&](LibraryState& st) { return st.handles.get(handle).layout().nPars(); });
}

int32_t TVOFPLTGETNLOCS(int32_t* handle) {
    return guarded([&](LibraryState& st) { return st.handles.get(handle).layout().nLocs(); });
}

int32_t TVOFPLTGETNTIMES(int32_t* handle) {
    // A 0 result can be told apart from a failure only through the last error.
    return guarded([&](LibraryState& st) { return st.handles.get(handle).nTimes(); });
}

int32_t TVOFPLTGETPARS(int32_t* handle, int32_t* n, char* block, int32_t width) {
    return guarded([&](LibraryState& st) {
        // The handle is looked up before the count is read, because C++17 evaluates the called
        // object before the arguments. A bad handle is therefore reported first.
        st.handles.get(handle).readParNames(valueOf(n, "count"), block, width);
        return 1;
    });
}

int32_t TVOFPLTGETLOCS(int32_t* handle, int32_t* n, char* block, int32_t width) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).readLocNames(valueOf(n, "count"), block, width);
        return 1;
    });
}

int32_t TVOFPLTGETINTIDS(int32_t* handle, int32_t* n, int32_t* ids) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).readLocIds(valueOf(n, "count"), ids);
        return 1;
    });
}

int32_t TVOFPLTGETDESCRIPTIONS(int32_t* handle, int32_t* kind, int32_t* n, char* block,
                               int32_t width) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).readDescriptions(valueOf(kind, "kind"), valueOf(n, "count"), block,
                                                width);
        return 1;
    });
}

int32_t TVOFPLTADDDESCRIPTIONS(int32_t* handle, int32_t* kind, int32_t* n, const char* block,
                               int32_t width) {
    return guarded([&](LibraryState& st) {
        PltFile& file = st.handles.get(handle);
        // The texts are read from the caller's block before addDescriptions is called, so a
        // malformed block fails before the file is touched.
        const std::vector<std::string> texts =
            readBlock(block, valueOf(n, "count"), width, "descriptions");
        file.addDescriptions(valueOf(kind, "kind"), texts);
        return 1;
    });
}

int32_t TVOFPLTGETTIMES(int32_t* handle, int32_t* n, double* julians) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).readTimes(valueOf(n, "count"), julians);
        return 1;
    });
}

int32_t TVOFPLTGETHEADERLINE(int32_t* handle, int32_t* line, char* buffer) {
    return guarded([&](LibraryState& st) {
        // headerLine checks the line number before the buffer pointer is checked, so a bad line
        // number is reported even when no buffer is given.
        const std::string text = st.handles.get(handle).headerLine(valueOf(line, "line number"));
        if (buffer == nullptr) throw interfaceError("No buffer given");
        // The caller's buffer is taken to hold kHeaderLineBuffer bytes. copyText returns 1 here
        // because the buffer is known not to be null.
        return copyText(text, buffer, static_cast<int32_t>(kHeaderLineBuffer));
    });
}

int32_t TVOFPLTGETNEXTFLOATS(int32_t* handle, int32_t* np, int32_t* nl, double* julian,
                             float* values) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).readNext(valueOf(np, "number of parameters"),
                                        valueOf(nl, "number of locations"), julian, values);
        return 1;
    });
}

int32_t TVOFPLTGETSELECTIONFLOATS(int32_t* handle, int32_t* np, int32_t* pars, int32_t* nl,
                                  int32_t* locs, int32_t* nt, int32_t* times, float* values) {
    return guarded([&](LibraryState& st) {
        PltFile& file = st.handles.get(handle);
        // Each count and its array are checked in turn, parameters first, before anything is read.
        // The value array must hold np*nl*nt floats.
        const auto parList = indexList(np, pars, "parameter indices");
        const auto locList = indexList(nl, locs, "location indices");
        const auto timeList = indexList(nt, times, "time indices");
        if (values == nullptr) throw interfaceError("No value array given");
        file.readSelection(parList, locList, timeList, values);
        return 1;
    });
}

int32_t TVOFPLTPUTFLOATS(int32_t* handle, double* julian, int32_t* np, int32_t* nl, float* values) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).putFloats(valueOf(julian, "time"),
                                         valueOf(np, "number of parameters"),
                                         valueOf(nl, "number of locations"), values);
        return 1;
    });
}

int32_t TVOFPLTPUTNEXTFLOATS(int32_t* handle, int32_t* np, int32_t* nl, float* values) {
    return guarded([&](LibraryState& st) {
        st.handles.get(handle).putNextFloats(valueOf(np, "number of parameters"),
                                             valueOf(nl, "number of locations"), values);
        return 1;
    });
}

int32_t TVOFPLTDEFINE_2A(const char* file, int32_t fileLen, int32_t* type, int32_t* np,
                         const char* pars, int32_t parWidth, int32_t* nl, const char* locs,
                         int32_t locWidth, double* startJulian, double* endJulian) {
    return guarded([&](LibraryState& st) {
        const std::string path = fileName(file, fileLen);
        checkType(type);
        FileDefinition def;
        def.kind = FileKind::History;
        def.parNames = readBlock(pars, valueOf(np, "number of parameters"), parWidth, "parameters");
        def.locNames = readBlock(locs, valueOf(nl, "number of locations"), locWidth, "locations");
        // This form takes no identifiers, so locations are numbered 1..nl in the order of their
        // names.
        for (size_t i = 0; i < def.locNames.size(); ++i) {
            def.locIds.push_back(static_cast<int32_t>(i + 1));
        }
        def.startJulian = valueOf(startJulian, "start time");
        def.endJulian = valueOf(endJulian, "end time");
        return defineFile(st, path, def);
    });
}

int32_t TVOFPLTDEFINE_5A(const char* file, int32_t fileLen, const char* runIds, int32_t runIdWidth,
                         int32_t* type, int32_t* np, const char* pars, int32_t parWidth,
                         int32_t* nl, int32_t* locIds, const char* locs, int32_t locWidth,
                         double* startJulian, double* endJulian) {
    return guarded([&](LibraryState& st) {
        const std::string path = fileName(file, fileLen);
        checkType(type);
        FileDefinition def;
        def.kind = FileKind::History;
        // The run-identification lines are read before the names, so a bad block there is reported
        // first.
        def.runIds = runIdLines(runIds, runIdWidth);
        def.parNames = readBlock(pars, valueOf(np, "number of parameters"), parWidth, "parameters");
        def.locNames = readBlock(locs, valueOf(nl, "number of locations"), locWidth, "locations");
        if (locIds == nullptr) throw interfaceError("No location identifiers given");
        // One identifier is copied per location name, so the caller's array must hold at least nl
        // values; the pointer is checked only for null.
        def.locIds.assign(locIds, locIds + def.locNames.size());
        def.startJulian = valueOf(startJulian, "start time");
        def.endJulian = valueOf(endJulian, "end time");
        return defineFile(st, path, def);
    });
}

int32_t TVOFPLTDEFINE_12A(const char* file, int32_t fileLen, int32_t* type, int32_t* np,
                          const char* pars, int32_t parWidth, int32_t* nSegs, double* startJulian,
                          double* endJulian) {
    return guarded([&](LibraryState& st) {
        const std::string path = fileName(file, fileLen);
        checkType(type);
        FileDefinition def;
        // A map file carries a segment count in place of location names and identifiers, and that
        // count must be at least 1.
        def.kind = FileKind::Map;
        def.parNames = readBlock(pars, valueOf(np, "number of parameters"), parWidth, "parameters");
        def.nSegments = valueOf(nSegs, "number of segments");
        if (def.nSegments < 1) throw interfaceError("Number of segments below 1");
        def.startJulian = valueOf(startJulian, "start time");
        def.endJulian = valueOf(endJulian, "end time");
        return defineFile(st, path, def);
    });
}

int32_t TVOFPLTDEFINE_14A(const char* file, int32_t fileLen, const char* runIds, int32_t runIdWidth,
                          int32_t* type, int32_t* np, const char* pars, int32_t parWidth,
                          int32_t* nSegs, double* startJulian, double* endJulian) {
    return guarded([&](LibraryState& st) {
        const std::string path = fileName(file, fileLen);
        checkType(type);
        FileDefinition def;
        def.kind = FileKind::Map;
        // This is the same as TVOFPLTDEFINE_12A, plus the three run-identification lines of the
        // header.
        def.runIds = runIdLines(runIds, runIdWidth);
        def.parNames = readBlock(pars, valueOf(np, "number of parameters"), parWidth, "parameters");
        def.nSegments = valueOf(nSegs, "number of segments");
        if (def.nSegments < 1) throw interfaceError("Number of segments below 1");
        def.startJulian = valueOf(startJulian, "start time");
        def.endJulian = valueOf(endJulian, "end time");
        return defineFile(st, path, def);
    });
}

}  // extern "C"
