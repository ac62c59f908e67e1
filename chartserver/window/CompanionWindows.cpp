// The chart window's companions: boxes, editor, series list, button bar, help.
#include "chartserver/window/CompanionWindows.h"

#include <QListWidget>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/window/CompanionKit.h"
#include "common/qt/WinHelp.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart {

using chartctl::ChartControl;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A companion window of a chart window, made once and then shown again.
template <class Make>
QDialog* companion(QWidget* parent, const char* name, Make make) {
    // The existing dialog is found by object name, so make runs only the first time and its
    // widgets and connections are set up once. The new dialog is a child of parent and is deleted
    // with it.
    if (auto* existing = parent->findChild<QDialog*>(name)) return existing;
    auto* dialog = new CompanionDialog(parent, Qt::Tool);
    dialog->setObjectName(name);
    make(dialog);
    return dialog;
}

// Raising and activating also bring an existing, hidden or covered companion to the front.
void present(QDialog* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

// --- boxes ---

std::string LineEditBox::text() const {
    // edit_ is a QPointer, so once the line edit is deleted the box reads as empty.
    return edit_ ? edit_->text().toStdString() : std::string();
}

void LineEditBox::setText(const std::string& text) {
    // What the user is typing stays until it is applied (Enter or leaving the box).
    if (edit_ && !(edit_->hasFocus() && edit_->isModified())) edit_->setText(q(text));
}

void LineEditBox::setTextColor(std::uint32_t color) {
    // The colour is kept even when the line edit is gone, so textColor still returns the last
    // value set. The chart model gives it as BGR, and it is converted for the palette.
    color_ = color;
    if (!edit_) return;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, chartctl::colorFromBgr(color));
    edit_->setPalette(p);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // QSaveFile writes to a temporary file, and only commit replaces the target.
    QSaveFile file(q(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QByteArray::fromStdString(text);
    // A short write is treated as failure.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// --- series list ---

void showSeriesList(KydChart& chart, QWidget* parent) {
    ChartControl* control = controlOf(chart);
    // A chart without a chart control shows no series list.
    if (!control) return;
    // The row fill holds the chart weakly because the connection keeps it for as long as the list
    // lives. shared_from_this needs the chart to be owned by a shared_ptr.
    std::weak_ptr<KydChart> weak = std::dynamic_pointer_cast<KydChart>(chart.shared_from_this());
    auto* dialog = companion(parent, "KydSeriesListWindow", [&](QDialog* d) {
        setTrText(d, "Series");
        auto* layout = new QVBoxLayout(d);
        auto* list = new QListWidget(d);
        list->setObjectName("seriesList");
        layout->addWidget(list);
        // Rebuilds every row from the model's series. Series with no control series (index below
        // 0) are skipped. The item's UserRole holds the control's series index, which the checkbox
        // handler uses.
        auto fill = [list, control, weak] {
            auto c = weak.lock();
            if (!c || c->isTerminated()) return;
            // Blocking signals keeps clear() and the setting of check states from firing
            // itemChanged, which would write visibility back to the control.
            QSignalBlocker block(list);
            list->clear();
            for (const auto& s : c->SeriesCollection()) {
                const int t = s->findControlSeries();
                if (t < 0) continue;
                const chartctl::ChartSeries series = control->series(t);
                QString text = series.title();
                // "(no values)" needs at least one point, with every point null; an empty series
                // gets no mark.
                if (series.count() > 0 && series.nullCount() == series.count())
                    text += " " + trText("(no values)");
                if (!chartctl::isDrawnAsItself(series.type()))
                    text += " " + drawnAsText(series.type());
                auto* item = new QListWidgetItem(text, list);
                item->setData(Qt::UserRole, t);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(control->series(t).isVisible() ? Qt::Checked : Qt::Unchecked);
            }
        };
        // The list is the context object, so the refresh connection ends when the list is
        // destroyed.
        QObject::connect(control, &ChartControl::seriesListChanged, list, fill);
        QObject::connect(list, &QListWidget::itemChanged, list, [control](QListWidgetItem* item) {
            control->series(item->data(Qt::UserRole).toInt())
                .setVisible(item->checkState() == Qt::Checked);
        });
        fill();
        // The size is set only when the dialog is made, so later shows keep the size the user
        // chose.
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
        // 100 / 1.5 is about 66.67, the reciprocal of the 150 used by Zoom in.
        add(trKey("Zoom out"), [control] { control->zoomPercent(100.0 / 1.5); });
        // Unzoom goes through the chart model's surface rather than the control, and does nothing
        // once the chart is gone.
        add(trKey("UnZoom"), [weak] {
            if (auto c = weak.lock()) c->TChart()->undoZoom();
        });
        // Pan has no click action. Its checked state drives panning, starting from the control's
        // current setting.
        auto* pan = add(trKey("Pan"), [] {});
        pan->setCheckable(true);
        pan->setChecked(control->panEnabled());
        // toggled is connected after setChecked, so the initial state is not written back to the
        // control.
        QObject::connect(pan, &QToolButton::toggled, d,
                         [control](bool on) { control->setPanEnabled(on); });
        add(trKey("Export"), [control] { control->showExportDialog(); });
        add(trKey("Print"), [control] { control->showPrintDialog(); });
        add(trKey("Copy"), [control] { control->copyToClipboard(); });
        // The editor opens with the button bar's own parent as its parent.
        add(trKey("Editor"), [weak, parent] {
            if (auto c = weak.lock()) showChartEditor(*c, parent);
        });
    });
    present(dialog);
}

// --- help ---

std::string chartHelpFile(const std::string& folder) {
    namespace fs = std::filesystem;
    // An empty folder means the program's directory.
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
    // The English fallback may be missing too, so the chosen page is checked again and reported by
    // its path instead of being opened.
    if (!std::filesystem::is_regular_file(page, ec)) {
        notice(trText("The help file %1 is missing.").arg(q(page)).toStdString());
        return;
    }
    vitrum::WinHelp help;
    help.setPath(page);
    // index true opens the index tab; false opens the contents tab.
    index ? help.ShowIndexTab() : help.ShowContentsTab();
    if (!help.opened())
        notice(trText("No web browser could be started to show the help. The help is the file %1.")
                   .arg(q(page))
                   .toStdString());
}

}  // namespace kyd::chart
