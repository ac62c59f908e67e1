// TemplateDialog: the template manager form and its object.
#include "chartserver/window/TemplateDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <filesystem>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydTemplateObject.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/WindowTexts.h"
#include "common/ini/IniObjects.h"

namespace kyd::chart {

namespace fs = std::filesystem;

namespace {

// Template dialogs exist where the program runs a widget application.
struct TemplateDialogInstaller {
    // The factory returns a dialog object only when the running application is a widget
    // application (a QApplication). A core-only or GUI-only application gets a null pointer, so
    // callers of the factory must check for one.
    TemplateDialogInstaller() {
        templateDialogFactory() = []() -> std::shared_ptr<KydTemplateDialog> {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                return std::make_shared<KydTemplateDialogObject>();
            return nullptr;
        };
    }
    // At static destruction the factory is reset to empty, so a later call finds no factory at
    // all.
    ~TemplateDialogInstaller() { templateDialogFactory() = {}; }
} installer;

// Moves a template file to its new place; nothing happens without a file.
void moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Nothing moves if either path is empty, the paths are equal, or the source is not a regular
    // file. Filesystem errors land in `ec` instead of throwing.
    if (from.empty() || to.empty() || from == to || !fs::is_regular_file(from, ec)) return;
    // The target's folder is created first, so a move into a folder that does not exist yet can
    // still succeed.
    fs::create_directories(fs::path(to).parent_path(), ec);
    fs::rename(from, to, ec);
    // If the rename fails, for example across file systems, the file is copied instead. The source
    // is removed only when copy_file reports success, so a failed copy leaves the file at its old
    // place.
    if (ec && fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
        fs::remove(from, ec);
}

// The folder of the template files of one kind; empty when there is none.
fs::path kindFolder(KydChart& chart, std::int32_t type) {
    // Default templates take their folder from the chart's main settings file; any other type uses
    // the additional settings file.
    const std::string settings =
        type == kydDefaultTemplate ? chart.ini()->Path() : chart.AdditionalIni()->Path();
    // A settings path "/a/b/x.ini" gives the folder "/a/b". An empty settings path gives an empty
    // path, which copyTemplateFiles treats as "no folder".
    return settings.empty() ? fs::path() : fs::path(settings).parent_path();
}

// Copies only the ".tee" files lying directly in `from`, with no subfolders, and overwrites
// same-named files in `to`. A missing or unreadable `from` yields an empty iteration, and copy
// errors are not reported.
void copyTemplateFiles(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (from.empty() || to.empty()) return;
    fs::create_directories(to, ec);
    for (const auto& e : fs::directory_iterator(from, ec))
        if (e.path().extension() == ".tee")
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing,
                          ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // This is a non-throwing check; an empty path counts as no file.
    return !path.empty() && fs::is_regular_file(path, ec);
}

QPushButton* button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // With autoDefault off, pressing Enter in one of the line edits does not trigger whichever
    // button last had the focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// --- the form ---

TemplateDialogForm::TemplateDialogForm(std::weak_ptr<KydChart> chart, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      chart_(std::move(chart)) {
    setObjectName("TemplateDialog");
    setTrText(this, "Templates");

    auto* templates = new QGroupBox(this);
    setTrText(templates, "Templates");
    templates->setObjectName("m_TemplatesFrame");
    list_ = new QListWidget(templates);
    list_->setObjectName("m_TemplatesList");
    // Because the list sorts by its text and not by collection order, refreshList stores each
    // item's collection position in Qt::UserRole.
    list_->setSortingEnabled(true);
    (new QVBoxLayout(templates))->addWidget(list_);

    auto* properties = new QGroupBox(this);
    properties->setObjectName("m_PropertiesFrame");
    setTrText(properties, "Template properties");
    auto* nameFrame = new QGroupBox(properties);
    setTrText(nameFrame, "Name");
    nameFrame->setObjectName("m_NameFrame");
    nameBox_ = new QLineEdit(nameFrame);
    nameBox_->setObjectName("m_NameBox");
    // Characters that have no place in a file name are swallowed.
    nameBox_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(R"([^\\*/?:|><]*)"), nameBox_));
    (new QVBoxLayout(nameFrame))->addWidget(nameBox_);
    auto* descriptionFrame = new QGroupBox(properties);
    setTrText(descriptionFrame, "Description");
    descriptionFrame->setObjectName("m_DescriptionFrame");
    descriptionBox_ = new QLineEdit(descriptionFrame);
    descriptionBox_->setObjectName("m_DescriptionBox");
    (new QVBoxLayout(descriptionFrame))->addWidget(descriptionBox_);
    auto* visibility = new QGroupBox(properties);
    visibility->setObjectName("m_VisibilityFrame");
    defaultOption_ = new QRadioButton(visibility);
    defaultOption_->setObjectName("m_DefaultOption");
    setTrText(defaultOption_, "Visible in every program (G)");
    additionalOption_ = new QRadioButton(visibility);
    additionalOption_->setObjectName("m_AdditionalOption");
    setTrText(additionalOption_, "Visible in only this program");
    auto* visibilityLayout = new QVBoxLayout(visibility);
    visibilityLayout->addWidget(defaultOption_);
    visibilityLayout->addWidget(additionalOption_);

