// ChartForm: layout, menus, keys and closing of the chart window.
#include "chartserver/window/ChartForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolTip>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "chartserver/control/ChartControl.h"
#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/model/TemplateDialogPort.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/CompanionWindows.h"
#include "chartserver/window/WindowTexts.h"
#include "common/qt/AboutWindow.h"

namespace kyd::chart {

namespace {

// Window title shown until refreshMenus replaces it with one built from the current template's
// name and description.
constexpr const char* kInitialCaption = "Tarvo Graph Server 2.01";

// One entry per box in the zoom row below the chart: its object name, its width in twips, and its
// tooltip text.
struct BoxLayout {
    const char* name;
    int widthTwips;
    const char* tip;
};
// The order here is the order of boxes_ and of BoxId, since buildBoxRow casts the array index to
// BoxId; the first four are axis limits and the fifth is the series title.
constexpr BoxLayout kBoxes[] = {
    {"m_MinXBox", 1450, "Minimum bottom axis value (Press / or double click to restore default)"},
    {"m_MaxXBox", 1450, "Maximum bottom axis value (Press / or double click to restore default)"},
    {"m_MinYBox", 1450, "Minimum left axis value (Press / or double click to restore default)"},
    {"m_MaxYBox", 1390, "Maximum left axis value (Press / or double click to restore default)"},
    {"m_SeriesTitleBox", 3670,
     "Editeble title (Move slowly over a serie in the chart with the shift-key pressed)"},
};

}  // namespace

// The chart fills the window, with the box row under it. buildBoxRow must run before boxRow_ is
// added to the layout, and before the filters are installed on boxes_ near the end, because it
// creates both.
ChartForm::ChartForm(ChartWindowObject* owner) : owner_(owner) {
    setWindowTitle(kInitialCaption);
    // Closing does not destroy the form; closeEvent hands the decision to the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    control_ = new chartctl::ChartControl(central);
    control_->setObjectName("m_TChart");
    control_->setMinimumSize(200, 120);
    layout->addWidget(control_, 1);
    buildBoxRow(central);
    layout->addWidget(boxRow_);
    // The row starts hidden; setBoxRowShown toggles it, and the Zoom navigation bar item mirrors
    // that state.
    boxRow_->setVisible(false);
    setCentralWidget(central);
    buildMenus();
    // Sizes are kept in twips. If twipsPerPixel returns 15, the window starts at 9228/15 by
    // 5604/15, or 615 by 373 pixels.
    const double tpp = twipsPerPixel();
    resize(static_cast<int>(9228 / tpp), static_cast<int>(5604 / tpp));
    // Keys pressed while the chart has the focus pass through eventFilter and so reach handleKey.
    control_->installEventFilter(this);
    // The value under the mouse in the status line; a click on a legend entry
    // hides or shows its series.
    valueLabel_ = new QLabel(this);
    valueLabel_->setObjectName("valueUnderMouse");
    statusBar()->addWidget(valueLabel_, 1);
    // The timer is started only when idle and is never restarted. The first move arms it, later
    // moves just overwrite hoverPos_, and one lookup runs 15 ms later at the last position seen.
    connect(control_, &chartctl::ChartControl::mouseMoved, this,
            [this](const QPoint& pos, Qt::KeyboardModifiers) {
                // Moves arriving faster than a frame are looked up once, at the last place.
                hoverPos_ = pos;
                if (!hoverTimer_.isActive()) hoverTimer_.start();
            });
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(15);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { showValueAt(hoverPos_); });
    connect(control_, &chartctl::ChartControl::legendClicked, this,
            [this](int series, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) {
                // Only the left button toggles a series; other buttons on the legend do nothing
                // here.
                if (button == Qt::LeftButton) toggleSeries(series);
            });
    // A double-click on the chart body finds no legend series and does nothing.
    connect(control_, &chartctl::ChartControl::doubleClicked, this, [this](const QPoint& pos) {
        const int series = control_->legendSeriesAt(pos);
        if (series < 0) return;
        // The double-click's first click hid the series: it stays as it was.
        toggleSeries(series);
        // properties_ is visible only when the advanced menus are on (see refreshMenus).
        if (!properties_->isVisible()) return;  // no editor without the advanced menus
        command([&](KydChart& c) { showChartEditor(c, this, series); });
    });
    // The filters route the '/' key, double-clicks, Enter and the Ctrl shortcuts in the boxes; see
    // eventFilter.
    for (auto* b : boxes_) b->installEventFilter(this);
    // Adds a tab-separated text format to the control's export choices. The callback returns false
    // when there is no chart or the file cannot be written.
    control_->addExportFormat(trText("Text, tab separated (*.txt)"), "txt", [this](const QString& path) {
        auto c = chart();
        return c && writeTextFile(path.toStdString(), c->clipboardData());
    });
}

