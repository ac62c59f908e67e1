// The chart editor (Chart properties): header and footer with their fonts,
// legend and colours, each of the four axes, and the look of every series.
// What it sets reaches the chart on Ok or Apply; Cancel leaves the chart as it
// was. Everything it sets is part of the chart's layout, so a template keeps it.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <vector>

#include "chartserver/model/KydSeries.h"
#include "chartserver/model/LimitText.h"
#include "chartserver/window/CompanionKit.h"
#include "chartserver/window/CompanionWindows.h"

namespace kyd::chart {

namespace {

using chartctl::AxisSide;
using chartctl::ChartAxis;
using chartctl::ChartControl;
using chartctl::ChartSeries;

// Colour and font buttons keep their choice in a property, so that whoever
// reads the dialog (Apply, or a test) finds it without a dialog of its own.
constexpr const char* kColourProperty = "chosenColour";
// Dynamic property names under which the buttons store their current choice; colourOf and fontOf
// read them back.
constexpr const char* kFontProperty = "chosenFont";

void showColour(QPushButton* button, const QColor& colour) {
    // The property is set before the swatch is drawn, so colourOf already answers the new colour.
    button->setProperty(kColourProperty, colour);
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // adjusted(0, 0, -1, -1) keeps the one-pixel black frame inside the 32 by 14 pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // The painter must end before the pixmap is turned into an icon.
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setText(colour.name());
}

// A button that never stored a colour gives an invalid QColor.
QColor colourOf(const QPushButton* button) { return button->property(kColourProperty).value<QColor>(); }

// A button showing a colour (a swatch and its name) that picks another one.
QPushButton* colourButton(QWidget* parent, const char* name, const QColor& colour) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    showColour(button, colour);
    // The button itself is the connection's context, so the handler is dropped along with the
    // button; a cancelled colour dialog returns an invalid colour and the old one stays.
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        const QColor chosen = QColorDialog::getColor(colourOf(button), button);
        if (chosen.isValid()) showColour(button, chosen);
    });
    return button;
}

void showFont(QPushButton* button, const QFont& font) {
    button->setProperty(kFontProperty, font);
    // pointSizeF is -1 for a font sized in pixels, so the pixel size is shown instead: for example
    // "Sans, 10, bold".
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    button->setText(QStringLiteral("%1, %2").arg(font.family()).arg(size) +
                    (font.bold() ? QStringLiteral(", ") + trText("bold") : QString()) +
                    (font.italic() ? QStringLiteral(", ") + trText("italic") : QString()));
}

QFont fontOf(const QPushButton* button) { return button->property(kFontProperty).value<QFont>(); }

// A button naming a font that picks another one.
QPushButton* fontButton(QWidget* parent, const char* name, const QFont& font) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    showFont(button, font);
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, fontOf(button), button);
        // ok stays false when the font dialog is cancelled, so the old font stays.
        if (ok) showFont(button, chosen);
    });
    return button;
}

// Returns the widget it was given, so that creating, naming and storing a widget fit one
// expression; the object names are how widgets are found by name.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QCheckBox* trCheck(QWidget* parent, const char* key, const char* name, bool checked) {
    auto* box = named(new QCheckBox(parent), name);
    setTrText(box, key);
    box->setChecked(checked);
    return box;
}

// The widgets are reparented into one holder with zero margins so that the row lines up with the
// form's other fields; the stretch pushes them to the left.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget(parent);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        w->setParent(holder);
        h->addWidget(w);
    }
    h->addStretch(1);
    return holder;
}

QString limitText(const ChartAxis& axis, double value) {
    // A date axis shows its limit as a date text, any other axis with up to 10 significant digits.
    return axis.isDateTime() ? chartctl::formatDateValue(value, "yyyy mmm dd hh:mm:ss")
                             : QString::number(value, 'g', 10);
}

// Marks a box whose text does not read (red) or clears the mark.
void markUnreadable(QLineEdit* edit, bool unreadable) {
    // An empty style sheet brings back the default look.
    edit->setStyleSheet(unreadable ? QStringLiteral("QLineEdit { color: red; }") : QString());
}

// --- the chart page ---

