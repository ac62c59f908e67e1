// The table model behind the grid viewer: rows and columns over a DArray.
// Either one "Value" column (one element per row), or one column per index
// of dimension 0 (a row per index of the other dimensions). Edits, inserted
// and removed rows go straight back into the array.
#pragma once

#include <QAbstractTableModel>

#include "common/darray/DArrayInterface.h"

namespace kyd::vitrum {

class DArrayTableModel : public QAbstractTableModel {
public:
    explicit DArrayTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setDArray(DArrayPtr array);
    DArrayPtr darray() const { return array_; }
    void setShow1D(bool show1D);
    bool show1D() const { return show1D_; }
    // Elements per row: 1 in the one-column form, else Count(0).
    int rowWidth() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    bool oneColumn() const;
    bool canReshape() const;
    std::int32_t elementIndex(const QModelIndex& index) const;
    QString elementText(std::int32_t i) const;

    DArrayPtr array_;
    bool show1D_ = false;
};

}  // namespace kyd::vitrum
