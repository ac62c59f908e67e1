// The chart window as a modeller uses it (offscreen): typing limits into the
// boxes, captions after a change of x axis, hiding series from the legend,
// reading the value under the mouse, closing under an open template manager.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "chartserver/control/ChartControl.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/TemplateDialogPort.h"

namespace kyd::chart::test {
namespace {

class InteractionTest : public WindowTest {
  protected:
    // Three parameters at three locations over 24 hours, as on the sample river.
    void addRiver() {
        auto s = makeSelection({"RIVER_0", "RIVER_3000", "RIVER_9000"},
                               {"Temperature (oC)", "Oxygen (mg/l)", "BOD5 (mg/l)"}, hourly(24),
                               [](int l, int p, int t) {
                                   return p == 2 && l == 0 ? 1.995f : float(2 + 3 * p + l + t % 3);
                               });
        add(s);
        chart_->block(1)->setMaximumSeriesCount(100);
        form().refreshMenus();
    }
    // Types `text` into a box and ends it with Enter.
    void type(BoxId id, const QString& text) {
        QLineEdit* box = form().box(id);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    std::vector<std::string> activeTitles() {
        auto s = chart_->TChart();
        std::vector<std::string> titles;
        for (int i = 0; i < s->seriesCount(); ++i)
            if (s->seriesActive(i)) titles.push_back(s->seriesTitle(i));
        return titles;
    }
};

TEST_F(InteractionTest, TypedLimitsApplyWhenComplete) {
    addRiver();
    action("m_ZoombarMenuItem")->trigger();
    auto surface = chart_->TChart();

    // Half-typed text changes nothing; Enter applies it and opens no editor.
    int editors = 0;
    chart_->showEditor = [&] { ++editors; };
    QLineEdit* maxY = form().box(BoxId::MaxY);
    maxY->setFocus();
    maxY->selectAll();
    QTest::keyClicks(maxY, "9.");
    EXPECT_TRUE(surface->axisAutomaticMaximum(AxisLeft));
    QTest::keyClicks(maxY, "5");
    QTest::keyClick(maxY, Qt::Key_Return);
    EXPECT_EQ(editors, 0);
    EXPECT_FALSE(surface->axisAutomaticMaximum(AxisLeft));
    EXPECT_DOUBLE_EQ(surface->axisMaximum(AxisLeft), 9.5);

    const struct {
        BoxId box;
        const char* text;
        double value;
    } accepted[] = {
        {BoxId::MaxY, "12,25", 12.25},                     // either decimal separator
        {BoxId::MinY, "-1.5e0", -1.5},                     //
        {BoxId::MaxX, "2000-01-01 12:00:00", 36526.5},     // the time-step format
        {BoxId::MinX, "2000 Jan 01 06:00", 36526.25},      // the box's own format
        {BoxId::MaxX, "2000-01-01T18:30", 36526 + 18.5 / 24},
    };
    for (const auto& c : accepted) {
        type(c.box, c.text);
        const int axis = c.box == BoxId::MinY || c.box == BoxId::MaxY ? AxisLeft : AxisBottom;
        const bool maximum = c.box == BoxId::MaxY || c.box == BoxId::MaxX;
        EXPECT_NEAR(maximum ? surface->axisMaximum(axis) : surface->axisMinimum(axis), c.value,
                    1e-9)
            << c.text;
        EXPECT_EQ(form().box(c.box)->palette().color(QPalette::Text), QColor(Qt::blue)) << c.text;
    }
    EXPECT_EQ(form().box(BoxId::MinX)->text(), "2000 Jan 01 06:00");

    // The window's Ctrl+U (UnZoom) reaches the window from a box; it does not clear the box.
    QKeyEvent unzoom(QEvent::ShortcutOverride, Qt::Key_U, Qt::ControlModifier);
    QApplication::sendEvent(maxY, &unzoom);
    EXPECT_FALSE(unzoom.isAccepted());
    QKeyEvent selectAll(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(maxY, &selectAll);
    EXPECT_TRUE(selectAll.isAccepted());  // the box's own editing keys stay

    // Text that does not read shows in red and leaves the limit alone.
    for (const char* bad : {"9.5.1", "abc", "1,234.5", "2000-13-01 00:00:00"}) {
        const BoxId box = std::string(bad).starts_with("2000") ? BoxId::MaxX : BoxId::MaxY;
        const int axis = box == BoxId::MaxY ? AxisLeft : AxisBottom;
        const double before = surface->axisMaximum(axis);
        type(box, bad);
        EXPECT_DOUBLE_EQ(surface->axisMaximum(axis), before) << bad;
        EXPECT_EQ(form().box(box)->palette().color(QPalette::Text), QColor(Qt::red)) << bad;
    }
}

TEST_F(InteractionTest, SeriesKeepTheCaptionsOfTheirCutAfterAnXAxisChange) {
    addRiver();
    const auto before = activeTitles();
    ASSERT_EQ(before.size(), 9u);
    EXPECT_EQ(before[0], "Temperature RIVER_0");
    action("m_ParameterMenuItem")->trigger();
    EXPECT_EQ(activeTitles().size(), 72u);  // 3 locations x 24 steps
    action("m_LocationMenuItem")->trigger();
    action("m_TimeMenuItem")->trigger();
    EXPECT_EQ(activeTitles(), before);

    // A title the user typed stays through the change.
    chart_->TChart()->setSeriesTitle(0, "My temperature");
    action("m_LocationMenuItem")->trigger();
    action("m_TimeMenuItem")->trigger();
    EXPECT_EQ(activeTitles()[0], "My temperature");
}

TEST_F(InteractionTest, AValueAxisOfSeveralQuantitiesIsTitledByAllOfThem) {
    addRiver();
    EXPECT_EQ(chart_->TChart()->axisTitle(AxisLeft),
              "Temperature (oC), Oxygen (mg/l), BOD5 (mg/l)");
    auto s = makeSelection({"A"}, {"Oxygen (mg/l)", "BOD5 (mg/l)"}, hourly(4),
                           [](int, int p, int t) { return float(p + t); });
    chart_->RemoveAllSeries();
    add(s);
    EXPECT_EQ(chart_->TChart()->axisTitle(AxisLeft), "Oxygen, BOD5 (mg/l)");
    auto one = makeSelection({"A"}, {"Oxygen (mg/l)"}, hourly(4),
                             [](int, int, int t) { return float(t); });
    chart_->RemoveAllSeries();
    add(one);
    EXPECT_EQ(chart_->TChart()->axisTitle(AxisLeft), "Oxygen (mg/l)");
}

TEST_F(InteractionTest, ALegendClickHidesAndShowsItsSeries) {
    addRiver();
    auto* control = form().control();
    emit control->legendClicked(1, Qt::LeftButton, Qt::NoModifier, QPoint());
    EXPECT_FALSE(chart_->TChart()->seriesActive(1));
    emit control->legendClicked(1, Qt::LeftButton, Qt::NoModifier, QPoint());
    EXPECT_TRUE(chart_->TChart()->seriesActive(1));
}

TEST_F(InteractionTest, TheValueUnderTheMouseShowsInTheStatusLine) {
    auto s = makeSelection({"RIVER_0"}, {"Oxygen (mg/l)"}, hourly(24),
                           [](int, int, int) { return 5.0f; });
    add(s);
    form().resize(900, 560);
    QApplication::processEvents();
    auto* control = form().control();
    control->redraw();
    QApplication::processEvents();
    const QRect area = control->plotArea();
    auto surface = chart_->TChart();
    const double lo = surface->axisMinimum(AxisLeft), hi = surface->axisMaximum(AxisLeft);
    const int y = area.top() + int((hi - 5.0) / (hi - lo) * area.height());
    QTest::mouseMove(control->childAt(area.center()) ? control->childAt(area.center()) : control,
                     QPoint(area.center().x(), y));
    auto* label = form().findChild<QLabel*>("valueUnderMouse");
    ASSERT_NE(label, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!label->text().isEmpty(), 2000);  // looked up once moves pause
    EXPECT_TRUE(label->text().startsWith("Oxygen RIVER_0   2000 Jan 01")) << "[" << label->text().toStdString() << "]";
    EXPECT_TRUE(label->text().endsWith("   5")) << label->text().toStdString();
}

TEST_F(InteractionTest, ClosingUnderAnOpenTemplateManagerBringsItForward) {
    addRiver();
    chart_->ChartWindow()->Show();
    auto dialog = std::dynamic_pointer_cast<KydTemplateDialog>(chart_->TemplateDialog());
    ASSERT_TRUE(dialog);
    dialog->Show();
    ASSERT_TRUE(dialog->Visible());
    form().close();
    QApplication::processEvents();
    EXPECT_TRUE(chart_->ChartWindow()->Visible());
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(chart_->SeriesCount(), 9);
    dialog->Hide();
    form().close();
    QApplication::processEvents();
    EXPECT_FALSE(chart_->ChartWindow()->Visible());
}

TEST_F(InteractionTest, ADoubleClickOnALegendEntryEditsThatSeries) {
    addRiver();
    auto* control = form().control();
    // The editor is modal: answered from the event loop once it is open.
    QString edited;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w);
                d && d->objectName() == "KydChartEditor" && d->isVisible()) {
                edited = d->findChild<QComboBox*>("editedSeries")->currentText();
                answer.stop();
                d->reject();
            }
    });
    // What the control reports for a double-click on the fifth entry: its first click, then
    // the double-click.
    emit control->legendClicked(4, Qt::LeftButton, Qt::NoModifier, QPoint());
    const QRect entry = [&] {
        for (int y = 0; y < control->height(); ++y)
            for (int x = control->width() - 1; x > control->width() * 3 / 4; --x)
                if (control->legendSeriesAt(QPoint(x, y)) == 4) return QRect(x - 1, y, 2, 2);
        return QRect();
    }();
    ASSERT_TRUE(entry.isValid());
    answer.start();
    emit control->doubleClicked(entry.center());
    answer.stop();
    EXPECT_EQ(edited, "Oxygen RIVER_3000");
    EXPECT_TRUE(chart_->TChart()->seriesActive(4));  // the first click does not hide it
}