    auto* operations = new QGroupBox(properties);
    operations->setObjectName("m_OperationsFrame");
    load_ = button(operations, "m_LoadButton");
    setTrText(load_, "&Load/Activate");
    setTrToolTip(load_, "Apply the settings of template to the chart");
    addNew_ = button(operations, "m_AddNewButton");
    setTrText(addNew_, "Save as &New");
    setTrToolTip(addNew_, "Save the chart settings in a new template");
    copy_ = button(operations, "m_CopyButton");
    setTrText(copy_, "&Copy");
    setTrToolTip(copy_, "Copy the selected template to a new template");
    import_ = button(operations, "m_ImportButton");
    setTrText(import_, "&Import");
    setTrToolTip(import_,
                 "Import the settings in a template file (*.tee) into the selected template");
    save_ = button(operations, "m_SaveButton");
    setTrText(save_, "&Save");
    setTrToolTip(save_, "Store the settings of the chart in the template");
    remove_ = button(operations, "m_RemoveButton");
    setTrText(remove_, "&Remove");
    setTrToolTip(remove_, "Remove the selected template");
    default_ = button(operations, "m_DefaultButton");
    setTrText(default_, "Set as &default");
    setTrToolTip(default_, "The selected template is activated at startup");
    export_ = button(operations, "m_ExportButton");
    setTrText(export_, "&Export");
    setTrToolTip(export_,
                 "Export the settings stored in the selected template to a template file (*.tee)");
    auto* grid = new QGridLayout(operations);
    int column = 0;
    for (auto* b : {load_, addNew_, copy_, import_}) grid->addWidget(b, 0, column++);
    column = 0;
    // The eight operation buttons form two rows of four, in the order they were created.
    for (auto* b : {save_, remove_, default_, export_}) grid->addWidget(b, 1, column++);

    auto* propertiesLayout = new QVBoxLayout(properties);
    propertiesLayout->addWidget(nameFrame);
    propertiesLayout->addWidget(descriptionFrame);
    propertiesLayout->addWidget(visibility);
    propertiesLayout->addWidget(operations);

    auto* cancel = button(this, "m_CancelButton");
    setTrText(cancel, "Cancel");
    setTrToolTip(cancel, "Undo all changes you made in this window");
    auto* ok = button(this, "m_OkButton");
    setTrText(ok, "Ok");
    setTrToolTip(ok, "Apply all changes and close this window");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(ok);