struct ChartPage {
    // Pointers to the page's widgets, which the page widget owns; applyChartPage reads them back.
    QPlainTextEdit *header, *footer;
    QPushButton *headerFont, *footerFont, *panel, *background;
    QCheckBox* legend;
    QComboBox* legendPosition;
};

// The order must follow chartctl::LegendPosition, because the combo index and the enum value are
// cast into one another.
constexpr std::array<const char*, 4> kLegendPositions{trKey("Left"), trKey("Right"), trKey("Top"),
                                                      trKey("Bottom")};

QWidget* chartPage(QWidget* parent, ChartControl& control, ChartPage& page) {
    auto* widget = new QWidget(parent);
    auto* form = new QFormLayout(widget);
    // Each line becomes one line of the box; applyChartPage splits them again, and an empty box
    // gives a single empty line.
    page.header = named(new QPlainTextEdit(control.headerLines().join("\n"), widget), "header");
    page.footer = named(new QPlainTextEdit(control.footerLines().join("\n"), widget), "footer");
    page.header->setMaximumHeight(64);
    page.footer->setMaximumHeight(64);
    page.headerFont = fontButton(widget, "headerFont", control.headerFont());
    page.footerFont = fontButton(widget, "footerFont", control.footerFont());
    page.legend = trCheck(widget, "Show legend", "legendVisible", control.legendVisible());
    page.legendPosition = named(new QComboBox(widget), "legendPosition");
    for (const char* p : kLegendPositions) page.legendPosition->addItem(trText(p));
    page.legendPosition->setCurrentIndex(static_cast<int>(control.legendPosition()));
    // The panel is the chart's whole background; the background button is the plot area's.
    page.panel = colourButton(widget, "panelColour", control.backgroundColor());
    page.background = colourButton(widget, "backgroundColour", control.plotBackgroundColor());
    form->addRow(trLabel(widget, "Header"), page.header);
    form->addRow(trLabel(widget, "Header font"), page.headerFont);
    form->addRow(trLabel(widget, "Footer"), page.footer);
    form->addRow(trLabel(widget, "Footer font"), page.footerFont);
    form->addRow(trLabel(widget, "Legend"), row(widget, {page.legend, page.legendPosition}));
    form->addRow(trLabel(widget, "Panel colour"), page.panel);
    form->addRow(trLabel(widget, "Background colour"), page.background);
    return widget;
}

void applyChartPage(const ChartPage& page, ChartControl& control) {
    control.setHeaderLines(page.header->toPlainText().split('\n'));
    control.setFooterLines(page.footer->toPlainText().split('\n'));
    control.setHeaderFont(fontOf(page.headerFont));
    control.setFooterFont(fontOf(page.footerFont));
    control.setLegendVisible(page.legend->isChecked());
    control.setLegendPosition(
        static_cast<chartctl::LegendPosition>(page.legendPosition->currentIndex()));
    control.setBackgroundColor(colourOf(page.panel));
    control.setPlotBackgroundColor(colourOf(page.background));
}

// --- the axis pages ---

struct AxisPage {
    // The axis the page was built from; applyAxisPage writes the page's values through a copy of
    // it.
    ChartAxis axis;
    QLineEdit* title;
    QCheckBox *visible, *grid, *logarithmic, *automaticMinimum, *automaticMaximum;
    QLineEdit *minimum, *maximum, *dateFormat;
    QSpinBox* decimals;
    QPushButton *titleFont, *labelFont;
};

struct AxisNames {
    AxisSide side;
    const char* tab;
    const char* objectName;
};
// Tab i + 1 holds kAxes[i], which the retranslation relies on when it renames the tabs by
// position.
constexpr std::array<AxisNames, 4> kAxes{{{AxisSide::Left, trKey("Left axis"), "axisLeft"},
                                          {AxisSide::Bottom, trKey("Bottom axis"), "axisBottom"},
                                          {AxisSide::Right, trKey("Right axis"), "axisRight"},
                                          {AxisSide::Top, trKey("Top axis"), "axisTop"}}};

