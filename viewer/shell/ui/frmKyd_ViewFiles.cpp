// The main window's data files: reading them into the lists, the file label,
// dropped files and the file dialogs.
#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <system_error>

#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/CommandLine.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/MainWindowHelpers.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;

namespace kyd::shell {

using namespace kyd::base;
using namespace mainwindow;

namespace {

// Files of which nothing could be read (no row of any list comes from them)
// did not load: they leave the file list and the index tables.
void dropUnreadFiles(std::vector<FileRec>& files, IndexTables& tables) {
    // A file counts as unread in a table when the table has no row for it or every entry in its
    // row is negative. For example, {-1, -1} is unread and {-1, 3} is read.
    auto unread = [](const std::vector<std::vector<std::int32_t>>& table, std::size_t f) {
        return f >= table.size() ||
               std::all_of(table[f].begin(), table[f].end(), [](std::int32_t i) { return i < 0; });
    };
    // Walks backwards so an erase does not shift the files still to be visited. The f-- > 0 form
    // also handles an empty list with an unsigned index.
    for (std::size_t f = files.size(); f-- > 0;) {
        if (!unread(tables.parameters, f) || !unread(tables.locations, f) ||
            !unread(tables.times, f))
            continue;
        // The same position is erased from every table that has it, so row f of each table still
        // belongs to file f.
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(f));
        for (auto* table : {&tables.parameters, &tables.locations, &tables.times})
            if (f < table->size()) table->erase(table->begin() + static_cast<std::ptrdiff_t>(f));
    }
}

// Restores the cursor in the destructor, so every return path and any exception leaves the wait
// cursor off.
class OverrideCursor {
  public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------- files

void frmKyd_View::subProcessFiles() {
    ProgramState& state = programState();
    OverrideCursor hourglass;
    debugPrint("subProcessFiles");
    // Nothing was ever given as a data file, so there is nothing to validate.
    if (!state.filesEverFilled) {
        showWarning("No datafile specified.");
        return;
    }
    // i advances only past a file that exists. A missing file is overwritten by the last one and
    // the list shrinks, so the moved file is checked at the same i, and file order is not kept.
    for (size_t i = 0; i < state.files.size();) {
        std::string path = funFullPathName(state.files[i].FileName);
        // The full path is stored back, so later steps and the file box see the expanded name.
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
        // Without a fileType handler the type is empty, and no file is treated as "mdb".
        std::string type = shellDispatch().fileType ? shellDispatch().fileType(rec.FileName) : "";
        if (type != "mdb") continue;
        // The loop body always ends in a break or a return. When no interface file comes back,
        // either answer stops this run; Yes also ends the program.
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
    // state.files is checked again after loading, since the file box should name only files that
    // remain.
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
    // The information comes from the first file only. Without a handler the code is -1, so the
    // label gets no information text.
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
    // The branch chooser always keeps a blank first entry, as GetKydFileContents also does.
    cboLocations->addItem(QString());
    // Resetting the index tables leaves no row linked to a file that is no longer loaded.
    indexTables() = IndexTables{};
    fileNameText.clear();
    txtFilename->clear();
    lbl3dFileSelector->clear();
    subListCaptions();
    subUpdateButtons();
}

void frmKyd_View::GetKydFileContents() {
    ProgramState& state = programState();
    // Retries the whole read after an error until it succeeds or the report's answer is Abort (end
    // the program) or Ignore (leave the lists as they are); any other answer reads again.
    for (;;) {
        try {
            currentParameters->names()->clear();
            currentLocations->names()->clear();
            lstTimeSteps->names()->clear();
            cboLocations->clear();
            cboLocations->addItem(QString());
            ContentsOptions options;
            // The read options follow menu items 6, 8 and 7: parameter descriptions, location
            // descriptions and sorted locations.
            options.useParameterDescriptions = mnuOptions[6]->isChecked();
            options.useLocationDescriptions = mnuOptions[8]->isChecked();
            options.locationsSorted = mnuOptions[7]->isChecked();
            // Called while reading: it repaints, processes pending events and sleeps 10 ms, so the
            // window stays live. In unattended runs it does nothing.
            FileContents contents = readFileContents(state.files, options, [this] {
                if (isUnattended()) return;
                repaint();
                QCoreApplication::processEvents();
                QThread::msleep(10);
            });
            // Each row carries its 1-based position in the read order as its data. For example,
            // the third name gets 3.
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
            // Unread files are removed before the tables are stored, so the stored tables and
            // state.files stay aligned.
            dropUnreadFiles(state.files, contents.tables);
            indexTables() = std::move(contents.tables);

            // Puts the current row on the first item without selecting it (NoUpdate).
            for (SelectionList* list : {currentParameters, currentLocations})
                if (ListCount(list) > 0)
                    list->selectionModel()->setCurrentIndex(list->names()->index(0),
                                                            QItemSelectionModel::NoUpdate);
            if (ListCount(lstTimeSteps) > 0) {
                // With fewer than three list boxes the time steps are range-selected at once and
                // the buttons refreshed. With three, only the current row is set.
                if (state.listBoxCount < 3) {
                    ListSelectRange(lstTimeSteps, true, -1, -1);
                    subUpdateButtons();
                } else {
                    lstTimeSteps->selectionModel()->setCurrentIndex(lstTimeSteps->names()->index(0),
                                                                    QItemSelectionModel::NoUpdate);
                }
            }
            return;
        } catch (const std::exception& e) {
            std::vector<std::string> names;
            for (const FileRec& f : state.files) names.push_back(f.FileName);
            MsgResult answer = standardErrorReport(
                {1, failureText(e, "read the files", names), programName()}, "GetKydFileContents",
                9800);
            if (answer == MsgResult::Abort) {
                subEndProgram();
                return;
            }
            if (answer == MsgResult::Ignore) return;
        }
    }
}

void frmKyd_View::updateFileLabel(const std::string& info, bool infoOk) {
    // When the file box is visible the label holds only the information. Otherwise the label also
    // shows the file names, above the information when there is any.
    if (txtFilename->isVisibleTo(this))
        lbl3dFileSelector->setText(infoOk ? q(info) : QString());
    else
        lbl3dFileSelector->setText(infoOk ? q(fileNameText + "\n" + info) : q(fileNameText));
}

void frmKyd_View::parseAndProcess(const std::string& text) {
    // Files are processed only when parsing reports success.
    if (subParseCommandline(text, false)) subProcessFiles();
}

void frmKyd_View::takeDroppedFiles(const QStringList& files) {
    std::string text;
    // Each dropped name is quoted if needed and followed by a space, then shown and parsed like
    // typed command-line text.
    for (const QString& f : files) text += funQuoteIfNeeded(s(f)) + " ";
    txtFilename->setText(q(text));
    parseAndProcess(text);
}

void frmKyd_View::openFileDialog(bool add) {
    // The proposed name comes from the first file item of the file-name box.
    std::vector<std::string> items;
    // Switches (/l, /m, /lm, /ml and those beginning /ali: or /lnk:) are skipped. rfind(x, 0) == 0
    // tests for a prefix.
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
        // Adding starts in the first file's folder with a *.his pattern, or with plain *.his when
        // no file is named. The choice is appended to the existing text.
        std::string chosen = OpenKyd(
            this, kOpenKydAdd, first.empty() ? std::string("*.his") : funPathOf(first) + "*.his");
        if (chosen.empty()) return;
        text = s(txtFilename->text()) + " " + chosen;
    } else {
        // Opening proposes the first file and replaces the whole text with the dialog's result.
        // Cancelling, which returns empty, leaves the box unchanged.
        text = OpenKyd(this, kOpenKydOpen, first);
        if (text.empty()) return;
    }
    txtFilename->setText(q(text));
    parseAndProcess(text);
}

}  // namespace kyd::shell
