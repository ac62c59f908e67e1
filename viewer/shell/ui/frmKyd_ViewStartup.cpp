// The main window at start-up (command line, settings, window position), the
// direct action of an unattended run and the settings written back at the end.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/runtime/Runtime.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/ChartSettings.h"
#include "viewer/shell/CommandLine.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/Layout.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/MainWindowHelpers.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

namespace fs = std::filesystem;
using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;
using namespace mainwindow;

namespace {

// Flags are written to the settings file as the words "True" and "False".
std::string flagText(bool flag) { return flag ? "True" : "False"; }

}  // namespace

// ---------------------------------------------------------------- start-up

void frmKyd_View::Form_Load(const std::string& commandLine) {
    ProgramState& state = programState();
    // Runs one start-up step with the start-up error reports: Abort ends at
    // once, Retry repeats the step, Ignore goes on with the next one.
    auto step = [this](const std::function<void()>& work) {
        // The loop ends only on success, Abort or Ignore. Retry and any other answer run the step
        // again.
        for (;;) {
            MsgResult answer;
            try {
                work();
                return;
            } catch (const fs::filesystem_error& e) {
                // A missing directory gets its own install message. Other file-system errors go to
                // the standard report with their error code.
                if (e.code() == std::errc::no_such_file_or_directory) {
                    answer = showTranslated("Kyd_View not properly installed: directory missing.",
                                            {}, MsgIcon::Critical, MsgButtons::AbortRetryIgnore);
                } else {
                    answer = standardErrorReport({e.code().value(), e.what(), programName()},
                                                 "Load Kyd_View", 9999, MsgIcon::Critical);
                }
            } catch (const std::exception& e) {
                // Any other exception is reported with error number 1.
                answer = standardErrorReport({1, e.what(), programName()}, "Load Kyd_View", 9999,
                                             MsgIcon::Critical);
            }
            if (answer == MsgResult::Abort) {
                endProgramNow();
                return;
            }
            if (answer == MsgResult::Ignore) return;
        }
    };

    // 1
    state.loading = true;
    // These defaults are set before the command line is read in step 6.
    state.debugOn = false;
    state.useViewerTemplates = true;
    state.numericLocationIds = false;
    state.directAction.clear();
    state.exportTarget.clear();
    // 2
    step([&] {
        const std::string dir = kyd::platform::programDirectory();
        // The user's copy of the shipped chart settings (made at the first Graph).
        state.chartIniFile = userChartSettingsFile();
        state.chartHelpFile.clear();
        state.settingsFile = kyd::platform::writableProgramFile("Kyd_View.ini");
        // The settings file is seeded here, before any setting is read in step 7.
        seedSettingsFile(state.settingsFile);
        state.helpFile = dir + "/Kyd_View.hlp";
    });
    // 3
    currentParameters = lstParametersNotSorted;
    currentLocations = lstLocationsNotSorted;
    lstParametersSorted->hide();
    lstLocationsSorted->hide();
    // 4
    setWindowTitle(q(programName() + "  " + std::to_string(KYD_VERSION_MAJOR) + "." +
                     kyd::platform::runtime::formatNumber(KYD_VERSION_MINOR, "00")));
    // 5
    if (!isUnattended()) {
        // The window is shown, painted and given its events, with a 50 ms pause, so it is on
        // screen before the slower start-up steps run.
        show();
        repaint();
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    // 6
    step([&] { subParseCommandline(commandLine, true); });
    // A step answered with Abort, or a parse that asked to end, stops the start-up here.
    if (endRequested()) return;
    // 7
    bool fatal = false;
    // Order matters: the settings come first, then the language they name, then the window
    // settings. The third step sets fatal.
    step([&] { subReadIniFile(); });
    step([&] { subChangeLanguage(true); });
    step([&] {
        WindowSettings settings = subReadIniFilePart2(fatal);
        if (!fatal) applyWindowSettings(settings);
    });
    // A fatal window-settings read ends through subEndProgram rather than at once.
    if (fatal) {
        subEndProgram();
        return;
    }
    // 8, 9: the history/map library
    if (shellDispatch().initDataLibrary && !shellDispatch().initDataLibrary()) {
        endProgramNow();
        return;
    }
    // 10: only the old 16-bit-list systems limit the length of a list
    state.maxListLength = isOlderWindowsFamily(funOSVersionText()) ? 32000 : 2147483647;
    // 11
    state.loading = false;
    startUpDone = true;
    arrange();
    // Nothing is selected yet, so this disables the graph and export commands.
    subUpdateButtons();  // nothing is selected yet: the commands wait for a selection
    // 12
    bool hasFiles = false;
    step([&] { hasFiles = subParseCommandline(commandLine, false); });
    if (endRequested()) return;
    // The direct action runs only when the second parse found files, and only after they are
    // processed.
    if (hasFiles) {
        step([&] { subProcessFiles(); });
        if (endRequested()) return;
        step([&] { subDirectAction(); });
        if (endRequested()) return;
    }
    // 13
    if (!isUnattended()) show();
}

void frmKyd_View::applyWindowSettings(const WindowSettings& ws) {
    ProgramState& state = programState();
    cmd3dGraph->setVisible(ws.showGraph);
    cmd3dFindFile->setVisible(ws.showFindFile);
    txtFilename->setVisible(ws.showFindFile);
    // The export menu entry needs both the find-file and the export switches. It is hidden first
    // by find-file, then by export.
    mnuFile[1]->setVisible(ws.showFindFile);
    mnuFile[3]->setVisible(ws.showFindFile);
    cmd3dExport->setVisible(ws.showExport);
    if (mnuFile[3]->isVisible()) mnuFile[3]->setVisible(ws.showExport);

    // The placement is kept so that subWriteIniFile can write it back unchanged in an unattended
    // run.
    placement = ws.placement;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect sg = screen->geometry();
        // State 0 places the window by percentages of the primary screen. For example, 10 % left
        // and 50 % width on a 1920-pixel-wide screen give x = 192 and width = 960. Each size is at
        // least 1 pixel.
        if (ws.placement.state == 0) {
            int left = static_cast<int>(ws.placement.leftPercent / 100.0 * sg.width());
            int top = static_cast<int>(ws.placement.topPercent / 100.0 * sg.height());
            int width = static_cast<int>(ws.placement.widthPercent / 100.0 * sg.width());
            int height = static_cast<int>(ws.placement.heightPercent / 100.0 * sg.height());
            resize(std::max(width, 1), std::max(height, 1));
            move(left + sg.left(), top + sg.top());
        }
    }
    // State 1 minimizes and state 2 maximizes the window, even when no screen is reported.
    if (ws.placement.state == 1)
        setWindowState(Qt::WindowMinimized);
    else if (ws.placement.state == 2)
        setWindowState(Qt::WindowMaximized);

    // The profile box, the location combo and the two profile options exist only when a
    // longitudinal profile is configured.
    bool profile = state.longitudinalProfileConfigured();
    cboLocations->setVisible(profile);
    chkXYchart->setVisible(profile);
    mnuOptions[11]->setEnabled(profile);
    mnuOptions[12]->setEnabled(profile);

    // Each sort entry is checked before its twin is chosen, because chooseParameterTwin and
    // chooseLocationTwin read these checked states.
    mnuOptions[5]->setChecked(ws.parameterSort);
    chooseParameterTwin();
    mnuOptions[6]->setChecked(ws.useParameterDescriptions);
    mnuOptions[10]->setChecked(state.timeNonEquiWarning);
    mnuOptions[11]->setChecked(state.longAddToSelection);
    mnuOptions[12]->setChecked(state.numericSort);
    mnuOptions[7]->setChecked(ws.locationSort);
    chooseLocationTwin();
    // This is the same rule that mnuOptions_Click applies when location sort is toggled.
    mnuOptions[12]->setEnabled(mnuOptions[7]->isChecked() && mnuOptions[11]->isEnabled());
    mnuOptions[8]->setChecked(ws.useLocationDescriptions);

    // All five lists get the font, including the hidden twins, so switching twins keeps the same
    // look.
    QFont font(q(ws.fontName));
    font.setPointSize(ws.fontSize);
    for (SelectionList* l : {lstParametersSorted, lstParametersNotSorted, lstLocationsSorted,
                             lstLocationsNotSorted, lstTimeSteps})
        l->setFont(font);
}

