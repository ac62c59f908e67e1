// The Export command of the main window.
#include "viewer/shell/ui/ExportCommand.h"

#include <QApplication>
#include <QThread>

#include "platform/messages/MessageService.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/ProgramState.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/Utilities.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

ListSelection selectionOf(const SelectionList* list) {
    ListSelection selection;
    std::vector<int> indices = ListSelectedIndices(list);
    if (indices.size() == 1 && indices[0] == -1) return selection;
    for (int index : indices) {
        selection.texts.push_back(ListItemText(list, index).toStdString());
        selection.rows.push_back(ListItemData(list, index));
    }
    selection.all = static_cast<int>(indices.size()) == ListCount(list);
    return selection;
}

std::string longitudinalNames(kyd::dataset::StringList& locations) {
    ProgramState& state = programState();
    if (locations.empty()) return {};
    const std::string first = locations.items.front();
    if (state.separatorChar.empty() && state.separatorColumn > 0) {
        const size_t c = static_cast<size_t>(state.separatorColumn);
        for (std::string& name : locations.items) name = name.size() > c ? name.substr(c) : "";
        return first.substr(0, c - 1);
    }
    if (!state.separatorChar.empty()) {
        const std::string sep = state.separatorChar;
        size_t pos = first.rfind(sep);
        if (pos == std::string::npos) {
            state.separatorChar.clear();  // for the rest of the run
            return {};
        }
        for (std::string& name : locations.items) {
            size_t p = name.rfind(sep);
            if (p != std::string::npos) name = name.substr(p + sep.size());
        }
        return first.substr(0, pos);
    }
    return {};
}

bool subDoExport(frmKyd_View& window) {
    ProgramState& state = programState();
    kyd::dataset::clsKyd& kyd = kydInstance();
    std::string target;
    if (state.directAction == "Export" || state.directAction == "ExportSome") {
        target = state.exportTarget;
    } else {
        target = funUnquote(OpenKyd(&window, kOpenKydExport, state.exportMask));
    }
    if (target.empty()) return false;

    window.repaint();
    QThread::msleep(10);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;

    GatheredData data;
    if (!funGatherData(selectionOf(window.currentParameterList()),
                       selectionOf(window.currentLocationList()), selectionOf(window.lstTimeSteps),
                       data))
        return false;
    const int xAxis = xAxisDimension(window.xAxisChoice(), data);
    std::string info = data.fileInfo;
    if (window.chkXYchart->checkState() == Qt::Checked) {
        std::string branch = longitudinalNames(data.locNames);
        if (!branch.empty()) info = branch + " " + info;
    }
    if (state.debugOn) subDebugPrintData(-1, "Exported", data);

    kyd.blnNumericLocationIds(state.numericLocationIds);
    kyd::dataset::KydError code = kyd.funWriteFile(
        target, info, window.txtFilename->text().toStdString(), data.parNames, data.locNames,
        data.locIndices, data.timLabels, data.values, xAxis, state.t0Text, &data.timDates);
    if (code != 0) {
        std::string text = funFormatMsg(TranslateStr("KYD error %1 : "), {std::to_string(code)}) +
                           TranslateStr(kyd.funErrInfo(code)) + " (funWriteFile)";
        if (kyd.strLastError().empty()) {
            text += ".";
        } else {
            text += " (Error: " + kyd.strLastError() + ").";
            kyd.ClearLastError();
        }
        kyd::platform::MessageRequest request;
        request.text = text;
        request.title = programName();
        request.icon = MsgIcon::Exclamation;
        request.helpButton = true;
        request.helpFile = state.helpFile;
        request.helpContext = 9925;
        kyd::platform::showBox(request);
        return false;
    }
    return true;
}

}  // namespace kyd::shell
