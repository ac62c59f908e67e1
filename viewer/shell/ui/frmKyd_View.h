// The viewer's main window: the file strip, the three selection lists, the
// commands and the menus, and the start-up sequence that runs when it loads.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <map>
#include <string>

#include "viewer/shell/SettingsFile.h"
#include "viewer/shell/ui/SelectionList.h"
#include "viewer/translation/LookupList.h"

class QAction;
class QMenu;

namespace kyd::shell {

class frmKyd_View : public QMainWindow {
    Q_OBJECT
public:
    explicit frmKyd_View(QWidget* parent = nullptr);

    // The start-up sequence; `commandLine` is the program's arguments as text.
    void Form_Load(const std::string& commandLine);

    // Validates the data-file list and loads the files into the lists.
    void subProcessFiles();
    // Fills the lists and the branch chooser from all data files.
    void GetKydFileContents();
    // Empties the lists, captions, file box and information: no file is loaded.
    void clearContents();
    void subDirectAction();
    void subWriteIniFile();

    // Selection state
    bool funAllListsSelected() const;
    void subUpdateButtons();
    void subListCaptions();
    void subSelectAllParameters();
    void subSelectAllLocations();
    void subSelectAllTimesteps();
    void subChangeLanguage(bool startup);

    // Parses a command-line text and, when it names files, loads them.
    void parseAndProcess(const std::string& text);
    // Takes a list of dropped files.
    void takeDroppedFiles(const QStringList& files);

    // Menu commands by item number.
    void mnuFile_Click(int index);
    void mnuOptions_Click(int index);
    void mnuHelp_Click(int index);
    void mnuXAxis_Click(int index);
    void mnuLanguage_Click(int index);

    SelectionList* currentParameterList() const { return currentParameters; }
    SelectionList* currentLocationList() const { return currentLocations; }
    int xAxisChoice() const { return xAxis; }
    const WindowPlacement& placementRead() const { return placement; }

    // Controls, named as the window's own
    QFrame* pnl3dFileSelector;
    QPushButton* cmd3dFindFile;
    QLineEdit* txtFilename;
    QLabel* lbl3dFileSelector;
    QFrame* pnl3dContentsSelector;
    QLabel* lblParameters;
    QLabel* lblLocations;
    QLabel* lblTimesteps;
    SelectionList* lstParametersSorted;
    SelectionList* lstParametersNotSorted;
    SelectionList* lstLocationsSorted;
    SelectionList* lstLocationsNotSorted;
    SelectionList* lstTimeSteps;
    QPushButton* cmd3dAllParameters;
    QPushButton* cmd3dAllLocations;
    QPushButton* cmd3dAllTimesteps;
    QPushButton* cmd3dNonParameters;
    QPushButton* cmd3dNonLocations;
    QPushButton* cmd3dNonTimesteps;
    QComboBox* cboLocations;
    QCheckBox* chkXYchart;
    QFrame* linTop;
    QPushButton* cmd3dGraph;
    QPushButton* cmd3dExport;
    QPushButton* cmd3dExit;
    kyd::translation::LookupList lstLang;

    QMenu* mnuFileMenu;
    QMenu* mnuOptionsMenu;
    QMenu* mnuHelpMenu;
    QMenu* mnuXAxisMenu;
    QMenu* mnuLanguageMenu;
    std::map<int, QAction*> mnuFile, mnuOptions, mnuHelp, mnuXAxis, mnuLanguage;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void setTabOrders();
    void connectEvents();
    void applyWindowSettings(const WindowSettings& settings);
    void arrange();
    void chooseLocationTwin();
    void chooseParameterTwin();
    void reparseAndReload();
    void updateFileLabel(const std::string& info, bool infoOk);
    void longitudinalSelection(const QString& branch);
    void openHelp(unsigned command);
    void openFileDialog(bool add);
    int twipsToX(int twips) const;
    int twipsToY(int twips) const;
    int pixelsToTwipsX(int pixels) const;
    int pixelsToTwipsY(int pixels) const;

    SelectionList* currentParameters = nullptr;
    SelectionList* currentLocations = nullptr;
    int xAxis = 0;
    WindowPlacement placement;
    std::string fileNameText;
    bool startUpDone = false;
};

}  // namespace kyd::shell
