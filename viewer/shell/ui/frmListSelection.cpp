// The list-selection dialog.
#include "viewer/shell/ui/frmListSelection.h"

#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::shell {

namespace {
// Twips to pixels at the usual 15 twips a pixel.
int px(int twips) { return twips / 15; }
}  // namespace

frmListSelection::frmListSelection(QWidget* parent) : QDialog(parent) {
    setObjectName("frmListSelection");
    setWindowTitle("Select Item");
    // The dialog is 3030 by 3915 twips, which is 202 by 261 pixels.
    setFixedSize(px(3030), px(3915));

    lstItem = new QListWidget(this);
    lstItem->setObjectName("lstItem");
    lstItem->setSelectionMode(QAbstractItemView::SingleSelection);
    lstItem->setGeometry(px(100), px(120), px(2800), px(2790));
    // The two lists share one place. setMultiSelect shows one of them: single selection or
    // extended selection.
    lstItemM = new QListWidget(this);
    lstItemM->setObjectName("lstItemM");
    lstItemM->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstItemM->setGeometry(px(100), px(120), px(2800), px(2790));

    cmdBack = new QPushButton("< &Back", this);
    cmdBack->setObjectName("cmdBack");
    cmdBack->setGeometry(px(120), px(3240), px(900), px(400));
    cmdNext = new QPushButton("&Next >", this);
    cmdNext->setObjectName("cmdNext");
    cmdNext->setGeometry(px(1050), px(3240), px(900), px(400));
    // Next is the default button, so Enter accepts the choice.
    cmdNext->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(px(2000), px(3240), px(900), px(400));

    // Each selection change enables or disables Next through listClicked.
    connect(lstItem, &QListWidget::itemSelectionChanged, this, [this] { listClicked(lstItem); });
    connect(lstItemM, &QListWidget::itemSelectionChanged, this, [this] { listClicked(lstItemM); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The dialog starts in single selection with a choice required, so Next stays off until an
    // item is picked.
    setMultiSelect(false);
    atLeastOne_ = true;
    cmdNext->setEnabled(false);
    direction_ = 0;
    kyd::translation::TranslateForm(this);
    // The title is set after TranslateForm, with its own translated text.
    setWindowTitle(QString::fromStdString(kyd::translation::TranslateStr("Select item")));
}

void frmListSelection::setMultiSelect(bool multi) {
    multiSelect_ = multi;
    // lstRef is the list that addItem fills and cmdNext_Click reads, so the mode must be set
    // before items are added.
    lstRef = multi ? lstItemM : lstItem;
    lstItemM->setVisible(multi);
    lstItem->setVisible(!multi);
}

void frmListSelection::setAtLeastOne(bool atLeastOne) {
    atLeastOne_ = atLeastOne;
    // When no choice is required, Next is enabled at once.
    cmdNext->setEnabled(!atLeastOne);
}

void frmListSelection::addItem(const std::string& text) {
    lstRef->addItem(QString::fromStdString(text));
}

void frmListSelection::listClicked(QListWidget* list) {
    cmdNext->setEnabled(!atLeastOne_ || !list->selectedItems().isEmpty());
}

void frmListSelection::cmdNext_Click() {
    // The selected texts are joined with commas in row order. Rows "A" and "C" give "A,C".
    strSelected.clear();
    for (int row = 0; row < lstRef->count(); ++row) {
        QListWidgetItem* item = lstRef->item(row);
        if (!item->isSelected()) continue;
        if (!strSelected.empty()) strSelected += ',';
        strSelected += item->text().toStdString();
    }
    // The direction tells the caller where to go: 1 is next, -1 is back and 0 is cancel.
    direction_ = 1;
    hide();
    done(QDialog::Accepted);
}

void frmListSelection::cmdBack_Click() {
    direction_ = -1;
    hide();
    done(QDialog::Rejected);
}

void frmListSelection::cmdCancel_Click() {
    direction_ = 0;
    hide();
    done(QDialog::Rejected);
}

// Escape or closing the window counts as cancel, with direction 0.
void frmListSelection::reject() {
    direction_ = 0;
    QDialog::reject();
}

}  // namespace kyd::shell