// One limit: its box, and its own Automatic box that greys the limit out.
QWidget* limitRow(QWidget* parent, QLineEdit*& edit, QCheckBox*& automatic, const char* name,
                  const QString& text, bool isAutomatic) {
    edit = named(new QLineEdit(text, parent), name);
    // Only the name "minimum" gives "automaticMinimum"; any other name gives "automaticMaximum".
    automatic = trCheck(parent, "Automatic",
                        name == std::string("minimum") ? "automaticMinimum" : "automaticMaximum",
                        isAutomatic);
    // The limit box is greyed out while Automatic is checked, and the toggled connection keeps it
    // so.
    edit->setEnabled(!isAutomatic);
    // Wide enough for a full date limit plus 16 pixels.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("2026 Jun 04 00:00:00") + 16);
    // The handler holds its own copy of the box's pointer, not the reference parameter.
    QLineEdit* box = edit;
    QObject::connect(automatic, &QCheckBox::toggled, box, [box](bool on) { box->setEnabled(!on); });
    return row(parent, {edit, automatic});
}

QWidget* axisPage(QWidget* parent, ChartAxis axis, AxisPage& page) {
    auto* widget = new QWidget(parent);
    auto* form = new QFormLayout(widget);
    page.axis = axis;
    page.title = named(new QLineEdit(axis.title(), widget), "title");
    page.visible = trCheck(widget, "Visible", "visible", axis.isVisible());
    page.grid = trCheck(widget, "Grid lines", "grid", axis.gridVisible());
    page.logarithmic = trCheck(widget, "Logarithmic", "logarithmic", axis.logarithmic());
    page.decimals = named(new QSpinBox(widget), "decimals");
    // -1 is the lowest value, so the special text makes it read "Automatic".
    page.decimals->setRange(-1, 15);
    page.decimals->setSpecialValueText(trText("Automatic"));
    page.decimals->setValue(axis.decimals());
    page.dateFormat = named(new QLineEdit(axis.dateTimeFormat(), widget), "dateFormat");
    page.dateFormat->setPlaceholderText(trText("Automatic") + " (yyyy mmm dd hh:mm)");
    // The right and top axes appear with the series drawn against them.
    if (axis.side() == AxisSide::Right || axis.side() == AxisSide::Top)
        setTrToolTip(page.visible, "Shown while a series is drawn against this axis");
    // Numbers take decimals, dates a date format.
    page.decimals->setEnabled(!axis.isDateTime());
    page.dateFormat->setEnabled(axis.isDateTime());
    page.titleFont = fontButton(widget, "titleFont", axis.titleFont());
    page.labelFont = fontButton(widget, "labelFont", axis.labelFont());
    form->addRow(trLabel(widget, "Title"), page.title);
    form->addRow(row(widget, {page.visible, page.grid, page.logarithmic}));
    form->addRow(trLabel(widget, "Minimum"),
                 limitRow(widget, page.minimum, page.automaticMinimum, "minimum",
                          limitText(axis, axis.minimum()), axis.automaticMinimum()));
    form->addRow(trLabel(widget, "Maximum"),
                 limitRow(widget, page.maximum, page.automaticMaximum, "maximum",
                          limitText(axis, axis.maximum()), axis.automaticMaximum()));
    form->addRow(trLabel(widget, "Decimals"), page.decimals);
    form->addRow(trLabel(widget, "Date format"), page.dateFormat);
    form->addRow(trLabel(widget, "Title font"), page.titleFont);
    form->addRow(trLabel(widget, "Label font"), page.labelFont);
    return widget;
}

// The limits as typed; false (and the unreadable boxes red) when a fixed
// limit does not read.
bool readLimits(const AxisPage& page, double& minimum, double& maximum) {
    // Both limits are always read, so both boxes get marked even when the first fails.
    bool ok = true;
    auto read = [&](QLineEdit* edit, QCheckBox* automatic, double& value) {
        // An automatic limit is not read: its value stays as it was and its mark is cleared.
        if (automatic->isChecked()) {
            markUnreadable(edit, false);
            return;
        }
        const auto v = readLimitText(edit->text().toStdString(), page.axis.isDateTime());
        markUnreadable(edit, !v);
        if (v) value = *v;
        // Once false, ok stays false for the second limit too.
        ok = ok && v.has_value();
    };
    read(page.minimum, page.automaticMinimum, minimum);
    read(page.maximum, page.automaticMaximum, maximum);
    return ok;
}

