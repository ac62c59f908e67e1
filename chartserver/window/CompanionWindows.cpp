// The chart window's companions: boxes, editor, series list, button bar, help.
#include "chartserver/window/CompanionWindows.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "chartserver/control/ChartControl.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/window/ControlSurface.h"
#include "common/qt/WinHelp.h"
#include "common/strings/DateTimeX.h"
#include "common/system/Registry.h"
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

// A companion window of a chart window, made once and then shown again.
template <class Make>
QDialog* companion(QWidget* parent, const char* name, Make make) {
    if (auto* existing = parent->findChild<QDialog*>(name)) return existing;
    auto* dialog = new QDialog(parent, Qt::Tool);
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
    if (edit_) edit_->setText(q(text));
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

void showChartEditor(KydChart& chart, QWidget* parent) {
    ChartControl* control = controlOf(chart);
    if (!control) return;
    QDialog dialog(parent);
    dialog.setObjectName("KydChartEditor");
    dialog.setWindowTitle("Chart properties");
    auto* layout = new QVBoxLayout(&dialog);

    auto* texts = new QGroupBox("Titles", &dialog);
    auto* textForm = new QFormLayout(texts);
    auto* header = new QPlainTextEdit(control->headerLines().join("\n"), texts);
    auto* footer = new QPlainTextEdit(control->footerLines().join("\n"), texts);
    header->setObjectName("header");
    footer->setObjectName("footer");
    header->setMaximumHeight(60);
    footer->setMaximumHeight(60);
    textForm->addRow("Header", header);
    textForm->addRow("Footer", footer);
    struct AxisRow {
        chartctl::ChartAxis axis;
        QLineEdit* title;
        QCheckBox* automatic = nullptr;
        QLineEdit *minimum = nullptr, *maximum = nullptr;
    };
    std::vector<AxisRow> axes;
    for (auto [side, name] : {std::pair{chartctl::AxisSide::Left, "Left axis"},
                              std::pair{chartctl::AxisSide::Bottom, "Bottom axis"},
                              std::pair{chartctl::AxisSide::Right, "Right axis"},
                              std::pair{chartctl::AxisSide::Top, "Top axis"}}) {
        AxisRow row{control->axis(side), nullptr};
        row.title = new QLineEdit(row.axis.title(), texts);
        textForm->addRow(name, row.title);
        if (side == chartctl::AxisSide::Left || side == chartctl::AxisSide::Bottom) {
            auto* limits = new QWidget(texts);
            auto* h = new QHBoxLayout(limits);
            h->setContentsMargins(0, 0, 0, 0);
            row.automatic = new QCheckBox("Automatic", limits);
            row.automatic->setChecked(row.axis.automatic());
            row.minimum = new QLineEdit(limitText(row.axis, row.axis.minimum()), limits);
            row.maximum = new QLineEdit(limitText(row.axis, row.axis.maximum()), limits);
            h->addWidget(row.automatic);
            h->addWidget(row.minimum);
            h->addWidget(row.maximum);
            textForm->addRow(QString(name) + " limits", limits);
        }
        axes.push_back(row);
    }
    auto* legend = new QCheckBox("Show legend", texts);
    legend->setChecked(control->legendVisible());
    textForm->addRow(legend);
    layout->addWidget(texts);

    // Series: the chart's own series, each edited straight on the control.
    auto* seriesBox = new QGroupBox("Series", &dialog);
    auto* seriesForm = new QFormLayout(seriesBox);
    auto* which = new QComboBox(seriesBox);
    auto* title = new QLineEdit(seriesBox);
    auto* kind = new QComboBox(seriesBox);
    for (int k = 0; k < chartctl::kSeriesTypeCount; ++k)
        kind->addItem(chartctl::seriesTypeName(static_cast<chartctl::SeriesType>(k)));
    auto* colour = new QPushButton("Colour...", seriesBox);
    auto* pen = new QDoubleSpinBox(seriesBox);
    pen->setRange(0.5, 20);
    auto* style = new QComboBox(seriesBox);
    for (const char* s : {"Rectangle", "Circle", "Triangle", "Down triangle", "Cross",
                          "Diagonal cross", "Star", "Diamond", "Small dot"})
        style->addItem(s);
    auto* markers = new QCheckBox("Show points", seriesBox);
    auto* visible = new QCheckBox("Visible", seriesBox);
    seriesForm->addRow("Series", which);
    seriesForm->addRow("Title", title);
    seriesForm->addRow("Kind", kind);
    seriesForm->addRow("Colour", colour);
    seriesForm->addRow("Pen width", pen);
    seriesForm->addRow("Point style", style);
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
        d->setWindowTitle("Series");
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
                auto* item = new QListWidgetItem(control->series(t).title(), list);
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
        d->setWindowTitle("Chart");
        auto* row = new QHBoxLayout(d);
        auto add = [&](const char* text, auto action) {
            auto* b = new QToolButton(d);
            b->setText(text);
            b->setObjectName(text);
            QObject::connect(b, &QToolButton::clicked, d, action);
            row->addWidget(b);
            return b;
        };
        add("Zoom in", [control] { control->zoomPercent(150); });
        add("Zoom out", [control] { control->zoomPercent(100.0 / 1.5); });
        add("UnZoom", [weak] {
            if (auto c = weak.lock()) c->TChart()->undoZoom();
        });
        auto* pan = add("Pan", [] {});
        pan->setCheckable(true);
        pan->setChecked(control->panEnabled());
        QObject::connect(pan, &QToolButton::toggled, d,
                         [control](bool on) { control->setPanEnabled(on); });
        add("Export", [control] { control->showExportDialog(); });
        add("Print", [control] { control->showPrintDialog(); });
        add("Copy", [control] { control->copyToClipboard(); });
        add("Editor", [weak, parent] {
            if (auto c = weak.lock()) showChartEditor(*c, parent);
        });
    });
    present(dialog);
}

// --- help ---

void openChartHelp(bool index) {
    static vitrum::WinHelp help;
    if (help.Path().empty()) {
        std::string folder;
        try {
            vitrum::RegistryHKey root;
            root.setHKey(vitrum::HKEY_LOCAL_MACHINE);
            folder = root.KEY("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")
                         ->Value("CommonFilesDir")
                         ->Text();
        } catch (...) {
        }
        if (folder.empty()) folder = platform::userConfigDirectory() + "/Common Files";
        const auto dir = std::filesystem::path(folder) / "Tarvo Tools" / "Helpfiles";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        help.setPath((dir / "TARVO GS.hlp").string());
    }
    index ? help.ShowIndexTab() : help.ShowContentsTab();
}

}  // namespace kyd::chart
