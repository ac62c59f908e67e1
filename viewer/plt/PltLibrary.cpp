// The module operations of the history/map binding and its module state.
#include "viewer/plt/PltLibrary.h"

#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/messages/MessageService.h"
#include "platform/system/ProgramPaths.h"
#include "platform/text/Cp1252.h"
#include "viewer/plt/AnsiText.h"
#include "viewer/plt/ArgumentChecks.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/NameBlock.h"
#include "viewer/plt/PltHooks.h"
#include "viewer/plt/TvoError.h"
#include "viewer/plt/ZevozuvLibrary.h"

namespace fs = std::filesystem;

namespace kyd::plt {

namespace {

// The binding's process-wide settings: whether failures throw, whether InitLibrary got through,
// and the name the create operations give to error reports.
struct ModuleState {
    bool raiseErrors = false;
    bool initialised = false;
    std::string subName;  // of the two create operations
};

// Created on first use; every module operation shares it.
ModuleState& state() {
    static ModuleState s;
    return s;
}

// Type code passed to all four define calls, for history and map files alike.
constexpr std::int32_t kDefineType = 2;

// Changes the current folder and puts the earlier one back when it goes.
class CurrentFolderSwitch {
  public:
    // Reads the current folder first. When it cannot be read, or folder is empty, nothing changes.
    // A failed change also leaves changed_ false, so the destructor does nothing.
    explicit CurrentFolderSwitch(const std::string& folder) {
        std::error_code ec;
        previous_ = fs::current_path(ec);
        if (ec || folder.empty()) return;
        fs::current_path(fs::path(folder), ec);
        changed_ = !ec;
    }
    // Restores only a folder this object changed. Errors go to ec, so the destructor does not
    // throw.
    ~CurrentFolderSwitch() {
        if (!changed_) return;
        std::error_code ec;
        fs::current_path(previous_, ec);
    }
    // Not copyable, so two objects cannot both restore the same folder.
    CurrentFolderSwitch(const CurrentFolderSwitch&) = delete;
    CurrentFolderSwitch& operator=(const CurrentFolderSwitch&) = delete;

