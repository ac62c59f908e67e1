// Rows and columns of the grid viewer over a DArray.
#include "common/qt/DArrayTableModel.h"

#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DateParse.h"

namespace kyd::vitrum {

namespace {

// Any element as a value: byte and variant elements have their own access.
Variant elementOf(_DArray& a, std::int32_t i) {
    // Variant elements are read through the array's current index under -1: it is moved to i,
    // read, then put back, so anything else using that index sees no change.
    if (a.TypeNumber() == daByte) return a.ValueAsByte(i);
    if (a.TypeNumber() == daVariant) {
        const std::int32_t saved = a.Index(-1);
        a.setIndex(i, -1);
        Variant v = a.VariantArray();
        a.setIndex(saved, -1);
        return v;
    }
    return a.Value1D(i);
}

void storeElement(_DArray& a, std::int32_t i, const Variant& v) {
    if (a.TypeNumber() == daByte)
        a.setValueAsByte(i, v.isEmpty() || v.isNull() ? 0 : v.toByte());
    else
        a.setValue1D(i, v);
}

// A new total: along dimension 0 when all elements lie there, else the last
// dimension follows.
void resizeTotal(_DArray& a, std::int32_t total) {
    // Count(0) equal to Count(-1) means every element lies along dimension 0. For example, a 3 by
    // 4 array has Count(0) 3 and Count(-1) 12, so the count under -1 is set instead.
    if (a.DimensionCount() <= 1 || a.Count(0) == a.Count(-1)) {
        a.setCount(total, 0);
        // Only the dimension-0 branch asks for storage here; insertRows writes into the added
        // slots right after this returns.
        a.AllocateMemoryIfNecessary();
    } else {
        a.setCount(total, -1);
    }
}

}  // namespace

void DArrayTableModel::setDArray(DArrayPtr array) {
    // A reset makes attached views ask again for row and column counts, which change with the
    // array.
    beginResetModel();
    array_ = std::move(array);
    endResetModel();
}

void DArrayTableModel::setShow1D(bool show1D) {
    // Switching forms changes rowWidth, and with it the row count and every column, so the whole
    // model is reset.
    beginResetModel();
    show1D_ = show1D;
    endResetModel();
}

// Rows can be added and removed where a row is a whole step of the last
// dimension: one-dimensional arrays and two-dimensional ones shown by columns.
bool DArrayTableModel::canReshape() const {
    const std::int32_t dims = array_->DimensionCount();
    // Rows of a 3-dimensional array are shown by columns but do not map to one step of the last
    // dimension, so only arrays with all elements along dimension 0, and two-dimensional ones by
    // columns, can be reshaped.
    if (dims <= 1 || array_->Count(0) == array_->Count(-1)) return true;
    return dims == 2 && !show1D_;
}

bool DArrayTableModel::oneColumn() const {
    return show1D_ || array_->DimensionCount() < 2 || array_->Count(0) == array_->Count(-1);
}

int DArrayTableModel::rowWidth() const {
    if (!array_) return 1;
    // The floor of 1 keeps rowCount from dividing by zero when dimension 0 is empty.
    return oneColumn() ? 1 : std::max(array_->Count(0), 1);
}

int DArrayTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !array_) return 0;
    // Integer division, e.g. 12 elements at width 3 give 4 rows.
    return array_->Count(-1) / rowWidth();
}

int DArrayTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !array_) return 0;
    // Column 0 holds the row number, so the element columns start at 1.
    return 1 + rowWidth();
}

std::int32_t DArrayTableModel::elementIndex(const QModelIndex& index) const {
    // Example: row 2, column 3 at width 3 gives 2 * 3 + 2 = 8. Column 0 would give -1, so data and
    // setData deal with it before calling here.
    return index.row() * rowWidth() + (index.column() - 1);
}

QString DArrayTableModel::elementText(std::int32_t i) const {
    try {
        // Date-typed double arrays are shown through DateTimeX's default text; an element that is
        // not a valid value shows as an empty cell.
        if (array_->TypeNumber() == daDouble && array_->IsDateTime()) {
            if (!array_->isValidValue(i)) return {};
            return QString::fromStdString(array_->ValueAsDateTimeX(i)->Value());
        }
        if (array_->TypeNumber() == daByte) return QString::number(array_->ValueAsByte(i));
        if (array_->TypeNumber() == daVariant) return QString::fromStdString(elementOf(*array_, i).toString());
        return QString::fromStdString(array_->ValueAsString({i}));
    } catch (const com::ComError&) {
        return {};
    }
}

