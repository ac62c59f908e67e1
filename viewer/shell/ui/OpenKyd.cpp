// OpenKyd on the toolkit's file dialog.
#include "viewer/shell/ui/OpenKyd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"

namespace kyd::shell {

using namespace kyd::base;

namespace {

std::vector<std::string> runFileDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title),
                       QString::fromStdString(request.initDir));
    QStringList filters;
    for (const std::string& filter : request.filters) filters << QString::fromStdString(filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1: with three filters, 2 selects filters.at(1); 0 or a number above
    // the count leaves the dialog's own first filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    if (request.save) {
        // A name typed without extension gets the chosen filter's.
        auto useSuffixOf = [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(QString::fromStdString(defaultSuffixOf(filter.toStdString())));
        };
        // The suffix is set once for the filter shown at the start, then again on every filter
        // change, so it always follows the current filter.
        useSuffixOf(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect takes precedence over mustExist.
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                           : request.mustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    }
    // A pattern is not a name: leave the name box empty, the filter does the work.
    if (!request.fileName.empty() && request.fileName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(QString::fromStdString(request.fileName));
    std::vector<std::string> chosen;
    // A cancelled dialog returns an empty list.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    return chosen;
}

// Empty until setFileDialogRunner gives it a function; from then on OpenKyd calls that function in
// place of the toolkit dialog.
FileDialogRunner& runner() {
    static FileDialogRunner current;
    return current;
}

}  // namespace

void setFileDialogRunner(FileDialogRunner replacement) { runner() = std::move(replacement); }

std::string OpenKyd(QWidget* parent, std::int16_t action, const std::string& proposedName) {
    // The current directory, always ending in '/', is planOpenKyd's start folder.
    std::string startFolder = QDir::currentPath().toStdString();
    if (!startFolder.empty() && startFolder.back() != '/') startFolder += '/';
    std::optional<FileDialogRequest> request = planOpenKyd(action, proposedName, startFolder);
    // planOpenKyd gives no request for an action it does not know, and the program is then ended.
    if (!request) {
        kyd::platform::showMessage("Invalid action in OpenKyd", programName(),
                                   kyd::platform::MsgIcon::Critical);
        subEndProgram();
        return {};
    }
    std::vector<std::string> chosen;
    try {
        chosen = runner() ? runner()(parent, *request) : runFileDialog(parent, *request);
    } catch (...) {
        return {};  // any failure of the dialog counts as a cancel
    }
    // The chosen paths are joined into one command-line string, empty on cancel or failure, and
    // passed to rememberDialogFolder before being returned.
    std::string result = chosenFilesToCommandLine(chosen);
    rememberDialogFolder(result);
    return result;
}

}  // namespace kyd::shell