  private:
    fs::path previous_;
    bool changed_ = false;
};

bool endsWithSeparator(const std::string& path) {
    // Both separators count, so a path given either way gets no extra '/'.
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

void showLibraryMissing(const std::string& libraryFile) {
    const PltHooks& hooks = pltHooks();
    const std::string message =
        "The TarvoIO library (%1) was not found. Please re-install Kyd_View first. Kyd_View will "
        "terminate.";
    // The template is translated before it is filled, so a translation must keep "%1" for the file
    // name to appear.
    const std::string text = hooks.translate ? hooks.translate(message) : message;
    platform::MessageRequest request;
    request.text = formatPltMessage(text, {libraryFile});
    request.title = hooks.programTitle;
    request.icon = platform::MsgIcon::Critical;
    request.buttons = platform::MsgButtons::OK;
    request.foreground = true;
    platform::showBox(request);
}

// The library takes each text with its length in bytes. A UTF-8 path with non-ASCII characters
// counts every byte.
std::int32_t byteLength(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

// Deletes an old file before a new one is defined in its place. A file that is
// still there afterwards is reported as in use when errors are raised.
bool RemoveOldFile(const std::string& strFile) {
    ::unlink(strFile.c_str());
    // unlink's own result is not used; what counts is whether the path exists afterwards.
    // symlink_status tests a link itself, not its target.
    std::error_code ec;
    const bool stillThere = fs::exists(fs::symlink_status(fs::path(strFile), ec));
    if (stillThere && state().raiseErrors)
        throw TvoError(kTvoArgumentError, strFile + "\r\nis in use.");
    // Whenever this returns, the result is true, because the one false case throws first.
    return !stillThere || !state().raiseErrors;
}

void CheckRunIdLength(const std::string& text, const std::string& name) {
    // Compares the Windows-1252 byte length with the library's run id width. With a width of 20, a
    // 21-character text raises.
    const std::int32_t size = HisRunIdSize();
    if (static_cast<std::int64_t>(platform::text::utf8ToCp1252(text).size()) > size)
        raiseArgumentError("Illegal argument, " + name + " >" + std::to_string(size));
}

std::string runIdBlock(const std::string& id1, const std::string& id2, const std::string& id3) {
    // Three slots of the run id width, each blank-padded and cut to that width.
    return buildNameBlock({id1, id2, id3}, HisRunIdSize());
}

}  // namespace

bool InitLibrary(const std::string& strDllPathIn, const std::string& strIniFile) {
    const std::string strDllPath =
        strDllPathIn.empty() ? platform::programDirectory() : strDllPathIn;
    // The library's path is fixed before the current folder changes, so that a
    // relative folder still names the same place.
    std::string libraryFile =
        strDllPath + (endsWithSeparator(strDllPath) ? "" : "/") + kZevozuvFileName;
    {
        // When the path cannot be made absolute, it is kept as built.
        std::error_code ec;
        const fs::path absolute = fs::absolute(fs::path(libraryFile), ec);
        if (!ec) libraryFile = absolute.string();
    }
    // Stays in force until InitLibrary returns, so loading and initialisation run with strDllPath
    // as the current folder. The earlier folder comes back on every return path.
    CurrentFolderSwitch folder(strDllPath);

    pltDebugPrint("Init TarvoIO. DLL path '" + strDllPath + "'");
    pltDebugPrint("              Library '" + libraryFile + "'");

    std::error_code ec;
    // A folder or other non-regular file counts as missing and gets the same message as a failed
    // load.
    if (!fs::is_regular_file(fs::path(libraryFile), ec)) {
        showLibraryMissing(libraryFile);
        return false;
    }
    std::string error;
    // On failure the loader's text goes only to the debug window; the user sees the
    // library-missing message.
    void* module = loadZevozuv(libraryFile, error);
    if (!module) {
        pltDebugPrint("              " + error);
        showLibraryMissing(libraryFile);
        return false;
    }
    // The module handle is printed as a number, for the debug window only.
    pltDebugPrint("              Return handle " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(module)));

    const ZevozuvApi& api = zevozuv();
    // An empty name selects the plain initialisation; otherwise the ini file is passed with its
    // byte length.
    if (strIniFile.empty())
        api.init();
    else
        api.initByFile(strIniFile.c_str(), byteLength(strIniFile));
    // Set only after the load and the init call have both been made.
    state().initialised = true;
    return true;
}

bool LibraryInitialised() { return state().initialised; }

// Example: " 1.07.3" followed by NUL and blanks is cut at the NUL and trimmed to "1.07.3". It is
// then cut before the second point to "1.07" and read as 1.07. "v1.2" has no leading number and
// gives 0.
float parseVersionText(const char* buffer, std::size_t size) {
    const void* nul = std::memchr(buffer, '\0', size);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : size;
    std::string text = trimBlanks(std::string_view(buffer, length));
    // Only the part before a second point is kept, so a third field never reaches the number.
    const std::size_t first = text.find('.');
    if (first != std::string::npos) {
        const std::size_t second = text.find('.', first + 1);
        if (second != std::string::npos) text.erase(second);
    }
    // The leading decimal number: sign, digits, point, digits.
    std::size_t end = 0;
    // One optional sign, then digits, then an optional point and more digits; end marks where the
    // number stops.
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool digits = false;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    }
    // A sign or point without digits, such as "-." or "+x", gives 0.
    if (!digits) return 0.0f;
    std::size_t begin = 0;
    bool negative = false;
    // The sign is removed before from_chars, which does not accept a leading '+'; '-' is handled
    // in the same way.
    if (text[0] == '+' || text[0] == '-') negative = text[0] == '-', begin = 1;
    double value = 0.0;
    // The status is not checked. On failure from_chars leaves value at 0.
    std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::fixed);
    return static_cast<float>(negative ? -value : value);
}