void applyAxisPage(const AxisPage& page, double minimum, double maximum) {
    ChartAxis axis = page.axis;
    axis.setTitle(page.title->text());
    axis.setVisible(page.visible->isChecked());
    axis.setGridVisible(page.grid->isChecked());
    axis.setLogarithmic(page.logarithmic->isChecked());
    axis.setDecimals(page.decimals->value());
    axis.setDateTimeFormat(page.dateFormat->text().trimmed());
    axis.setTitleFont(fontOf(page.titleFont));
    axis.setLabelFont(fontOf(page.labelFont));
    // The limits passed in are only used for the limits that are not automatic.
    if (page.automaticMinimum->isChecked())
        axis.setAutomaticMinimum(true);
    else
        axis.setMinimum(minimum);
    if (page.automaticMaximum->isChecked())
        axis.setAutomaticMaximum(true);
    else
        axis.setMaximum(maximum);
}

// --- the series page ---

// The look of one series as the editor holds it until it is applied.
struct SeriesLook {
    int index = -1;  // the chart-control series
    QString title;
    chartctl::SeriesType type = chartctl::SeriesType::Line;
    QColor colour;
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    chartctl::PointStyle pointStyle = chartctl::PointStyle::Rectangle;
    int pointSize = 6;
    bool pointsVisible = false;
    bool visible = true;
    int horizontalAxis = 0;  // 0 Bottom, 1 Top, 2 as it is (a custom axis)
    int verticalAxis = 0;    // 0 Left, 1 Right, 2 as it is (a custom axis)
};

// An axis binding maps to 0 or 1 for the standard sides and to 2 for a custom axis: a series drawn
// against the Top axis gets horizontalAxis 1.
SeriesLook lookOf(const ChartSeries& s) {
    SeriesLook look;
    look.index = s.index();
    look.title = s.title();
    look.type = s.type();
    look.colour = s.color();
    look.penWidth = s.penWidth();
    look.penStyle = s.penStyle();
    look.pointStyle = s.pointStyle();
    look.pointSize = s.pointSize();
    look.pointsVisible = s.pointsVisible();
    look.visible = s.isVisible();
    const ChartAxis h = s.horizontalAxis(), v = s.verticalAxis();
    look.horizontalAxis = h.isCustom() ? 2 : h.side() == AxisSide::Top ? 1 : 0;
    look.verticalAxis = v.isCustom() ? 2 : v.side() == AxisSide::Right ? 1 : 0;
    return look;
}

void applyLook(const SeriesLook& look, ChartControl& control) {
    ChartSeries s = control.series(look.index);
    // A series gone from the control since the editor opened is skipped.
    if (!s.isValid()) return;
    s.setTitle(look.title);
    s.setType(look.type);
    s.setColor(look.colour);
    s.setPenWidth(look.penWidth);
    s.setPenStyle(look.penStyle);
    s.setPointStyle(look.pointStyle);
    s.setPointSize(look.pointSize);
    s.setPointsVisible(look.pointsVisible);
    s.setVisible(look.visible);
    // A binding of 2 leaves the series on the axis it already has.
    if (look.horizontalAxis < 2)
        s.setHorizontalAxis(control.axis(look.horizontalAxis ? AxisSide::Top : AxisSide::Bottom));
    if (look.verticalAxis < 2)
        s.setVerticalAxis(control.axis(look.verticalAxis ? AxisSide::Right : AxisSide::Left));
}

// The order must follow chartctl::PointStyle, because the combo index is cast to it directly.
constexpr std::array<const char*, 9> kPointStyles{
    trKey("Rectangle"), trKey("Circle"), trKey("Triangle"),       trKey("Down triangle"),
    trKey("Cross"),     trKey("Diagonal cross"), trKey("Star"), trKey("Diamond"),
    trKey("Small dot")};
// The entries stand for Qt::SolidLine to Qt::DashDotDotLine, whose values run from 1 to 5, so a
// combo index is a pen style minus one.
constexpr std::array<const char*, 5> kPenStyles{trKey("Solid"), trKey("Dash"), trKey("Dot"),
                                                trKey("Dash dot"), trKey("Dash dot dot")};

