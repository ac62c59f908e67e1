// DGrid: the grid control of the grid viewer, a table view bound to a DArray.
// Insert adds a row after the current one, Delete removes the selected rows.
#pragma once

#include <QTableView>

#include "common/darray/DArrayInterface.h"
#include "common/qt/DArrayTableModel.h"

namespace kyd::vitrum {

class DGrid : public QTableView {
public:
    explicit DGrid(QWidget* parent = nullptr);

    DArrayPtr DArray() const { return model_.darray(); }
    // Builds the columns: "Row" (700 layout units wide), then "Value" or one
    // column per index of dimension 0.
    void setDArray(DArrayPtr array);
    bool Show1D() const { return model_.show1D(); }
    void setShow1D(bool show1D);
    DArrayTableModel& tableModel() { return model_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sizeRowColumn();
    DArrayTableModel model_;
};

// Layout units (1/1440 inch) to pixels of a widget's screen.
int twipsToPixels(const QWidget& widget, int twips, bool horizontal);

}  // namespace kyd::vitrum
