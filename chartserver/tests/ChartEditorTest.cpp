// The chart editor: what it sets reaches the chart and a template keeps it;
// Cancel, and a limit that does not read, change nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>

#include "WindowFixture.h"
#include "chartserver/control/ChartControl.h"

namespace kyd::chart::test {
namespace {

using chartctl::AxisSide;

// Fixture for the chart editor on top of ClientChartTest. The editor is opened through the form's
// properties menu action and its widgets are found by object name.
class ChartEditorTest : public ClientChartTest {
  protected:
    // Runs `edit` on the open editor (it is modal), then presses `button`;
    // true when the editor closed on it.
    // `after` looks at the editor after the button when it is still open.
    bool withEditor(const std::function<void(QDialog&)>& edit,
                    QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok,
                    const std::function<void(QDialog&)>& after = {}) {
        bool seen = false, closed = false;
        // The timer must be queued before trigger. The editor runs modally inside trigger, and the
        // zero-delay shot fires from that modal loop, where the editor is already a visible
        // top-level dialog named KydChartEditor.
        QTimer::singleShot(0, [&] {
            for (auto* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w);
                    d && d->objectName() == "KydChartEditor" && d->isVisible()) {
                    seen = true;
                    edit(*d);
                    d->findChild<QDialogButtonBox*>()->button(button)->click();
                    // A button the editor refuses, such as Ok with an unreadable field, leaves it
                    // visible. Then after looks at it and reject closes it, so trigger can return.
                    closed = !d->isVisible();
                    if (closed) return;
                    if (after) after(*d);
                    d->reject();
                }
        });
        form().findChild<QAction*>("m_PropertiesMenuItem")->trigger();
        // seen stays false when no such dialog was visible while the timer ran.
        EXPECT_TRUE(seen) << "the chart editor did not open";
        return closed;
    }
    chartctl::ChartControl& control() { return *form().control(); }
    template <class W>
    static W& on(QDialog& editor, const char* page, const char* name) {
        auto* holder = editor.findChild<QWidget*>(page);
        W* widget = holder ? holder->findChild<W*>(name) : nullptr;
        if (!widget) throw std::runtime_error(std::string("no ") + page + "/" + name);
        return *widget;
    }
    static std::string contents(const std::string& file) {
        // Read in binary so that the byte comparison of two saved templates includes line endings.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// kHeaderFont must differ from the header font after a layout reset, as checked after resetLayout.
const QFont kHeaderFont("DejaVu Serif", 15, QFont::Bold);
const QFont kLabelFont("DejaVu Sans Mono", 7);

// Sets a value on every editor page and checks that the control took each. It then saves a
// template, resets the layout, loads the template, checks again and saves once more to compare
// both files byte for byte.
TEST_F(ChartEditorTest, EverythingItSetsIsKeptByATemplateByteForByte) {
    ASSERT_TRUE(withEditor([](QDialog& e) {
        on<QPlainTextEdit>(e, "pages", "header").setPlainText("Edited");
        on<QPushButton>(e, "pages", "headerFont").setProperty("chosenFont", kHeaderFont);
        on<QComboBox>(e, "pages", "legendPosition").setCurrentIndex(3);  // bottom
        on<QPushButton>(e, "pages", "panelColour").setProperty("chosenColour", QColor("#102030"));
        on<QPushButton>(e, "pages", "backgroundColour")
            .setProperty("chosenColour", QColor("#f0f0e0"));

        on<QLineEdit>(e, "axisLeft", "title").setText("Level (m)");
        on<QCheckBox>(e, "axisLeft", "grid").setChecked(false);
        on<QCheckBox>(e, "axisLeft", "logarithmic").setChecked(true);
        on<QSpinBox>(e, "axisLeft", "decimals").setValue(2);
        on<QCheckBox>(e, "axisLeft", "automaticMinimum").setChecked(false);
        on<QLineEdit>(e, "axisLeft", "minimum").setText("1");
        on<QCheckBox>(e, "axisLeft", "automaticMaximum").setChecked(false);
        // A comma is taken as the decimal point: the check expects 100.5.
        on<QLineEdit>(e, "axisLeft", "maximum").setText("100,5");
        on<QPushButton>(e, "axisLeft", "labelFont").setProperty("chosenFont", kLabelFont);
        on<QLineEdit>(e, "axisBottom", "dateFormat").setText("dd mmm hh:mm");
        on<QCheckBox>(e, "axisBottom", "automaticMaximum").setChecked(false);
        // Read back as day number 36526.125, since three hours are 3/24 = 0.125 day.
        on<QLineEdit>(e, "axisBottom", "maximum").setText("2000-01-01 03:00:00");
        on<QCheckBox>(e, "axisRight", "visible").setChecked(true);
        on<QLineEdit>(e, "axisRight", "title").setText("Other");

        on<QComboBox>(e, "series", "editedSeries").setCurrentIndex(1);
        on<QLineEdit>(e, "series", "seriesTitle").setText("Second");
        on<QComboBox>(e, "series", "seriesKind").setCurrentIndex(1);  // bar
        on<QPushButton>(e, "series", "seriesColour").setProperty("chosenColour", QColor("#aa0000"));
        on<QDoubleSpinBox>(e, "series", "penWidth").setValue(3);
        on<QComboBox>(e, "series", "penStyle").setCurrentIndex(1);  // dash
        // Index 7 is checked below as PointStyle::Diamond.
        on<QComboBox>(e, "series", "pointStyle").setCurrentIndex(7);
        on<QSpinBox>(e, "series", "pointSize").setValue(9);
        on<QCheckBox>(e, "series", "showPoints").setChecked(true);
        on<QComboBox>(e, "series", "verticalAxis").setCurrentIndex(1);  // right
        // The first series' own settings survive the switch between them.
        on<QComboBox>(e, "series", "editedSeries").setCurrentIndex(0);
        on<QLineEdit>(e, "series", "seriesTitle").setText("First");
        on<QComboBox>(e, "series", "editedSeries").setCurrentIndex(1);
        EXPECT_EQ(on<QLineEdit>(e, "series", "seriesTitle").text(), "Second");
        // Only when KYD_CHART_SHOTS names a folder is a picture of each tab saved there; nothing
        // is checked on them.
        if (const char* dir = std::getenv("KYD_CHART_SHOTS")) {
            auto& pages = *e.findChild<QTabWidget*>("pages");
            for (int i = 0; i < pages.count(); ++i) {
                pages.setCurrentIndex(i);
                e.grab().save(QString("%1/editor-%2.png").arg(dir).arg(i));
            }
        }
    }));

    // The same checks run after editing and after loading the template, so both paths must give
    // the same look.
    auto checkLook = [&](const char* when) {
        SCOPED_TRACE(when);
        auto& c = control();
        EXPECT_EQ(c.headerFont(), kHeaderFont);
        EXPECT_EQ(c.legendPosition(), chartctl::LegendPosition::Bottom);
        // The editor's panel colour goes to backgroundColor and its background colour to
        // plotBackgroundColor.
        EXPECT_EQ(c.backgroundColor(), QColor("#102030"));
        EXPECT_EQ(c.plotBackgroundColor(), QColor("#f0f0e0"));
        const auto left = c.axis(AxisSide::Left);
        EXPECT_FALSE(left.gridVisible());
        EXPECT_TRUE(left.logarithmic());
        EXPECT_EQ(left.decimals(), 2);
        EXPECT_FALSE(left.automaticMinimum());
        EXPECT_DOUBLE_EQ(left.minimum(), 1);
        EXPECT_DOUBLE_EQ(left.maximum(), 100.5);
        EXPECT_EQ(left.labelFont(), kLabelFont);
        const auto bottom = c.axis(AxisSide::Bottom);
        EXPECT_EQ(bottom.dateTimeFormat(), "dd mmm hh:mm");
        // Only the bottom axis maximum was made manual, so its minimum stays automatic.
        EXPECT_TRUE(bottom.automaticMinimum());
        EXPECT_DOUBLE_EQ(bottom.maximum(), 36526.125);  // 2000-01-01 03:00
        EXPECT_TRUE(c.axis(AxisSide::Right).isVisible());
        EXPECT_EQ(c.axis(AxisSide::Right).title(), "Other");
        const auto second = c.series(1);
        EXPECT_EQ(second.title(), "Second");
        EXPECT_EQ(second.type(), chartctl::SeriesType::Bar);
        EXPECT_EQ(second.color(), QColor("#aa0000"));
        EXPECT_DOUBLE_EQ(second.penWidth(), 3);
        EXPECT_EQ(second.penStyle(), Qt::DashLine);
        EXPECT_EQ(second.pointStyle(), chartctl::PointStyle::Diamond);
        EXPECT_EQ(second.pointSize(), 9);
        EXPECT_TRUE(second.pointsVisible());
        EXPECT_EQ(second.verticalAxis().side(), AxisSide::Right);
        EXPECT_EQ(c.series(0).title(), "First");
        // Editing must not touch the points of a series: the first series still has 5.
        EXPECT_EQ(c.series(0).count(), 5);
    };
    checkLook("edited");
    EXPECT_EQ(chart_->HeaderText(), "Edited");

    auto tim = chart_->Template("Tim", -1);
    tim->Save(true, true);
    const std::string saved = contents(tim->File());
    // resetLayout must really change the look, as the next two checks show, or the load below
    // would prove nothing.
    chart_->TChart()->resetLayout();
    EXPECT_NE(control().headerFont(), kHeaderFont);
    EXPECT_FALSE(control().axis(AxisSide::Left).logarithmic());
    tim->Load(true);
    checkLook("loaded");
    // Loading then saving must give the same bytes as the first save, so the template neither
    // loses nor adds anything.
    tim->Save(true, true);
    EXPECT_EQ(contents(tim->File()), saved);
}

// Cancel discards every edit, and an unreadable limit makes Ok fail without taking the other edits
// either; saveLayout must match the layout from before in both cases.
TEST_F(ChartEditorTest, CancelAndUnreadableLimitsLeaveTheChartAsItWas) {
    const QJsonObject before = control().saveLayout(true);
    EXPECT_TRUE(withEditor(
        [](QDialog& e) {
            on<QPlainTextEdit>(e, "pages", "header").setPlainText("not taken");
            on<QCheckBox>(e, "axisLeft", "logarithmic").setChecked(true);
            on<QLineEdit>(e, "series", "seriesTitle").setText("not taken");
        },
        QDialogButtonBox::Cancel));
    EXPECT_EQ(control().saveLayout(true), before);

    bool red = false;
    // withEditor returns false because Ok left the editor open, so after runs and reject closes
    // it.
    EXPECT_FALSE(withEditor(
        [](QDialog& e) {
            on<QPlainTextEdit>(e, "pages", "header").setPlainText("not taken");
            on<QCheckBox>(e, "axisBottom", "automaticMinimum").setChecked(false);
            on<QLineEdit>(e, "axisBottom", "minimum").setText("yesterday");
        },
        QDialogButtonBox::Ok,
        [&](QDialog& e) {
            // The unreadable field is marked by a style sheet containing red.
            red = on<QLineEdit>(e, "axisBottom", "minimum").styleSheet().contains("red");
        }));
    EXPECT_TRUE(red);
    EXPECT_EQ(control().saveLayout(true), before);
}

TEST_F(ChartEditorTest, KindsDrawnAsAnotherKindSaySo) {
    withEditor(
        [](QDialog& e) {
            auto& kinds = on<QComboBox>(e, "series", "seriesKind");
            // The kind list has one entry per SeriesType in enum order, so index k casts to the
            // type. Only kinds not drawn as themselves carry "(drawn as " in their text.
            ASSERT_EQ(kinds.count(), chartctl::kSeriesTypeCount);
            for (int k = 0; k < kinds.count(); ++k) {
                const auto type = static_cast<chartctl::SeriesType>(k);
                EXPECT_EQ(kinds.itemText(k).contains("(drawn as "),
                          !chartctl::isDrawnAsItself(type))
                    << kinds.itemText(k).toStdString();
            }
        },
        QDialogButtonBox::Cancel);
}

}  // namespace
}  // namespace kyd::chart::test
