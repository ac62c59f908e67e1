// Entry point of the viewer program: picks an interactive or an unattended
// session, then loads the main window, which runs the start-up sequence.
#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages/MessageService.h"
#include "platform/qt/QtMessageService.h"
#include "platform/runtime/LocaleInfo.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/CommandLine.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/FileListing.h"
#include "viewer/shell/ViewerSetup.h"
#include "viewer/shell/ui/HelpViewer.h"
#include "viewer/shell/ui/frmDebug.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

namespace {

// Printed on standard output for --help or -h; the program then ends with status 0 before any
// locale or Qt set-up.
const char* const kUsage =
    "Usage: Kyd_View [options] [[/l|/m|/lm] [/ali:FILE] DATAFILE]...\n"
    "\n"
    "Views history (.his), map (.map), dBase (.dbf), fixed-format (.fix) and\n"
    "interface (.kyd) files; exports them without user interaction.\n"
    "\n"
    "Options (names in any case):\n"
    "  /DEBUG             show the run-time debug window\n"
    "  /KYDINI:FILE       use FILE as settings file (default Kyd_View.ini)\n"
    "  /INI:FILE          chart settings file\n"
    "  /DIR:FOLDER        change to FOLDER first\n"
    "  /NUMID             numeric location identifiers in database exports\n"
    "  /CONVERT:TARGET    export all data of the files to TARGET and end; the\n"
    "                     type follows TARGET's extension: .csv separated text,\n"
    "                     .his/.map history/map file, .dbf dBase table, .mdb\n"
    "                     database (SQLite), .kyd via an interface file,\n"
    "                     .nc netCDF-4 (CF), .xlsx Excel workbook\n"
    "  /CONVSEL:TARGET    export the selection stored in the settings file\n"
    "  --list FILE...     print type, information, parameters, locations and time\n"
    "                     steps of each file (tab-separated) and end\n"
    "  --help, --version  print this text or the version and end\n"
    "\n"
    "Per data file: /l lines, /m markers, /lm lines and markers; /ali:FILE alias file.\n"
    "Values with blanks go in double quotes: /KYDINI:\"/tmp/my dir/Kyd.ini\".\n"
    "Without a display the program runs unattended: messages go to standard error\n"
    "and the exit status is 0 only when the direct action succeeded.\n";

// A text shorter than the prefix is rejected before substr is called; otherwise the first
// prefix-length characters are compared without regard to case, so "/convert:out.csv" matches
// "/CONVERT:".
bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::string p = prefix;
    return text.size() >= p.size() && kyd::base::iequals(text.substr(0, p.size()), p);
}

// An offscreen or minimal Qt platform counts as no display even when DISPLAY is set; otherwise a
// display needs a non-empty DISPLAY or WAYLAND_DISPLAY, so an empty variable counts as unset.
bool hasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && (std::string(qpa) == "offscreen" || std::string(qpa) == "minimal")) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// Installed only for unattended runs: Qt's debug, info and warning messages are dropped, and
// critical and fatal ones go to standard error in the local 8-bit encoding.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version win wherever they stand among the arguments, even after data files or
    // /CONVERT:.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("Kyd_View %d.%02d\n", KYD_VERSION_MAJOR, KYD_VERSION_MINOR);
            return 0;
        }
    }

    // --list counts only as the first argument, and all arguments after it are taken as files; it
    // runs without a QApplication, and installViewerParts must come before initDataLibrary because
    // that dispatch entry is filled there. The status is 1 when the library cannot be loaded,
    // otherwise listFiles' result.
    if (!args.empty() && args[0] == "--list") {
        std::setlocale(LC_ALL, "");
        kyd::platform::runtime::pinNumericLocale();
        kyd::base::setUnattended(true);
        kyd::shell::installViewerParts();
        if (!kyd::shell::shellDispatch().initDataLibrary()) return 1;
        return kyd::shell::listFiles({args.begin() + 1, args.end()}, std::cout, std::cerr);
    }

    bool batchAction = false;
    // Any /CONVERT: argument, in any case, makes the run unattended even with a display; /CONVSEL:
    // alone does not.
    for (const std::string& a : args)
        if (startsWithNoCase(a, "/CONVERT:")) batchAction = true;
    const bool unattended = !hasDisplay() || batchAction;
    if (unattended) {
        // Qt reads the platform variable when the application object is constructed, so it has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietMessages);
    }
    kyd::base::setUnattended(unattended);

    QApplication app(argc, argv);  // takes the locale from the environment
    // Called after the QApplication constructor, so the constructor's locale set-up cannot undo
    // it.
    kyd::platform::runtime::pinNumericLocale();
    app.setApplicationName("Kyd_View");

    // Only interactive runs replace the message service with the Qt one, which translates texts
    // and opens help at the anchor for a context number.
    if (!unattended) {
        kyd::platform::setMessageService(std::make_shared<kyd::platform::QtMessageService>(
            [](const std::string& text) { return kyd::translation::TranslateStr(text); },
            [](const std::string& helpFile, int context) {
                kyd::shell::showHelp(helpFile, kyd::shell::helpAnchor(context));
            }));
    }

    // The end work captures the window by reference; it stays valid because the window lives until
    // main returns.
    kyd::shell::frmKyd_View window;
    kyd::shell::installViewerParts();
    kyd::base::setEndProgramWork([&window] { window.subWriteIniFile(); });
    // The debug window is made only when asked for; each change of the log is passed to it, and it
    // is shown only in interactive runs.
    kyd::base::setDebugWindowOpener([unattended] {
        kyd::shell::frmDebug* debug = kyd::shell::debugWindow(true);
        kyd::base::debugLog().onChanged = [debug](const std::string& text) {
            debug->showLog(text);
        };
        if (!unattended) debug->show();
    });

    window.Form_Load(kyd::shell::joinArguments(args));
    // Unattended runs call subEndProgram right after the start-up sequence; app.exec is where an
    // interactive run waits for the user.
    if (unattended) kyd::base::subEndProgram();
    return app.exec();
}
