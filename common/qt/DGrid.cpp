// The grid control.
#include "common/qt/DGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace kyd::vitrum {

int twipsToPixels(const QWidget& widget, int twips, bool horizontal) {
    const int dpi = horizontal ? widget.logicalDpiX() : widget.logicalDpiY();
    // 1440 twips make an inch, with integer division: 700 twips at 96 dpi give 67200 / 1440 = 46
    // pixels.
    return twips * dpi / 1440;
}

DGrid::DGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    // The row numbers already appear in column 0.
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

// Applied again after each setDArray and setShow1D, because both reset the model.
void DGrid::sizeRowColumn() { setColumnWidth(0, twipsToPixels(*this, 700, true)); }

void DGrid::setDArray(DArrayPtr array) {
    model_.setDArray(std::move(array));
    sizeRowColumn();
}

void DGrid::setShow1D(bool show1D) {
    model_.setShow1D(show1D);
    sizeRowColumn();
}

void DGrid::keyPressEvent(QKeyEvent* event) {
    // Outside editing only, so an open editor still gets Insert and Delete.
    if (state() != QAbstractItemView::EditingState && model_.darray()) {
        if (event->key() == Qt::Key_Insert) {
            // Inserts after the current row, or appends when there is none.
            const int row = currentIndex().isValid() ? currentIndex().row() + 1 : model_.rowCount();
            model_.insertRows(row, 1);
            return;
        }
        if (event->key() == Qt::Key_Delete && selectionModel()->hasSelection()) {
            // The span from first to last selected row is removed as one block, including
            // unselected rows between.
            int first = model_.rowCount(), last = -1;
            for (const auto& index : selectionModel()->selectedIndexes()) {
                first = std::min(first, index.row());
                last = std::max(last, index.row());
            }
            if (last >= first) model_.removeRows(first, last - first + 1);
            return;
        }
    }
    // All other keys keep the table's usual handling.
    QTableView::keyPressEvent(event);
}

}  // namespace kyd::vitrum