void frmKyd_View::chooseParameterTwin() {
    // Only one of the two parameter lists is visible, and currentParameters points at that one.
    bool sorted = mnuOptions[5]->isChecked();
    currentParameters = sorted ? lstParametersSorted : lstParametersNotSorted;
    lstParametersSorted->setVisible(sorted);
    lstParametersNotSorted->setVisible(!sorted);
}

void frmKyd_View::chooseLocationTwin() {
    bool sorted = mnuOptions[7]->isChecked();
    // Numeric sort uses the unsorted twin even when location sort is checked. With sort on and
    // numeric sort on, currentLocations is lstLocationsNotSorted.
    bool useSortedTwin = sorted && !programState().numericSort;
    currentLocations = useSortedTwin ? lstLocationsSorted : lstLocationsNotSorted;
    lstLocationsSorted->setVisible(useSortedTwin);
    lstLocationsNotSorted->setVisible(!useSortedTwin);
}

// ---------------------------------------------------------------- actions

void frmKyd_View::subDirectAction() {
    ProgramState& state = programState();
    // DirectEnd from the settings decides whether the program ends after the action. Export always
    // ends.
    bool directEnd = GetIniBool("Options", "DirectEnd", false, state.settingsFile);
    auto tickProfile = [&] {
        if (state.longitudinalProfileConfigured()) chkXYchart->setCheckState(Qt::Checked);
    };
    if (state.directAction == "Export") {
        tickProfile();
        // An interactive export runs with the window minimized.
        if (!isUnattended()) showMinimized();
        directEnd = true;
        subSelectAllParameters();
        subSelectAllLocations();
        subSelectAllTimesteps();
        // The action is marked as run before it starts. Success comes from the hook's return
        // value.
        state.directActionRan = true;
        if (shellDispatch().exportSelection)
            state.directActionSucceeded = shellDispatch().exportSelection(*this);
        else
            notAvailable("Export data");
    } else if (state.directAction == "Graph" || state.directAction == "ExportSome") {
        tickProfile();
        // The current twins are taken, so stored indices refer to the list order now shown.
        SelectionList* lists[3] = {currentParameters, currentLocations, lstTimeSteps};
        const char* keys[3] = {"ListIndex1", "ListIndex2", "ListIndex3"};
        int selectedLists = 0;
        std::vector<std::string> unselected;
        const char* listNames[3] = {"parameter", "location", "time step"};
        for (int i = 0; i < 3; ++i) {
            std::string value = GetIniString("Options", keys[i], "", state.settingsFile);
            std::vector<std::int16_t> indices;
            // A negative result from the split skips the list: it adds neither to the count nor to
            // the names in the message.
            if (funSplitIndices(value, ",", indices) < 0) continue;
            bool applied = false;
            // A first index of -1 selects the whole list. Otherwise each in-range index is
            // selected: "0,3,99" on a 10-item list selects items 0 and 3 and ignores 99.
            if (indices[0] == -1) {
                ListSelectRange(lists[i], true, -1, -1);
                applied = true;
            } else {
                for (std::int16_t index : indices)
                    if (index >= 0 && index < ListCount(lists[i])) {
                        ListSetSelected(lists[i], index, true);
                        applied = true;
                    }
            }
            // A list counts as selected only if at least one stored index reached it.
            if (applied)
                ++selectedLists;
            else
                unselected.push_back(listNames[i]);
        }
        subUpdateButtons();
        if (selectedLists < 3) {
            std::string lists;
            // The names are joined with commas, for example "location, time step".
            for (const std::string& name : unselected) lists += (lists.empty() ? "" : ", ") + name;
            kyd::platform::showMessage(
                funFormatMsg(TranslateStr("Nothing was done: the selection stored in the settings "
                                          "file (Options, ListIndex1 to ListIndex3) selects no "
                                          "item of the %1 list (%2)."),
                             {lists, state.settingsFile}),
                programName(), MsgIcon::Exclamation);
        }
        // The graph or export runs only when all three lists got a selection.
        if (selectedLists == 3) {
            state.directActionRan = true;
            if (state.directAction == "Graph") {
                if (shellDispatch().graph)
                    state.directActionSucceeded = shellDispatch().graph(*this, false);
                else
                    notAvailable("&Graph");
            } else {
                if (shellDispatch().exportSelection)
                    state.directActionSucceeded = shellDispatch().exportSelection(*this);
                else
                    notAvailable("Export data");
            }
        }
    }
    // The program ends after the action for Export or when DirectEnd is set.
    if (directEnd) subEndProgram();
}

