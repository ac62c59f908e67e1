// Selection lists and their access functions.
#include "viewer/shell/ui/SelectionList.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace kyd::shell {

NameListModel::NameListModel(bool sorted, QObject* parent)
    : QAbstractListModel(parent), sorted_(sorted) {}

int NameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(items_.size())) return {};
    if (role == Qt::DisplayRole) return items_[index.row()].text;
    if (role == Qt::UserRole) return items_[index.row()].data;
    return {};
}

int NameListModel::add(const QString& text, int data) {
    int row = static_cast<int>(items_.size());
    if (sorted_) {
        auto it = std::upper_bound(items_.begin(), items_.end(), text,
                                   [](const QString& t, const Item& item) {
                                       return t.compare(item.text, Qt::CaseInsensitive) < 0;
                                   });
        row = static_cast<int>(it - items_.begin());
    }
    return insert(text, row, data);
}

int NameListModel::insert(const QString& text, int index, int data) {
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    beginInsertRows(QModelIndex(), index, index);
    items_.insert(items_.begin() + index, Item{text, data});
    endInsertRows();
    return index;
}

void NameListModel::setItems(std::vector<std::pair<QString, int>> items) {
    beginResetModel();
    items_.clear();
    items_.reserve(items.size());
    for (auto& [text, data] : items) items_.push_back(Item{std::move(text), data});
    if (sorted_)
        std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
        });
    endResetModel();
}

void NameListModel::clear() {
    beginResetModel();
    items_.clear();
    endResetModel();
}

SelectionList::SelectionList(bool sorted, QWidget* parent)
    : QListView(parent), model_(new NameListModel(sorted, this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);  // long lists stay fast
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void SelectionList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    emit clicked2();
}

void SelectionList::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    emit clicked2();
}

void SelectionList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit doubleClicked2();
}

int ListCount(const SelectionList* list) { return list->names()->rowCount(); }

int ListSelCount(const SelectionList* list) {
    return static_cast<int>(list->selectionModel()->selectedRows().size());
}

std::vector<int> ListSelectedIndices(const SelectionList* list) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    if (rows.empty()) return {-1};
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ListItemText(const SelectionList* list, int index) {
    if (index < 0 || index >= ListCount(list)) return {};
    return list->names()->text(index);
}

int ListItemData(const SelectionList* list, int index) {
    if (index < 0 || index >= ListCount(list)) return -1;
    return list->names()->itemData(index);
}

int ListAddItem(SelectionList* list, const QString& text, int data) {
    return list->names()->add(text, data >= 0 ? data : 0);
}

int ListInsertItem(SelectionList* list, const QString& text, int index, int data) {
    return list->names()->insert(text, index, data >= 0 ? data : 0);
}

void ListShiftItemData(SelectionList* list, int from, int to) {
    NameListModel* m = list->names();
    to = std::min(to, m->rowCount() - 1);
    for (int i = from + 1; i <= to; ++i) m->setItemData(i, m->itemData(i) + 1);
}

void ListSetSelected(SelectionList* list, int index, bool selected) {
    if (index < 0 || index >= ListCount(list)) return;
    list->selectionModel()->select(list->names()->index(index),
                                   selected ? QItemSelectionModel::Select
                                            : QItemSelectionModel::Deselect);
}

void ListSelectRange(SelectionList* list, bool selected, int first, int last) {
    int count = ListCount(list);
    if (first < 0) first = 0;
    if (last < 0) last = count;
    last = std::min(last, count - 1);
    if (count == 0 || first > last) return;
    list->setUpdatesEnabled(false);
    QItemSelection range(list->names()->index(first), list->names()->index(last));
    list->selectionModel()->select(range, selected ? QItemSelectionModel::Select
                                                   : QItemSelectionModel::Deselect);
    list->setUpdatesEnabled(true);
}

}  // namespace kyd::shell
