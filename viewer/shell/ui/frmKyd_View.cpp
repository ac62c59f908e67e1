// The main window: its controls and menus, their events, and the layout.
#include "viewer/shell/ui/frmKyd_View.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/Layout.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/MainWindowHelpers.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;
namespace kyd::shell {

using namespace kyd::base;
using namespace mainwindow;

namespace {

// Twips per inch
constexpr double kTwips = 1440.0;

}  // namespace

// Reports that a command has no handler in the dispatch table. The caller passes the menu or
// button caption, for example "&Graph", which is translated first; the ampersands are removed
// afterwards, so the lookup uses the caption as written and the message shows "Graph".
void mainwindow::notAvailable(const std::string& command) {
    std::string name = TranslateStr(command);
    std::erase(name, '&');  // a menu caption's access key is no part of the name
    showTranslated("%1 is not available in this version.", {name}, MsgIcon::Information);
}

// Order matters: connectEvents and setTabOrders dereference the control pointers that
// createControls sets, and createMenus must fill the action maps before anything reads them.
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
    // Both lists of a pair are in the chain because arrange gives them the same rectangle, so tab
    // order is the same whichever one is on top.
    const std::vector<QWidget*> chain = {txtFilename,         cmd3dFindFile,
                                         cmd3dAllParameters,  cmd3dNonParameters,
                                         lstParametersSorted, lstParametersNotSorted,
                                         cmd3dAllLocations,   cmd3dNonLocations,
                                         lstLocationsSorted,  lstLocationsNotSorted,
                                         cboLocations,        cmd3dAllTimesteps,
                                         cmd3dNonTimesteps,   lstTimeSteps,
                                         chkXYchart,          cmd3dGraph,
                                         cmd3dExport,         cmd3dExit};
    // Links each widget to the next one; the 18 widgets give 17 links. The i + 1 bound stops at
    // the last element, and an empty chain makes no call.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

// Widgets are created unplaced. They get no layout manager; arrange sets every geometry in twips,
// and each widget's Qt parent owns it.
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
    // Top-left alignment with word wrap lets the label show the several lines that updateFileLabel
    // can give it (file names, a newline, then the information).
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
    // Captures p by reference, so every label, and every list made by the lambda below, goes on
    // the contents panel.
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(caption, p);
        l->setObjectName(name);
        return l;
    };
    // Takes an explicit parent because Graph, Export and Exit sit on the client area, below the
    // contents panel, while the All and None buttons sit on the panel.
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
    // A sunken horizontal rule; arrange gives it a fixed height of 2 pixels and the full layout
    // width.
    linTop = new QFrame(p);
    linTop->setObjectName("linTop");
    linTop->setFrameShape(QFrame::HLine);
    linTop->setFrameShadow(QFrame::Sunken);

    cmd3dGraph = button(client, "cmd3dGraph", "&Graph");
    cmd3dExport = button(client, "cmd3dExport", "Export data");
    cmd3dExit = button(client, "cmd3dExit", "E&xit");

    // Drag, drop and Enter-key events on these three widgets are routed to eventFilter. The casts
    // give the initializer list a single element type.
    for (QWidget* w :
         {static_cast<QWidget*>(pnl3dFileSelector), static_cast<QWidget*>(pnl3dContentsSelector),
          static_cast<QWidget*>(txtFilename)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

void frmKyd_View::createMenus() {
    // Adds one action to a menu and records it in the map under the item number the click handler
    // receives. A caption of "-" becomes a separator. A repeated number would overwrite the
    // earlier map entry.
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
    // The submenu's own action is stored under number 0 of mnuOptions so it can be reached by
    // number; wire skips it because it has a menu.
    mnuOptions[0] = mnuXAxisMenu->menuAction();
    item(mnuXAxisMenu, mnuXAxis, 0, "&Default");
    item(mnuXAxisMenu, mnuXAxis, 1, "&Parameters");
    item(mnuXAxisMenu, mnuXAxis, 2, "&Locations");
    item(mnuXAxisMenu, mnuXAxis, 3, "&Timesteps");
    for (auto& [i, a] : mnuXAxis) a->setCheckable(true);
    // Every X-axis item can be checked, and Default starts checked. Nothing here clears the others
    // when one is chosen.
    mnuXAxis[0]->setChecked(true);
    mnuLanguageMenu = mnuOptionsMenu->addMenu("L&anguage");
    mnuLanguageMenu->setObjectName("mnuLanguageTop");
    mnuOptions[2] = mnuLanguageMenu->menuAction();
    // Access keys 1 to 9, then "1&0" so the tenth item's key is 0.
    static const char* const numbers[] = {"&1", "&2", "&3", "&4", "&5",
                                          "&6", "&7", "&8", "&9", "1&0"};
    for (int i = 1; i <= 10; ++i) {
        QAction* a = item(mnuLanguageMenu, mnuLanguage, i, numbers[i - 1]);
        a->setCheckable(true);
        // Only the first language item starts visible; the other nine exist but stay hidden.
        a->setVisible(i == 1);
    }
    item(mnuOptionsMenu, mnuOptions, 3, "Ex&port...");
    item(mnuOptionsMenu, mnuOptions, 4, "-");
    item(mnuOptionsMenu, mnuOptions, 5, "Pa&rameters sorted")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 6, "Use parameter descriptions")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 7, "Locations &sorted")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 8, "Use location descriptions")->setCheckable(true);
    item(mnuOptionsMenu, mnuOptions, 9, "-");
    // The warning option is the one checkable option that starts checked.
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

    // Connects each real item to the handler with its own number. Separators and submenu actions
    // are skipped. The index is copied into i so each lambda keeps its own value after the loop
    // moves on.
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
    // Clears whichever list of the parameter pair is current (currentParameters), then refreshes
    // the buttons for the empty selection.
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
    // All five lists share the same handlers. clicked2 only refreshes the buttons, and a double
    // click may also draw a graph.
    for (SelectionList* l : {lstParametersSorted, lstParametersNotSorted, lstLocationsSorted,
                             lstLocationsNotSorted, lstTimeSteps}) {
        connect(l, &SelectionList::clicked2, this, &frmKyd_View::subUpdateButtons);
        // The buttons are refreshed first so that cmd3dGraph's enabled state reflects the
        // selection the double click just made. The graph is drawn only when that state allows it.
        connect(l, &SelectionList::doubleClicked2, this, [this] {
            subUpdateButtons();
            if (cmd3dGraph->isEnabled()) {
                if (shellDispatch().graph)
                    shellDispatch().graph(*this, true);
                else
                    notAvailable("&Graph");
            }
        });
    }
    // The profile tick does not survive a click while more than one time step is selected: with
    // two or more selected, the box is unchecked again at once.
    connect(chkXYchart, &QCheckBox::clicked, this, [this] {
        if (ListSelCount(lstTimeSteps) > 1) chkXYchart->setCheckState(Qt::Unchecked);
    });
    // activated fires only on a user choice, not on programmatic changes. The chosen branch text
    // drives the longitudinal selection.
    connect(cboLocations, &QComboBox::activated, this,
            [this](int index) { longitudinalSelection(cboLocations->itemText(index)); });
    connect(cmd3dGraph, &QPushButton::clicked, this, [this] {
        if (shellDispatch().graph)
            shellDispatch().graph(*this, true);
        else
            notAvailable("&Graph");
    });
    connect(cmd3dExport, &QPushButton::clicked, this, [this] {
        if (shellDispatch().exportSelection)
            shellDispatch().exportSelection(*this);
        else
            notAvailable("Export data");
    });
    connect(cmd3dExit, &QPushButton::clicked, this, [] { subEndProgram(); });
    // false means open, so the chosen files replace the file box text instead of being appended.
    connect(cmd3dFindFile, &QPushButton::clicked, this, [this] { openFileDialog(false); });
}

