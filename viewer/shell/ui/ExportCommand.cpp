// The Export command of the main window.
#include "viewer/shell/ui/ExportCommand.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/messages/MessageService.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/ExportProgressLine.h"
#include "viewer/dataset/SlabReader.h"
#include "viewer/dataset/ValueBlocks.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;

namespace {

// Progress of a long export in the window: a progress bar with Cancel, shown
// once the export has run two seconds.
class WindowProgress : public kyd::dataset::ExportProgress {
  public:
    WindowProgress(QWidget* owner, const std::string& target)
        : dialog_(
              QString::fromStdString(funFormatMsg(TranslateStr("Exporting '%1' ..."), {target})),
              QString::fromStdString(TranslateStr("Cancel")), 0, kSteps, owner) {
        dialog_.setWindowTitle(QString::fromStdString(programName()));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(2000);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    bool update(std::uint64_t done, std::uint64_t total, std::uint64_t) override {
        const int step = total == 0 ? kSteps : static_cast<int>(done * kSteps / total);
        // setValue lets the window's events run (the Cancel button among them).
        dialog_.setValue(std::min(step, kSteps - 1));
        if (dialog_.wasCanceled()) cancelled_ = true;
        return !cancelled_;
    }
    bool cancelled() const { return cancelled_; }

  private:
    static constexpr int kSteps = 1000;
    QProgressDialog dialog_;
    bool cancelled_ = false;
};

// Progress on standard error in an unattended run, in the window otherwise.
class CommandProgress : public kyd::dataset::ExportProgress {
  public:
    CommandProgress(QWidget* owner, const std::string& target) {
        if (isUnattended())
            line_.emplace(target);
        else
            window_.emplace(owner, target);
    }
    bool update(std::uint64_t done, std::uint64_t total, std::uint64_t bytes) override {
        return line_ ? line_->update(done, total, bytes) : window_->update(done, total, bytes);
    }
    bool cancelled() const { return window_ && window_->cancelled(); }

  private:
    std::optional<kyd::dataset::ExportProgressLine> line_;
    std::optional<WindowProgress> window_;
};

// The values a target of this type holds no place for: a database table has
// no row (in its matrix layouts no cell) for a missing value, nor for NaN or
// an infinity, which it cannot hold. The other types write every value, a
// missing one as the missing value or an empty cell. Gathered values are
// counted here; a table written from the sources themselves counts what it
// leaves out as it is written.
long long valuesLeftOut(const std::string& type, const GatheredData& data, double missing) {
    if (type != "dbf" && type != "mdb" && type != "kyd") return 0;
    const kyd::dataset::ExportSelection selection{data.parNames,  data.locNames, data.locIndices,
                                                  data.timLabels, data.values,   missing};
    long long count = 0;
    for (std::int32_t l = 0; l < selection.nLoc(); ++l)
        for (std::int32_t p = 0; p < selection.nPar(); ++p)
            for (std::int32_t t = 0; t < selection.nTim(); ++t)
                if (selection.isMissing(selection.value(l, p, t))) ++count;
    return count;
}

}  // namespace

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

    // History and map files go to separated text, history, map, netCDF files,
    // workbooks and tables (dBase, database, interface file) block by block;
    // every other export gathers the values first.
    const std::string type = kyd.funTypeOfFile(funUnquote(target));
    const bool streamed = (type == "csv" || type == "his" || type == "map" || type == "nc " ||
                           type == "xls" || type == "dbf" || type == "mdb" || type == "kyd") &&
                          allFilesStreamable();
    GatheredData data;
    std::vector<kyd::dataset::SourceFile> files;
    const ListSelection parameters = selectionOf(window.currentParameterList());
    const ListSelection locations = selectionOf(window.currentLocationList());
    const ListSelection times = selectionOf(window.lstTimeSteps);
    if (!(streamed ? funGatherSelection(parameters, locations, times, data, files)
                   : funGatherData(parameters, locations, times, data)))
        return false;
    const int xAxis = xAxisDimension(window.xAxisChoice(), data);
    std::string info = data.fileInfo;
    if (window.chkXYchart->checkState() == Qt::Checked) {
        std::string branch = longitudinalNames(data.locNames);
        if (!branch.empty()) info = branch + " " + info;
    }
    if (state.debugOn && !streamed) subDebugPrintData(-1, "Exported", data);

    // A streamed export says how far it has come (and may be cancelled).
    std::optional<CommandProgress> progress;
    std::optional<kyd::dataset::SlabReader> reader;
    std::optional<kyd::dataset::StreamedValues> binding;
    if (streamed) {
        progress.emplace(&window, funUnquote(target));
        reader.emplace(std::move(files), data.parCount(), data.locCount(), data.timCount(),
                       static_cast<float>(kyd.dblMisVal()));
        binding.emplace(data.values, *reader, &*progress);
    }
    kyd.blnNumericLocationIds(state.numericLocationIds);
    kyd.blnMapData(allFilesAreMaps());
    kyd::dataset::KydError code = kyd.funWriteFile(
        target, info, window.txtFilename->text().toStdString(), data.parNames, data.locNames,
        data.locIndices, data.timLabels, data.values, xAxis, state.t0Text, &data.timDates);
    // The files are closed and the progress bar goes before any message.
    const bool cancelled = progress && progress->cancelled();
    binding.reset();
    reader.reset();
    progress.reset();
    if (code != 0 && cancelled) {
        // The user's own choice: the earlier target stays, nothing to report.
        kyd.ClearLastError();
        return false;
    }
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
    const long long all =
        static_cast<long long>(data.parCount()) * data.locCount() * data.timCount();
    const long long leftOut =
        streamed ? kyd.lngValuesLeftOut() : valuesLeftOut(type, data, kyd.dblMisVal());
    reportExported(funFullPathName(funUnquote(target)), all - leftOut, leftOut);
    return true;
}

void reportExported(const std::string& target, long long values, long long leftOut) {
    const std::string text =
        leftOut > 0
            ? funFormatMsg(TranslateStr("Exported %1 values to %2, %3 missing values left out"),
                           {std::to_string(values), target, std::to_string(leftOut)})
            : funFormatMsg(TranslateStr("Exported %1 values to %2"),
                           {std::to_string(values), target});
    if (isUnattended()) {
        // A batch run says what it did on standard output, one line.
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        return;
    }
    kyd::platform::showMessage(text + ".", programName(), MsgIcon::Information);
}

}  // namespace kyd::shell
