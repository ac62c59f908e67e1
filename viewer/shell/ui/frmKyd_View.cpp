// The main window: controls, menus, layout, start-up and the file commands.
#include "viewer/shell/ui/frmKyd_View.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/runtime/Runtime.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/CommandLine.h"
#include "viewer/shell/DebugLog.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/EndProgram.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/IniAccess.h"
#include "viewer/shell/Layout.h"
#include "viewer/shell/ProgramState.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/Session.h"
#include "viewer/shell/Utilities.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/ui/HelpViewer.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/frmDebug.h"
#include "viewer/shell/ui/frmProblemReport.h"
#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/ToolkitTranslation.h"
#include "viewer/translation/clsDSSlng.h"

namespace fs = std::filesystem;
using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;
using kyd::translation::languageClass;
using kyd::translation::TranslateStr;

namespace kyd::shell {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

std::string flagText(bool flag) { return flag ? "True" : "False"; }

// Twips per inch
constexpr double kTwips = 1440.0;

// Shown while a command of a part that is not present is asked for.
void notAvailable(const std::string& command) {
    std::string name = TranslateStr(command);
    std::erase(name, '&');  // a menu caption's access key is no part of the name
    showTranslated("%1 is not available in this version.", {name}, MsgIcon::Information);
}

// Files of which nothing could be read (no row of any list comes from them)
// did not load: they leave the file list and the index tables.
void dropUnreadFiles(std::vector<FileRec>& files, IndexTables& tables) {
    auto unread = [](const std::vector<std::vector<std::int32_t>>& table, std::size_t f) {
        return f >= table.size() ||
               std::all_of(table[f].begin(), table[f].end(), [](std::int32_t i) { return i < 0; });
    };
    for (std::size_t f = files.size(); f-- > 0;) {
        if (!unread(tables.parameters, f) || !unread(tables.locations, f) ||
            !unread(tables.times, f))
            continue;
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(f));
        for (auto* table : {&tables.parameters, &tables.locations, &tables.times})
            if (f < table->size()) table->erase(table->begin() + static_cast<std::ptrdiff_t>(f));
    }
}

class OverrideCursor {
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

frmKyd_View::frmKyd_View(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmKyd_View");
    createControls();
    createMenus();
    connectEvents();
    setTabOrders();
    setAcceptDrops(true);
}

// Tab runs down each column of the lists (caption buttons, then the list),
// then to the commands below them.
void frmKyd_View::setTabOrders() {
    const std::vector<QWidget*> chain = {
        txtFilename,          cmd3dFindFile,         cmd3dAllParameters,    cmd3dNonParameters,
        lstParametersSorted,  lstParametersNotSorted, cmd3dAllLocations,    cmd3dNonLocations,
        lstLocationsSorted,   lstLocationsNotSorted, cboLocations,          cmd3dAllTimesteps,
        cmd3dNonTimesteps,    lstTimeSteps,          chkXYchart,            cmd3dGraph,
        cmd3dExport,          cmd3dExit};
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void frmKyd_View::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    pnl3dFileSelector = new QFrame(client);
    pnl3dFileSelector->setObjectName("pnl3dFileSelector");
    pnl3dFileSelector->setFrameShape(QFrame::Panel);
    pnl3dFileSelector->setFrameShadow(QFrame::Raised);
    lbl3dFileSelector = new QLabel(pnl3dFileSelector);
    lbl3dFileSelector->setObjectName("lbl3dFileSelector");
    lbl3dFileSelector->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl3dFileSelector->setWordWrap(true);
    lbl3dFileSelector->setMargin(0);
    txtFilename = new QLineEdit(pnl3dFileSelector);
    txtFilename->setObjectName("txtFilename");
    cmd3dFindFile = new QPushButton("Find File", pnl3dFileSelector);
    cmd3dFindFile->setObjectName("cmd3dFindFile");

    pnl3dContentsSelector = new QFrame(client);
    pnl3dContentsSelector->setObjectName("pnl3dContentsSelector");
    pnl3dContentsSelector->setFrameShape(QFrame::Panel);
    pnl3dContentsSelector->setFrameShadow(QFrame::Raised);
    QWidget* p = pnl3dContentsSelector;
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(caption, p);
        l->setObjectName(name);
        return l;
    };
    auto button = [&](QWidget* parent, const char* name, const char* caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        return b;
    };
    auto list = [&](const char* name, bool sorted) {
        auto* l = new SelectionList(sorted, p);
        l->setObjectName(name);
        return l;
    };
    lblParameters = label("lblParameters", "Parameters");
    lblLocations = label("lblLocations", "Locations");
    lblTimesteps = label("lblTimesteps", "Timesteps");
    lstParametersSorted = list("lstParametersSorted", true);
    lstParametersNotSorted = list("lstParametersNotSorted", false);
    lstLocationsSorted = list("lstLocationsSorted", true);
    lstLocationsNotSorted = list("lstLocationsNotSorted", false);
    lstTimeSteps = list("lstTimeSteps", false);
    cmd3dAllParameters = button(p, "cmd3dAllParameters", "All");
    cmd3dAllLocations = button(p, "cmd3dAllLocations", "All");
    cmd3dAllTimesteps = button(p, "cmd3dAllTimesteps", "All");
    cmd3dNonParameters = button(p, "cmd3dNonParameters", "None");
    cmd3dNonLocations = button(p, "cmd3dNonLocations", "None");
    cmd3dNonTimesteps = button(p, "cmd3dNonTimesteps", "None");
    cboLocations = new QComboBox(p);
    cboLocations->setObjectName("cboLocations");
    chkXYchart = new QCheckBox("longitudinal profile", p);
    chkXYchart->setObjectName("chkXYchart");
    // Ticked or not; "not available" is shown by disabling it.
    chkXYchart->setTristate(false);
    linTop = new QFrame(p);
    linTop->setObjectName("linTop");
    linTop->setFrameShape(QFrame::HLine);
    linTop->setFrameShadow(QFrame::Sunken);