// k is taken as a SeriesType value; a kind that is drawn as another gets the text of what it is
// drawn as appended.
QString kindText(int kind) {
    const auto type = static_cast<chartctl::SeriesType>(kind);
    QString text = trText(chartctl::seriesTypeName(type));
    if (!chartctl::isDrawnAsItself(type)) text += " " + drawnAsText(type);
    return text;
}

struct SeriesPage {
    std::vector<SeriesLook> looks;
    int shown = -1;  // the entry of `looks` on the page
    QComboBox *which, *kind, *penStyle, *pointStyle, *horizontalAxis, *verticalAxis;
    QLineEdit* title;
    QPushButton* colour;
    QDoubleSpinBox* penWidth;
    QSpinBox* pointSize;
    QCheckBox *points, *visible;

    void show(int entry) {
        // shown is set even for an entry out of range, so that a later keep() does nothing.
        shown = entry;
        if (entry < 0 || entry >= static_cast<int>(looks.size())) return;
        const SeriesLook& look = looks[static_cast<std::size_t>(entry)];
        title->setText(look.title);
        kind->setCurrentIndex(static_cast<int>(look.type));
        showColour(colour, look.colour);
        penWidth->setValue(look.penWidth);
        // Qt::NoPen (0) and styles beyond DashDotDotLine fall to the nearest end: NoPen shows as
        // Solid, and keep() then stores SolidLine.
        penStyle->setCurrentIndex(std::clamp(static_cast<int>(look.penStyle) - 1, 0, 4));
        pointStyle->setCurrentIndex(static_cast<int>(look.pointStyle));
        pointSize->setValue(look.pointSize);
        points->setChecked(look.pointsVisible);
        visible->setChecked(look.visible);
        // A custom axis (2) shows as the second entry, and the "custom" property remembers that
        // the series was on a custom axis.
        horizontalAxis->setCurrentIndex(std::min(look.horizontalAxis, 1));
        verticalAxis->setCurrentIndex(std::min(look.verticalAxis, 1));
        horizontalAxis->setProperty("custom", look.horizontalAxis == 2);
        verticalAxis->setProperty("custom", look.verticalAxis == 2);
    }
    // What the page shows, back into the look it was shown from.
    void keep() {
        // Without a shown entry, such as before the first show(), there is nothing to write back.
        if (shown < 0 || shown >= static_cast<int>(looks.size())) return;
        SeriesLook& look = looks[static_cast<std::size_t>(shown)];
        look.title = title->text();
        look.type = static_cast<chartctl::SeriesType>(kind->currentIndex());
        look.colour = colourOf(colour);
        look.penWidth = penWidth->value();
        look.penStyle = static_cast<Qt::PenStyle>(penStyle->currentIndex() + 1);
        look.pointStyle = static_cast<chartctl::PointStyle>(pointStyle->currentIndex());
        look.pointSize = pointSize->value();
        look.pointsVisible = points->isChecked();
        look.visible = visible->isChecked();
        // A series on a custom axis stays there unless another axis is chosen.
        auto binding = [](QComboBox* box, int before) {
            // Example: a series on a custom vertical axis shows "Right"; left on "Right" it stays
            // on its custom axis (2), while "Left" moves it to 0.
            return box->property("custom").toBool() && box->currentIndex() == std::min(before, 1)
                       ? 2
                       : box->currentIndex();
        };
        look.horizontalAxis = binding(horizontalAxis, look.horizontalAxis);
        look.verticalAxis = binding(verticalAxis, look.verticalAxis);
        // The selector's item text follows the title that was just edited.
        which->setItemText(shown, look.title);
    }
};

