// Selection lists and their access functions.
#include "viewer/shell/ui/SelectionList.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>

namespace kyd::shell {

// The sorted flag is fixed for the model's lifetime; add() reads it to choose between placing a
// new item in order and appending it.
NameListModel::NameListModel(bool sorted, QObject* parent)
    : QAbstractListModel(parent), sorted_(sorted) {}

// The model is a flat list: only the invisible root has rows, so any valid parent gets 0 and views
// never look for children.
int NameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end gives an empty QVariant instead of reading outside
    // items_; DisplayRole shows the text, UserRole carries the item's data value, and every other
    // role is empty.
    if (!index.isValid() || index.row() >= static_cast<int>(items_.size())) return {};
    if (role == Qt::DisplayRole) return items_[index.row()].text;
    if (role == Qt::UserRole) return items_[index.row()].data;
    return {};
}

// A sorted list puts the new item after every item that compares equal ignoring case
// (upper_bound), so duplicates keep the order they were added in. For example, with "apple",
// "Banana", "banana", adding "BANANA" lands at row 3. An unsorted list appends.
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

// The index is clamped to [0, size]: -5 inserts at the front and 99 on a three-item list inserts
// at row 3. The item goes to the given row whether or not the list is sorted. The begin/end calls
// bracket the vector change so views shift their rows and selection with it.
int NameListModel::insert(const QString& text, int index, int data) {
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    beginInsertRows(QModelIndex(), index, index);
    items_.insert(items_.begin() + index, Item{text, data});
    endInsertRows();
    return index;
}

// One model reset replaces the whole list, instead of one insert notice per row, so views rebuild
// once.
void NameListModel::setItems(std::vector<std::pair<QString, int>> items) {
    beginResetModel();
    items_.clear();
    items_.reserve(items.size());
    for (auto& [text, data] : items) items_.push_back(Item{std::move(text), data});
    if (sorted_ && items_.size() > 1) {
        // Each text folded once, not at every comparison: the order of a
        // case-insensitive comparison at a fraction of its cost for long lists.
        std::vector<QString> keys;
        keys.reserve(items_.size());
        for (const Item& item : items_) keys.push_back(item.text.toCaseFolded());
        // The sort works on a permutation of row numbers by folded key and is stable, so equal
        // keys keep the given order: keys "b", "a", "b" give order 1, 0, 2.
        std::vector<std::size_t> order(items_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<Item> ordered;
        ordered.reserve(items_.size());
        // Moving out of items_ leaves empty entries behind, but the whole vector is replaced on
        // the next line.
        for (std::size_t i : order) ordered.push_back(std::move(items_[i]));
        items_ = std::move(ordered);
    }
    endResetModel();
}

void NameListModel::clear() {
    beginResetModel();
    items_.clear();
    endResetModel();
}

// The model is parented to the view, so it is deleted with it. ExtendedSelection allows Shift and
// Ctrl ranges, and no trigger starts an in-place edit.
SelectionList::SelectionList(bool sorted, QWidget* parent)
    : QListView(parent), model_(new NameListModel(sorted, this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);  // long lists stay fast
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void SelectionList::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first so the selection is already updated when receivers of clicked2
    // read it; the signal fires on every release, changed or not.
    QListView::mouseReleaseEvent(event);
    emit clicked2();
}

void SelectionList::keyReleaseEvent(QKeyEvent* event) {
    // Same order as for the mouse: keyboard moves update the selection before clicked2 is emitted.
    QListView::keyReleaseEvent(event);
    emit clicked2();
}

void SelectionList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit doubleClicked2();
}

// This is the model's row count at the root.
int ListCount(const SelectionList* list) { return list->names()->rowCount(); }