    cmd3dGraph = button(client, "cmd3dGraph", "&Graph");
    cmd3dExport = button(client, "cmd3dExport", "Export data");
    cmd3dExit = button(client, "cmd3dExit", "E&xit");

    for (QWidget* w : {static_cast<QWidget*>(pnl3dFileSelector),
                       static_cast<QWidget*>(pnl3dContentsSelector),
                       static_cast<QWidget*>(txtFilename)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

void frmKyd_View::createMenus() {
    auto item = [this](QMenu* menu, std::map<int, QAction*>& items, int index,
                       const char* caption) {
        const bool separator = std::string(caption) == "-";
        auto* a = new QAction(separator ? QString() : QString(caption), this);
        a->setSeparator(separator);
        menu->addAction(a);
        items[index] = a;
        return a;
    };
    mnuFileMenu = menuBar()->addMenu("&File");
    mnuFileMenu->setObjectName("mnuFile");
    item(mnuFileMenu, mnuFile, 1, "&Open...");
    item(mnuFileMenu, mnuFile, 2, "&Add file...");
    item(mnuFileMenu, mnuFile, 3, "&Save As...")->setEnabled(false);
    item(mnuFileMenu, mnuFile, 8, "-");
    item(mnuFileMenu, mnuFile, 9, "E&xit");

    mnuOptionsMenu = menuBar()->addMenu("&Options");
    mnuOptionsMenu->setObjectName("mnuOptions");
    mnuXAxisMenu = mnuOptionsMenu->addMenu("&X-Axis type");
    mnuXAxisMenu->setObjectName("mnuXAxis");
    mnuOptions[0] = mnuXAxisMenu->menuAction();
    item(mnuXAxisMenu, mnuXAxis, 0, "&Default");
    item(mnuXAxisMenu, mnuXAxis, 1, "&Parameters");
    item(mnuXAxisMenu, mnuXAxis, 2, "&Locations");
    item(mnuXAxisMenu, mnuXAxis, 3, "&Timesteps");
    for (auto& [i, a] : mnuXAxis) a->setCheckable(true);
    mnuXAxis[0]->setChecked(true);
    mnuLanguageMenu = mnuOptionsMenu->addMenu("L&anguage");
    mnuLanguageMenu->setObjectName("mnuLanguageTop");
    mnuOptions[2] = mnuLanguageMenu->menuAction();
    static const char* const numbers[] = {"&1", "&2", "&3", "&4", "&5",
                                          "&6", "&7", "&8", "&9", "1&0"};
    for (int i = 1; i <= 10; ++i) {
        QAction* a = item(mnuLanguageMenu, mnuLanguage, i, numbers[i - 1]);
        a->setCheckable(true);
        a->setVisible(i == 1);
    }
    item(mnuOptionsMenu, mnuOptions, 3, "Ex&port...");
    item(mnuOptionsMenu, mnuOptions, 4, "-");
    item(mnuOptionsMenu, mnuOptions, 5, "Pa&rameters sorted")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 6, "Use parameter descriptions")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 7, "Locations &sorted")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 8, "Use location descriptions")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 9, "-");
    QAction* warn = item(mnuOptionsMenu, mnuOptions, 10, "&Warn for non-equidistante timesteps");
    warn->setCheckable(true);
    warn->setChecked(true);
    item(mnuOptionsMenu, mnuOptions, 11, "Longitudinal selection &Adds to selection")
        ->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 12, "Sort according to &Name and distance")
        ->setCheckable(true);

    mnuHelpMenu = menuBar()->addMenu("&Help");
    mnuHelpMenu->setObjectName("mnuHelp");
    item(mnuHelpMenu, mnuHelp, 0, "&Contents");
    item(mnuHelpMenu, mnuHelp, 1, "&Search for Help on...");
    item(mnuHelpMenu, mnuHelp, 2, "-");
    item(mnuHelpMenu, mnuHelp, 3, "&How to Use Help");
    item(mnuHelpMenu, mnuHelp, 6, "-");
    item(mnuHelpMenu, mnuHelp, 7, "E-Mail Tarvo-Tools")->setEnabled(false);
    item(mnuHelpMenu, mnuHelp, 8, "-");
    item(mnuHelpMenu, mnuHelp, 9, "&About Kyd_View");

    auto wire = [this](std::map<int, QAction*>& items, void (frmKyd_View::*handler)(int)) {
        for (auto& [index, action] : items) {
            if (action->isSeparator() || action->menu()) continue;
            int i = index;
            connect(action, &QAction::triggered, this, [this, handler, i] { (this->*handler)(i); });
        }
    };
    wire(mnuFile, &frmKyd_View::mnuFile_Click);
    wire(mnuOptions, &frmKyd_View::mnuOptions_Click);
    wire(mnuHelp, &frmKyd_View::mnuHelp_Click);
    wire(mnuXAxis, &frmKyd_View::mnuXAxis_Click);
    wire(mnuLanguage, &frmKyd_View::mnuLanguage_Click);
}