    auto* right = new QVBoxLayout;
    right->addWidget(properties);
    right->addLayout(bottom);
    auto* main = new QHBoxLayout(this);
    main->addWidget(templates, 1);
    main->addLayout(right, 2);
    // The dialog takes the size its contents need and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(list_, &QListWidget::currentItemChanged, this, [this] { listSelectionChanged(); });
    connect(nameBox_, &QLineEdit::textEdited, this, [this] { nameChanged(); });
    // textEdited fires only on user edits. Each keystroke writes the whole text to the selected
    // template at once.
    connect(descriptionBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!filling_ && selected_) selected_->setDescription(text.toStdString());
    });
    // `clicked` fires only on user clicks, so checking a radio button from code in select() does
    // not move any file.
    connect(defaultOption_, &QRadioButton::clicked, this,
            [this] { moveToKind(kydDefaultTemplate); });
    connect(additionalOption_, &QRadioButton::clicked, this,
            [this] { moveToKind(kydAdditionalTemplate); });
    connect(load_, &QPushButton::clicked, this, [this] { loadTemplate(); });
    connect(addNew_, &QPushButton::clicked, this, [this] { saveAsNew(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyTemplate(); });
    connect(import_, &QPushButton::clicked, this, [this] { importTemplate(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveTemplate(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeTemplate(); });
    connect(default_, &QPushButton::clicked, this, [this] { setDefault(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportTemplate(); });
    // Cancel goes through reject(), which restores the state taken by remember(). Ok goes through
    // accept(), which saves the template files.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
}

// Locks the weak chart and runs nothing if the chart is gone or terminated. The busy cursor lasts
// for the call. Only std::exception is turned into a notice; other exception types propagate to
// the caller.
template <class F>
void TemplateDialogForm::guarded(F&& f) {
    auto c = chart();
    if (!c || c->isTerminated()) return;
    try {
        BusyCursor busy;
        f(*c);
    } catch (const std::exception& e) {
        notice(e.what());
    }
}

void TemplateDialogForm::remember() {
    guarded([&](KydChart& c) {
        // Each call replaces the backup with a fresh temporary folder. The previous QTemporaryDir
        // is deleted with its contents when the unique_ptr releases it.
        backup_ = std::make_unique<QTemporaryDir>();
        const fs::path root = backup_->path().toStdString();
        // Each kind's files go into a subfolder of the backup named by the decimal value of its
        // type constant. restore() uses the same names to copy them back.
        for (std::int32_t type : {kydDefaultTemplate, kydAdditionalTemplate})
            copyTemplateFiles(kindFolder(c, type), root / std::to_string(type));
        std::string error;
        c.TChart()->exportLayout((root / "chart.tee").string(), true, error);
        kept_.clear();
        // Keeps every template object of collection -1 together with its fields. restore() sets
        // these fields back on the same objects rather than creating new ones.
        for (const auto& t : c.TemplateCollection(-1))
            kept_.push_back({t, t->Name(), t->Description(), t->TemplateType(),
                             t->PositionDimension(), t->AutoSelectPositionDimension(),
                             t->Visible()});
        keptCurrent_ = c.Template("", -1);
        c.SaveTemplateFiles(-1);
        // The selection falls back to the chart's current template when there is none or the
        // selected one no longer exists.
        if (!selected_ || !selected_->Exists()) selected_ = keptCurrent_;
    });
}

void TemplateDialogForm::restore() {
    guarded([&](KydChart& c) {
        // If remember() never ran there is no backup, and nothing is restored.
        if (!backup_) return;
        const fs::path root = backup_->path().toStdString();
        // Backed-up files are copied over the current ones. A file created while the dialog was
        // open is not removed by this copy.
        for (std::int32_t type : {kydDefaultTemplate, kydAdditionalTemplate})
            copyTemplateFiles(root / std::to_string(type), kindFolder(c, type));
        std::string error;
        // The layout is imported only if remember() managed to export it.
        if (fileExists((root / "chart.tee").string()))
            c.TChart()->importLayout((root / "chart.tee").string(), error);
        // The templates as they were, under their old names and kinds.
        c.RemoveTemplateFiles(-1);
        for (const auto& k : kept_) {
            k.tpl->setName(k.name);
            k.tpl->setDescription(k.description);
            k.tpl->setTemplateType(k.type);
            k.tpl->setPositionDimension(k.dimension);
            k.tpl->setAutoSelectPositionDimension(k.automatic);
            k.tpl->setVisible(k.visible);
            // Only templates of the concrete KydTemplateObject type are re-added through
            // addWithinKind.
            if (auto* object = dynamic_cast<KydTemplateObject*>(k.tpl.get()))
                object->addWithinKind();
        }
        c.SaveTemplateFiles(-1);
        // The template that was current when the dialog opened becomes current again, under its
        // restored name.
        if (keptCurrent_) c.setTemplate(keptCurrent_, keptCurrent_->Name());
        selected_ = c.Template("", -1);
        c.Refresh();
    });
}

void TemplateDialogForm::refreshList() {
    auto c = chart();
    if (!c) return;
    // While filling_ is set, the signals raised by clear() and by adding items are ignored by
    // listSelectionChanged and nameChanged.
    filling_ = true;
    list_->clear();
    const auto current = c->Template("", -1);
    const auto fallback = c->DefaultTemplate();
    const auto all = c->TemplateCollection(-1);
    QListWidgetItem* chosen = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& t = all[i];
        // Hidden templates get no entry but still use up their index, because the stored position
        // counts over the whole collection.
        if (!t->Visible()) continue;
        QString text = QString::fromStdString(t->Name());
        if (t->TemplateType() == kydDefaultTemplate) text += " (G)";
        if (t == current) text += " " + trText("(Active)");
        // A default-kind template "Std" that is both active and default shows as "Std (G) (Active)
        // (Default)", with the last two markers translated.
        if (t == fallback) text += " " + trText("(Default)");
        auto* item = new QListWidgetItem(text, list_);
        // The position is stored 1-based because toInt() on an item without data yields 0. A 0
        // then falls outside the accepted range in listSelectionChanged.
        item->setData(Qt::UserRole, static_cast<int>(i + 1));
        if (t == selected_) chosen = item;
    }
    std::error_code ec;
    const std::string additional = c->AdditionalIni()->Path();
    // The additional-kind option needs an existing additional settings file. nameChanged may
    // narrow this further.
    additionalOption_->setEnabled(!additional.empty() && fs::exists(additional, ec));
    filling_ = false;
    // filling_ is cleared before this point, so a change of current item reaches
    // listSelectionChanged and fills the boxes. When the selected template has no entry (hidden or
    // null), select() is called directly so the boxes still match it.
    if (chosen)
        list_->setCurrentItem(chosen);
    else
        select(selected_);
}

void TemplateDialogForm::listSelectionChanged() {
    if (filling_) return;
    auto c = chart();
    auto* item = list_->currentItem();
    if (!c || !item) return;
    const auto all = c->TemplateCollection(-1);
    const int position = item->data(Qt::UserRole).toInt();
    // A position outside 1..size, such as 0 for missing data or a stale index after the collection
    // shrank, is ignored.
    if (position >= 1 && static_cast<std::size_t>(position) <= all.size())
        select(all[static_cast<std::size_t>(position - 1)]);
}

void TemplateDialogForm::select(const KydTemplatePtr& tpl) {
    selected_ = tpl;
    auto c = chart();
    // setText on the boxes runs with filling_ set, so it cannot count as a rename in nameChanged.
    filling_ = true;
    nameBox_->setText(tpl ? QString::fromStdString(tpl->Name()) : QString());
    descriptionBox_->setText(tpl ? QString::fromStdString(tpl->Description()) : QString());
    // With no template the radio buttons keep their last state; nameChanged then disables the
    // boxes and buttons.
    if (tpl) {
        defaultOption_->setChecked(tpl->TemplateType() == kydDefaultTemplate);
        additionalOption_->setChecked(tpl->TemplateType() == kydAdditionalTemplate);
    }
    filling_ = false;
    // Called with filling_ cleared, so the enabled states are recomputed for the new selection.
    // The name box now equals the name, so no rename follows.
    nameChanged();
}

void TemplateDialogForm::nameChanged() {
    if (filling_) return;
    auto c = chart();
    const bool have = c && selected_;
    // Without a chart or a selection, every operation except "Save as New" is disabled, along with
    // both text boxes.
    for (auto* w : {load_, copy_, import_, save_, remove_, default_, export_}) w->setEnabled(have);
    nameBox_->setEnabled(have);
    descriptionBox_->setEnabled(have);
    if (!have) return;
    guarded([&](KydChart& chart) {
        // The default-or-additional choice is offered only while "DefaultTemplatesVisible" allows
        // it. A missing item, or any lookup that throws, leaves it on. A number turns it off only
        // when it is 0. A string turns it off only when it reads "False" in any letter case after
        // trimming.
        bool switchOn = true;
        try {
            const com::Variant v =
                chart.AdditionalIni()->Section("Common")->Item("DefaultTemplatesVisible")->Value();
            if (v.isNumeric()) switchOn = v.toDouble() != 0;
            if (v.isString()) switchOn = !equalsNoCase(trimmed(v.toString()), "False");
        } catch (...) {
        }
        const std::string typed = nameBox_->text().toStdString();
        // Tells whether another template of the given type already exists under the typed name.
        auto taken = [&](std::int32_t type) {
            auto t = chart.Template(typed, type);
            return t->Exists() && t != selected_;
        };
        std::error_code ec;
        const std::string additional = chart.AdditionalIni()->Path();
        const bool hasAdditional = !additional.empty() && fs::exists(additional, ec);
        const bool isProtected = selected_->Protected();
        // A kind can be chosen only for an unprotected template while the switch is on, and only
        // if the template already is that kind or the typed name is free in it. The additional
        // kind also needs the additional settings file to exist.
        additionalOption_->setEnabled(
            !isProtected && hasAdditional && switchOn &&
            (selected_->TemplateType() == kydAdditionalTemplate || !taken(kydAdditionalTemplate)));
        defaultOption_->setEnabled(
            !isProtected && switchOn &&
            (selected_->TemplateType() == kydDefaultTemplate || !taken(kydDefaultTemplate)));
        // Load, Set as default and Export need the template's file on disk. Copy is always
        // offered.
        const bool file = fileExists(selected_->File());
        load_->setEnabled(file);
        default_->setEnabled(file);
        export_->setEnabled(file);
        copy_->setEnabled(true);
        save_->setEnabled(!isProtected);
        import_->setEnabled(!isProtected);
        // The active template cannot be removed; removeTemplate repeats this check.
        remove_->setEnabled(!isProtected && selected_ != chart.Template("", -1));
        // A protected template keeps its name and file.
        nameBox_->setReadOnly(isProtected);

        // A blank name changes nothing further: no rename and no change of colour.
        if (trimmed(typed).empty()) return;
        QPalette palette = nameBox_->palette();
        // A name already used by another template of the same kind turns red and is not applied.
        // Differing only in letter case from the template's own name skips the check, so "Std"
        // typed as "STD" is renamed to "STD".
        if (!equalsNoCase(typed, selected_->Name()) && taken(selected_->TemplateType())) {
            palette.setColor(QPalette::Text, Qt::red);
            nameBox_->setPalette(palette);
            return;
        }
        // The description box's text colour serves as the normal colour and undoes an earlier red.
        palette.setColor(QPalette::Text, descriptionBox_->palette().color(QPalette::Text));
        nameBox_->setPalette(palette);
        if (isProtected || typed == selected_->Name()) return;
        // The file path is taken before and after setName, and moveFile carries the file from one
        // to the other. If both are equal, nothing moves.
        const std::string old = selected_->File();
        selected_->setName(typed);
        moveFile(old, selected_->File());
        // refreshList ends in select(), whose setText puts the cursor at the end of the name box.
        // The typed position is therefore put back afterwards. That select() sees the name
        // unchanged, so the recursion stops there.
        const int position = nameBox_->cursorPosition();
        refreshList();
        nameBox_->setCursorPosition(position);
    });
}

void TemplateDialogForm::moveToKind(std::int32_t type) {
    // Protected templates, a missing selection, or the kind it already has leave everything as it
    // is.
    if (!selected_ || selected_->Protected() || selected_->TemplateType() == type) return;
    const std::string old = selected_->File();
    selected_->setTemplateType(type);
    moveFile(old, selected_->File());
    refreshList();
}

void TemplateDialogForm::loadTemplate() {
    guarded([&](KydChart&) { selected_->Load(true); });
    // The list is rebuilt even when the command threw, so the markers still match the chart.
    refreshList();
}

void TemplateDialogForm::saveTemplate() {
    guarded([&](KydChart&) { selected_->Save(true, true); });
    refreshList();
}

void TemplateDialogForm::saveAsNew() {
    guarded([&](KydChart& c) {
        auto t = std::make_shared<KydTemplateObject>();
        // The new template is attached to this chart, added, and saved at once. It becomes the
        // selection, so the rebuilt list highlights it.
        t->setParent(std::dynamic_pointer_cast<KydChart>(c.shared_from_this()));
        t->Add();
        t->Save(true, true);
        selected_ = t;
    });
    refreshList();
}

void TemplateDialogForm::copyTemplate() {
    guarded([&](KydChart& c) {
        auto from = selected_;
        auto t = std::make_shared<KydTemplateObject>();
        t->setTemplateType(from->TemplateType());
        t->setParent(std::dynamic_pointer_cast<KydChart>(c.shared_from_this()));
        t->setName(from->Name());
        t->setDescription(from->Name());
        t->Add();
        selected_ = t;
        // The new template takes over the source's file only when that file exists on disk.
        if (fileExists(from->File())) t->setFile(com::Variant(from->File()));
    });
    refreshList();
}

void TemplateDialogForm::removeTemplate() {
    guarded([&](KydChart& c) {
        // Matches the enabling rule of the Remove button, so a shortcut cannot bypass it.
        if (selected_ == c.Template("", -1) || selected_->Protected()) return;
        int row = list_->currentRow();
        // The list keeps the same row, which after removal holds the next entry. Removing the last
        // row moves one up: with 5 rows, removing row 4 selects row 3. If the list ends up empty,
        // row -1 is skipped and the default template stays selected.
        if (row == list_->count() - 1) --row;
        selected_->Remove();
        selected_ = c.DefaultTemplate();
        refreshList();
        if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
    });
}

void TemplateDialogForm::setDefault() {
    // The list is rebuilt so the "(Default)" marker moves to the new default.
    guarded([&](KydChart& c) { c.setDefaultTemplate(selected_); });
    refreshList();
}

void TemplateDialogForm::exportTemplate() {
    // Matches the Export button's rule: there is nothing to export without a file on disk.
    if (!selected_ || !fileExists(selected_->File())) return;
    const QString target = QFileDialog::getSaveFileName(this, trText("Export"), QString(),
                                                        trText("Template files (*.tee)"));
    // Cancelled: nothing is written.
    if (target.isEmpty()) return;
    std::error_code ec;
    // An existing target is overwritten. On failure the notice names the target and the system's
    // message.
    fs::copy_file(selected_->File(), target.toStdString(), fs::copy_options::overwrite_existing,
                  ec);
    if (ec)
        notice(trText("The template cannot be exported to '%1': %2")
                   .arg(target, QString::fromStdString(ec.message()))
                   .toStdString());
}

void TemplateDialogForm::importTemplate() {
    if (!selected_ || selected_->Protected()) return;
    const QString source = QFileDialog::getOpenFileName(this, trText("Import"), QString(),
                                                        trText("Template files (*.tee)"));
    if (source.isEmpty()) return;
    // The chosen file is handed to the selected template through setFile; the list is then
    // rebuilt.
    guarded([&](KydChart&) { selected_->setFile(com::Variant(source.toStdString())); });
    refreshList();
}

void TemplateDialogForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The texts in the language now chosen; the list marks its entries anew.
        retranslateTree(this);
        // The list is not rebuilt while the chart is gone or a fill is in progress.
        if (auto c = chart(); c && !c->isTerminated() && !filling_) refreshList();
        return;
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && selected_) {
        // Each time the dialog becomes the active window, the selected template is made the
        // chart's current template again under its own name.
        guarded([&](KydChart& c) { c.setTemplate(selected_, selected_->Name()); });
        refreshList();
    }
}

