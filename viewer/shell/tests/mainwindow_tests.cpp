// Tests of the main window: start-up, settings written back, languages,
// loading files and the batch selections.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "ShellTestSupport.h"
#include "viewer/base/IniAccess.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/ViewerSetup.h"
#include "viewer/shell/ui/frmKyd_View.h"

using namespace kyd::shell;
using namespace kyd::base;
using kyd::shell::test::ProgramEnded;
using kyd::shell::test::qtApp;
using kyd::shell::test::resetShell;
using kyd::shell::test::TempDir;

namespace {

// The -98 row's flags decide which languages are offered; with the last one False, the menu is
// hidden. In the numbered rows, the English column is empty, so English shows the base text
// ("E&xit"), while Nederlands shows the last column ("&Afsluiten").
const char* const kLanguageFile =
    "-1,\"Version\",\"1.0\"\n"
    "-99,3,\"Base\",\"English\",\"Nederlands\"\n"
    "-98,3,True,True,True\n"
    "1,\"E&xit\",\"\",\"&Afsluiten\"\n"
    "2,\"&File\",\"\",\"&Bestand\"\n"
    "3,\"&Open...\",\"\",\"&Openen...\"\n"
    "4,\"Parameters\",\"\",\"Grootheden\"\n";

struct WindowFixture : ::testing::Test {
    void SetUp() override {
        // Makes sure a Qt application exists before any widget is made.
        qtApp();
        boxes = resetShell();
        // Clears dispatch hooks that an earlier test may have set.
        shellDispatch() = ShellDispatch{};
        settings = dir.file("Kyd.ini");
        language = dir.write("Kyd_View.lng", kLanguageFile);
    }
    void start(const std::string& ini, const std::string& args = "") {
        // Writes the settings file before the window is made, so Form_Load reads it.
        dir.write("Kyd.ini", ini);
        window = std::make_unique<frmKyd_View>();
        // Ending the program writes the window's settings back, which the written() checks then
        // read.
        setEndProgramWork([this] { window->subWriteIniFile(); });
        // The settings path is passed quoted after /KYDINI:, followed by any other arguments.
        window->Form_Load("/KYDINI:\"" + settings + "\" " + args);
    }
    std::string written(const std::string& section, const std::string& key) {
        return GetIniString(section, key, "<none>", settings);
    }
    std::string fileText() {
        std::ifstream in(settings);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir dir;
    std::string settings, language;
    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    std::unique_ptr<frmKyd_View> window;
};

}  // namespace

TEST_F(WindowFixture, CaptionAndPlacementWrittenBackWithOneDecimal) {
    start("[Window]\nLeft=12.5\nTop=10\nWidth=80\n");
    EXPECT_EQ(window->windowTitle().toStdString(), "Kyd_View  3.22");
    // subEndProgram ends by throwing ProgramEnded from the test support, after the settings are
    // written.
    EXPECT_THROW(subEndProgram(), ProgramEnded);
    EXPECT_EQ(written("Window", "State"), "0");
    // Placement is written with one decimal: "10" becomes "10.0", and "12.5" stays.
    EXPECT_EQ(written("Window", "Left"), "12.5");
    EXPECT_EQ(written("Window", "Top"), "10.0");
    EXPECT_EQ(written("Window", "Width"), "80.0");
    EXPECT_NE(fileText().find("Language= 0"), std::string::npos);
    EXPECT_EQ(written("Options", "ParameterSort"), "False");
    EXPECT_EQ(written("Options", "NumericSort"), "<none>");  // item 12 disabled
}

TEST_F(WindowFixture, SmallWindowSpringsBackAndIsArranged) {
    start("[Window]\nHeight=5\nWidth=30\n");  // below the minimum height
    const int dpi = window->logicalDpiY();
    // Height=5 is below the minimum, so the frame grows to at least 6000 twips, turned into pixels
    // by dpi / 1440. For example, at 96 dpi that is 400 pixels. The -1 allows for rounding.
    EXPECT_GE(window->frameGeometry().height(), 6000 * dpi / 1440 - 1);
    QRect list = window->lstParametersNotSorted->geometry();
    EXPECT_GT(list.height(), 0);
    // The list's geometry is relative to the contents panel, so the panel's y is added to compare
    // in window coordinates.
    EXPECT_GT(window->cmd3dExit->y(), window->pnl3dContentsSelector->y() + list.bottom());
    EXPECT_EQ(window->cmd3dGraph->x(), window->lblParameters->x());
}

TEST_F(WindowFixture, MaximisedWindowKeepsTheOldRectangle) {
    // A maximised window (State=2) writes its placement back as it was read: "50" stays "50",
    // unlike the "80.0" written for a normal window.
    start("[Window]\nLeft=33.3\nTop=1.5\nWidth=50\nHeight=40\nState=2\n");
    EXPECT_THROW(subEndProgram(), ProgramEnded);
    EXPECT_EQ(written("Window", "State"), "2");
    EXPECT_EQ(written("Window", "Left"), "33.3");
    EXPECT_EQ(written("Window", "Width"), "50");
}

TEST_F(WindowFixture, ButtonsAndListsFollowTheSettings) {
    // Graph is hidden, Export is shown, and two list boxes are used. With ParameterSort on, the
    // sorted list is current and option 5 is ticked. The location combo stays hidden.
    start("[ShowButtons]\nGraph=False\nExport=True\nListBoxes=2\n"
          "[Options]\nParameterSort=True\n");
    EXPECT_FALSE(window->cmd3dGraph->isVisibleTo(window.get()));
    EXPECT_TRUE(window->cmd3dExport->isVisibleTo(window.get()));
    EXPECT_EQ(window->currentParameterList(), window->lstParametersSorted);
    EXPECT_TRUE(window->mnuOptions[5]->isChecked());
    EXPECT_FALSE(window->cboLocations->isVisibleTo(window.get()));
    // with two lists, a parameter and a location are enough
    ListAddItem(window->currentParameterList(), "p", 0);
    ListAddItem(window->currentLocationList(), "l", 0);
    window->subUpdateButtons();
    // Export stays disabled until an item is selected in each shown list.
    EXPECT_FALSE(window->cmd3dExport->isEnabled());
    ListSetSelected(window->currentParameterList(), 0, true);
    ListSetSelected(window->currentLocationList(), 0, true);
    window->subUpdateButtons();
    EXPECT_TRUE(window->cmd3dExport->isEnabled());
}

TEST_F(WindowFixture, LanguageMenuSwitchesAndRemembersDutch) {
    // A language file whose last flag is True offers both languages, with English ticked at start.
    start("[General]\nLanguageFile=" + language + "\n");
    EXPECT_TRUE(window->mnuOptions[2]->isVisible());
    EXPECT_TRUE(window->mnuLanguage[1]->isVisible());
    EXPECT_TRUE(window->mnuLanguage[2]->isVisible());
    EXPECT_EQ(window->mnuLanguage[2]->text().toStdString(), "Nederlands");
    EXPECT_TRUE(window->mnuLanguage[1]->isChecked());
    EXPECT_EQ(window->cmd3dExit->text().toStdString(), "E&xit");

    // Switching relabels buttons, menus and labels. Count labels keep their leading " <count> "
    // prefix.
    window->mnuLanguage_Click(2);
    EXPECT_EQ(window->cmd3dExit->text().toStdString(), "&Afsluiten");
    EXPECT_EQ(window->mnuFileMenu->title().toStdString(), "&Bestand");
    EXPECT_EQ(window->mnuFile[1]->text().toStdString(), "&Openen...");
    EXPECT_EQ(window->lblParameters->text().toStdString(), " 0 Grootheden");
    window->mnuLanguage_Click(1);
    EXPECT_EQ(window->cmd3dExit->text().toStdString(), "E&xit");
    window->mnuLanguage_Click(2);
    EXPECT_THROW(subEndProgram(), ProgramEnded);
    // Ending the program stores the chosen language as "Language= 2".
    EXPECT_NE(fileText().find("Language= 2"), std::string::npos);

    // the next start comes up in Dutch
    boxes = resetShell();
    start("[General]\nLanguageFile=" + language + "\nLanguage= 2\n");
    EXPECT_EQ(window->cmd3dExit->text().toStdString(), "&Afsluiten");
    EXPECT_TRUE(window->mnuLanguage[2]->isChecked());
}

TEST_F(WindowFixture, ChangedLanguageFileIsNotSwitchedTo) {
    start("[General]\nLanguageFile=" + language + "\n");
    namespace fs = std::filesystem;
    // Moving the file's write time forward by 30 seconds makes it look changed since it was
    // loaded. The switch is then refused with one error box, and the texts and ticked item stay
    // English.
    fs::last_write_time(language, fs::last_write_time(language) + std::chrono::seconds(30));
    window->mnuLanguage_Click(2);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Error: language file changed");
    EXPECT_EQ(boxes->shown()[0].text, "The language file:\n" + language +
                                          "\nhas been changed.\n\nRestart your application to "
                                          "change mudtLanguage.");
    EXPECT_EQ(window->cmd3dExit->text().toStdString(), "E&xit");
    EXPECT_TRUE(window->mnuLanguage[1]->isChecked());
}

TEST_F(WindowFixture, OneLanguageHidesTheMenu) {
    language = dir.write("one.lng",
                         "-99,3,\"Base\",\"English\",\"Nederlands\"\n-98,3,True,True,False\n"
                         "1,\"E&xit\",\"\",\"&Afsluiten\"\n");
    // With one language offered, the language menu item is hidden.
    start("[General]\nLanguageFile=" + language + "\n");
    EXPECT_FALSE(window->mnuOptions[2]->isVisible());
}

TEST_F(WindowFixture, MissingFilesAreDroppedWhateverTheirPosition) {
    // The good file only has to exist; its contents are not read here.
    std::string good = dir.write("good.his", "x");
    // The missing files before and after the good one are each dropped, with one box each. The
    // file name box shows the good path followed by a space.
    start("", "missing1.his \"" + good + "\" missing2.his");
    const auto& files = programState().files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].FileName, good);
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_NE(boxes->shown()[0].text.find("missing1.his' not found."), std::string::npos);
    EXPECT_EQ(window->txtFilename->text().toStdString(), good + " ");
}

