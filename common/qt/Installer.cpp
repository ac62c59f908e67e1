// Loading this library connects the toolkit-free common objects to the
// windows: the grid viewer behind DArray.Show and coFunctions.so, the file
// dialogs of File, and the event pump of coFunctions.DoEventsX.
#include <QApplication>
#include <QFileDialog>

#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "common/functions/coFunctions.h"
#include "common/qt/GridForm.h"

namespace kyd::vitrum {

namespace {

// "desc|*.a;*.b|desc2|*.c" -> "desc (*.a *.b);;desc2 (*.c)".
QString dialogFilter(const std::string& filter) {
    // Parts go in pairs of description and patterns; ';' between patterns becomes a blank.
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    // An unpaired last part is kept as it is, e.g. "A|*.a|*.txt" gives "A (*.a);;*.txt".
    if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
    return out.join(";;");
}

std::optional<std::string> runFileDialog(bool open, std::int32_t flags, const std::string& filter,
                                         const std::string& folder, const std::string& preset) {
    // Without a QApplication there is no dialog and so no file.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(folder), dialogFilter(filter));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // For opening, flag 0x1000 limits the choice to files that exist; otherwise any name may be
    // chosen.
    dialog.setFileMode(open && (flags & 0x1000) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Saving without flag 2 skips the overwrite question.
    if (!open && !(flags & 2)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!preset.empty()) dialog.selectFile(QString::fromStdString(preset));
    // A cancelled dialog, or one with no file, gives no result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

// A static object: its constructor hooks the windows in when the library is loaded, and its
// destructor unhooks them at unload so the common objects stop calling into this library.
struct Installer {
    Installer() {
        DArray::setGridViewer(&GridForm::showArray);
        File::setFileDialog(&runFileDialog);
        coFunctions::setEventPump([] {
            // The pump does nothing while no application object exists.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
        });
    }
    ~Installer() {
        DArray::setGridViewer(nullptr);
        File::setFileDialog(nullptr);
        coFunctions::setEventPump(nullptr);
    }
} installer;

}  // namespace

}  // namespace kyd::vitrum