void TemplateDialogForm::accept() {
    // The template files are saved before the dialog closes, then the owner window gets the focus
    // back.
    guarded([&](KydChart& c) { c.SaveTemplateFiles(-1); });
    QDialog::accept();
    if (auto* owner = parentWidget()) owner->activateWindow();
}

void TemplateDialogForm::reject() {
    // Escape also ends in reject(), so closing that way restores the remembered state too.
    restore();
    QDialog::reject();
    if (auto* owner = parentWidget()) owner->activateWindow();
}

// --- the object ---

KydTemplateDialogObject::~KydTemplateDialogObject() {
    // Terminate runs only while an application object exists, since hiding and deferred deletion
    // need one.
    if (QCoreApplication::instance()) Terminate();
}

void* KydTemplateDialogObject::interfacePointer(const com::Guid& iid) noexcept {
    // Only this interface's IID is answered here; every other IID goes to Object.
    if (iid == IID) return static_cast<KydTemplateDialog*>(this);
    return Object::interfacePointer(iid);
}

KydChartPtr KydTemplateDialogObject::Parent() { return parent_.lock(); }

void KydTemplateDialogObject::setParent(KydChartPtr parent) {
    parent_ = std::dynamic_pointer_cast<KydChart>(parent);
}

void KydTemplateDialogObject::ensureForm() {
    if (form_) return;
    QWidget* owner = nullptr;
    // The form is parented to the chart window's form when that window exists; otherwise it has no
    // parent.
    if (auto chart = parent_.lock())
        if (auto* window = dynamic_cast<ChartWindowObject*>(chart->chartWindowIfAny().get()))
            owner = window->form();
    form_ = new TemplateDialogForm(parent_, owner);
}