QVariant DArrayTableModel::data(const QModelIndex& index, int role) const {
    if (!array_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // Column 0 shows the row number, not an element.
    if (index.column() == 0) return index.row();
    return elementText(elementIndex(index));
}

bool DArrayTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The row-number column cannot be edited.
    if (!array_ || !index.isValid() || index.column() == 0 || role != Qt::EditRole) return false;
    const std::int32_t i = elementIndex(index);
    const std::string text = value.toString().toStdString();
    try {
        if (array_->TypeNumber() == daDouble && array_->IsDateTime()) {
            // Dates as the user types them, else the written forms DateTimeX reads.
            if (auto parsed = platform::runtime::parseDate(text)) {
                array_->setValue1D(i, *parsed);
            } else {
                DateTimeX d;
                d.setValue(text);
                // Text DateTimeX cannot read either becomes the array's null value.
                array_->setValue1D(i, d.isEmpty() ? array_->NullValue() : Variant(d.DaysFrom1899dec30()));
            }
        } else if (array_->TypeNumber() == daString || array_->TypeNumber() == daVariant) {
            // String and variant arrays keep the text exactly as typed.
            array_->setValue1D(i, text);
        } else if (array_->TypeNumber() == daByte) {
            // Byte text goes through a Variant conversion to a byte.
            array_->setValueAsByte(i, com::Variant(text).toByte());
        } else {
            // Other types let the array parse the text itself.
            array_->setValueAsString(text, {i});
        }
    } catch (const com::ComError&) {
        // A rejected value leaves the element as it was and sends no change signal.
        return false;
    }
    // Only the edited cell is reported as changed.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DArrayTableModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // Every element column is editable; column 0 keeps the default flags.
    if (index.isValid() && index.column() > 0) f |= Qt::ItemIsEditable;
    return f;
}

QVariant DArrayTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || !array_) return {};
    // Vertical sections are row numbers; horizontal ones are "Row", then "Value" or the
    // dimension-0 index (section 1 shows index 0).
    if (orientation == Qt::Vertical) return section;
    if (section == 0) return QStringLiteral("Row");
    if (oneColumn()) return QStringLiteral("Value");
    return section - 1;
}


// Rows are inserted and removed by moving the elements behind them and
// changing the total count.
bool DArrayTableModel::insertRows(int row, int count, const QModelIndex& parent) {
    // A row equal to rowCount() appends after the last row.
    if (!array_ || parent.isValid() || count <= 0 || row < 0 || row > rowCount()) return false;
    if (!canReshape()) return false;
    const std::int32_t width = rowWidth();
    const std::int32_t oldTotal = array_->Count(-1);
    const std::int32_t added = count * width;
    // Views are told before the array changes, as Qt requires.
    beginInsertRows(parent, row, row + count - 1);
    resizeTotal(*array_, oldTotal + added);
    const Variant nullValue = array_->NullValue();
    // Elements are moved from the end backwards so none is overwritten before it is copied.
    // Example: 6 elements at width 2, inserting 1 row at row 1: added is 2, elements 5 down to 2
    // move to 7 down to 4.
    for (std::int32_t i = oldTotal - 1; i >= row * width; --i) storeElement(*array_, i + added, elementOf(*array_, i));
    // The opened slots, 2 and 3 in that example, get the array's null value.
    for (std::int32_t i = row * width; i < row * width + added; ++i) storeElement(*array_, i, nullValue);
    endInsertRows();
    return true;
}

bool DArrayTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    // The removed rows must all exist: row + count may not pass rowCount().
    if (!array_ || parent.isValid() || count <= 0 || row < 0 || row + count > rowCount()) return false;
    if (!canReshape()) return false;
    const std::int32_t width = rowWidth();
    const std::int32_t total = array_->Count(-1);
    const std::int32_t removed = count * width;
    beginRemoveRows(parent, row, row + count - 1);
    // Copying forward is safe because each source lies removed places past its target. Example: 6
    // elements at width 2, removing row 0: elements 2 to 5 move to 0 to 3.
    for (std::int32_t i = row * width; i + removed < total; ++i)
        storeElement(*array_, i, elementOf(*array_, i + removed));
    // Shrinking comes after the moves, so only the now duplicated tail is dropped.
    resizeTotal(*array_, total - removed);
    endRemoveRows();
    return true;
}

}  // namespace kyd::vitrum
