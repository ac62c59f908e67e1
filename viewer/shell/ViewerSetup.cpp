// Wires the dataset layer and the other parts into the main window's commands.
#include "viewer/shell/ViewerSetup.h"

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/DatasetHooks.h"
#include "viewer/plt/PltHooks.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/plt/TvoError.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/ExportCommand.h"
#include "viewer/shell/ui/GraphCommand.h"
#include "viewer/shell/ui/TableWizard.h"
#include "viewer/shell/ui/frmAbout.h"
#include "viewer/shell/ui/frmExportOptions.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::shell {

using namespace kyd::base;

namespace {

constexpr float kRequiredLibraryVersion = 1.07f;

// Start-up: the history/map library is loaded from the program's folder and
// must be recent enough. False when the program has to end.
bool initDataLibrary() {
    kyd::plt::PltHooks& hooks = kyd::plt::pltHooks();
    hooks.translate = [](const std::string& text) { return kyd::translation::TranslateStr(text); };
    hooks.debugPrint = [](const std::string& line) { debugPrint(line); };
    hooks.debugOn = [] { return programState().debugOn; };
    hooks.programTitle = programName();

    kyd::plt::RaiseErrors(true);
    if (!kyd::plt::InitLibrary("", "")) return false;
    float version = kyd::plt::LibraryVersion();
    if (version < kRequiredLibraryVersion - 1e-6f) {
        kyd::platform::MessageRequest request;
        request.text = funFormatMsg(
            kyd::translation::TranslateStr(
                "The version of TarvoIO in '%1' does not support the required functionality. "
                "Please upgrade it to version %2 first. Kyd_View will terminate."),
            {kyd::platform::programDirectory(), "1.07"});
        request.title = programName();
        request.icon = kyd::platform::MsgIcon::Critical;
        request.foreground = true;
        kyd::platform::showBox(request);
        return false;
    }
    return true;
}

// The information text of a data file; history and map files are opened for it.
int fileInfo(const std::string& file, std::string& info) {
    kyd::dataset::clsKyd& kyd = kydInstance();
    std::string type = kyd.funTypeOfFile(file);
    if (type == "his" || type == "map") {
        try {
            kyd.Dataset(kyd::plt::OpenDataSet(file, 1));
        } catch (const kyd::plt::TvoError&) {
            kyd.Dataset(nullptr);
        }
    }
    kyd.ClearLastError();
    return kyd.funGetInfo(file, info);
}

// The data files named on the command line.
std::vector<std::string> fileNames() {
    std::vector<std::string> names;
    for (const FileRec& f : programState().files) names.push_back(f.FileName);
    return names;
}

// The Export command with its error handling: an unexpected failure is
// reported; Abort and Ignore leave the command, Retry runs it again.
bool exportSelection(frmKyd_View& window) {
    for (;;) {
        try {
            return subDoExport(window);
        } catch (const std::exception& e) {
            auto answer = standardErrorReport(
                {1, failureText(e, "export the selection", fileNames()), programName()},
                "subDoExport", 9800);
            if (answer != kyd::platform::MsgResult::Retry) return false;
        }
    }
}

// The Graph command with its error handling, as the Export command's.
bool graphSelection(frmKyd_View& window, bool returnAtOnce) {
    for (;;) {
        try {
            return subDoGraph(window, returnAtOnce);
        } catch (const std::exception& e) {
            auto answer = standardErrorReport(
                {1, failureText(e, "draw the graph", fileNames()), programName()}, "subDoGraph",
                9800);
            if (answer != kyd::platform::MsgResult::Retry) return false;
        }
    }
}

void exportOptions(frmKyd_View& window) {
    frmExportOptions dialog(&window);
    kyd::translation::TranslateForm(&dialog);
    dialog.setWindowTitle(QString::fromStdString(kyd::translation::TranslateStr("Export options")));
    dialog.exec();
}

}  // namespace

void installViewerParts() {
    ShellDispatch& d = shellDispatch();
    d.initDataLibrary = initDataLibrary;
    d.fileType = [](const std::string& file) { return kydInstance().funTypeOfFile(file); };
    d.fileInfo = fileInfo;
    d.loadFileContents = [](frmKyd_View& window) { window.GetKydFileContents(); };
    d.exportSelection = exportSelection;
    d.graph = graphSelection;
    d.exportOptions = exportOptions;
    d.about = [](frmKyd_View& window, const std::string& languageCode) {
        showAbout(&window, languageCode);
    };
    d.createInterfaceFile = [](frmKyd_View& window, const std::string& database) {
        // Nobody can answer the wizard in an unattended run.
        return isUnattended() ? std::string() : funCreateInterfaceFile(&window, database);
    };
    kyd::dataset::datasetHooks().helpFile = [] { return programState().helpFile; };
}

}  // namespace kyd::shell
