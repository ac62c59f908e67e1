// The chart window's companions: boxes, editor, series list, button bar, help.
#include "chartserver/window/CompanionWindows.h"

#include <QCheckBox>
#include <QColorDialog>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>

#include "chartserver/control/ChartControl.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/window/ControlSurface.h"
#include "chartserver/window/WindowTexts.h"
#include "common/qt/WinHelp.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/Variant.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart {

using chartctl::ChartControl;

namespace {

ChartControl* controlOf(KydChart& chart) {
    auto surface = std::dynamic_pointer_cast<ControlSurface>(chart.TChart());
    return surface ? surface->control() : nullptr;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Marks a text as a key of the language file where it is kept for later
// translation (tables of texts); trText() translates it where it is shown.
constexpr const char* trKey(const char* key) { return key; }

// A companion window whose texts follow a change of language: the texts set
// with setTrText come back in the new language, and `retranslateMore` puts the
// texts the window composes itself (list entries).
class CompanionDialog : public QDialog {
  public:
    using QDialog::QDialog;
    std::function<void()> retranslateMore;

  protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::LanguageChange) return;
        retranslateTree(this);
        if (retranslateMore) retranslateMore();
    }
};

QLabel* trLabel(QWidget* parent, const char* key) {
    auto* label = new QLabel(parent);
    setTrText(label, key);
    return label;
}

// A companion window of a chart window, made once and then shown again.
template <class Make>
QDialog* companion(QWidget* parent, const char* name, Make make) {
    if (auto* existing = parent->findChild<QDialog*>(name)) return existing;
    auto* dialog = new CompanionDialog(parent, Qt::Tool);
    dialog->setObjectName(name);
    make(dialog);
    return dialog;
}

void present(QDialog* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// A limit typed in the editor: a date on a date axis, else a number.
bool readLimit(const QString& text, bool dateAxis, double& value) {
    if (dateAxis) {
        vitrum::DateTimeX d;
        d.setValue(text.trimmed().toStdString());
        value = d.vbDate();
        return !d.isEmpty();
    }
    return com::parseNumber(text.trimmed().toStdString(), value);
}

QString limitText(const chartctl::ChartAxis& axis, double value) {
    return axis.isDateTime() ? chartctl::formatDateValue(value, "yyyy mmm dd hh:mm")
                             : QString::number(value, 'g', 10);
}

}  // namespace

// --- boxes ---

std::string LineEditBox::text() const {
    return edit_ ? edit_->text().toStdString() : std::string();
}

void LineEditBox::setText(const std::string& text) {
    // What the user is typing stays until it is applied (Enter or leaving the box).
    if (edit_ && !(edit_->hasFocus() && edit_->isModified())) edit_->setText(q(text));
}