TEST_F(WindowFixture, BatchSelectionFromTheSettings) {
    std::string good = dir.write("good.his", "x");
    bool exported = false;
    std::vector<int> selectedLocations;
    // The hooks stand in for loading and exporting: two parameters, five locations and one time
    // step are loaded, and the export records the selected locations.
    shellDispatch().loadFileContents = [](frmKyd_View& w) {
        for (const char* p : {"a", "b"}) ListAddItem(w.currentParameterList(), p, 0);
        for (const char* l : {"l0", "l1", "l2", "l3", "l4"}) ListAddItem(w.currentLocationList(), l, 0);
        ListAddItem(w.lstTimeSteps, "t", 0);
    };
    shellDispatch().exportSelection = [&](frmKyd_View& w) {
        exported = true;
        selectedLocations = ListSelectedIndices(w.currentLocationList());
        return true;
    };
    // ListIndex1=-1 selects all parameters. ListIndex2 selects rows 0 and 2, and row 99 is out of
    // range, so it selects nothing. /CONVSEL exports the selection, then DirectEnd ends the
    // program inside start, so ProgramEnded comes out of it.
    EXPECT_THROW(start("[Options]\nListIndex1=-1\nListIndex2=0,2,99\nListIndex3=0\nDirectEnd=True\n",
                       "/CONVSEL:out.csv " + good),
                 ProgramEnded);
    EXPECT_TRUE(exported);
    EXPECT_EQ(selectedLocations, (std::vector<int>{0, 2}));
    EXPECT_EQ(ListSelCount(window->currentParameterList()), 2);

    // an empty list selection: no export, but DirectEnd still ends the program
    exported = false;
    boxes = resetShell();
    // An empty ListIndex2 leaves the location list unselected, so nothing is exported.
    EXPECT_THROW(start("[Options]\nListIndex1=-1\nListIndex2=\nListIndex3=0\nDirectEnd=True\n",
                       "/CONVSEL:out.csv " + good),
                 ProgramEnded);
    EXPECT_FALSE(exported);
}