QWidget* seriesPage(QWidget* parent, KydChart& chart, ChartControl& control, SeriesPage& page) {
    auto* widget = new QWidget(parent);
    auto* form = new QFormLayout(widget);
    page.which = named(new QComboBox(widget), "editedSeries");
    page.title = named(new QLineEdit(widget), "seriesTitle");
    page.kind = named(new QComboBox(widget), "seriesKind");
    // The combo index equals the SeriesType value, 0 to kSeriesTypeCount - 1.
    for (int k = 0; k < chartctl::kSeriesTypeCount; ++k) page.kind->addItem(kindText(k));
    // Black only until show() puts in the colour of the series.
    page.colour = colourButton(widget, "seriesColour", Qt::black);
    page.penWidth = named(new QDoubleSpinBox(widget), "penWidth");
    page.penWidth->setRange(0.5, 20);
    page.penWidth->setSingleStep(0.5);
    page.penStyle = named(new QComboBox(widget), "penStyle");
    for (const char* s : kPenStyles) page.penStyle->addItem(trText(s));
    page.pointStyle = named(new QComboBox(widget), "pointStyle");
    for (const char* s : kPointStyles) page.pointStyle->addItem(trText(s));
    page.pointSize = named(new QSpinBox(widget), "pointSize");
    page.pointSize->setRange(1, 40);
    page.points = trCheck(widget, "Show points", "showPoints", false);
    page.visible = trCheck(widget, "Visible", "seriesVisible", true);
    page.horizontalAxis = named(new QComboBox(widget), "horizontalAxis");
    page.verticalAxis = named(new QComboBox(widget), "verticalAxis");
    page.horizontalAxis->addItems({trText("Bottom"), trText("Top")});
    page.verticalAxis->addItems({trText("Left"), trText("Right")});
    form->addRow(trLabel(widget, "Edit series"), page.which);
    form->addRow(trLabel(widget, "Title"), page.title);
    form->addRow(trLabel(widget, "Kind"), page.kind);
    form->addRow(trLabel(widget, "Colour"), page.colour);
    form->addRow(trLabel(widget, "Pen width"), page.penWidth);
    form->addRow(trLabel(widget, "Pen style"), page.penStyle);
    form->addRow(trLabel(widget, "Point style"), page.pointStyle);
    form->addRow(trLabel(widget, "Point size"), page.pointSize);
    form->addRow(row(widget, {page.points, page.visible}));
    form->addRow(trLabel(widget, "Horizontal axis"), page.horizontalAxis);
    form->addRow(trLabel(widget, "Vertical axis"), page.verticalAxis);

    // Only series with a control series are listed, in the chart's order; entry i of looks and
    // item i of the combo are the same series, and the look's index is the control series number.
    for (const auto& s : chart.SeriesCollection()) {
        const int t = s->findControlSeries();
        if (t < 0) continue;
        page.looks.push_back(lookOf(control.series(t)));
        page.which->addItem(control.series(t).title());
    }
    // With no series to edit, the whole page is greyed out.
    widget->setEnabled(!page.looks.empty());
    QObject::connect(page.which, &QComboBox::currentIndexChanged, widget, [&page](int entry) {
        // keep() writes the page back into the entry shown before the change, because it goes by
        // shown rather than by the combo's new index; only then is the new entry shown.
        page.keep();
        page.show(entry);
    });
    return widget;
}

void retranslateCombos(SeriesPage& series, ChartPage& chart) {
    // Texts are rewritten in place by position, so the chosen entries keep their selection.
    for (int k = 0; k < series.kind->count(); ++k) series.kind->setItemText(k, kindText(k));
    for (int i = 0; i < series.pointStyle->count(); ++i)
        series.pointStyle->setItemText(i, trText(kPointStyles[static_cast<std::size_t>(i)]));
    for (int i = 0; i < series.penStyle->count(); ++i)
        series.penStyle->setItemText(i, trText(kPenStyles[static_cast<std::size_t>(i)]));
    series.horizontalAxis->setItemText(0, trText("Bottom"));
    series.horizontalAxis->setItemText(1, trText("Top"));
    series.verticalAxis->setItemText(0, trText("Left"));
    series.verticalAxis->setItemText(1, trText("Right"));
    for (int i = 0; i < chart.legendPosition->count(); ++i)
        chart.legendPosition->setItemText(i, trText(kLegendPositions[static_cast<std::size_t>(i)]));
}

}  // namespace