ChartForm::~ChartForm() = default;

// Returns an empty pointer when there is no owner or when the owner's lookup throws. Callers test
// the result instead of catching exceptions.
std::shared_ptr<KydChart> ChartForm::chart() const {
    if (!owner_) return {};
    try {
        return owner_->chart();
    } catch (...) {
        return {};
    }
}

// Builds the five fixed-width boxes from kBoxes and wires each one to the chart through command.
void ChartForm::buildBoxRow(QWidget* parent) {
    boxRow_ = new QWidget(parent);
    auto* row = new QHBoxLayout(boxRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const double tpp = twipsPerPixel();
    for (std::size_t i = 0; i < 5; ++i) {
        auto* edit = new QLineEdit(boxRow_);
        edit->setObjectName(kBoxes[i].name);
        setTrToolTip(edit, kBoxes[i].tip);
        // Wide enough for a date limit in the window's font.
        const int dateWidth = edit->fontMetrics().horizontalAdvance("2000 Mmm 00 00:00") + 14;
        // The width is the larger of the twips width and the date width, and the date width
        // applies only to the four limit boxes. With 15 twips per pixel, the first box gets at
        // least 1450/15 = 96 pixels.
        edit->setFixedWidth(
            std::max(static_cast<int>(kBoxes[i].widthTwips / tpp), i < 4 ? dateWidth : 0));
        row->addWidget(edit);
        boxes_[i] = edit;
        const auto id = static_cast<BoxId>(i);
        if (id == BoxId::SeriesTitle) {
            // textEdited fires only for user typing, not for setText, so the title is applied at
            // every keystroke without echoing the chart's own updates.
            connect(edit, &QLineEdit::textEdited, this,
                    [this] { command([](KydChart& c) { c.seriesTitleBoxChanged(); }); });
        } else {
            // A typed limit applies when it is complete: on Enter or when the box
            // loses the focus, not at every keystroke.
            connect(edit, &QLineEdit::editingFinished, this, [this, id, edit] {
                // editingFinished also fires when the focus leaves an unchanged box. The modified
                // flag filters that case, and clearing it keeps a later focus loss from applying
                // the same text twice.
                if (!edit->isModified()) return;
                edit->setModified(false);
                command([&](KydChart& c) { c.limitBoxChanged(id); });
            });
        }
    }
    // The stretch keeps the fixed-width boxes packed to the left.
    row->addStretch(1);
}

// The caption goes through setTrText so it can be retranslated later. The shortcut and the slot
// are both optional: an empty sequence sets no shortcut and a null slot connects nothing.
QAction* ChartForm::addItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& shortcut, void (ChartForm::*slot)()) {
    auto* action = menu->addAction(QString());
    setTrText(action, caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (slot) connect(action, &QAction::triggered, this, slot);
    return action;
}

QMenu* ChartForm::addMenu(const QString& caption) {
    QMenu* menu = menuBar()->addMenu(QString());
    setTrText(menu->menuAction(), caption);
    return menu;
}

// Captions that name a key ("ENTER", "CTRL+R", "Esc") only show it. Those items get no QAction
// shortcut; handleKey reacts to the keys instead.
void ChartForm::buildMenus() {
    fileMenu_ = addMenu("&File");
    properties_ =
        addItem(fileMenu_, "m_PropertiesMenuItem",
                "Chart &Properties...              2 x Click or ENTER", {}, &ChartForm::properties);
    fileSeparator_ = fileMenu_->addSeparator();
    addItem(fileMenu_, "m_ExportMenuItem", "Export...", {}, &ChartForm::exportPicture);
    addItem(fileMenu_, "m_CopyMenuItem", "&Copy chart to Clipboard", {}, &ChartForm::copyPicture);
    addItem(fileMenu_, "m_CopyDataToClipboardMenuItem", "Copy &data to Clipboard (Paste in Excel)",
            {}, &ChartForm::copyData);
    fileMenu_->addSeparator();
    addItem(fileMenu_, "m_RefreshMenuItem", "&Refresh                     CTRL+R", {},
            &ChartForm::refreshSeries);
    addItem(fileMenu_, "m_CancelMenuitem", "&Cancel                       Esc", {},
            &ChartForm::cancel);
    fileMenu_->addSeparator();
    addItem(fileMenu_, "m_PrintMenuItem", "&Print...", {}, &ChartForm::print);
    fileMenu_->addSeparator();
    addItem(fileMenu_, "m_ExitMenuItem", "E&xit", {}, &ChartForm::exitWindow);

    templateMenu_ = addMenu("&Template");
    // Actions kept in members are the ones refreshMenus later shows, hides, checks or enables.
    templateManager_ = addItem(templateMenu_, "m_TemplateDialogMenuItem", "Template &Manager...",
                               QKeySequence("Ctrl+M"), &ChartForm::templateManager);
    templateSave_ =
        addItem(templateMenu_, "m_TemplateSaveMenuItem", "&Save", {}, &ChartForm::saveTemplate);
    reload_ = addItem(templateMenu_, "m_ReloadMenuItem", "&Reload", {}, &ChartForm::reloadTemplate);
    // New template items are inserted before the second separator, so the template list sits
    // between the two separators.
    templateSeparator1_ = templateMenu_->addSeparator();
    templateSeparator2_ = templateMenu_->addSeparator();

    xAxisMenu_ = addMenu("&x-Axis");
    time_ =
        addItem(xAxisMenu_, "m_TimeMenuItem", "&Time", QKeySequence("Ctrl+T"), &ChartForm::xTime);
    location_ = addItem(xAxisMenu_, "m_LocationMenuItem", "&Location", QKeySequence("Ctrl+L"),
                        &ChartForm::xLocation);
    parameter_ = addItem(xAxisMenu_, "m_ParameterMenuItem", "&Parameter", QKeySequence("Ctrl+Q"),
                         &ChartForm::xParameter);
    auto_ = addItem(xAxisMenu_, "m_AutoDimensionMenuItem", "&Auto", QKeySequence("Ctrl+A"),
                    &ChartForm::xAuto);
    // The four dimension items are checkable. Auto starts checked until refreshMenus reads the
    // first block.
    for (auto* a : {time_, location_, parameter_, auto_}) a->setCheckable(true);
    auto_->setChecked(true);
    xSeparator_ = xAxisMenu_->addSeparator();
    labels_ = addItem(xAxisMenu_, "m_LabelsMenuItem", "La&bels", QKeySequence("Ctrl+B"),
                      &ChartForm::labels);
    values_ = addItem(xAxisMenu_, "m_ValuesMenuItem", "&Values", {}, &ChartForm::values);
    dynamic_ = addItem(xAxisMenu_, "m_DynamicDateTimeFormatMenuItem", "&Dynamic DateTime format",
                       QKeySequence("Ctrl+D"), &ChartForm::dynamicFormat);
    for (auto* a : {labels_, values_, dynamic_}) a->setCheckable(true);

    captionsMenu_ = addMenu("&Captions");
    relative_ = addItem(captionsMenu_, "m_RelativeCaptionsMenuItem", "&Relative", {},
                        &ChartForm::relativeCaptions);
    absolute_ = addItem(captionsMenu_, "m_AbsoluteCaptionMenuItem", "&Absolute", {},
                        &ChartForm::absoluteCaptions);
    relative_->setCheckable(true);
    absolute_->setCheckable(true);
    addItem(captionsMenu_, "m_ResetToDefaultAsMenuItem", "Reset to &default", {},
            &ChartForm::resetCaptions);

    viewMenu_ = addMenu("&View");
    addItem(viewMenu_, "m_UnZoomMenuBar", "&UnZoom", QKeySequence("Ctrl+U"), &ChartForm::unzoom);
    zoomBar_ = addItem(viewMenu_, "m_ZoombarMenuItem", "Zoom &navigation bar",
                       QKeySequence("Ctrl+N"), &ChartForm::zoomBar);
    zoomBar_->setCheckable(true);
    crosshair_ = addItem(viewMenu_, "m_CrosshairMenuItem", "Crosshair", {}, &ChartForm::crosshair);
    crosshair_->setCheckable(true);
    // Series list box and Toolbar exist with their slots but are hidden.
    addItem(viewMenu_, "m_SeriesListMenuItem", "Series list box", {}, &ChartForm::seriesList)
        ->setVisible(false);
    addItem(viewMenu_, "m_ToolbarMenuItem", "Toolbar", {}, &ChartForm::toolbar)->setVisible(false);
    viewMenu_->addSeparator();
    addItem(viewMenu_, "m_ShowAllSeriesMenuItem", "&Show all series", QKeySequence("Ctrl+H"),
            &ChartForm::showAll);
    addItem(viewMenu_, "m_RemoveAllSeriesButton", "Remove all series", {}, &ChartForm::removeAll);

    windowMenu_ = addMenu("&Window");
    addItem(windowMenu_, "m_SaveWindowPosition", "Save window &position", {},
            &ChartForm::saveWindowPosition);
    autoSave_ = addItem(windowMenu_, "m_AutoSaveWindowPositionMenuItem",
                        "&AutoSave window position", {}, &ChartForm::autoSaveWindowPosition);
    autoSave_->setCheckable(true);

    helpMenu_ = addMenu("&Help");
    addItem(helpMenu_, "m_mnuViewContent", "&Contents", {}, &ChartForm::helpContents);
    addItem(helpMenu_, "mnuHelpSearch", "&Search For Help On...", {}, &ChartForm::helpSearch);
    addItem(helpMenu_, "m_HelpAboutMenuItem", "&About ZavazErizud ...", {}, &ChartForm::about);
}

// Brings every menu in line with the chart. It returns at once when there is no chart or the chart
// is terminated. Any exception stops the update part way and is swallowed, leaving the rest of the
// menus as they were.
void ChartForm::refreshMenus() {
    auto c = chart();
    if (!c || c->isTerminated()) return;
    try {
        auto window = c->ChartWindow();
        const bool hasBlocks = c->KydBlockCount() > 0;
        // Without blocks, the dimension items and their separator are hidden and their checks are
        // left untouched.
        for (auto* a : {time_, location_, parameter_, auto_, xSeparator_}) a->setVisible(hasBlocks);
        // The empty name with -1 is what this file uses to get the current template; it is
        // compared by pointer with the list entries below.
        auto current = c->Template("", -1);
        templateSave_->setEnabled(!current->Protected());
        autoSave_->setChecked(window->AutoSaveWindowPosition());
        if (hasBlocks) {
            // Block 1 alone decides the dimension checks and the series counts.
            auto b = c->block(1);
            auto_->setChecked(b->AutoSelectPositionDimension());
            const int pd = b->PositionDimension();
            parameter_->setChecked(pd == kydDimParameter);
            location_->setChecked(pd == kydDimLocation);
            time_->setChecked(pd == kydDimTime);
            const int maximum = b->MaximumSeriesCount();
            const struct {
                QAction* item;
                const char* word;
                int dimension;
            } items[] = {{parameter_, "Parameter", kydDimParameter},
                         {location_, "Location", kydDimLocation},
                         {time_, "Time", kydDimTime}};
            for (const auto& it : items) {
                const int n = b->SeriesCount(it.dimension);
                it.item->setText(trText("%1 (%2 series)").arg(trText(it.word)).arg(n));
                // An item is enabled only when its series count fits the block's maximum;
                // Parameter also needs a parameter dimension index of at least 0. For example,
                // with a maximum of 50, Time with 60 series is disabled.
                it.item->setEnabled(n <= maximum && (it.dimension != kydDimParameter ||
                                                     b->ParameterDimensionIndex() >= 0));
            }
        }
        auto surface = c->TChart();
        const int style = surface->axisLabelStyle(AxisBottom);
        labels_->setChecked(style == LabelStyleText);
        values_->setChecked(style == LabelStyleValue);
        dynamic_->setChecked(c->Axis("Bottom")->DynamicDateTimeFormat());
        zoomBar_->setChecked(boxRowShown_);
        absolute_->setChecked(!c->ShowRelativeCaptions());
        relative_->setChecked(c->ShowRelativeCaptions());

        // Template list.
        for (auto* item : templateItems_) item->setVisible(false);
        if (window->TemplateMenuVisible()) {
            std::size_t used = 0;
            for (const auto& t : c->TemplateCollection(-1)) {
                if (!t->Visible()) continue;
                if (used >= templateItems_.size()) {
                    auto* item = new QAction(this);
                    item->setObjectName(QString("m_TemplateMenuItem%1").arg(used));
                    item->setCheckable(true);
                    connect(item, &QAction::triggered, this, &ChartForm::chooseTemplate);
                    templateMenu_->insertAction(templateSeparator2_, item);
                    templateItems_.push_back(item);
                }
                auto* item = templateItems_[used++];
                item->setVisible(true);
                // The fifteenth shown item becomes "More ..." with empty data, and the loop stops
                // there. With 20 visible templates, items 0 to 13 name templates and item 14 reads
                // "More ...".
                if (used == 15) {
                    item->setText(trText("More ..."));
                    item->setData(QString());
                    item->setChecked(false);
                    item->setEnabled(true);
                    break;
                }
                QString text = QString::fromStdString(t->Name());
                if (t->TemplateType() == kydDefaultTemplate) text += " (G)";
                if (!t->Description().empty())
                    text += " (" + QString::fromStdString(t->Description()) + ")";
                item->setText(text);
                // Name and kind: both kinds may hold a template of the same name.
                item->setData(QStringList{QString::number(t->TemplateType()),
                                          QString::fromStdString(t->Name())});
                // Pointer equality: only the very object returned as the current template gets the
                // check.
                item->setChecked(t == current);
                // One without its file stands for the chart's automatic look:
                // it can always be chosen again.
                item->setEnabled(true);
            }
        }
        const bool advanced = window->AdvancedMenus();
        templateMenu_->menuAction()->setVisible(window->TemplateMenuVisible());
        // The advanced flag governs the template items and the properties item, separators
        // included, while the Template menu itself follows TemplateMenuVisible.
        for (auto* a : {properties_, templateManager_, templateSave_, reload_, templateSeparator1_,
                        templateSeparator2_, fileSeparator_})
            a->setVisible(advanced);
        viewMenu_->menuAction()->setVisible(advanced);
        xAxisMenu_->menuAction()->setVisible(advanced);
        captionsMenu_->menuAction()->setVisible(advanced);
        // Template files are saved every time the menus are refreshed, which includes each
        // activation of the window.
        c->SaveTemplateFiles(-1);
        QString caption = "Rerarud Adudar  - " + QString::fromStdString(current->Name());
        if (!current->Description().empty())
            caption += " (" + QString::fromStdString(current->Description()) + ")";
        setWindowTitle(caption);
    } catch (...) {
    }
}

// Gives an empty string for an invalid series, an out-of-range point or a null point; showValueAt
// then hides the tooltip.
QString ChartForm::valueText(int index, qsizetype point) const {
    const chartctl::ChartSeries s = control_->series(index);
    if (!s.isValid() || point < 0 || point >= s.count() || s.isNull(point)) return {};
    // Where: the date, or the position with the point's name (a location, a parameter).
    QString where;
    if (s.xDateTime()) {
        where = QString::fromStdString(formatDate(s.x(point), "yyyy mmm dd hh:mm:ss"));
    } else {
        where = QLocale().toString(s.x(point), 'g', 10);
        const QString name = s.hasTexts() ? s.text(point) : QString();
        // A name equal to the formatted position is not repeated. For example, x = 3.5 with the
        // name "A1" gives "A1 (3.5)", and without a name just "3.5".
        if (!name.isEmpty() && name != where) where = name + " (" + where + ")";
    }
    // Falls back to the series name when it has no title. Positions are shown with up to 10
    // significant digits and values with up to 7.
    const QString title = s.title().isEmpty() ? s.name() : s.title();
    return QString("%1   %2   %3").arg(title, where, QLocale().toString(s.y(point), 'g', 7));
}

void ChartForm::showValueAt(const QPoint& pos) {
    // A point near the pointer, or else the nearest point of the line under it
    // (sparse series have long lines between their points).
    const chartctl::PointHit hit = control_->pointAt(pos);
    int series = hit.series;
    qsizetype point = hit.point;
    // The line test walks the drawn lines: only for series of few points, where the
    // points can lie far apart (dense series always have a point near the pointer).
    constexpr qsizetype kLineTestPoints = 20000;
    // The line test runs only when every visible series has at most 20000 points. A single visible
    // series with 20001 points turns it off for all series.
    bool sparse = true;
    for (int i = 0; i < control_->seriesCount() && sparse; ++i)
        sparse = !control_->series(i).isVisible() || control_->series(i).count() <= kLineTestPoints;
    // The line search is done only when no point was hit; 6.0 is its tolerance, and it also fills
    // in the point index.
    if (!hit.isValid() && sparse) series = control_->seriesAt(pos, 6.0, &point);
    const QString text = series >= 0 ? valueText(series, point) : QString();
    valueLabel_->setText(text);
    // The same text goes into the status label and a tooltip placed 14 pixels below and to the
    // right of the pointer; empty text clears both.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(control_->mapToGlobal(pos) + QPoint(14, 14), text, control_);
}

// Out-of-range indexes are ignored inside the command. After a toggle, the chart's text boxes are
// refreshed.
void ChartForm::toggleSeries(int index) {
    command([&](KydChart& c) {
        auto surface = c.TChart();
        if (index < 0 || index >= surface->seriesCount()) return;
        surface->setSeriesActive(index, !surface->seriesActive(index));
        c.RefreshTextBoxes();
    });
}

void ChartForm::setBoxRowShown(bool shown) {
    boxRowShown_ = shown;
    boxRow_->setVisible(shown);
}

// Location wins over Parameter, and Time is the answer when neither is checked, whatever state
// Auto is in.
int ChartForm::checkedDimension() const {
    if (location_->isChecked()) return kydDimLocation;
    if (parameter_->isChecked()) return kydDimParameter;
    return kydDimTime;
}

// Runs on every WindowActivate. Pending events are processed first, then the five boxes are handed
// to the chart again in kBoxes order and the chart refreshes before the menus are rebuilt.
void ChartForm::activated() {
    pumpEvents();
    command([&](KydChart& c) {
        c.setMinXTextBox(std::make_shared<LineEditBox>(boxes_[0]));
        c.setMaxXTextBox(std::make_shared<LineEditBox>(boxes_[1]));
        c.setMinYTextBox(std::make_shared<LineEditBox>(boxes_[2]));
        c.setMaxYTextBox(std::make_shared<LineEditBox>(boxes_[3]));
        c.setSeriesTitleTextBox(std::make_shared<LineEditBox>(boxes_[4]));
        c.Refresh();
    });
    refreshMenus();
}

void ChartForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // After retranslation, refreshMenus rebuilds the texts it sets directly, such as the
        // series counts and "More ...", in the new language.
        retranslateTree(this);
        refreshMenus();
    }
    QMainWindow::changeEvent(e);
}

