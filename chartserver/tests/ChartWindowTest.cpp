// The chart window on the toolkit (offscreen): the x-axis menu and its series
// counts, keys with their repeat guard, the box row, closing, and pictures of
// the three kinds of chart when KYD_CHART_SHOTS names a folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "chartserver/control/ChartControl.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/CompanionWindows.h"

namespace kyd::chart::test {
namespace {

// Thirty locations (RIVER_0 to RIVER_29000) against two time steps: the automatic choice puts
// locations on the x axis, so each time step is one series (2). Time as x axis would give 30
// series, which is over the block's limit until it is raised to 100.
TEST_F(WindowTest, XAxisMenuShowsSeriesCountsAndTheLimit) {
    auto s = makeSelection(numbered("RIVER_", 30, 0, 1000), {"Oxygen (mg/l)"}, hourly(2),
                           [](int l, int, int t) { return float(l + t); });
    add(s);
    EXPECT_EQ(chart_->SeriesCount(), 2);  // automatic: more locations than time steps
    EXPECT_EQ(action("m_TimeMenuItem")->text(), "Time (30 series)");
    EXPECT_FALSE(action("m_TimeMenuItem")->isEnabled());
    EXPECT_EQ(action("m_LocationMenuItem")->text(), "Location (2 series)");
    EXPECT_TRUE(action("m_LocationMenuItem")->isChecked());
    EXPECT_TRUE(action("m_AutoDimensionMenuItem")->isChecked());

    // The menus are rebuilt by refreshMenus, so the raised limit shows only after this call.
    chart_->block(1)->setMaximumSeriesCount(100);
    form().refreshMenus();
    ASSERT_TRUE(action("m_TimeMenuItem")->isEnabled());
    action("m_TimeMenuItem")->trigger();
    EXPECT_EQ(chart_->SeriesCount(), 30);
    EXPECT_FALSE(action("m_AutoDimensionMenuItem")->isChecked());
    EXPECT_TRUE(action("m_TimeMenuItem")->isChecked());

    // Choosing the automatic item again recomputes the x axis from the dimension sizes, undoing
    // the explicit Time choice.
    action("m_AutoDimensionMenuItem")->trigger();  // back to the automatic choice
    EXPECT_EQ(chart_->SeriesCount(), 2);
    EXPECT_TRUE(action("m_LocationMenuItem")->isChecked());
    EXPECT_TRUE(action("m_AutoDimensionMenuItem")->isChecked());
    EXPECT_TRUE(chart_->block(1)->AutoSelectPositionDimension());
}

TEST_F(WindowTest, EveryMenuCommandRunsOnAChartWithData) {
    // A value of -999 at step 3 gives every series a gap, so each command also meets missing
    // values.
    auto s = makeSelection({"RIVER_0", "RIVER_500", "RIVER_1000"}, {"Oxygen (mg/l)", "BOD (mg/l)"},
                           hourly(6),
                           [](int l, int p, int t) { return t == 3 ? -999.0f : float(l + p + t); });
    add(s);
    chart_->block(1)->setMaximumSeriesCount(100);
    // The copied table starts with an empty cell, then one column per series titled "parameter
    // location", with the unit dropped from the parameter name.
    action("m_CopyDataToClipboardMenuItem")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tOxygen RIVER_0\tOxygen RIVER_500"));
    // Commands that open a modal dialog, leave the window or open help are left out.
    const QStringList skipped = {"m_PropertiesMenuItem",    "m_ExportMenuItem", "m_PrintMenuItem",
                                 "m_ExitMenuItem",          "m_mnuViewContent", "mnuHelpSearch",
                                 "m_TemplateDialogMenuItem"};
    // Every named, enabled action is triggered once, in the order findChildren returns them. The
    // chart must still be alive after each one, and the failure message names the action that
    // ended it.
    for (auto* a : form().findChildren<QAction*>()) {
        if (a->objectName().isEmpty() || skipped.contains(a->objectName()) || !a->isEnabled())
            continue;
        a->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(chart_->isTerminated()) << a->objectName().toStdString();
    }
}

TEST_F(WindowTest, AChartWithoutBlocksShowsNoXAxisItems) {
    chart_->ChartWindow()->Show();
    form().refreshMenus();
    // With no block there is no x-axis choice, so these items are hidden rather than disabled.
    EXPECT_FALSE(action("m_TimeMenuItem")->isVisible());
    EXPECT_FALSE(action("m_AutoDimensionMenuItem")->isVisible());
    EXPECT_TRUE(form().windowTitle().startsWith("Rerarud Adudar  - Template"));
}

TEST_F(WindowTest, TemplateMenuListsFourteenTemplatesAndMore) {
    chart_->ChartWindow()->Show();
    // The chart's first template, "Template", plus 20 added ones makes 21, more than the menu
    // lists.
    for (int i = 1; i <= 20; ++i)
        chart_->Template("T" + std::to_string(i), kydAdditionalTemplate)->Add();
    form().refreshMenus();
    std::vector<QAction*> shown;
    for (auto* a : form().findChildren<QAction*>())
        if (a->objectName().startsWith("m_TemplateMenuItem") && a->isVisible()) shown.push_back(a);
    // Fifteen visible items: "Template", T1 to T13, and a closing "More ..." entry.
    ASSERT_EQ(shown.size(), 15u);
    std::sort(shown.begin(), shown.end(), [](QAction* a, QAction* b) {
        // The 18 characters of "m_TemplateMenuItem" are skipped, so the sort goes by the numeric
        // suffix of each item's name.
        return a->objectName().mid(18).toInt() < b->objectName().mid(18).toInt();
    });
    EXPECT_EQ(shown[1]->text(), "T1");  // after the first template "Template"
    EXPECT_EQ(shown[14]->text(), "More ...");
}

TEST_F(WindowTest, HeldEscapeCancelsOnce) {
    chart_->ChartWindow()->Show();
    int beeps = 0;
    auto saved = services().beep;
    // The beep is swapped for a counter and restored afterwards, so later tests get the real
    // service.
    services().beep = [&] { ++beeps; };
    EXPECT_TRUE(form().handleKey(Qt::Key_Escape, Qt::NoModifier));
    // A second Escape with no release in between counts as a key repeat: it is still handled, but
    // it neither beeps nor cancels again.
    EXPECT_TRUE(form().handleKey(Qt::Key_Escape, Qt::NoModifier));
    services().beep = saved;
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(chart_->isCanceled());
}

TEST_F(WindowTest, BoxRowAndTheSlashKey) {
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(24),
                           [](int l, int, int t) { return float(l + t); });
    add(s);
    action("m_ZoombarMenuItem")->trigger();
    EXPECT_TRUE(form().boxRowShown());
    QLineEdit* maxY = form().box(BoxId::MaxY);
    maxY->setFocus();
    maxY->selectAll();
    QTest::keyClicks(maxY, "50");
    QTest::keyClick(maxY, Qt::Key_Return);
    auto surface = chart_->TChart();
    EXPECT_FALSE(surface->axisAutomaticMaximum(AxisLeft));
    EXPECT_DOUBLE_EQ(surface->axisMaximum(AxisLeft), 50);
    // The slash reaches the box as a key press and puts the limit back to automatic. The box then
    // shows the computed maximum in black instead of the fixed 50.
    QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, "/");
    QApplication::sendEvent(maxY, &slash);
    EXPECT_TRUE(surface->axisAutomaticMaximum(AxisLeft));
    EXPECT_NE(maxY->text(), "50");
    EXPECT_EQ(maxY->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(WindowTest, ClosingEndsTheWindowAndKeepsTheChartForItsHolder) {
    auto s = makeSelection({"A"}, {"Oxygen"}, hourly(3), [](int, int, int t) { return float(t); });
    add(s);
    form().close();
    QApplication::processEvents();
    EXPECT_FALSE(chart_->ChartWindow()->Visible());
    // Closing the window drops the series, but the chart object lives on while something holds it,
    // as chart_ does here.
    EXPECT_EQ(chart_->SeriesCount(), 0);
    EXPECT_FALSE(chart_->isTerminated());  // the entry still holds it
}

TEST_F(WindowTest, SeriesListAndEditorActOnTheChart) {
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(5),
                           [](int l, int, int t) { return float(l + t); });
    add(s);
    action("m_SeriesListMenuItem")->trigger();
    auto* list = form().findChild<QListWidget*>("seriesList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Oxygen B");
    action("m_ZoombarMenuItem")->trigger();
    const QString before = form().box(BoxId::MinY)->text();
    // Unchecking the first entry hides series A, which holds values 0 to 4. The axis minimum then
    // follows series B (1 to 5), and the box shows the new value after the queued updates run.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(chart_->Series("", 0)->Visible());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();  // the minimum follows series B alone
    EXPECT_NE(form().box(BoxId::MinY)->text(), before);

    // The editor is modal: answer it from the event loop.
    QTimer::singleShot(0, [] {
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "KydChartEditor") {
                d->findChild<QPlainTextEdit*>("header")->setPlainText("Edited\nheader");
                d->accept();
            }
    });
    form().handleKey(Qt::Key_Return, Qt::NoModifier);
    // The line break typed into the editor comes back as CR LF in the chart's header text.
    EXPECT_EQ(chart_->HeaderText(), "Edited\r\nheader");