TEST(Batch, MissingDataFileWithoutDisplay) {
    namespace fs = std::filesystem;
    TempDir dir;
    // Runs the built program from the temporary directory with the display variables removed and
    // the configuration home moved there. Standard error is merged into the captured output.
    std::string command = "cd '" + dir.path().string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                          dir.path().string() + "' '" KYD_BIN_DIR "/Kyd_View' "
                          "/CONVERT:out.csv missing.his 2>&1";
    auto started = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_NE(output.find("Datafile '" + dir.path().string() + "/missing.his' not found."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("No valid datafile specified."), std::string::npos) << output;
    // A missing data file must give a nonzero exit status and both messages, within five seconds.
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(Batch, ConvertWritesTheTargetAndSucceeds) {
    TempDir dir;
    auto field = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
    // The time text is added unpadded because it fills its 19-character field exactly.
    std::string fix = dir.write("in.fix", "Run\n\nheader\n" + field("BOD", 20) + field("A_1", 20) +
                                              "2026-01-01 00:00:00" + "1.25\n");
    // /CONVERT writes out.csv in the working directory, which is the temporary one.
    std::string command = "cd '" + dir.path().string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                          dir.path().string() + "' '" KYD_BIN_DIR "/Kyd_View' "
                          "/CONVERT:out.csv in.fix 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    std::ifstream csv(dir.file("out.csv"));
    std::string text((std::istreambuf_iterator<char>(csv)), {});
    EXPECT_NE(text.find("BOD"), std::string::npos) << text;
    EXPECT_NE(text.find("1.25"), std::string::npos) << text;
}

TEST_F(WindowFixture, CommandsWaitForASelectionInEveryListAndTheProfileBoxHasTwoStates) {
    // Export is shown, and with a separator character set, the profile box is visible.
    start("[ShowButtons]\nExport=True\n[Longitudinal profile]\nSeparatorChar=_\n");
    // Nothing loaded: nothing to draw or export.
    EXPECT_FALSE(window->cmd3dGraph->isEnabled());
    EXPECT_FALSE(window->cmd3dExport->isEnabled());
    EXPECT_FALSE(window->mnuFile[3]->isEnabled());
    ASSERT_TRUE(window->chkXYchart->isVisibleTo(window.get()));
    EXPECT_FALSE(window->chkXYchart->isEnabled());
    EXPECT_FALSE(window->chkXYchart->isTristate());

    ListAddItem(window->currentParameterList(), "p", 0);
    ListAddItem(window->currentLocationList(), "RIVER_0", 0);
    ListAddItem(window->lstTimeSteps, "t", 0);
    ListSetSelected(window->currentParameterList(), 0, true);
    ListSetSelected(window->currentLocationList(), 0, true);
    window->subUpdateButtons();
    // Parameter and location are selected, but with the time list shown, a time step is still
    // needed.
    EXPECT_FALSE(window->cmd3dGraph->isEnabled());  // no time step yet
    EXPECT_FALSE(window->chkXYchart->isEnabled());
    ListSetSelected(window->lstTimeSteps, 0, true);
    window->subUpdateButtons();
    EXPECT_TRUE(window->cmd3dGraph->isEnabled());
    EXPECT_TRUE(window->cmd3dExport->isEnabled());
    EXPECT_TRUE(window->mnuFile[3]->isEnabled());
    EXPECT_TRUE(window->chkXYchart->isEnabled());
    // A click toggles between ticked and not ticked, never grey.
    for (Qt::CheckState expected : {Qt::Checked, Qt::Unchecked, Qt::Checked}) {
        window->chkXYchart->click();
        EXPECT_EQ(window->chkXYchart->checkState(), expected);
    }
    // Unavailable again: disabled and not ticked.
    ListSetSelected(window->lstTimeSteps, 0, false);
    window->subUpdateButtons();
    EXPECT_FALSE(window->chkXYchart->isEnabled());
    EXPECT_EQ(window->chkXYchart->checkState(), Qt::Unchecked);
}

TEST_F(WindowFixture, FailedLoadsLeaveOneConsistentStateWithOneMessageEach) {
    // The library is needed to read history files.
    ASSERT_TRUE(kyd::plt::InitLibrary(KYD_BIN_DIR, ""));
    auto field = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
    const std::string good = dir.write(
        "good.fix", "Run\n\nheader\n" + field("BOD", 20) + field("A_1", 20) + "2026-01-01 00:00:00" +
                        "1.25\n");
    start("");
    installViewerParts();  // after start-up, which looks for the library beside the program
    window->parseAndProcess("\"" + good + "\"");
    ASSERT_EQ(ListCount(window->currentParameterList()), 1);
    EXPECT_EQ(window->lblParameters->text().toStdString(), " 1 Parameters");

    // A damaged history file: one message with the real cause; nothing of the
    // previous file stays on screen.
    const std::string damaged = dir.write("damaged.his", "this is text, not a history file\n");
    boxes->clear();
    window->txtFilename->setText(QString::fromStdString(damaged));
    window->parseAndProcess("\"" + damaged + "\"");
    // The damaged file gives exactly one box, with the real cause and no follow-on generic error.
    // The lists, labels, file list and file name are all cleared.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].text.find("File is not of indicated type (header incomplete)"),
              std::string::npos)
        << boxes->shown()[0].text;
    EXPECT_EQ(boxes->shown()[0].text.find("Object variable"), std::string::npos);
    EXPECT_EQ(ListCount(window->currentParameterList()), 0);
    EXPECT_EQ(ListCount(window->lstTimeSteps), 0);
    EXPECT_EQ(window->lblParameters->text().toStdString(), " 0 Parameters");
    EXPECT_FALSE(window->cmd3dGraph->isEnabled());
    EXPECT_TRUE(programState().files.empty());  // it did not load
    EXPECT_EQ(window->txtFilename->text().toStdString(), "");

    // Load the good file again, then a path that does not exist: the window
    // names no file and shows no lists.
    window->parseAndProcess("\"" + good + "\"");
    ASSERT_EQ(ListCount(window->currentParameterList()), 1);
    boxes->clear();
    const std::string missing = dir.file("missing.his");
    window->txtFilename->setText(QString::fromStdString(missing));
    // A missing path clears the lists, the counts, the file name and the file label, and disables
    // export.
    window->parseAndProcess("\"" + missing + "\"");
    EXPECT_EQ(ListCount(window->currentParameterList()), 0);
    EXPECT_EQ(ListCount(window->lstTimeSteps), 0);
    EXPECT_EQ(window->lblTimesteps->text().toStdString(), " 0 Timesteps");
    EXPECT_EQ(window->txtFilename->text().toStdString(), "");
    EXPECT_EQ(window->lbl3dFileSelector->text().toStdString(), "");
    EXPECT_TRUE(programState().files.empty());
    EXPECT_FALSE(window->cmd3dExport->isEnabled());
}