float LibraryVersion() {
    // Filled with blanks, so the text ends at trailing blanks whether or not the library writes a
    // NUL.
    char buffer[30];
    std::memset(buffer, ' ', sizeof buffer);
    zevozuv().getVersion(buffer, static_cast<std::int32_t>(sizeof buffer));
    return parseVersionText(buffer, sizeof buffer);
}

bool RaiseErrors() { return state().raiseErrors; }
void RaiseErrors(bool value) { state().raiseErrors = value; }

std::shared_ptr<TVOPLTDataSet> OpenDataSet(const std::string& strFile, std::int32_t Base) {
    // Base is checked before the file is opened, so that a bad one leaves no handle behind.
    checkBase(Base);
    const ZevozuvApi& api = zevozuv();
    // Handle 0 means the library could not open the file. Nothing is raised here, even with
    // RaiseErrors on.
    std::int32_t handle = api.getDataset(strFile.c_str(), byteLength(strFile));
    if (handle == 0) return {};
    auto dataSet = std::make_shared<TVOPLTDataSet>();
    try {
        // InitOpen reads names and times and may throw.
        dataSet->InitOpen(handle, Base);
    } catch (...) {
        // If InitOpen already stored the handle, the data set's destructor closes it when dataSet
        // goes. Otherwise it is closed here, so the handle is closed only once.
        if (!dataSet->isOpen()) api.close(&handle);
        throw;
    }
    return dataSet;
}

std::shared_ptr<TVOPLTDataSet> CreateHisFile(const std::string& strFile,
                                             const StringArray& ParNames, const IntArray& LocIntIds,
                                             const StringArray& LocNames, double dStart,
                                             double dEnd, const std::string& aRunID1,
                                             const std::string& aRunID2, const std::string& aRunID3,
                                             std::int32_t Base) {
    // Every argument is checked before the old file is removed: a call that
    // cannot succeed leaves the existing file alone.
    checkBase(Base);
    checkArray(ParNames, Base);
    checkArray(LocNames, Base);
    checkArray(LocIntIds, Base);
    // Every location needs an integer id. InitHis checks the same again.
    if (LocIntIds.count() != LocNames.count())
        raiseArgumentError("Illegal argument, LocIntIds should contain NLocs elements");
    CheckRunIdLength(aRunID1, "aRunID1");
    CheckRunIdLength(aRunID2, "aRunID2");
    CheckRunIdLength(aRunID3, "aRunID3");
    // With errors raised, a file still in use throws here. With errors off, the result is ignored
    // and the define call gets the path as it is.
    RemoveOldFile(strFile);

    const ZevozuvApi& api = zevozuv();
    // Slot widths come from the library at each call, so the blocks match what it expects.
    const std::int32_t parWidth = MaxParLen();
    const std::int32_t locWidth = MaxLocLen();
    const std::string parBlock = buildNameBlock(ParNames.items, parWidth);
    const std::string locBlock = buildNameBlock(LocNames.items, locWidth);
    // The define calls take counts, type and times through pointers, so they work on local copies.
    std::int32_t type = kDefineType;
    std::int32_t np = ParNames.count();
    std::int32_t nl = LocNames.count();
    const JulianPeriod period = definePeriod(dStart, dEnd);
    double start = period.start;
    double end = period.end;
    std::int32_t handle = 0;
    // With all three run ids empty, the shorter define call is used and LocIntIds is not passed.
    // InitHis still stores LocIntIds in the data set.
    if (aRunID1.empty() && aRunID2.empty() && aRunID3.empty()) {
        handle = api.define2A(strFile.c_str(), byteLength(strFile), &type, &np, parBlock.data(),
                              parWidth, &nl, locBlock.data(), locWidth, &start, &end);
    } else {
        const std::string runIds = runIdBlock(aRunID1, aRunID2, aRunID3);
        // Copied because define5A takes a non-const pointer.
        std::vector<std::int32_t> ids = LocIntIds.items;
        handle = api.define5A(strFile.c_str(), byteLength(strFile), runIds.data(), HisRunIdSize(),
                              &type, &np, parBlock.data(), parWidth, &nl, ids.data(),
                              locBlock.data(), locWidth, &start, &end);
    }
    // Set after the define call, just before the error report that names it.
    state().subName = "CreateHisFile";
    if (handle == 0) {
        // Throws when RaiseErrors is on and the library has an error code. Otherwise the empty
        // pointer is the only sign of failure.
        raiseLastLibraryError(handle, state().subName);
        return {};
    }
    auto dataSet = std::make_shared<TVOPLTDataSet>();
    // InitHis checks the arguments again and reads the time count from the new file.
    dataSet->InitHis(handle, ParNames, LocIntIds, LocNames, Base);
    return dataSet;
}