bool ChartForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) activated();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter left over from a box (which applied its text) opens nothing.
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // The Enter key already applied the box's text through editingFinished, so it is consumed
        // here instead of opening the properties.
        const bool fromBox =
            std::find(boxes_.begin(), boxes_.end(), focusWidget()) != boxes_.end();
        if (enter && fromBox) return true;
        if (handleKey(k->key(), k->modifiers())) return true;
    }
    return QMainWindow::event(e);
}

bool ChartForm::eventFilter(QObject* watched, QEvent* e) {
    // The window's Ctrl shortcuts (UnZoom, x axis, ...) act in the boxes too, instead
    // of the editing keys a line edit binds to them (Ctrl+U would clear the box).
    if (e->type() == QEvent::ShortcutOverride &&
        std::find(boxes_.begin(), boxes_.end(), watched) != boxes_.end()) {
        auto* k = static_cast<QKeyEvent*>(e);
        static const QList<int> windowKeys = {Qt::Key_U, Qt::Key_T, Qt::Key_L, Qt::Key_Q,
                                              Qt::Key_B, Qt::Key_D, Qt::Key_N, Qt::Key_H,
                                              Qt::Key_M, Qt::Key_R, Qt::Key_P};
        if (k->modifiers() == Qt::ControlModifier && windowKeys.contains(k->key())) {
            e->ignore();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // '/' in one of the four limit boxes goes to the chart and is consumed, so it is never
        // typed into the box. The title box takes '/' as text.
        for (std::size_t i = 0; i < 4; ++i)
            if (watched == boxes_[i] && k->text() == "/") {
                command([&](KydChart& c) { c.limitBoxKeyPress(static_cast<BoxId>(i), '/'); });
                return true;
            }
        // Enter in a box applies what was typed there (the box's own signal).
        const bool inBox = std::find(boxes_.begin(), boxes_.end(), watched) != boxes_.end();
        // Passing Enter on lets the line edit raise editingFinished; handleKey would otherwise
        // open the properties.
        if (inBox && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            return QMainWindow::eventFilter(watched, e);
        if (handleKey(k->key(), k->modifiers())) return true;
    }
    // A double-click in a limit box goes to the chart, which the tooltips describe as restoring
    // the default, and is consumed. The title box keeps normal double-click selection.
    if (e->type() == QEvent::MouseButtonDblClick)
        for (std::size_t i = 0; i < 4; ++i)
            if (watched == boxes_[i]) {
                command([&](KydChart& c) { c.limitBoxDoubleClicked(static_cast<BoxId>(i)); });
                return true;
            }
    return QMainWindow::eventFilter(watched, e);
}

// Handles only Esc, Enter/Return, Ctrl+R and Ctrl+P, and returns false for all other keys so they
// continue to Qt.
bool ChartForm::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool known = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
                       (ctrl && (key == Qt::Key_R || key == Qt::Key_P));
    if (!known) return false;
    // A known key that comes less than 100 ms after the last accepted one is consumed without
    // action; the timer is not restarted for it.
    if (lastKey_.isValid() && lastKey_.elapsed() < 100) return true;  // a held key repeats nothing
    lastKey_.start();
    if (key == Qt::Key_Escape)
        cancel();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        properties();
    else if (key == Qt::Key_R)
        command([](KydChart& c) { c.UpdateSeries(); });
    else
        print();
    return true;
}

// A hidden or ownerless form closes at once. Otherwise the event is always refused, and the close
// happens only if the owner closes the window itself.
void ChartForm::closeEvent(QCloseEvent* e) {
    if (!isVisible() || !owner_) {
        e->accept();
        return;
    }
    e->ignore();
    // The open template manager comes forward instead: closing under it would
    // skip its Cancel, which puts the templates back.
    for (auto* dialog : findChildren<QDialog*>("TemplateDialog", Qt::FindDirectChildrenOnly))
        if (dialog->isVisible()) {
            // Only a visible direct child named "TemplateDialog" blocks the close; it is brought
            // forward and the owner is not told.
            dialog->raise();
            dialog->activateWindow();
            return;
        }
    owner_->userClosed();
}

}  // namespace kyd::chart