void frmKyd_View::subWriteIniFile() {
    ProgramState& state = programState();
    const std::string& file = state.settingsFile;
    std::error_code ec;
    fs::path parent = fs::path(file).parent_path();
    // The settings folder is created when missing. A failure is only recorded in ec, and the
    // writes below go ahead.
    if (!parent.empty()) fs::create_directories(parent, ec);

    WriteIniString("General", "Language", strNumber(static_cast<long long>(state.languageIndex)),
                   file);
    // 0 is normal, 1 minimized and 2 maximized. These are the codes applyWindowSettings reads.
    int windowState = 0;
    if (isUnattended())
        windowState = placement.state;  // nobody moved the window
    else if (isMinimized())
        windowState = 1;
    else if (isMaximized())
        windowState = 2;
    WriteIniString("Window", "State", std::to_string(windowState), file);
    // Position and size are written only for a normal window. They start from the stored
    // placement, so an unattended run writes back what it read.
    if (windowState == 0) {
        double l = placement.leftPercent, t = placement.topPercent;
        double w = placement.widthPercent, h = placement.heightPercent;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!isUnattended() && screen) {
            QRect sg = screen->geometry();
            QRect g = geometry();
            QRect fg = frameGeometry();
            // Left and top come from the frame, width and height from the inner geometry, as
            // percentages of the screen. A frame at x = 192 on a 1920-pixel screen gives 10.0.
            l = 100.0 * (fg.left() - sg.left()) / sg.width();
            t = 100.0 * (fg.top() - sg.top()) / sg.height();
            w = 100.0 * g.width() / sg.width();
            h = 100.0 * g.height() / sg.height();
        }
        using kyd::platform::runtime::formatNumber;
        WriteIniString("Window", "Left", formatNumber(l, "0.0"), file);
        WriteIniString("Window", "Width", formatNumber(w, "0.0"), file);
        WriteIniString("Window", "Top", formatNumber(t, "0.0"), file);
        WriteIniString("Window", "Height", formatNumber(h, "0.0"), file);
    }
    WriteIniString("Options", "TimeNonEquiWarning", flagText(state.timeNonEquiWarning), file);
    WriteIniString("Options", "ParameterSort", flagText(mnuOptions[5]->isChecked()), file);
    WriteIniString("Options", "UseParameterDescriptions", flagText(mnuOptions[6]->isChecked()),
                   file);
    WriteIniString("Options", "LocationSort", flagText(mnuOptions[7]->isChecked()), file);
    WriteIniString("Options", "UseLocationDescriptions", flagText(mnuOptions[8]->isChecked()),
                   file);
    // The two profile options are written only when enabled, that is with a profile configured.
    // Otherwise their stored values are left as they are.
    if (mnuOptions[11]->isEnabled())
        WriteIniString("Options", "LongAddToSelection", flagText(state.longAddToSelection), file);
    if (mnuOptions[12]->isEnabled())
        WriteIniString("Options", "NumericSort", flagText(state.numericSort), file);
}

}  // namespace kyd::shell