TEST_F(InteractionTest, AllMissingSeriesAreNamedSoInTheSeriesList) {
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(6),
                           [](int l, int, int) { return l == 0 ? -999.0f : 3.0f; });
    add(s);
    action("m_SeriesListMenuItem")->trigger();
    auto* list = form().findChild<QListWidget*>("seriesList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Oxygen A (no values)");
    EXPECT_EQ(list->item(1)->text(), "Oxygen B");
}

TEST_F(InteractionTest, TheCrosshairIsAViewItem) {
    addRiver();
    QAction* item = action("m_CrosshairMenuItem");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(form().control()->crosshairVisible());
    item->trigger();
    EXPECT_FALSE(form().control()->crosshairVisible());
}

TEST_F(InteractionTest, FixedLimitsThatHideAllTheDataGiveWayToTheData) {
    addRiver();
    auto surface = chart_->TChart();
    auto fix = [&](double x0, double x1) {
        surface->setAxisMinimum(AxisBottom, x0);
        surface->setAxisMaximum(AxisBottom, x1);
        surface->setAxisMaximum(AxisLeft, 100);
    };
    // Limits of another period (a template saved while zoomed, say) and a new selection.
    fix(50000, 50001);
    addRiver();
    EXPECT_TRUE(surface->axisAutomaticMinimum(AxisBottom));
    EXPECT_TRUE(surface->axisAutomaticMaximum(AxisBottom));
    EXPECT_LE(surface->axisMinimum(AxisBottom), 36526.0);
    EXPECT_FALSE(surface->axisAutomaticMaximum(AxisLeft));  // 100 shows the values: it stays
    // Limits that show part of the data are the user's: they stay.
    fix(36526.25, 36526.5);
    addRiver();
    EXPECT_FALSE(surface->axisAutomaticMinimum(AxisBottom));
    EXPECT_DOUBLE_EQ(surface->axisMinimum(AxisBottom), 36526.25);
}

}  // namespace
}  // namespace kyd::chart::test
