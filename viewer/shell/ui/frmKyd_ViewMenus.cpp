// The main window's menu commands and the switching of the language.
#include <QAction>
#include <algorithm>
#include <system_error>

#include "platform/runtime/Runtime.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/HelpViewer.h"
#include "viewer/shell/ui/MainWindowHelpers.h"
#include "viewer/shell/ui/frmDebug.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/shell/ui/frmProblemReport.h"
#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/LanguageFileTranslator.h"
#include "viewer/translation/ToolkitTranslation.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgIcon;
using kyd::translation::languageClass;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;
using namespace mainwindow;

// ---------------------------------------------------------------- language

void frmKyd_View::subChangeLanguage(bool startup) {
    // At start-up the language file is loaded and the language menu is built. Later calls only
    // switch to state.languageIndex.
    ProgramState& state = programState();
    auto& lng = languageClass();
    if (startup) {
        std::string file = state.languageFile;
        // When the configured path does not exist, its bare file name is looked up in the program
        // directory instead.
        if (!FileExists(file)) file = kyd::platform::programDirectory() + "/" + funFileNameOf(file);
        if (!FileExists(file)) {
            // Without a language file, the language submenu (mnuOptions[2]) is hidden and the
            // texts stay as built.
            mnuOptions[2]->setVisible(false);
        } else {
            mnuOptions[2]->setVisible(true);
            lng.setFile(file);
            lng.SetListBox(&lstLang);
            lng.setIndex(state.languageIndex);
            lng.Load();
            int first = 0;
            int shown = 0;
            // Language numbers start at 1, and only the first ten get a menu entry. A language is
            // shown only if it has a non-blank name and is active.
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
            // Choosing needs at least two shown languages. With fewer, the whole submenu is hidden
            // again.
            if (shown >= 2) {
                // Entry 1 is set once more by its active flag alone, whatever its name.
                mnuLanguage[1]->setVisible(lng.Active(1));
                // A saved language that is not active falls back to the first shown one. For
                // example, if language 4 is saved but inactive and languages 2 and 3 are shown,
                // the index becomes 2.
                if (!lng.Active(state.languageIndex)) state.languageIndex = first;
                // Exactly the entry whose key equals the language index is checked, and every
                // other entry is cleared.
                for (auto& [i, a] : mnuLanguage) a->setChecked(i == state.languageIndex);
            } else {
                mnuOptions[2]->setVisible(false);
            }
            kyd::translation::TranslateForm(this);
            // The debug window is translated only when debugWindow(false) returns one.
            if (frmDebug* debug = debugWindow(false)) {
                kyd::translation::TranslateForm(debug);
                debug->setWindowTitle(q(TranslateStr("Run-time debug")));
            }
        }
    } else {
        // When the switch fails, the index is set back to the language still loaded, and the menu
        // checks follow it.
        if (!kyd::translation::SetLanguage(lng.file(), state.languageIndex)) {
            // the language stays as it was
            state.languageIndex = lng.Index();
            for (auto& [i, a] : mnuLanguage) a->setChecked(i == state.languageIndex);
        }
        if (frmDebug* debug = debugWindow(false))
            debug->setWindowTitle(q(TranslateStr("Run-time debug")));
    }
    // The toolkit language is set only for an index within 1 to Count, so an index of 0 or one
    // past the list changes nothing.
    if (lng.Count() > 0 && state.languageIndex >= 1 && state.languageIndex <= lng.Count())
        kyd::translation::setToolkitLanguage(lng.Name(state.languageIndex));
    // The chart windows take their texts from the language now loaded; installing
    // the translator again tells the open ones to change their language.
    if (lng.loaded()) kyd::translation::installLanguageFileTranslator();
    // The list captions contain translated words, so they are rebuilt in the new language.
    subListCaptions();
    // The file label is refreshed only after start-up, with a first file loaded and a label
    // already showing. A missing fileInfo hook gives -1, which the label treats as a failure. Only
    // a return of 0 counts as success.
    if (!startup && !state.files.empty() && !state.files[0].FileName.empty() &&
        !fileNameText.empty()) {
        std::string info;
        int code = shellDispatch().fileInfo
                       ? shellDispatch().fileInfo(funShortPathName(state.files[0].FileName), info)
                       : -1;
        updateFileLabel(info, code == 0);
    }
    // The help file name itself goes through translation, so each language can name its own help
    // file.
    state.helpFile = kyd::platform::programDirectory() + "/" + TranslateStr("Kyd_View.hlp");
}

