// GridForm: the window captioned "Grid" that shows one DGrid, filling the
// window less 100 layout units in width and 350 in height on every resize.
#pragma once

#include <QDialog>

#include "common/qt/DGrid.h"

namespace kyd::vitrum {

class GridForm : public QDialog {
public:
    explicit GridForm(QWidget* parent = nullptr);
    DGrid& dGrid() { return *grid_; }

    // Shows the array in a new window and returns when it is closed (the
    // function behind DArray.Show and coFunctions.so).
    static void showArray(const DArrayPtr& array);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DGrid* grid_;
};

}  // namespace kyd::vitrum