namespace {

// The selected rows as ordered, disjoint stretches [first, last]: the
// selection's ranges may overlap, and counting them costs no row list.
std::vector<std::pair<int, int>> selectedStretches(const SelectionList* list) {
    // The rows are never listed. For example, ranges [5,7], [2,3], [4,4] sort to [2,3], [4,4],
    // [5,7], and each one that starts within or just after the last kept stretch (first <= second
    // + 1) joins it, leaving one stretch [2,7]. The compaction happens in place, with kept as the
    // write position.
    std::vector<std::pair<int, int>> stretches;
    const QItemSelection selection = list->selectionModel()->selection();
    stretches.reserve(static_cast<std::size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection)
        if (range.isValid()) stretches.emplace_back(range.top(), range.bottom());
    std::sort(stretches.begin(), stretches.end());
    std::size_t kept = 0;
    for (const auto& s : stretches) {
        if (kept > 0 && s.first <= stretches[kept - 1].second + 1) {
            stretches[kept - 1].second = std::max(stretches[kept - 1].second, s.second);
        } else {
            stretches[kept++] = s;
        }
    }
    stretches.resize(kept);
    return stretches;
}

}  // namespace

int ListSelCount(const SelectionList* list) {
    // The count is summed over the merged stretches, so overlapping selection ranges are not
    // counted twice.
    long long count = 0;
    for (const auto& [first, last] : selectedStretches(list)) count += last - first + 1;
    return static_cast<int>(count);
}

// hasSelection answers without building or merging any stretches.
bool ListHasSelection(const SelectionList* list) { return list->selectionModel()->hasSelection(); }

std::vector<int> ListSelectedIndices(const SelectionList* list) {
    const std::vector<std::pair<int, int>> stretches = selectedStretches(list);
    // {-1} stands for no selection, so callers test the first element rather than emptiness.
    if (stretches.empty()) return {-1};
    std::size_t count = 0;
    for (const auto& [first, last] : stretches) count += static_cast<std::size_t>(last - first + 1);
    std::vector<int> rows;
    // The exact row count is reserved first, so filling never reallocates, even for long
    // selections.
    rows.reserve(count);
    for (const auto& [first, last] : stretches)
        for (int r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

QString ListItemText(const SelectionList* list, int index) {
    // An index outside [0, count) gives an empty string rather than reading outside the model.
    if (index < 0 || index >= ListCount(list)) return {};
    return list->names()->text(index);
}

int ListItemData(const SelectionList* list, int index) {
    // An out-of-range index gives -1.
    if (index < 0 || index >= ListCount(list)) return -1;
    return list->names()->itemData(index);
}

int ListAddItem(SelectionList* list, const QString& text, int data) {
    // A negative data value is stored as 0, here and in ListInsertItem.
    return list->names()->add(text, data >= 0 ? data : 0);
}

int ListInsertItem(SelectionList* list, const QString& text, int index, int data) {
    return list->names()->insert(text, index, data >= 0 ? data : 0);
}

// The data of rows from+1 through to each rise by 1; row from itself is unchanged, and to is
// capped at the last row. For example, from 2 and to 10 on 5 rows raises rows 3 and 4.
void ListShiftItemData(SelectionList* list, int from, int to) {
    NameListModel* m = list->names();
    to = std::min(to, m->rowCount() - 1);
    for (int i = from + 1; i <= to; ++i) m->setItemData(i, m->itemData(i) + 1);
}

void ListSetSelected(SelectionList* list, int index, bool selected) {
    // An out-of-range index is ignored, so it never selects anything.
    if (index < 0 || index >= ListCount(list)) return;
    list->selectionModel()->select(
        list->names()->index(index),
        selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// A negative first means row 0, and a negative last means count, clamped to count - 1, that is, to
// the end. On 10 rows, -1 and -1 select 0..9. An empty list or first > last does nothing. Updates
// are off during the select so the view repaints once.
void ListSelectRange(SelectionList* list, bool selected, int first, int last) {
    int count = ListCount(list);
    if (first < 0) first = 0;
    if (last < 0) last = count;
    last = std::min(last, count - 1);
    if (count == 0 || first > last) return;
    list->setUpdatesEnabled(false);
    QItemSelection range(list->names()->index(first), list->names()->index(last));
    list->selectionModel()->select(
        range, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    list->setUpdatesEnabled(true);
}

}  // namespace kyd::shell