void LineEditBox::setTextColor(std::uint32_t color) {
    color_ = color;
    if (!edit_) return;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, chartctl::colorFromBgr(color));
    edit_->setPalette(p);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    QSaveFile file(q(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// --- editor ---

void showChartEditor(KydChart& chart, QWidget* parent, int series) {
    ChartControl* control = controlOf(chart);
    if (!control) return;
    CompanionDialog dialog(parent);
    dialog.setObjectName("KydChartEditor");
    setTrText(&dialog, "Chart properties");
    auto* layout = new QVBoxLayout(&dialog);

    auto* texts = new QGroupBox(&dialog);
    setTrText(texts, "Titles");
    auto* textForm = new QFormLayout(texts);
    auto* header = new QPlainTextEdit(control->headerLines().join("\n"), texts);
    auto* footer = new QPlainTextEdit(control->footerLines().join("\n"), texts);
    header->setObjectName("header");
    footer->setObjectName("footer");
    header->setMaximumHeight(60);
    footer->setMaximumHeight(60);
    textForm->addRow(trLabel(texts, "Header"), header);
    textForm->addRow(trLabel(texts, "Footer"), footer);
    struct AxisRow {
        chartctl::ChartAxis axis;
        QLineEdit* title;
        QCheckBox* automatic = nullptr;
        QLineEdit *minimum = nullptr, *maximum = nullptr;
    };
    std::vector<AxisRow> axes;
    struct AxisNames {
        chartctl::AxisSide side;
        const char* title;
        const char* limits;  // null: the axis has no limit row
    };
    for (const auto& [side, name, limitsName] :
         {AxisNames{chartctl::AxisSide::Left, trKey("Left axis"), trKey("Left axis limits")},
          AxisNames{chartctl::AxisSide::Bottom, trKey("Bottom axis"), trKey("Bottom axis limits")},
          AxisNames{chartctl::AxisSide::Right, trKey("Right axis"), nullptr},
          AxisNames{chartctl::AxisSide::Top, trKey("Top axis"), nullptr}}) {
        AxisRow row{control->axis(side), nullptr};
        row.title = new QLineEdit(row.axis.title(), texts);
        textForm->addRow(trLabel(texts, name), row.title);
        if (limitsName) {
            auto* limits = new QWidget(texts);
            auto* h = new QHBoxLayout(limits);
            h->setContentsMargins(0, 0, 0, 0);
            row.automatic = new QCheckBox(limits);
            setTrText(row.automatic, "Automatic");
            row.automatic->setChecked(row.axis.automatic());
            row.minimum = new QLineEdit(limitText(row.axis, row.axis.minimum()), limits);
            row.maximum = new QLineEdit(limitText(row.axis, row.axis.maximum()), limits);
            h->addWidget(row.automatic);
            h->addWidget(row.minimum);
            h->addWidget(row.maximum);
            textForm->addRow(trLabel(texts, limitsName), limits);
        }
        axes.push_back(row);
    }
    auto* legend = new QCheckBox(texts);
    setTrText(legend, "Show legend");
    legend->setChecked(control->legendVisible());
    textForm->addRow(legend);
    layout->addWidget(texts);

    // Series: the chart's own series, each edited straight on the control.
    auto* seriesBox = new QGroupBox(&dialog);
    setTrText(seriesBox, "Series");
    auto* seriesForm = new QFormLayout(seriesBox);
    auto* which = new QComboBox(seriesBox);
    which->setObjectName("editedSeries");
    auto* title = new QLineEdit(seriesBox);
    auto* kind = new QComboBox(seriesBox);
    kind->setObjectName("seriesKind");
    auto kindName = [](int k) {
        return trText(chartctl::seriesTypeName(static_cast<chartctl::SeriesType>(k)));
    };
    for (int k = 0; k < chartctl::kSeriesTypeCount; ++k) kind->addItem(kindName(k));
    auto* colour = new QPushButton(seriesBox);
    setTrText(colour, "Colour...");
    auto* pen = new QDoubleSpinBox(seriesBox);
    pen->setRange(0.5, 20);
    auto* style = new QComboBox(seriesBox);
    style->setObjectName("pointStyle");
    static constexpr const char* kPointStyles[] = {
        trKey("Rectangle"),     trKey("Circle"),  trKey("Triangle"),
        trKey("Down triangle"), trKey("Cross"),   trKey("Diagonal cross"),
        trKey("Star"),          trKey("Diamond"), trKey("Small dot")};
    for (const char* s : kPointStyles) style->addItem(trText(s));
    auto* markers = new QCheckBox(seriesBox);
    setTrText(markers, "Show points");
    auto* visible = new QCheckBox(seriesBox);
    setTrText(visible, "Visible");
    seriesForm->addRow(trLabel(seriesBox, "Edit series"), which);
    seriesForm->addRow(trLabel(seriesBox, "Title"), title);
    seriesForm->addRow(trLabel(seriesBox, "Kind"), kind);
    seriesForm->addRow(trLabel(seriesBox, "Colour"), colour);
    seriesForm->addRow(trLabel(seriesBox, "Pen width"), pen);
    seriesForm->addRow(trLabel(seriesBox, "Point style"), style);
    dialog.retranslateMore = [&] {
        for (int k = 0; k < kind->count(); ++k) kind->setItemText(k, kindName(k));
        for (int i = 0; i < style->count(); ++i) style->setItemText(i, trText(kPointStyles[i]));
    };
    seriesForm->addRow(markers);
    seriesForm->addRow(visible);
    layout->addWidget(seriesBox);
    std::vector<int> indexes;
    for (const auto& s : chart.SeriesCollection()) {
        const int t = s->findControlSeries();
        if (t < 0) continue;
        indexes.push_back(t);
        which->addItem(control->series(t).title());
    }
    seriesBox->setEnabled(!indexes.empty());
    bool loading = false;
    auto current = [&]() -> chartctl::ChartSeries {
        const int i = which->currentIndex();
        return i >= 0 && i < static_cast<int>(indexes.size())
                   ? control->series(indexes[static_cast<std::size_t>(i)])
                   : chartctl::ChartSeries();
    };
    auto load = [&] {
        loading = true;
        auto s = current();
        title->setText(s.title());
        kind->setCurrentIndex(static_cast<int>(s.type()));
        pen->setValue(s.penWidth());
        style->setCurrentIndex(static_cast<int>(s.pointStyle()));
        markers->setChecked(s.pointsVisible());
        visible->setChecked(s.isVisible());
        loading = false;
    };
    auto store = [&] {
        if (loading) return;
        auto s = current();
        if (!s.isValid()) return;
        s.setTitle(title->text());
        s.setType(static_cast<chartctl::SeriesType>(kind->currentIndex()));
        s.setPenWidth(pen->value());
        s.setPointStyle(static_cast<chartctl::PointStyle>(style->currentIndex()));
        s.setPointsVisible(markers->isChecked());
        s.setVisible(visible->isChecked());
        which->setItemText(which->currentIndex(), title->text());
    };
    QObject::connect(which, &QComboBox::currentIndexChanged, &dialog, [&](int) { load(); });
    QObject::connect(title, &QLineEdit::textEdited, &dialog, [&] { store(); });
    QObject::connect(kind, &QComboBox::currentIndexChanged, &dialog, [&](int) { store(); });
    QObject::connect(pen, &QDoubleSpinBox::valueChanged, &dialog, [&](double) { store(); });
    QObject::connect(style, &QComboBox::currentIndexChanged, &dialog, [&](int) { store(); });
    QObject::connect(markers, &QCheckBox::toggled, &dialog, [&](bool) { store(); });
    QObject::connect(visible, &QCheckBox::toggled, &dialog, [&](bool) { store(); });
    QObject::connect(colour, &QPushButton::clicked, &dialog, [&] {
        auto s = current();
        const QColor c = QColorDialog::getColor(s.color(), &dialog);
        if (c.isValid()) s.setColor(c);
    });
    // Opened on one series (a double-click on its legend entry): that one is shown.
    if (const auto at = std::find(indexes.begin(), indexes.end(), series); at != indexes.end())
        which->setCurrentIndex(static_cast<int>(at - indexes.begin()));
    if (!indexes.empty()) load();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return;

    control->setHeaderLines(header->toPlainText().split('\n'));
    control->setFooterLines(footer->toPlainText().split('\n'));
    for (auto& row : axes) {
        row.axis.setTitle(row.title->text());
        if (!row.automatic) continue;
        if (row.automatic->isChecked()) {
            row.axis.setAutomatic(true);
            continue;
        }
        double lo = 0, hi = 0;
        if (readLimit(row.minimum->text(), row.axis.isDateTime(), lo)) row.axis.setMinimum(lo);
        if (readLimit(row.maximum->text(), row.axis.isDateTime(), hi)) row.axis.setMaximum(hi);
    }
    control->setLegendVisible(legend->isChecked());
    chart.RefreshTextBoxes();
}

// --- series list ---

void showSeriesList(KydChart& chart, QWidget* parent) {
    ChartControl* control = controlOf(chart);
    if (!control) return;
    std::weak_ptr<KydChart> weak = std::dynamic_pointer_cast<KydChart>(chart.shared_from_this());
    auto* dialog = companion(parent, "KydSeriesListWindow", [&](QDialog* d) {
        setTrText(d, "Series");
        auto* layout = new QVBoxLayout(d);
        auto* list = new QListWidget(d);
        list->setObjectName("seriesList");
        layout->addWidget(list);
        auto fill = [list, control, weak] {
            auto c = weak.lock();
            if (!c || c->isTerminated()) return;
            QSignalBlocker block(list);
            list->clear();
            for (const auto& s : c->SeriesCollection()) {
                const int t = s->findControlSeries();
                if (t < 0) continue;
                const chartctl::ChartSeries series = control->series(t);
                QString text = series.title();
                if (series.count() > 0 && series.nullCount() == series.count())
                    text += " " + trText("(no values)");
                auto* item = new QListWidgetItem(text, list);
                item->setData(Qt::UserRole, t);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(control->series(t).isVisible() ? Qt::Checked : Qt::Unchecked);
            }
        };
        QObject::connect(control, &ChartControl::seriesListChanged, list, fill);
        QObject::connect(list, &QListWidget::itemChanged, list, [control](QListWidgetItem* item) {
            control->series(item->data(Qt::UserRole).toInt())
                .setVisible(item->checkState() == Qt::Checked);
        });
        fill();
        d->resize(220, 300);
    });
    present(dialog);
}

// --- button bar ---

void showButtonBar(KydChart& chart, QWidget* parent) {
    ChartControl* control = controlOf(chart);
    if (!control) return;
    std::weak_ptr<KydChart> weak = std::dynamic_pointer_cast<KydChart>(chart.shared_from_this());
    auto* dialog = companion(parent, "KydButtonBar", [&](QDialog* d) {
        setTrText(d, "Chart");
        auto* row = new QHBoxLayout(d);
        // A button named by its English text.
        auto add = [&](const char* key, auto action) {
            auto* b = new QToolButton(d);
            setTrText(b, key);
            b->setObjectName(key);
            QObject::connect(b, &QToolButton::clicked, d, action);
            row->addWidget(b);
            return b;
        };
        add(trKey("Zoom in"), [control] { control->zoomPercent(150); });
        add(trKey("Zoom out"), [control] { control->zoomPercent(100.0 / 1.5); });
        add(trKey("UnZoom"), [weak] {
            if (auto c = weak.lock()) c->TChart()->undoZoom();
        });
        auto* pan = add(trKey("Pan"), [] {});
        pan->setCheckable(true);
        pan->setChecked(control->panEnabled());
        QObject::connect(pan, &QToolButton::toggled, d,
                         [control](bool on) { control->setPanEnabled(on); });
        add(trKey("Export"), [control] { control->showExportDialog(); });
        add(trKey("Print"), [control] { control->showPrintDialog(); });
        add(trKey("Copy"), [control] { control->copyToClipboard(); });
        add(trKey("Editor"), [weak, parent] {
            if (auto c = weak.lock()) showChartEditor(*c, parent);
        });
    });
    present(dialog);
}

// --- help ---

std::string chartHelpFile(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? fs::path(platform::programDirectory()) : fs::path(folder);
    // The page in the user's language when it is there, else the English one.
    const fs::path translated = dir / fs::path(trText(kChartHelpPage).toStdString()).filename();
    std::error_code ec;
    if (fs::is_regular_file(translated, ec)) return translated.string();
    return (dir / kChartHelpPage).string();
}

void openChartHelp(bool index, const std::string& folder) {
    const std::string page = chartHelpFile(folder);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) {
        notice(trText("The help file %1 is missing.").arg(q(page)).toStdString());
        return;
    }
    vitrum::WinHelp help;
    help.setPath(page);
    index ? help.ShowIndexTab() : help.ShowContentsTab();
    if (!help.opened())
        notice(trText("No web browser could be started to show the help. The help is the file %1.")
                   .arg(q(page))
                   .toStdString());
}

}  // namespace kyd::chart
