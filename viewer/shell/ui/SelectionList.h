// A multi-selection list of names with a 32-bit data value per item, made for
// very long lists (model/view). A sorted list keeps its items in order itself.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <vector>

namespace kyd::shell {

class NameListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit NameListModel(bool sorted, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool sorted() const { return sorted_; }
    int add(const QString& text, int data);
    int insert(const QString& text, int index, int data);
    void clear();
    // Replaces all items at once (a sorted list orders them itself); for long lists.
    void setItems(std::vector<std::pair<QString, int>> items);
    const QString& text(int row) const { return items_[row].text; }
    int itemData(int row) const { return items_[row].data; }
    void setItemData(int row, int data) { items_[row].data = data; }

  private:
    struct Item {
        QString text;
        int data;
    };
    bool sorted_;
    std::vector<Item> items_;
};

class SelectionList : public QListView {
    Q_OBJECT
  public:
    explicit SelectionList(bool sorted, QWidget* parent = nullptr);
    NameListModel* names() const { return model_; }

  signals:
    void clicked2();  // any click that may change the selection
    void doubleClicked2();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    NameListModel* model_;
};

// The list access functions of the main window, on a selection list.
int ListCount(const SelectionList* list);
// The number of selected items, counted from the selection's stretches.
int ListSelCount(const SelectionList* list);
// True when any item is selected (without counting).
bool ListHasSelection(const SelectionList* list);
// Selected indices from 0; {-1} when nothing is selected.
std::vector<int> ListSelectedIndices(const SelectionList* list);
QString ListItemText(const SelectionList* list, int index);
int ListItemData(const SelectionList* list, int index);
int ListAddItem(SelectionList* list, const QString& text, int data);
int ListInsertItem(SelectionList* list, const QString& text, int index, int data);
void ListShiftItemData(SelectionList* list, int from, int to);
void ListSetSelected(SelectionList* list, int index, bool selected);
void ListSelectRange(SelectionList* list, bool selected, int first, int last);

}  // namespace kyd::shell