// form_ is a QPointer, so it reads null once the form is deleted and Visible then reports false.
bool KydTemplateDialogObject::Visible() { return form_ && form_->isVisible(); }

void KydTemplateDialogObject::setVisible(bool value) {
    if (!value) {
        if (form_) form_->hide();
        return;
    }
    ensureForm();
    // Showing an already visible dialog does nothing, so the backup from its first showing is not
    // overwritten.
    if (form_->isVisible()) return;
    // The snapshot is taken before the list is filled and the form shown. Cancel returns to
    // exactly this point.
    form_->remember();
    form_->refreshList();
    form_->show();
}

float KydTemplateDialogObject::Left() {
    // Pixels are converted to twips. If twipsPerPixel() returned 15, x = 100 would give 1500.
    return form_ ? static_cast<float>(form_->x() * twipsPerPixel()) : 0.0f;
}

void KydTemplateDialogObject::setLeft(float value) {
    ensureForm();
    // The inverse conversion truncates. With 15 twips per pixel, 1507 twips becomes 100 px.
    form_->move(static_cast<int>(value / twipsPerPixel()), form_->y());
}

float KydTemplateDialogObject::Top() {
    return form_ ? static_cast<float>(form_->y() * twipsPerPixel()) : 0.0f;
}

void KydTemplateDialogObject::setTop(float value) {
    ensureForm();
    form_->move(form_->x(), static_cast<int>(value / twipsPerPixel()));
}

void KydTemplateDialogObject::Terminate() {
    if (!form_) return;
    form_->hide();
    // Deletion is deferred to the event loop. form_ is cleared at once, so a later call builds a
    // new form.
    form_->deleteLater();
    form_ = nullptr;
}

}  // namespace kyd::chart