void frmKyd_View::connectEvents() {
    connect(cmd3dAllParameters, &QPushButton::clicked, this, &frmKyd_View::subSelectAllParameters);
    connect(cmd3dAllLocations, &QPushButton::clicked, this, &frmKyd_View::subSelectAllLocations);
    connect(cmd3dAllTimesteps, &QPushButton::clicked, this, &frmKyd_View::subSelectAllTimesteps);
    connect(cmd3dNonParameters, &QPushButton::clicked, this, [this] {
        currentParameters->clearSelection();
        subUpdateButtons();
    });
    connect(cmd3dNonLocations, &QPushButton::clicked, this, [this] {
        currentLocations->clearSelection();
        subUpdateButtons();
    });
    connect(cmd3dNonTimesteps, &QPushButton::clicked, this, [this] {
        lstTimeSteps->clearSelection();
        subUpdateButtons();
    });
    for (SelectionList* l : {lstParametersSorted, lstParametersNotSorted, lstLocationsSorted,
                             lstLocationsNotSorted, lstTimeSteps}) {
        connect(l, &SelectionList::clicked2, this, &frmKyd_View::subUpdateButtons);
        connect(l, &SelectionList::doubleClicked2, this, [this] {
            subUpdateButtons();
            if (cmd3dGraph->isEnabled()) {
                if (shellDispatch().graph) shellDispatch().graph(*this, true);
                else notAvailable("&Graph");
            }
        });
    }
    connect(chkXYchart, &QCheckBox::clicked, this, [this] {
        if (ListSelCount(lstTimeSteps) > 1) chkXYchart->setCheckState(Qt::Unchecked);
    });
    connect(cboLocations, &QComboBox::activated, this,
            [this](int index) { longitudinalSelection(cboLocations->itemText(index)); });
    connect(cmd3dGraph, &QPushButton::clicked, this, [this] {
        if (shellDispatch().graph) shellDispatch().graph(*this, true);
        else notAvailable("&Graph");
    });
    connect(cmd3dExport, &QPushButton::clicked, this, [this] {
        if (shellDispatch().exportSelection) shellDispatch().exportSelection(*this);
        else notAvailable("Export data");
    });
    connect(cmd3dExit, &QPushButton::clicked, this, [] { subEndProgram(); });
    connect(cmd3dFindFile, &QPushButton::clicked, this, [this] { openFileDialog(false); });
}

// ---------------------------------------------------------------- start-up

