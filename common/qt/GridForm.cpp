// The grid window.
#include "common/qt/GridForm.h"

#include <QApplication>
#include <QResizeEvent>

namespace kyd::vitrum {

// The grid is a child of the dialog and is destroyed with it.
GridForm::GridForm(QWidget* parent) : QDialog(parent), grid_(new DGrid(this)) {
    setWindowTitle(QStringLiteral("Grid"));
    resize(480, 360);
}

void GridForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The margins are taken off the new size; the clamps below keep small windows from giving
    // negative sizes.
    const int w = event->size().width() - twipsToPixels(*this, 100, true);
    const int h = event->size().height() - twipsToPixels(*this, 350, false);
    grid_->setGeometry(0, 0, std::max(w, 0), std::max(h, 0));
}

void GridForm::showArray(const DArrayPtr& array) {
    // Without a QApplication no window can be built, so nothing is shown.
    if (!array || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    GridForm form;
    form.dGrid().setDArray(array);
    // The form lives on the stack; exec blocks until the dialog closes.
    form.exec();
}

}  // namespace kyd::vitrum