// ---------------------------------------------------------------- layout

int frmKyd_View::twipsToX(int twips) const { return qRound(twips * logicalDpiX() / kTwips); }
// Twips are 1/1440 inch. Example at 96 dpi: 1440 twips give 96 px and 720 give 48 px.
int frmKyd_View::twipsToY(int twips) const { return qRound(twips * logicalDpiY() / kTwips); }
// Inverse of twipsToX. At 96 dpi one pixel is 15 twips. Each direction rounds, so a round trip can
// differ from the starting value by one unit.
int frmKyd_View::pixelsToTwipsX(int px) const { return qRound(px * kTwips / logicalDpiX()); }
int frmKyd_View::pixelsToTwipsY(int px) const { return qRound(px * kTwips / logicalDpiY()); }

void frmKyd_View::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // No arranging while the program is loading or before start-up finishes. Until then the
    // controls keep whatever geometry they have.
    if (programState().loading || !startUpDone) return;
    arrange();
}

// Enforces the minimum outer size in twips, then places every control from computeLayout. A
// minimised window is left alone, and so are the minimum checks when the window is maximised or
// full screen.
void frmKyd_View::arrange() {
    if (isMinimized()) return;
    if (!isMaximized() && !isFullScreen()) {
        QRect outer = frameGeometry();
        int extraW = outer.width() - width();
        int extraH = outer.height() - height();
        // Compares the whole frame, title bar and borders included, with the minimum. The client
        // height requested is the minimum minus the frame's extra height, so the outer height
        // lands on the minimum. Height is fixed before width; if both are short, the width is
        // corrected on the following resize event.
        if (pixelsToTwipsY(outer.height()) < kMinimumOuterHeight) {
            resize(width(), twipsToY(kMinimumOuterHeight) - extraH);
            return;  // the resize event that follows arranges the controls
        }
        if (pixelsToTwipsX(outer.width()) < kMinimumOuterWidth) {
            resize(twipsToX(kMinimumOuterWidth) - extraW, height());
            return;
        }
    }
    // Both panels are hidden while their children are moved and shown again at the end of arrange.
    pnl3dFileSelector->hide();
    pnl3dContentsSelector->hide();

    QWidget* client = centralWidget();
    // The client area in twips, the number of list boxes and whether a longitudinal profile is
    // configured fully determine the layout.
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
    // Both lists of each pair take the same rectangle; only the time-step list has no twin.
    place(lstParametersSorted, l.lists[0]);
    place(lstParametersNotSorted, l.lists[0]);
    place(lstLocationsSorted, l.lists[1]);
    place(lstLocationsNotSorted, l.lists[1]);
    place(lstTimeSteps, l.lists[2]);
    TwipRect combo = l.locationCombo;
    // The combo keeps its own preferred height; only its position and width come from the layout.
    cboLocations->setGeometry(twipsToX(combo.left), twipsToY(combo.top), twipsToX(combo.width),
                              cboLocations->sizeHint().height());
    place(chkXYchart, l.profileCheck);
    // The rule starts at x 0 and is two pixels high, whatever height the layout gives it.
    linTop->setGeometry(0, twipsToY(l.separatorLine.top), twipsToX(l.separatorLine.width), 2);
    place(cmd3dGraph, l.graphButton);
    place(cmd3dExport, l.exportButton);
    place(cmd3dExit, l.exitButton);

    pnl3dFileSelector->show();
    pnl3dContentsSelector->show();
}

// ---------------------------------------------------------------- events

void frmKyd_View::closeEvent(QCloseEvent* event) {
    // The close is accepted, and ending the program is left to subEndProgram.
    event->accept();
    subEndProgram();
}

void frmKyd_View::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted. Whether they are local files is checked on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmKyd_View::dropEvent(QDropEvent* event) {
    QStringList files;
    // Non-local URLs are skipped. A drop with no local file is ignored, so nothing is parsed.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // A copy action tells the source that the files stay where they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    takeDroppedFiles(files);
}

// Handles events for the two panels and the file box, where createControls installs this filter.
// Drag-enter and drop events are passed to the window's own handlers and always consumed, even
// when the drag is rejected.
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
                // Return or Enter in the file box parses its text as a command line and swallows
                // the key. Every other key goes through to the box.
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    parseAndProcess(s(txtFilename->text()));
                    return true;
                }
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kyd::shell