    // Without the advanced menus the editor stays closed.
    chart_->ChartWindow()->setAdvancedMenus(false);
    auto editor = com::queryInterface<KydChartEditor>(chart_->Editor());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->Enabled());
    auto listWindow = com::queryInterface<KydSeriesListWindow>(chart_->SeriesListWindow());
    ASSERT_TRUE(listWindow);
    EXPECT_TRUE(listWindow->Visible());
    listWindow->Hide();
    EXPECT_FALSE(listWindow->Visible());
}

// The folder name carries the process id, so parallel test runs do not share files.
TEST(TextFile, WrittenWholeOrNotAtAll) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kyd_chart_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "data.txt";
    EXPECT_TRUE(writeTextFile(file.string(), "a\tb\r\n1\t2"));
    std::ifstream in(file, std::ios::binary);
    // Reading in binary mode shows the file holds exactly the given bytes, with CR LF kept as
    // written.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "a\tb\r\n1\t2");
    // Writing into a folder that does not exist returns false instead of creating the folder.
    EXPECT_FALSE(writeTextFile((dir / "missing" / "data.txt").string(), "x"));
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, PicturesOfTheThreeKindsOfChart) {
    // Time series on a date axis.
    auto series = makeSelection(
        {"RIVER_0", "RIVER_8000", "RIVER_16000"}, {"Oxygen (mg/l)"}, hourly(72),
        [](int l, int, int t) { return t == 30 ? -999.0f : float(8 - l + std::sin(t / 4.0)); });
    add(series);
    chart_->setHeaderText("Graph for parameter Oxygen (mg/l)");
    chart_->setFooterText("river.his: sample river");
    EXPECT_TRUE(chart_->TChart()->axisIsDateTime(AxisBottom));
    shoot("time_series.png");
    // Zoomed in, with the box row showing the fixed limits in blue.
    action("m_ZoombarMenuItem")->trigger();
    // In this chart's day numbers 36526.5 is 2000-01-01 12:00, as the box text checked next
    // confirms. Both axes get fixed limits, shown in blue.
    form().control()->zoomTo(36526.5, 36527.5, 5, 8);
    EXPECT_EQ(form().box(BoxId::MinX)->text(), "2000 Jan 01 12:00");
    EXPECT_EQ(form().box(BoxId::MinX)->palette().color(QPalette::Text), QColor(Qt::blue));
    shoot("time_series_zoomed.png");
    // Unzooming returns the limits to automatic, and the boxes go back to black.
    action("m_UnZoomMenuBar")->trigger();
    EXPECT_EQ(form().box(BoxId::MinX)->palette().color(QPalette::Text), QColor(Qt::black));

    // Longitudinal profile: one time step, positions from the names.
    auto profile =
        makeSelection(numbered("RIVER_", 8, 0, 4000), {"Oxygen (mg/l)"}, {"2000-01-01 00:00:00"},
                      [](int l, int, int) { return float(9 - 0.4 * l); });
    add(profile);
    chart_->setHeaderText("Graph for timestep 2000-01-01 00:00:00");
    EXPECT_EQ(chart_->block(1)->PositionDimension(), kydDimLocation);
    // The x axis reaches at least 28000, the last position read from the names.
    EXPECT_DOUBLE_EQ(chart_->TChart()->axisMaximum(AxisBottom) >= 28000 ? 1 : 0, 1);
    shoot("longitudinal_profile.png");

    // Parameters along the x axis.
    chart_->block(1)->setPositionDimension(kydDimParameter);
    auto parameters =
        makeSelection({"RIVER_0"}, {"Oxygen (mg/l)", "BOD (mg/l)", "NH4 (mg/l)", "NO3 (mg/l)"},
                      {"2000-01-01 00:00:00"}, [](int, int p, int) { return float(2 + 2 * p); });
    add(parameters);
    chart_->setHeaderText("Graph for location RIVER_0");
    // One location and one time step leave a single series, its points labelled with the parameter
    // names.
    EXPECT_EQ(chart_->SeriesCount(), 1);
    chart_->TChart()->setAxisLabelStyle(AxisBottom, LabelStyleText);
    shoot("parameter_chart.png");
}

}  // namespace
}  // namespace kyd::chart::test