void showChartEditor(KydChart& chart, QWidget* parent, int series) {
    // Without a chart control there is nothing to edit and no dialog opens.
    ChartControl* control = controlOf(chart);
    if (!control) return;
    // The pages outlive the dialog: its widgets refer to them until it is gone.
    ChartPage chartTab{};
    std::array<AxisPage, 4> axes{};
    SeriesPage seriesTab{};
    CompanionDialog dialog(parent);
    dialog.setObjectName("KydChartEditor");
    setTrText(&dialog, "Chart properties");
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = named(new QTabWidget(&dialog), "pages");
    tabs->setUsesScrollButtons(false);  // every page's tab in sight
    layout->addWidget(tabs);

    tabs->addTab(chartPage(tabs, *control, chartTab), trText("Chart"));
    for (std::size_t i = 0; i < kAxes.size(); ++i) {
        QWidget* page = axisPage(tabs, control->axis(kAxes[i].side), axes[i]);
        page->setObjectName(kAxes[i].objectName);
        tabs->addTab(page, trText(kAxes[i].tab));
    }
    QWidget* seriesWidget = seriesPage(tabs, chart, *control, seriesTab);
    seriesWidget->setObjectName("series");
    tabs->addTab(seriesWidget, trText("Series"));
    // The series tab comes after the chart tab and the four axis tabs.
    const int seriesTabIndex = tabs->count() - 1;
    // Captures locals by reference; the dialog, also local, runs it only while this function is
    // still running.
    dialog.retranslateMore = [&] {
        retranslateCombos(seriesTab, chartTab);
        tabs->setTabText(0, trText("Chart"));
        for (std::size_t i = 0; i < kAxes.size(); ++i)
            tabs->setTabText(static_cast<int>(i) + 1, trText(kAxes[i].tab));
        tabs->setTabText(seriesTabIndex, trText("Series"));
    };

    // Opened on one series (a double-click on its legend entry): that one is shown.
    int entry = 0;
    // A series number that matches no look leaves the first entry.
    for (std::size_t i = 0; i < seriesTab.looks.size(); ++i)
        if (seriesTab.looks[i].index == series) entry = static_cast<int>(i);
    if (!seriesTab.looks.empty()) {
        // After the items were added, the combo already stands on entry 0, so setting 0 sends no
        // signal; show() is therefore called directly, and the blocker stops a second show for the
        // other entries.
        QSignalBlocker quiet(seriesTab.which);
        seriesTab.which->setCurrentIndex(entry);
        seriesTab.show(entry);
    }
    // Opening on a series opens on the series tab, even if that series has no entry.
    if (series >= 0) tabs->setCurrentIndex(seriesTabIndex);

    // Everything at once, or nothing when a limit does not read.
    auto apply = [&]() -> bool {
        std::array<std::pair<double, double>, 4> limits{};
        bool readable = true;
        for (std::size_t i = 0; i < axes.size(); ++i)
            readable = readLimits(axes[i], limits[i].first, limits[i].second) && readable;
        if (!readable) return false;
        // Takes the edits still on the page for the series shown into its look before the looks
        // are applied.
        seriesTab.keep();
        const bool repaint = control->autoRepaint();
        // Automatic repainting is off while everything is set, and is then put back as it was.
        control->setAutoRepaint(false);
        applyChartPage(chartTab, *control);
        for (std::size_t i = 0; i < axes.size(); ++i)
            applyAxisPage(axes[i], limits[i].first, limits[i].second);
        for (const SeriesLook& look : seriesTab.looks) applyLook(look, *control);
        control->setAutoRepaint(repaint);
        // After the chart's texts are set, the chart's own text boxes are refreshed.
        chart.RefreshTextBoxes();
        return true;
    };
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, &dialog);
    // Ok closes only when every limit reads; the chart gets it all when the editor is
    // accepted (also when that is done from outside).
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        std::array<std::pair<double, double>, 4> limits{};
        bool readable = true;
        for (std::size_t i = 0; i < axes.size(); ++i)
            readable = readLimits(axes[i], limits[i].first, limits[i].second) && readable;
        if (readable) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &dialog,
                     [&] { apply(); });
    layout->addWidget(buttons);
    // An accept from outside the buttons also applies, but apply() still checks the limits, and
    // nothing changes when one does not read.
    if (dialog.exec() == QDialog::Accepted) apply();
}

}  // namespace kyd::chart