std::shared_ptr<TVOPLTDataSet> CreateMapFile(const std::string& strFile,
                                             const StringArray& ParNames, std::int32_t NSegments,
                                             double dStart, double dEnd, const std::string& RunID1,
                                             const std::string& RunID2, const std::string& RunID3,
                                             std::int32_t Base) {
    // Named before the checks, unlike in CreateHisFile.
    state().subName = "CreateMapFile";
    checkBase(Base);
    checkArray(ParNames, Base);
    CheckRunIdLength(RunID1, "RunID1");
    CheckRunIdLength(RunID2, "RunID2");
    CheckRunIdLength(RunID3, "RunID3");
    RemoveOldFile(strFile);

    const ZevozuvApi& api = zevozuv();
    const std::int32_t parWidth = MaxParLen();
    const std::string parBlock = buildNameBlock(ParNames.items, parWidth);
    std::int32_t type = kDefineType;
    std::int32_t np = ParNames.count();
    // NSegments is passed as given. It becomes the data set's location count in InitMap.
    std::int32_t nSegs = NSegments;
    const JulianPeriod period = definePeriod(dStart, dEnd);
    double start = period.start;
    double end = period.end;
    std::int32_t handle = 0;
    if (RunID1.empty() && RunID2.empty() && RunID3.empty()) {
        handle = api.define12A(strFile.c_str(), byteLength(strFile), &type, &np, parBlock.data(),
                               parWidth, &nSegs, &start, &end);
    } else {
        const std::string runIds = runIdBlock(RunID1, RunID2, RunID3);
        // Run ids use the same three-slot block as history files.
        handle = api.define14A(strFile.c_str(), byteLength(strFile), runIds.data(), HisRunIdSize(),
                               &type, &np, parBlock.data(), parWidth, &nSegs, &start, &end);
    }
    if (handle == 0) {
        raiseLastLibraryError(handle, state().subName);
        return {};
    }
    auto dataSet = std::make_shared<TVOPLTDataSet>();
    dataSet->InitMap(handle, ParNames, NSegments, Base);
    return dataSet;
}

std::int32_t LastErrorCode() { return zevozuv().getLastError(); }

std::string LastErrorMessage() {
    char buffer[100];
    std::memset(buffer, ' ', sizeof buffer);
    zevozuv().getLastErrorMsg(buffer, static_cast<std::int32_t>(sizeof buffer));
    // Text up to the first NUL or the trailing blanks, trimmed and converted to UTF-8.
    return bufferText(buffer, sizeof buffer);
}

std::int32_t MaxParLen() { return zevozuv().getMaxParLen(); }
std::int32_t MaxLocLen() { return zevozuv().getMaxLocLen(); }
std::int32_t MaxDescrLen() { return zevozuv().getMaxDescrLen(); }
std::int32_t HisRunIdSize() { return zevozuv().getHisRunIdSize(); }

void raiseLastLibraryError(std::int32_t result, const std::string& subName) {
    // Only a result of exactly 0 counts as failure. A negative count or a handle passes without a
    // check.
    if (result != 0 || !state().raiseErrors) return;
    const std::int32_t code = LastErrorCode();
    // A zero result with error code 0 is a real zero, such as a file with no time steps, and
    // raises nothing.
    if (code == 0) return;
    // The message is followed by the class and operation name, each on its own CRLF line.
    throw TvoError(code, LastErrorMessage() + "\r\nClass Module: TVOPLTDataSet\r\nSub: " + subName);
}

}  // namespace kyd::plt
