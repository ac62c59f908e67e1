// The main window's three lists: what is selected, the buttons and captions
// that follow the selection, and the select-all commands.
#include <algorithm>
#include <system_error>

#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/Dispatch.h"
#include "viewer/shell/ui/MainWindowHelpers.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;
using namespace mainwindow;

// ---------------------------------------------------------------- selection

bool frmKyd_View::funAllListsSelected() const {
    // Parameters and locations must each have a selection. The time-step list is checked only when
    // the program state says three list boxes are in use, so with two boxes an empty time-step
    // list does not hold the commands back.
    bool ready = ListHasSelection(currentParameters) && ListHasSelection(currentLocations);
    if (programState().listBoxCount == 3) ready = ready && ListHasSelection(lstTimeSteps);
    return ready;
}

void frmKyd_View::subUpdateButtons() {
    bool ready = funAllListsSelected();
    // The profile checkbox is only touched while it can be shown, which applyWindowSettings allows
    // only when a longitudinal profile is configured.
    if (chkXYchart->isVisibleTo(this)) {
        // A profile is drawn for one time step: with more selected it is off.
        chkXYchart->setEnabled(ready);
        // The box is also unchecked when the lists are not ready, so it never stays ticked with a
        // command it cannot serve.
        if (!ready || ListSelCount(lstTimeSteps) > 1) chkXYchart->setCheckState(Qt::Unchecked);
    }
    cmd3dGraph->setEnabled(ready);
    cmd3dExport->setEnabled(ready);
    // mnuFile[3] is the menu entry that mnuFile_Click sends to the export, so it follows the same
    // rule as the export button.
    mnuFile[3]->setEnabled(ready);
}

void frmKyd_View::subListCaptions() {
    auto caption = [](SelectionList* list, const char* word) {
        // The number is the count of all items in the list, not of the selected ones: a list of 12
        // items gives "12 " followed by the translated word.
        return q(strNumber(static_cast<long long>(ListCount(list))) + " " + TranslateStr(word));
    };
    lblParameters->setText(caption(currentParameters, "Parameters"));
    lblLocations->setText(caption(currentLocations, "Locations"));
    lblTimesteps->setText(caption(lstTimeSteps, "Timesteps"));
}

void frmKyd_View::subSelectAllParameters() {
    ListSelectRange(currentParameters, true, -1, -1);
    // Selecting everything can complete the selection, so the commands are enabled again here.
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
    // The separator is appended so that only whole branch names match. With a separator of '/',
    // branch "B1" matches "B1/km3" but not "B12/km3".
    std::string prefix = s(branch) + programState().separatorChar;
    if (prefix.empty()) return;
    SelectionList* list = currentLocations;
    // Painting is held off while each item is set and turned back on below, so the list is redrawn
    // once.
    list->setUpdatesEnabled(false);
    QString qprefix = q(prefix);
    for (int i = 0; i < ListCount(list); ++i) {
        // A matching location is selected. A non-matching one is cleared unless longAddToSelection
        // is set, in which case earlier selections stay and the branch is added to them.
        if (ListItemText(list, i).startsWith(qprefix, Qt::CaseSensitive))
            ListSetSelected(list, i, true);
        else if (!programState().longAddToSelection)
            ListSetSelected(list, i, false);
    }
    list->setUpdatesEnabled(true);
    subUpdateButtons();
}

}  // namespace kyd::shell
