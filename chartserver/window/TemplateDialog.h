// TemplateDialog: the template manager of a chart window. Lists the visible
// templates and lets the user load, store, copy, rename, move between the two
// kinds, import, export, remove and make a template the default. Cancel
// brings back the template files, the lists and the chart's look of the
// moment the dialog was opened.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "chartserver/model/TemplateDialogPort.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace kyd::chart {

class KydChart;

class TemplateDialogForm : public QDialog {
    Q_OBJECT
  public:
    explicit TemplateDialogForm(std::weak_ptr<KydChart> chart, QWidget* owner = nullptr);

    // Remembers the template files and the chart's look, writes the lists.
    void remember();
    // Rebuilds the list from the chart's templates.
    void refreshList();
    KydTemplatePtr selected() const { return selected_; }

  protected:
    void changeEvent(QEvent* event) override;
    void reject() override;
    void accept() override;

  private:
    std::shared_ptr<KydChart> chart() const { return chart_.lock(); }
    void select(const KydTemplatePtr& tpl);
    void listSelectionChanged();
    void nameChanged();
    void moveToKind(std::int32_t type);
    void loadTemplate();
    void saveTemplate();
    void saveAsNew();
    void copyTemplate();
    void removeTemplate();
    void setDefault();
    void exportTemplate();
    void importTemplate();
    void restore();
    // Runs a command; what it throws becomes a notice.
    template <class F>
    void guarded(F&& f);

    std::weak_ptr<KydChart> chart_;
    KydTemplatePtr selected_;
    bool filling_ = false;
    QListWidget* list_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* descriptionBox_ = nullptr;
    QRadioButton* defaultOption_ = nullptr;
    QRadioButton* additionalOption_ = nullptr;
    QPushButton *load_ = nullptr, *addNew_ = nullptr, *copy_ = nullptr, *import_ = nullptr,
                *save_ = nullptr, *remove_ = nullptr, *default_ = nullptr, *export_ = nullptr;
    // What Cancel restores: template files of each kind, the chart's look,
    // and the templates with their fields and the current one.
    std::unique_ptr<QTemporaryDir> backup_;
    struct Kept {
        KydTemplatePtr tpl;
        std::string name, description;
        std::int32_t type = -1, dimension = 0;
        bool automatic = true, visible = true;
    };
    std::vector<Kept> kept_;
    KydTemplatePtr keptCurrent_;
};

class KydTemplateDialogObject : public KydTemplateDialog {
  public:
    ~KydTemplateDialogObject() override;
    void* interfacePointer(const com::Guid& iid) noexcept override;

    KydChartPtr Parent() override;
    void setParent(KydChartPtr parent) override;
    bool Visible() override;
    void setVisible(bool value) override;
    void Show() override { setVisible(true); }
    void Hide() override { setVisible(false); }
    float Left() override;
    void setLeft(float value) override;
    float Top() override;
    void setTop(float value) override;
    void Terminate() override;

    TemplateDialogForm* form() const { return form_; }

  private:
    void ensureForm();

    std::weak_ptr<KydChart> parent_;
    QPointer<TemplateDialogForm> form_;
};

}  // namespace kyd::chart
