// ChartForm: the chart window: the chart control, the row of five boxes under
// it (axis limits and series title), the menus with every user command of the
// chart, and the keys Esc, Ctrl+R, Ctrl+P and Enter. It reaches the chart
// through its window object; the window object makes and ends it.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace kyd::chartctl {
class ChartControl;
}
namespace kyd::vitrum {
class AboutWindow;
}

namespace kyd::chart {

class ChartWindowObject;

class ChartForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit ChartForm(ChartWindowObject* owner);
    ~ChartForm() override;

    chartctl::ChartControl* control() const { return control_; }
    QLineEdit* box(BoxId id) const { return boxes_[static_cast<std::size_t>(id)]; }
    void detach() { owner_ = nullptr; }

    // Menu checks, captions and visibility from the chart's state.
    void refreshMenus();
    bool boxRowShown() const { return boxRowShown_; }
    void setBoxRowShown(bool shown);
    // The dimension the x-axis menu has checked: 2 Location, 1 Parameter, else 3.
    int checkedDimension() const;
    // Handles a key as the window's key preview does; true when it acted.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

  protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::shared_ptr<KydChart> chart() const;
    QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                     const QKeySequence& shortcut, void (ChartForm::*slot)());
    QMenu* addMenu(const QString& caption);
    void buildMenus();
    void buildBoxRow(QWidget* parent);
    void activated();
    // Runs a command on the chart; a failure becomes a notice.
    template <class F>
    void command(F&& f) {
        auto c = chart();
        if (!c || c->isTerminated()) return;
        try {
            f(*c);
        } catch (const std::exception& e) {
            notice(e.what());
        }
    }
    // The series, place and value of a point, for the status line.
    QString valueText(int series, qsizetype point) const;
    void showValueAt(const QPoint& pos);
    void toggleSeries(int series);

    // menu commands
    void properties();
    void exportPicture();
    void copyPicture();
    void copyData();
    void refreshSeries();
    void cancel();
    void print();
    void exitWindow();
    void templateManager();
    void saveTemplate();
    void reloadTemplate();
    void chooseTemplate();
    void xTime() { chooseDimension(kydDimTime); }
    void xLocation() { chooseDimension(kydDimLocation); }
    void xParameter() { chooseDimension(kydDimParameter); }
    void chooseDimension(int dimension);
    void xAuto();
    void labels();
    void values();
    void dynamicFormat();
    void relativeCaptions();
    void absoluteCaptions();
    void resetCaptions();
    void unzoom();
    void zoomBar();
    void crosshair();
    void seriesList();
    void toolbar();
    void showAll();
    void removeAll();
    void saveWindowPosition();
    void autoSaveWindowPosition();
    void helpContents();
    void helpSearch();
    void about();

    ChartWindowObject* owner_;
    chartctl::ChartControl* control_ = nullptr;
    QWidget* boxRow_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    QTimer hoverTimer_;
    QPoint hoverPos_;
    std::array<QLineEdit*, 5> boxes_{};
    bool boxRowShown_ = false;
    QElapsedTimer lastKey_;
    std::shared_ptr<vitrum::AboutWindow> about_;

    QMenu *fileMenu_, *templateMenu_, *xAxisMenu_, *captionsMenu_, *viewMenu_, *windowMenu_,
        *helpMenu_;
    QAction *properties_, *fileSeparator_, *templateManager_, *templateSave_, *reload_,
        *templateSeparator1_, *templateSeparator2_;
    QAction *time_, *location_, *parameter_, *auto_, *xSeparator_, *labels_, *values_, *dynamic_;
    QAction *relative_, *absolute_;
    QAction *zoomBar_, *crosshair_, *autoSave_;
    std::vector<QAction*> templateItems_;
};

}  // namespace kyd::chart