void frmKyd_View::Form_Load(const std::string& commandLine) {
    ProgramState& state = programState();
    // Runs one start-up step with the start-up error reports: Abort ends at
    // once, Retry repeats the step, Ignore goes on with the next one.
    auto step = [this](const std::function<void()>& work) {
        for (;;) {
            MsgResult answer;
            try {
                work();
                return;
            } catch (const fs::filesystem_error& e) {
                if (e.code() == std::errc::no_such_file_or_directory) {
                    answer = showTranslated("Kyd_View not properly installed: directory missing.",
                                            {}, MsgIcon::Critical, MsgButtons::AbortRetryIgnore);
                } else {
                    answer = standardErrorReport({e.code().value(), e.what(), programName()},
                                                 "Load Kyd_View", 9999, MsgIcon::Critical);
                }
            } catch (const std::exception& e) {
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
    state.debugOn = false;
    state.useViewerTemplates = true;
    state.numericLocationIds = false;
    state.directAction.clear();
    state.exportTarget.clear();
    // 2
    step([&] {
        const std::string dir = kyd::platform::programDirectory();
        state.chartIniFile = dir + "/Templates/RuRuvevi.ini";
        state.chartHelpFile.clear();
        state.settingsFile = kyd::platform::writableProgramFile("Kyd_View.ini");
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
        show();
        repaint();
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    // 6
    step([&] { subParseCommandline(commandLine, true); });
    if (endRequested()) return;
    // 7
    bool fatal = false;
    step([&] { subReadIniFile(); });
    step([&] { subChangeLanguage(true); });
    step([&] {
        WindowSettings settings = subReadIniFilePart2(fatal);
        if (!fatal) applyWindowSettings(settings);
    });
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
    subUpdateButtons();  // nothing is selected yet: the commands wait for a selection
    // 12
    bool hasFiles = false;
    step([&] { hasFiles = subParseCommandline(commandLine, false); });
    if (endRequested()) return;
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
    mnuFile[1]->setVisible(ws.showFindFile);
    mnuFile[3]->setVisible(ws.showFindFile);
    cmd3dExport->setVisible(ws.showExport);
    if (mnuFile[3]->isVisible()) mnuFile[3]->setVisible(ws.showExport);

    placement = ws.placement;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect sg = screen->geometry();
        if (ws.placement.state == 0) {
            int left = static_cast<int>(ws.placement.leftPercent / 100.0 * sg.width());
            int top = static_cast<int>(ws.placement.topPercent / 100.0 * sg.height());
            int width = static_cast<int>(ws.placement.widthPercent / 100.0 * sg.width());
            int height = static_cast<int>(ws.placement.heightPercent / 100.0 * sg.height());
            resize(std::max(width, 1), std::max(height, 1));
            move(left + sg.left(), top + sg.top());
        }
    }
    if (ws.placement.state == 1) setWindowState(Qt::WindowMinimized);
    else if (ws.placement.state == 2) setWindowState(Qt::WindowMaximized);

    bool profile = state.longitudinalProfileConfigured();
    cboLocations->setVisible(profile);
    chkXYchart->setVisible(profile);
    mnuOptions[11]->setEnabled(profile);
    mnuOptions[12]->setEnabled(profile);

    mnuOptions[5]->setChecked(ws.parameterSort);
    chooseParameterTwin();
    mnuOptions[6]->setChecked(ws.useParameterDescriptions);
    mnuOptions[10]->setChecked(state.timeNonEquiWarning);
    mnuOptions[11]->setChecked(state.longAddToSelection);
    mnuOptions[12]->setChecked(state.numericSort);
    mnuOptions[7]->setChecked(ws.locationSort);
    chooseLocationTwin();
    mnuOptions[12]->setEnabled(mnuOptions[7]->isChecked() && mnuOptions[11]->isEnabled());
    mnuOptions[8]->setChecked(ws.useLocationDescriptions);

    QFont font(q(ws.fontName));
    font.setPointSize(ws.fontSize);
    for (SelectionList* l : {lstParametersSorted, lstParametersNotSorted, lstLocationsSorted,
                             lstLocationsNotSorted, lstTimeSteps})
        l->setFont(font);
}

void frmKyd_View::chooseParameterTwin() {
    bool sorted = mnuOptions[5]->isChecked();
    currentParameters = sorted ? lstParametersSorted : lstParametersNotSorted;
    lstParametersSorted->setVisible(sorted);
    lstParametersNotSorted->setVisible(!sorted);
}

void frmKyd_View::chooseLocationTwin() {
    bool sorted = mnuOptions[7]->isChecked();
    bool useSortedTwin = sorted && !programState().numericSort;
    currentLocations = useSortedTwin ? lstLocationsSorted : lstLocationsNotSorted;
    lstLocationsSorted->setVisible(useSortedTwin);
    lstLocationsNotSorted->setVisible(!useSortedTwin);
}

// ---------------------------------------------------------------- files

void frmKyd_View::subProcessFiles() {
    ProgramState& state = programState();
    OverrideCursor hourglass;
    debugPrint("subProcessFiles");
    if (!state.filesEverFilled) {
        showWarning("No datafile specified.");
        return;
    }
    for (size_t i = 0; i < state.files.size();) {
        std::string path = funFullPathName(state.files[i].FileName);
        state.files[i].FileName = path;
        if (FileExists(path)) {
            ++i;
            continue;
        }
        showWarning("Datafile '%1' not found.", {path});
        ++state.inputProblems;
        state.files[i] = state.files.back();
        state.files.pop_back();
    }
    if (state.files.empty()) {
        showWarning("No valid datafile specified.");
        clearContents();  // no file is loaded: nothing of an earlier one stays on screen
        return;
    }
    for (FileRec& rec : state.files) {
        std::string type = shellDispatch().fileType ? shellDispatch().fileType(rec.FileName) : "";
        if (type != "mdb") continue;
        for (;;) {
            std::string kyd = shellDispatch().createInterfaceFile
                                  ? shellDispatch().createInterfaceFile(*this, rec.FileName)
                                  : std::string();
            if (!kyd.empty()) {
                rec.FileName = funUnquote(kyd);
                break;
            }
            MsgResult answer = showTranslated(
                "No interface file specified for %1. Do you want to abort the program?",
                {rec.FileName}, MsgIcon::Critical, MsgButtons::YesNo, 1);
            if (answer == MsgResult::Yes) {
                subEndProgram();
                return;
            }
            return;
        }
    }
    if (shellDispatch().loadFileContents) shellDispatch().loadFileContents(*this);
    // The file box names the files that loaded.
    fileNameText.clear();
    for (const FileRec& rec : state.files) fileNameText += funQuoteIfNeeded(rec.FileName) + " ";
    if (state.files.empty()) {
        clearContents();
        return;
    }
    subListCaptions();

    std::string info;
    int code = shellDispatch().fileInfo
                   ? shellDispatch().fileInfo(funShortPathName(state.files[0].FileName), info)
                   : -1;
    txtFilename->setText(q(fileNameText));
    updateFileLabel(info, code == 0);
    subUpdateButtons();
}

void frmKyd_View::clearContents() {
    for (SelectionList* list : {lstParametersSorted, lstParametersNotSorted, lstLocationsSorted,
                                lstLocationsNotSorted, lstTimeSteps})
        list->names()->clear();
    cboLocations->clear();
    cboLocations->addItem(QString());
    indexTables() = IndexTables{};
    fileNameText.clear();
    txtFilename->clear();
    lbl3dFileSelector->clear();
    subListCaptions();
    subUpdateButtons();
}

void frmKyd_View::GetKydFileContents() {
    ProgramState& state = programState();
    for (;;) {
        try {
            currentParameters->names()->clear();
            currentLocations->names()->clear();
            lstTimeSteps->names()->clear();
            cboLocations->clear();
            cboLocations->addItem(QString());
            ContentsOptions options;
            options.useParameterDescriptions = mnuOptions[6]->isChecked();
            options.useLocationDescriptions = mnuOptions[8]->isChecked();
            options.locationsSorted = mnuOptions[7]->isChecked();
            FileContents contents = readFileContents(state.files, options, [this] {
                if (isUnattended()) return;
                repaint();
                QCoreApplication::processEvents();
                QThread::msleep(10);
            });
            auto rowsOf = [](const std::vector<std::string>& names) {
                std::vector<std::pair<QString, int>> items;
                items.reserve(names.size());
                for (size_t i = 0; i < names.size(); ++i)
                    items.emplace_back(q(names[i]), static_cast<int>(i + 1));
                return items;
            };
            currentParameters->names()->setItems(rowsOf(contents.parameters));
            currentLocations->names()->setItems(rowsOf(contents.locations));
            lstTimeSteps->names()->setItems(rowsOf(contents.timeTexts));
            for (const std::string& key : contents.comboKeys) cboLocations->addItem(q(key));
            dropUnreadFiles(state.files, contents.tables);
            indexTables() = std::move(contents.tables);

            for (SelectionList* list : {currentParameters, currentLocations})
                if (ListCount(list) > 0)
                    list->selectionModel()->setCurrentIndex(list->names()->index(0),
                                                            QItemSelectionModel::NoUpdate);
            if (ListCount(lstTimeSteps) > 0) {
                if (state.listBoxCount < 3) {
                    ListSelectRange(lstTimeSteps, true, -1, -1);
                    subUpdateButtons();
                } else {
                    lstTimeSteps->selectionModel()->setCurrentIndex(
                        lstTimeSteps->names()->index(0), QItemSelectionModel::NoUpdate);
                }
            }
            return;
        } catch (const std::exception& e) {
            MsgResult answer = standardErrorReport({1, e.what(), programName()},
                                                   "GetKydFileContents", 9800);
            if (answer == MsgResult::Abort) {
                subEndProgram();
                return;
            }
            if (answer == MsgResult::Ignore) return;
        }
    }
}

void frmKyd_View::updateFileLabel(const std::string& info, bool infoOk) {
    if (txtFilename->isVisibleTo(this))
        lbl3dFileSelector->setText(infoOk ? q(info) : QString());
    else
        lbl3dFileSelector->setText(infoOk ? q(fileNameText + "\n" + info) : q(fileNameText));
}

void frmKyd_View::parseAndProcess(const std::string& text) {
    if (subParseCommandline(text, false)) subProcessFiles();
}

void frmKyd_View::takeDroppedFiles(const QStringList& files) {
    std::string text;
    for (const QString& f : files) text += funQuoteIfNeeded(s(f)) + " ";
    txtFilename->setText(q(text));
    parseAndProcess(text);
}

void frmKyd_View::openFileDialog(bool add) {
    // The proposed name comes from the first file item of the file-name box.
    std::vector<std::string> items;
    funSplit(s(txtFilename->text()), " ", true, items);
    std::string first;
    for (const std::string& item : items) {
        std::string lower = toLower(item);
        if (lower == "/l" || lower == "/m" || lower == "/lm" || lower == "/ml" ||
            lower.rfind("/ali:", 0) == 0 || lower.rfind("/lnk:", 0) == 0)
            continue;
        first = item;
        break;
    }
    std::string text;
    if (add) {
        std::string chosen =
            OpenKyd(this, kOpenKydAdd, first.empty() ? std::string("*.his") : funPathOf(first) + "*.his");
        if (chosen.empty()) return;
        text = s(txtFilename->text()) + " " + chosen;
    } else {
        text = OpenKyd(this, kOpenKydOpen, first);
        if (text.empty()) return;
    }
    txtFilename->setText(q(text));
    parseAndProcess(text);
}

// ---------------------------------------------------------------- actions

void frmKyd_View::subDirectAction() {
    ProgramState& state = programState();
    bool directEnd = GetIniBool("Options", "DirectEnd", false, state.settingsFile);
    auto tickProfile = [&] {
        if (state.longitudinalProfileConfigured()) chkXYchart->setCheckState(Qt::Checked);
    };
    if (state.directAction == "Export") {
        tickProfile();
        if (!isUnattended()) showMinimized();
        directEnd = true;
        subSelectAllParameters();
        subSelectAllLocations();
        subSelectAllTimesteps();
        state.directActionRan = true;
        if (shellDispatch().exportSelection)
            state.directActionSucceeded = shellDispatch().exportSelection(*this);
        else
            notAvailable("Export data");
    } else if (state.directAction == "Graph" || state.directAction == "ExportSome") {
        tickProfile();
        SelectionList* lists[3] = {currentParameters, currentLocations, lstTimeSteps};
        const char* keys[3] = {"ListIndex1", "ListIndex2", "ListIndex3"};
        int selectedLists = 0;
        std::vector<std::string> unselected;
        const char* listNames[3] = {"parameter", "location", "time step"};
        for (int i = 0; i < 3; ++i) {
            std::string value = GetIniString("Options", keys[i], "", state.settingsFile);
            std::vector<std::int16_t> indices;
            if (funSplitIndices(value, ",", indices) < 0) continue;
            bool applied = false;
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
            if (applied) ++selectedLists;
            else unselected.push_back(listNames[i]);
        }
        subUpdateButtons();
        if (selectedLists < 3) {
            std::string lists;
            for (const std::string& name : unselected) lists += (lists.empty() ? "" : ", ") + name;
            kyd::platform::showMessage(
                funFormatMsg(TranslateStr("Nothing was done: the selection stored in the settings "
                                          "file (Options, ListIndex1 to ListIndex3) selects no "
                                          "item of the %1 list (%2)."),
                             {lists, state.settingsFile}),
                programName(), MsgIcon::Exclamation);
        }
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
    if (directEnd) subEndProgram();
}

void frmKyd_View::subWriteIniFile() {
    ProgramState& state = programState();
    const std::string& file = state.settingsFile;
    std::error_code ec;
    fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    WriteIniString("General", "Language", strNumber(static_cast<long long>(state.languageIndex)),
                   file);
    int windowState = 0;
    if (isUnattended()) windowState = placement.state;  // nobody moved the window
    else if (isMinimized()) windowState = 1;
    else if (isMaximized()) windowState = 2;
    WriteIniString("Window", "State", std::to_string(windowState), file);
    if (windowState == 0) {
        double l = placement.leftPercent, t = placement.topPercent;
        double w = placement.widthPercent, h = placement.heightPercent;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!isUnattended() && screen) {
            QRect sg = screen->geometry();
            QRect g = geometry();
            QRect fg = frameGeometry();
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
    if (mnuOptions[11]->isEnabled())
        WriteIniString("Options", "LongAddToSelection", flagText(state.longAddToSelection), file);
    if (mnuOptions[12]->isEnabled())
        WriteIniString("Options", "NumericSort", flagText(state.numericSort), file);
}

// ---------------------------------------------------------------- selection

bool frmKyd_View::funAllListsSelected() const {
    bool ready = ListHasSelection(currentParameters) && ListHasSelection(currentLocations);
    if (programState().listBoxCount == 3) ready = ready && ListHasSelection(lstTimeSteps);
    return ready;
}

void frmKyd_View::subUpdateButtons() {
    bool ready = funAllListsSelected();
    if (chkXYchart->isVisibleTo(this)) {
        // A profile is drawn for one time step: with more selected it is off.
        chkXYchart->setEnabled(ready);
        if (!ready || ListSelCount(lstTimeSteps) > 1) chkXYchart->setCheckState(Qt::Unchecked);
    }
    cmd3dGraph->setEnabled(ready);
    cmd3dExport->setEnabled(ready);
    mnuFile[3]->setEnabled(ready);
}

void frmKyd_View::subListCaptions() {
    auto caption = [](SelectionList* list, const char* word) {
        return q(strNumber(static_cast<long long>(ListCount(list))) + " " + TranslateStr(word));
    };
    lblParameters->setText(caption(currentParameters, "Parameters"));
    lblLocations->setText(caption(currentLocations, "Locations"));
    lblTimesteps->setText(caption(lstTimeSteps, "Timesteps"));
}

void frmKyd_View::subSelectAllParameters() {
    ListSelectRange(currentParameters, true, -1, -1);
    subUpdateButtons();
}

void frmKyd_View::subSelectAllLocations() {
    ListSelectRange(currentLocations, true, -1, -1);
    subUpdateButtons();
}

void frmKyd_View::subSelectAllTimesteps() {
    ListSelectRange(lstTimeSteps, true, -1, -1);
    subUpdateButtons();
}

void frmKyd_View::longitudinalSelection(const QString& branch) {
    std::string prefix = s(branch) + programState().separatorChar;
    if (prefix.empty()) return;
    SelectionList* list = currentLocations;
    list->setUpdatesEnabled(false);
    QString qprefix = q(prefix);
    for (int i = 0; i < ListCount(list); ++i) {
        if (ListItemText(list, i).startsWith(qprefix, Qt::CaseSensitive))
            ListSetSelected(list, i, true);
        else if (!programState().longAddToSelection)
            ListSetSelected(list, i, false);
    }
    list->setUpdatesEnabled(true);
    subUpdateButtons();
}

// ---------------------------------------------------------------- language

void frmKyd_View::subChangeLanguage(bool startup) {
    ProgramState& state = programState();
    auto& lng = languageClass();
    if (startup) {
        std::string file = state.languageFile;
        if (!FileExists(file)) file = kyd::platform::programDirectory() + "/" + funFileNameOf(file);
        if (!FileExists(file)) {
            mnuOptions[2]->setVisible(false);
        } else {
            mnuOptions[2]->setVisible(true);
            lng.setFile(file);
            lng.SetListBox(&lstLang);
            lng.setIndex(state.languageIndex);
            lng.Load();
            int first = 0;
            int shown = 0;
            for (int i = 1; i <= lng.Count() && i <= 10; ++i) {
                if (!trim(lng.Name(i)).empty() && lng.Active(i)) {
                    mnuLanguage[i]->setVisible(true);
                    mnuLanguage[i]->setText(q(lng.Name(i)));
                    if (first == 0) first = i;
                    ++shown;
                } else {
                    mnuLanguage[i]->setVisible(false);
                }
            }
            if (shown >= 2) {
                mnuLanguage[1]->setVisible(lng.Active(1));
                if (!lng.Active(state.languageIndex)) state.languageIndex = first;
                for (auto& [i, a] : mnuLanguage) a->setChecked(i == state.languageIndex);
            } else {
                mnuOptions[2]->setVisible(false);
            }
            kyd::translation::TranslateForm(this);
            if (frmDebug* debug = debugWindow(false)) {
                kyd::translation::TranslateForm(debug);
                debug->setWindowTitle(q(TranslateStr("Run-time debug")));
            }
        }
    } else {
        if (!kyd::translation::SetLanguage(lng.file(), state.languageIndex)) {
            // the language stays as it was
            state.languageIndex = lng.Index();
            for (auto& [i, a] : mnuLanguage) a->setChecked(i == state.languageIndex);
        }
        if (frmDebug* debug = debugWindow(false))
            debug->setWindowTitle(q(TranslateStr("Run-time debug")));
    }
    if (lng.Count() > 0 && state.languageIndex >= 1 && state.languageIndex <= lng.Count())
        kyd::translation::setToolkitLanguage(lng.Name(state.languageIndex));
    subListCaptions();
    if (!startup && !state.files.empty() && !state.files[0].FileName.empty() &&
        !fileNameText.empty()) {
        std::string info;
        int code = shellDispatch().fileInfo
                       ? shellDispatch().fileInfo(funShortPathName(state.files[0].FileName), info)
                       : -1;
        updateFileLabel(info, code == 0);
    }
    state.helpFile = kyd::platform::programDirectory() + "/" + TranslateStr("Kyd_View.hlp");
}

// ---------------------------------------------------------------- menus

void frmKyd_View::mnuFile_Click(int index) {
    switch (index) {
        case 1: openFileDialog(false); break;
        case 2: openFileDialog(true); break;
        case 3:
            if (shellDispatch().exportSelection) shellDispatch().exportSelection(*this);
            else notAvailable("Export data");
            break;
        case 9: subEndProgram(); break;
        default:
            showTranslated("Design error, unknown option %1 in mnuFile.", {std::to_string(index)},
                           MsgIcon::Critical);
    }
}

void frmKyd_View::reparseAndReload() { parseAndProcess(s(txtFilename->text())); }

void frmKyd_View::mnuOptions_Click(int index) {
    ProgramState& state = programState();
    QAction* item = mnuOptions.count(index) ? mnuOptions[index] : nullptr;
    switch (index) {
        case 0:
        case 2: break;
        case 3:
            if (shellDispatch().exportOptions) shellDispatch().exportOptions(*this);
            else notAvailable("Ex&port...");
            break;
        case 5:
            chooseParameterTwin();
            reparseAndReload();
            break;
        case 6:
        case 8: reparseAndReload(); break;
        case 7:
            mnuOptions[12]->setEnabled(item->isChecked() && mnuOptions[11]->isEnabled());
            chooseLocationTwin();
            reparseAndReload();
            break;
        case 10: state.timeNonEquiWarning = item->isChecked(); break;
        case 11: state.longAddToSelection = item->isChecked(); break;
        case 12:
            state.numericSort = item->isChecked();
            chooseLocationTwin();
            reparseAndReload();
            break;
        default:
            showTranslated("Design error, unknown option %1 in mnuOptions.",
                           {std::to_string(index)}, MsgIcon::Critical);
    }
}

void frmKyd_View::openHelp(unsigned command) {
    // 0x105: the index of the help ("Search For Help On..."); 4: how to use help.
    const char* anchor = command == 0x105 ? "index" : command == 4 ? "using-help" : "contents";
    showHelp(programState().helpFile, anchor);
}

void frmKyd_View::mnuHelp_Click(int index) {
    switch (index) {
        case 0: openHelp(3); break;
        case 1: openHelp(0x105); break;
        case 3: openHelp(4); break;
        case 7: runProblemReport(this, programState().settingsFile); break;
        case 9:
            if (shellDispatch().about) shellDispatch().about(*this, TranslateStr("US"));
            else
                kyd::platform::showMessage(
                    programName() + "  " + std::to_string(KYD_VERSION_MAJOR) + "." +
                        kyd::platform::runtime::formatNumber(KYD_VERSION_MINOR, "00"),
                    programName(), MsgIcon::Information);
            break;
        default:
            showTranslated("Design error, unknown option %1 in mnuHelp.", {std::to_string(index)},
                           MsgIcon::Critical);
    }
}

void frmKyd_View::mnuXAxis_Click(int index) {
    mnuXAxis[xAxis]->setChecked(false);
    xAxis = index;
    mnuXAxis[xAxis]->setChecked(true);
}

void frmKyd_View::mnuLanguage_Click(int index) {
    ProgramState& state = programState();
    if (index == state.languageIndex) {
        mnuLanguage[index]->setChecked(true);
        return;
    }
    if (mnuLanguage.count(state.languageIndex)) mnuLanguage[state.languageIndex]->setChecked(false);
    state.languageIndex = index;
    mnuLanguage[index]->setChecked(true);
    subChangeLanguage(false);
}

// ---------------------------------------------------------------- layout

int frmKyd_View::twipsToX(int twips) const { return qRound(twips * logicalDpiX() / kTwips); }
int frmKyd_View::twipsToY(int twips) const { return qRound(twips * logicalDpiY() / kTwips); }
int frmKyd_View::pixelsToTwipsX(int px) const { return qRound(px * kTwips / logicalDpiX()); }
int frmKyd_View::pixelsToTwipsY(int px) const { return qRound(px * kTwips / logicalDpiY()); }

void frmKyd_View::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (programState().loading || !startUpDone) return;
    arrange();
}

void frmKyd_View::arrange() {
    if (isMinimized()) return;
    if (!isMaximized() && !isFullScreen()) {
        QRect outer = frameGeometry();
        int extraW = outer.width() - width();
        int extraH = outer.height() - height();
        if (pixelsToTwipsY(outer.height()) < kMinimumOuterHeight) {
            resize(width(), twipsToY(kMinimumOuterHeight) - extraH);
            return;  // the resize event that follows arranges the controls
        }
        if (pixelsToTwipsX(outer.width()) < kMinimumOuterWidth) {
            resize(twipsToX(kMinimumOuterWidth) - extraW, height());
            return;
        }
    }
    pnl3dFileSelector->hide();
    pnl3dContentsSelector->hide();

    QWidget* client = centralWidget();
    const int W = pixelsToTwipsX(client->width());
    const int H = pixelsToTwipsY(client->height());
    const int n = programState().listBoxCount;
    MainLayout l = computeLayout(W, H, n, programState().longitudinalProfileConfigured());
    auto place = [this](QWidget* w, const TwipRect& r) {
        w->setGeometry(twipsToX(r.left), twipsToY(r.top), twipsToX(r.width), twipsToY(r.height));
    };
    place(pnl3dFileSelector, l.fileStrip);
    place(lbl3dFileSelector, l.fileLabel);
    place(txtFilename, l.fileNameBox);
    place(cmd3dFindFile, l.findFileButton);
    place(pnl3dContentsSelector, l.contentsPanel);
    QLabel* captions[3] = {lblParameters, lblLocations, lblTimesteps};
    QPushButton* all[3] = {cmd3dAllParameters, cmd3dAllLocations, cmd3dAllTimesteps};
    QPushButton* none[3] = {cmd3dNonParameters, cmd3dNonLocations, cmd3dNonTimesteps};
    for (int i = 0; i < 3; ++i) {
        place(captions[i], l.captions[i]);
        place(all[i], l.allButtons[i]);
        place(none[i], l.noneButtons[i]);
    }
    place(lstParametersSorted, l.lists[0]);
    place(lstParametersNotSorted, l.lists[0]);
    place(lstLocationsSorted, l.lists[1]);
    place(lstLocationsNotSorted, l.lists[1]);
    place(lstTimeSteps, l.lists[2]);
    TwipRect combo = l.locationCombo;
    cboLocations->setGeometry(twipsToX(combo.left), twipsToY(combo.top), twipsToX(combo.width),
                              cboLocations->sizeHint().height());
    place(chkXYchart, l.profileCheck);
    linTop->setGeometry(0, twipsToY(l.separatorLine.top), twipsToX(l.separatorLine.width), 2);
    place(cmd3dGraph, l.graphButton);
    place(cmd3dExport, l.exportButton);
    place(cmd3dExit, l.exitButton);

    pnl3dFileSelector->show();
    pnl3dContentsSelector->show();
}

// ---------------------------------------------------------------- events

void frmKyd_View::closeEvent(QCloseEvent* event) {
    event->accept();
    subEndProgram();
}

void frmKyd_View::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void frmKyd_View::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    takeDroppedFiles(files);
}

bool frmKyd_View::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        case QEvent::KeyPress:
            if (watched == txtFilename) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    parseAndProcess(s(txtFilename->text()));
                    return true;
                }
            }
            break;
        default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kyd::shell
