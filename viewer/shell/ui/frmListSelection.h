// The list-selection dialog: one page of a wizard, a list of items to choose from (one or
// several) with Back, Next and Cancel.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <string>

namespace kyd::shell {

class frmListSelection : public QDialog {
    Q_OBJECT
public:
    explicit frmListSelection(QWidget* parent = nullptr);

    // The current selection of the active list: the selected items' texts in list order,
    // joined by ","; set when Next is pressed.
    std::string strSelected;
    // The active list: lstItemM when MultiSelect is set, else lstItem.
    QListWidget* lstRef = nullptr;

    // The button that left the dialog the last time: 1 Next, -1 Back, 0 Cancel (also for
    // closing the window).
    std::int16_t funDirection() const { return direction_; }

    bool MultiSelect() const { return multiSelect_; }
    void setMultiSelect(bool multi);
    bool AtLeastOne() const { return atLeastOne_; }
    void setAtLeastOne(bool atLeastOne);

    // Adds an item to the active list.
    void addItem(const std::string& text);

    // The buttons' actions (also callable directly).
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();

    QListWidget* lstItem;
    QListWidget* lstItemM;
    QPushButton* cmdBack;
    QPushButton* cmdNext;
    QPushButton* cmdCancel;

    // Escape and the window frame: Cancel.
    void reject() override;

private:
    void listClicked(QListWidget* list);

    std::int16_t direction_ = 0;
    bool multiSelect_ = false;
    bool atLeastOne_ = true;
};

}  // namespace kyd::shell