// ---------------------------------------------------------------- menus

void frmKyd_View::mnuFile_Click(int index) {
    // Index 1 opens a file, 2 opens with the dialog's alternative mode, 3 exports, and 9 ends the
    // program. Any other index reports a design error.
    switch (index) {
        case 1:
            openFileDialog(false);
            break;
        case 2:
            openFileDialog(true);
            break;
        case 3:
            if (shellDispatch().exportSelection)
                shellDispatch().exportSelection(*this);
            else
                notAvailable("Export data");
            break;
        case 9:
            subEndProgram();
            break;
        default:
            showTranslated("Design error, unknown option %1 in mnuFile.", {std::to_string(index)},
                           MsgIcon::Critical);
    }
}

// The file is parsed again from the name in the text box, so changed sort and description options
// take effect on the loaded data.
void frmKyd_View::reparseAndReload() { parseAndProcess(s(txtFilename->text())); }

void frmKyd_View::mnuOptions_Click(int index) {
    ProgramState& state = programState();
    // The item is null for an index with no menu entry. The cases that read the item's checked
    // state are 7, 10, 11 and 12.
    QAction* item = mnuOptions.count(index) ? mnuOptions[index] : nullptr;
    switch (index) {
        // Indexes 0 and 2 do nothing here. Entry 2 is the one whose visibility subChangeLanguage
        // sets.
        case 0:
        case 2:
            break;
        case 3:
            if (shellDispatch().exportOptions)
                shellDispatch().exportOptions(*this);
            else
                notAvailable("Ex&port...");
            break;
        case 5:
            // The twin list is chosen before the reload so the data fills the list now in use.
            chooseParameterTwin();
            reparseAndReload();
            break;
        case 6:
        case 8:
            reparseAndReload();
            break;
        case 7:
            // Numeric sort stays usable only while location sort is checked and entry 11 is
            // enabled, which applyWindowSettings allows only with a profile configured.
            mnuOptions[12]->setEnabled(item->isChecked() && mnuOptions[11]->isEnabled());
            chooseLocationTwin();
            reparseAndReload();
            break;
        case 10:
            state.timeNonEquiWarning = item->isChecked();
            break;
        case 11:
            state.longAddToSelection = item->isChecked();
            break;
        case 12:
            // With numeric sort on, chooseLocationTwin falls back to the unsorted twin, so the
            // twin must be chosen again before the reload.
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
    // Entries 0, 1 and 3 open help, 7 writes a problem report from the settings file, and 9 shows
    // the about box. Other indexes report a design error.
    switch (index) {
        case 0:
            openHelp(3);
            break;
        case 1:
            openHelp(0x105);
            break;
        case 3:
            openHelp(4);
            break;
        case 7:
            runProblemReport(this, programState().settingsFile);
            break;
        case 9:
            if (shellDispatch().about)
                shellDispatch().about(*this, TranslateStr("US"));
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
    // Only one x-axis entry stays checked: the previous one is cleared before the new index is
    // stored.
    mnuXAxis[xAxis]->setChecked(false);
    xAxis = index;
    mnuXAxis[xAxis]->setChecked(true);
}

void frmKyd_View::mnuLanguage_Click(int index) {
    ProgramState& state = programState();
    // Triggering a checkable action toggles it, so clicking the current language would uncheck it.
    // It is checked again and nothing is reloaded.
    if (index == state.languageIndex) {
        mnuLanguage[index]->setChecked(true);
        return;
    }
    // The old entry is cleared only if it exists, since the stored index may have no menu entry.
    if (mnuLanguage.count(state.languageIndex)) mnuLanguage[state.languageIndex]->setChecked(false);
    state.languageIndex = index;
    mnuLanguage[index]->setChecked(true);
    // The index is stored first because subChangeLanguage(false) reads it from the program state.
    subChangeLanguage(false);
}

}  // namespace kyd::shell
