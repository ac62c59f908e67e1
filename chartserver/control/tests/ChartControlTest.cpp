// Chart control: gaps for null points, zoom and its undo, limit flags, hit tests,
// date axes, series handling, pictures and layouts — drawn offscreen.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "ChartTestSupport.h"
#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {
namespace {

using test::app;
using test::columnHas;
using test::drag;
using test::plotOf;
using test::sendMouse;
using test::sendWheel;

// The missing value: line() turns it into a null point, and the setPoints fills below return it
// for points without a value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distance of two colours in CIE L*a*b* (1976): about 2 is barely seen, 25 and more
// tells series apart at a glance.
double labDistance(const QColor& a, const QColor& b) {
    // Converts sRGB to L*a*b*: undo the sRGB gamma, map to XYZ scaled by the D65 white, then apply
    // the cube-root curve.
    auto lab = [](const QColor& c) {
        auto linear = [](double v) {
            // Inverse sRGB transfer curve: linear below 0.04045, power 2.4 above.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double r = linear(c.redF()), g = linear(c.greenF()), bl = linear(c.blueF());
        const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
        const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
        // The CIE f curve: cube root above 0.008856, and a straight segment below it so the curve
        // stays finite and continuous near black.
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    // Plain Euclidean distance, the 1976 difference: black against white gives 100, from L* 0 to
    // L* 100.
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

class Chart : public ::testing::Test {
  protected:
    // Each test gets a fresh control, so series, zoom history and axis flags never carry over from
    // one test to another.
    void SetUp() override {
        app();
        chart = std::make_unique<ChartControl>();
        // A fixed size keeps pixel positions and tick counts the same from run to run; without the
        // legend the plot area is not narrowed by it.
        chart->resize(500, 400);
        chart->setLegendVisible(false);
    }
    // Draws at the widget's size so that pixel positions match the layout.
    QImage draw() { return chart->renderToImage(chart->size()); }
    // Data coordinates to widget pixels through the bottom and left axes. The axes take their
    // pixel positions from the last layout, so tests call draw() before using it.
    QPoint pixelOf(double x, double y) const {
        return QPoint(int(std::lround(chart->axis(AxisSide::Bottom).valueToPixel(x))),
                      int(std::lround(chart->axis(AxisSide::Left).valueToPixel(y))));
    }
    // x is the index in ys, and NaN entries become null points, so x keeps counting across gaps:
    // {1, NaN, 3} puts 3 at x = 2.
    ChartSeries line(const std::vector<double>& ys, const QColor& color = Qt::red) {
        ChartSeries s = chart->addSeries(SeriesType::Line);
        s.setColor(color);
        s.setPenWidth(2);
        for (size_t i = 0; i < ys.size(); ++i) {
            if (std::isnan(ys[i]))
                s.addNullPoint(double(i));
            else
                s.addPoint(double(i), ys[i]);
        }
        return s;
    }
    std::unique_ptr<ChartControl> chart;
};

// ---- Gaps ------------------------------------------------------------------------------

TEST_F(Chart, NullPointLeavesAGapInEveryLineKind) {
    // The four forms that draw a connected line: line, fast line, area and the line with stairs.
    const std::pair<SeriesType, bool> kinds[] = {{SeriesType::Line, false},
                                                 {SeriesType::FastLine, false},
                                                 {SeriesType::Area, false},
                                                 {SeriesType::Line, true}};
    for (const auto& [type, stairs] : kinds) {
        SCOPED_TRACE(seriesTypeName(type).toStdString() + (stairs ? " stairs" : ""));
        chart->removeAllSeries();
        // 41 points at y = 1 with number 20 missing. Columns at 17 and 23 must show red within 2
        // pixels of y = 1; the column at 20 must be free within 3 pixels.
        std::vector<double> ys(41, 1.0);
        ys[20] = kNaN;
        ChartSeries s = line(ys);
        s.setType(type);
        s.setStairs(stairs);
        // Fixed limits 0..2 put y = 1 in the middle of the plot, away from the frame.
        chart->axis(AxisSide::Left).setMinMax(0, 2);
        const QImage image = draw();
        const int y = pixelOf(0, 1).y();
        EXPECT_TRUE(columnHas(image, pixelOf(17, 1).x(), Qt::red, y - 2, y + 2));
        EXPECT_TRUE(columnHas(image, pixelOf(23, 1).x(), Qt::red, y - 2, y + 2));
        EXPECT_FALSE(columnHas(image, pixelOf(20, 1).x(), Qt::red, y - 3, y + 3));
        EXPECT_EQ(s.nullCount(), 1);
        EXPECT_TRUE(s.isNull(20));
    }
}

// Dense data: many points per pixel column are thinned before drawing. No drawn
// segment may join two pixel columns across a missing value; a few missing values in
// one column are kept apart inside it too; and the thinning must still thin.
TEST_F(Chart, ThinnedDenseDataNeverBridgesAMissingValue) {
    // 200000 points on a 500-pixel widget: hundreds of points fall into each pixel column.
    constexpr int n = 200000;
    const struct {
        const char* name;
        std::vector<int> missing;
        // True: no drawn segment may pass over a missing index at all. False (one percent
        // missing): a segment may pass over one only inside a single pixel column.
        bool exactInsideColumns;
    } cases[] = {
        {"one in the middle", {100000}, true},
        {"first and last", {0, n - 1}, true},
        {"two in one column", {150001, 150003}, true},
        {"one percent",
         [] {
             std::vector<int> v;
             for (int i = 37; i < n; i += 100) v.push_back(i);
             return v;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart->removeAllSeries();
        ChartSeries s = chart->addSeries(SeriesType::Line);
        std::vector<char> isMissing(n, 0);
        for (int i : c.missing) isMissing[size_t(i)] = 1;
        // Fills the points through a callback; a missing index gets NaN as its y.
        s.setPoints(n, [&](qsizetype i, double& x, double& y) {
            x = double(i);
            y = isMissing[size_t(i)] ? kNaN : std::sin(i * 0.001) + (i % 7) * 0.01;
        });
        draw();
        // The drawing item must be a GapGraph to read back the thinned line data that is actually
        // drawn.
        auto* graph = dynamic_cast<GapGraph*>(ChartAccess::record(s)->plottable);
        ASSERT_NE(graph, nullptr);
        const QVector<QCPGraphData> lines = graph->lineDataForTest();
        // Thinning must leave fewer than n / 20 = 10000 drawn points.
        EXPECT_LT(lines.size(), n / 20) << "dense data is drawn thinned";
        ChartAxis x = chart->axis(AxisSide::Bottom);
        const double origin = x.valueToPixel(0);
        // Pixel column of a key, counted from x = 0; the 1e-9 keeps a key that falls exactly on a
        // column boundary from flooring into the column before it.
        auto column = [&](double key) { return std::floor(x.valueToPixel(key) - origin + 1e-9); };
        int breaks = 0;
        for (int k = 1; k < lines.size(); ++k) {
            // Each NaN in the drawn data is a break in the line; segments next to one are not
            // checked.
            if (std::isnan(lines[k].value)) ++breaks;
            if (std::isnan(lines[k].value) || std::isnan(lines[k - 1].value)) continue;
            // The first missing index above the previous key. The segment crosses a gap when that
            // index lies before the current key; this needs c.missing sorted, which every case is.
            auto it = std::upper_bound(c.missing.begin(), c.missing.end(), lines[k - 1].key);
            const bool crosses = it != c.missing.end() && double(*it) < lines[k].key;
            if (!crosses) continue;
            ASSERT_FALSE(c.exactInsideColumns)
                << "segment " << lines[k - 1].key << " .. " << lines[k].key;
            ASSERT_EQ(column(lines[k - 1].key), column(lines[k].key))
                << "segment " << lines[k - 1].key << " .. " << lines[k].key << " joins two columns";
        }
        // At least one break must survive thinning; otherwise every missing value would have been
        // thinned away.
        EXPECT_GE(breaks, 1);
    }
}

// Hostile values: x without a place, infinities, dates beyond the calendar. Drawing
// must finish and keep what can be drawn.
TEST_F(Chart, UnplaceableValuesAreSkippedNotHung) {
    // Each case fills 20000 points with values that have no place on the axis. Drawing, zooming
    // and undo must still finish.
    const struct {
        const char* name;
        bool dates;
        std::function<void(qsizetype, double&, double&)> fill;
    } cases[] = {
        {"NaN and infinite x", false,
         [](qsizetype i, double& x, double& y) {
             // Every 97th x is NaN and every 89th otherwise infinite; every 13th y is infinite.
             x = i % 97 == 0 ? kNaN : i % 89 == 0 ? HUGE_VAL : double(i);
             y = i % 13 == 0 ? HUGE_VAL : double(i % 50);
         }},
        {"dates beyond the calendar", true,
         [](qsizetype i, double& x, double& y) {
             // x values from 1e12 upward lie beyond the 1e9-day limit of dateTimeFromDateValue, so
             // no tick on this date axis has a date.
             x = 1e12 + i * 1e6;
             y = 1;
         }},
        {"date values of a few seconds", true,
         [](qsizetype i, double& x, double& y) {
             // All 20000 keys span 2e-5 of a day, under two seconds, and every third y is missing.
             x = 45000 + i * 1e-9;
             y = i % 3 ? 1.0 : kNaN;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart->removeAllSeries();
        ChartSeries s = chart->addSeries();
        s.setXDateTime(c.dates);
        s.setPoints(20000, c.fill);
        // Unplaceable points are still stored and counted; they are left out only when drawing.
        EXPECT_EQ(s.count(), 20000);
        draw();
        // Zooming in tenfold and then undoing must also finish on such data.
        chart->zoomPercent(1000);
        draw();
        chart->undoZoom();
    }
}

// 2000 missing values in the middle of 100000 dense points cover several pixel columns, and those
// columns must stay blank after thinning.
TEST_F(Chart, LongRunOfMissingValuesShowsAsBlankColumnsInDenseData) {
    constexpr int n = 100000;
    ChartSeries s = chart->addSeries(SeriesType::Line);
    s.setColor(Qt::blue);
    s.setPoints(n, [](qsizetype i, double& x, double& y) {
        x = double(i);
        y = (i >= 50000 && i < 52000) ? kNaN : 1.0 + 0.1 * std::sin(i * 0.01);
    });
    chart->axis(AxisSide::Left).setMinMax(0, 2);
    const QImage image = draw();
    // The band from 0.8 to 1.2 holds the whole sine wave of 0.9..1.1, so any drawn pixel in the
    // column would be found.
    const int y0 = pixelOf(0, 1.2).y(), y1 = pixelOf(0, 0.8).y();
    EXPECT_FALSE(columnHas(image, pixelOf(51000, 1).x(), Qt::blue, y0, y1));
    EXPECT_TRUE(columnHas(image, pixelOf(45000, 1).x(), Qt::blue, y0, y1));
}

// A null bar at x = 2 draws nothing, and the bars after it keep their point numbers in hit tests.
TEST_F(Chart, NullBarHasNoBarAndHitTestsKeepPointNumbers) {
    ChartSeries s = chart->addSeries(SeriesType::Bar);
    s.setColor(Qt::darkGreen);
    for (int i = 0; i < 6; ++i) {
        if (i == 2)
            s.addNullPoint(i);
        else
            s.addPoint(i, 4);
    }
    chart->axis(AxisSide::Left).setMinMax(0, 5);
    const QImage image = draw();
    const int yMid = pixelOf(0, 2).y();
    EXPECT_TRUE(columnHas(image, pixelOf(1, 0).x(), Qt::darkGreen, yMid - 2, yMid + 2));
    EXPECT_FALSE(columnHas(image, pixelOf(2, 0).x(), Qt::darkGreen, yMid - 2, yMid + 2));
    qsizetype point = -1;
    // The hit at x = 3 reports point 3; the missing point 2 still counts in the numbering.
    EXPECT_EQ(chart->seriesAt(pixelOf(3, 2), 6, &point), 0);
    EXPECT_EQ(point, 3);
}

// ---- Zoom and limits -----------------------------------------------------------------

TEST_F(Chart, ZoomStepsUndoOneAtATimeBackToAutomaticLimits) {
    // y = x on 0..100, so both axes start with the data range and a zoom to a range can be read
    // off either axis.
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i);  // y = x on 0 .. 100
    line(ys);
    draw();
    ChartAxis x = chart->axis(AxisSide::Bottom);
    const double x0 = x.minimum(), x1 = x.maximum();
    // A key axis under automatic limits ends exactly at the first and last x.
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 100);
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    QSignalSpy unzoomed(chart.get(), &ChartControl::unzoomed);

    const QRect area = chart->plotArea();
    // The rectangle covers the middle half of the plot's width, so the new x range is about
    // 25..75.
    chart->zoomToArea(
        QRect(area.left() + area.width() / 4, area.top() + 5, area.width() / 2, area.height() / 2));
    EXPECT_NEAR(x.minimum(), 25, 1.0);
    EXPECT_NEAR(x.maximum(), 75, 1.0);
    EXPECT_FALSE(x.automaticMinimum());
    const double firstMin = x.minimum(), firstMax = x.maximum();
    // Arguments run x min, x max, y min, y max: this zoom sets x to 40..60 and y to 10..20, a
    // second step in the history.
    chart->zoomTo(40, 60, 10, 20);
    EXPECT_EQ(x.minimum(), 40);
    EXPECT_EQ(chart->axis(AxisSide::Left).maximum(), 20);
    EXPECT_EQ(chart->zoomDepth(), 2);
    // A rectangle 2 pixels wide is too small to zoom: the depth stays 2 and no zoomed signal is
    // sent.
    chart->zoomToArea(QRect(10, 10, 2, 50));  // too small: ignored
    EXPECT_EQ(chart->zoomDepth(), 2);
    EXPECT_EQ(zoomed.count(), 2);

    // Each undo takes back one step: first to the rubber-band zoom, then to the automatic limits.
    chart->undoZoom();
    EXPECT_EQ(x.minimum(), firstMin);
    EXPECT_EQ(x.maximum(), firstMax);
    chart->undoZoom();
    EXPECT_TRUE(x.automatic());
    EXPECT_EQ(x.minimum(), x0);
    EXPECT_EQ(x.maximum(), x1);
    EXPECT_FALSE(chart->isZoomed());
    // Undo with an empty history changes nothing and sends no unzoomed signal, so the count stays
    // 2.
    chart->undoZoom();  // nothing left
    EXPECT_EQ(unzoomed.count(), 2);

    // A fixed limit from before the zoom comes back with its flag.
    chart->axis(AxisSide::Left).setMinimum(-5);
    chart->zoomPercent(200);
    chart->zoomPercent(200);
    chart->zoomTo(1, 2, 3, 4);
    chart->resetZoom();
    EXPECT_EQ(chart->zoomDepth(), 0);
    EXPECT_FALSE(chart->axis(AxisSide::Left).automaticMinimum());
    EXPECT_EQ(chart->axis(AxisSide::Left).minimum(), -5);
    EXPECT_TRUE(chart->axis(AxisSide::Left).automaticMaximum());
    // Data ends at 100, and the automatic margin of 3 to 5 % of the shown span of about 105 puts
    // the maximum between 100 and 106.
    EXPECT_GT(chart->axis(AxisSide::Left).maximum(), 100);  // automatic: just above the data
    EXPECT_LT(chart->axis(AxisSide::Left).maximum(), 106);
}

// Limits of the left axis with two series: automatic ones follow the data of the shown series,
// fixed ones stay where they were set.
TEST_F(Chart, AutomaticAndFixedLimitsFollowTheirFlags) {
    ChartSeries a = line({1, 5, 3});
    ChartSeries b = line({2, 9, 4}, Qt::blue);
    ChartAxis y = chart->axis(AxisSide::Left);
    // An automatic limit lies 3 to 5 % of the shown span beyond the data; a fixed one
    // is exactly as given.
    auto expectBelow = [&](double data) {
        // Share of the shown span between the minimum and the lowest data value. For data 1..9 the
        // span is about 8.7 and the minimum lies about 0.35 below 1.
        const double share = (data - y.minimum()) / (y.maximum() - y.minimum());
        EXPECT_TRUE(share >= 0.03 && share <= 0.05) << y.minimum() << " for data at " << data;
    };
    auto expectAbove = [&](double data) {
        const double share = (y.maximum() - data) / (y.maximum() - y.minimum());
        EXPECT_TRUE(share >= 0.03 && share <= 0.05) << y.maximum() << " for data at " << data;
    };
    expectBelow(1);
    expectAbove(9);
    // Key axes end at the data.
    EXPECT_EQ(chart->axis(AxisSide::Bottom).minimum(), 0);
    EXPECT_EQ(chart->axis(AxisSide::Bottom).maximum(), 2);
    QSignalSpy limits(chart.get(), &ChartControl::limitsChanged);
    y.setMaximum(50);
    EXPECT_GE(limits.count(), 1);
    EXPECT_FALSE(y.automaticMaximum());
    EXPECT_TRUE(y.automaticMinimum());
    // Only the automatic minimum follows the new point at -7; the fixed maximum of 50 stays.
    a.addPoint(3, -7);  // new data moves the automatic minimum only
    expectBelow(-7);
    EXPECT_EQ(y.maximum(), 50);
    // With b hidden and the point at -7 deleted, only a's values 1..5 count.
    b.setVisible(false);  // hidden series do not count
    a.deletePoint(3);
    expectBelow(1);
    y.setAutomaticMaximum(true);
    expectAbove(5);
    const double shown = y.minimum();
    // Turning the automatic flag off freezes the minimum that was shown, and later data no longer
    // moves it.
    y.setAutomaticMinimum(false);  // fixing keeps the value shown
    EXPECT_EQ(y.minimum(), shown);
    a.addPoint(4, -20);
    EXPECT_EQ(y.minimum(), shown);
    // Both limits become automatic again and take in the point at -20.
    y.setAutomatic(true);
    expectBelow(-20);
    y.setMinMax(-3, 12);
    EXPECT_EQ(y.minimum(), -3);
    EXPECT_EQ(y.maximum(), 12);
}

// A series lying at an automatic limit is drawn inside the plot, not on the frame
// (a constant series at the minimum vanished under the axis line); bars keep their
// zero line; key axes end at the data, their first and last points still show.
TEST_F(Chart, SeriesAtAutomaticLimitsAreDrawnInsideThePlot) {
    // Constant series at the lowest (1.995) and highest (9.5) data values must be drawn inside the
    // frame and not on its edge.
    std::vector<double> rising, low, high;
    for (int i = 0; i <= 20; ++i) {
        rising.push_back(2 + 7.0 * i / 20);
        low.push_back(1.995);
        high.push_back(9.5);
    }
    line(rising, Qt::blue);
    line(low, Qt::red);
    line(high, Qt::darkGreen);
    const QImage image = draw();
    test::shoot(image, "limits_margin.png");
    const QRect area = chart->plotArea();
    for (const auto& [value, colour] :
         {std::pair{1.995, QColor(Qt::red)}, std::pair{9.5, QColor(Qt::darkGreen)}}) {
        SCOPED_TRACE(value);
        const int row = pixelOf(0, value).y();
        // The row of each constant series must lie at least 3 pixels inside the top and bottom of
        // the plot area.
        EXPECT_GE(row, area.top() + 3);
        EXPECT_LE(row, area.bottom() - 3);
        for (int x : {area.left() + 2, area.center().x(), area.right() - 2})
            EXPECT_TRUE(columnHas(image, x, colour, area.top() + 2, area.bottom() - 2)) << x;
    }
    EXPECT_EQ(chart->axis(AxisSide::Bottom).minimum(), 0);
    EXPECT_EQ(chart->axis(AxisSide::Bottom).maximum(), 20);

    chart->removeAllSeries();
    ChartSeries bars = chart->addSeries(SeriesType::Bar);
    for (int i = 0; i < 4; ++i) bars.addPoint(i, i + 1);
    ChartAxis y = chart->axis(AxisSide::Left);
    // Bars of positive values start at zero: the automatic minimum is exactly 0 and not a margin
    // below it.
    EXPECT_EQ(y.minimum(), 0);
    EXPECT_GT(y.maximum(), 4);
    bars.clear();
    for (int i = 0; i < 4; ++i) bars.addPoint(i, -1 - i);
    // With only negative bars, zero becomes the maximum instead.
    EXPECT_EQ(y.maximum(), 0);
    EXPECT_LT(y.minimum(), -4);
}

// ---- Mouse ---------------------------------------------------------------------------

TEST_F(Chart, MouseRubberBandZoomsAndBackwardDragUndoes) {
    // A sawtooth of 0..9 repeated, so the click below hits point 13 at y = 3.
    std::vector<double> ys;
    for (int i = 0; i <= 50; ++i) ys.push_back(i % 10);
    line(ys);
    draw();
    QCustomPlot* plot = plotOf(*chart);
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        // Events are sent straight to the plot widget with a global position mapped from the
        // widget position, as a real mouse would give.
        QMouseEvent e(type, QPointF(pos), plot->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &e);
    };
    // One press, two moves and a release: the intermediate move lets the rubber band build up
    // before the release.
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    QSignalSpy unzoomed(chart.get(), &ChartControl::unzoomed);
    // A drag from upper left to lower right zooms to the dragged rectangle, x 10..20 within 0.3.
    drag(pixelOf(10, 8), pixelOf(20, 2));
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_NEAR(chart->axis(AxisSide::Bottom).minimum(), 10, 0.3);
    EXPECT_NEAR(chart->axis(AxisSide::Bottom).maximum(), 20, 0.3);
    draw();
    // A drag from right to left undoes the zoom and does not zoom again: the axis is back to
    // automatic.
    drag(pixelOf(18, 7), pixelOf(12, 3));
    EXPECT_EQ(unzoomed.count(), 1);
    EXPECT_TRUE(chart->axis(AxisSide::Bottom).automatic());

    // A click on the line names the series and its nearest point.
    draw();
    QSignalSpy clicked(chart.get(), &ChartControl::seriesClicked);
    const QPoint on = pixelOf(13, 3);
    send(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the series index first and the nearest point index second.
    EXPECT_EQ(clicked[0][0].toInt(), 0);
    EXPECT_EQ(clicked[0][1].value<qsizetype>(), 13);

    // Right drag pans: the view moves against the pointer.
    const double before = chart->axis(AxisSide::Bottom).minimum();
    QSignalSpy scrolled(chart.get(), &ChartControl::scrolled);
    const QPoint start = chart->plotArea().center();
    send(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, start + QPoint(-50, 0), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, start + QPoint(-50, 0), Qt::RightButton, Qt::NoButton);
    EXPECT_GE(scrolled.count(), 1);
    EXPECT_GT(chart->axis(AxisSide::Bottom).minimum(), before);
}

// A right drag pans and nothing else: no rubber band while it lasts, no zoom after
// it; the whole drag is one step of the zoom history, which undoZoom takes back.
TEST_F(Chart, RightDragPansOnlyAndUndoZoomTakesThePanBack) {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i % 10);
    line(ys);
    draw();
    QCustomPlot* plot = plotOf(*chart);
    ChartAxis x = chart->axis(AxisSide::Bottom);
    ChartAxis y = chart->axis(AxisSide::Left);
    const double x0 = x.minimum(), x1 = x.maximum(), y0 = y.minimum(), y1 = y.maximum();
    // Data units per pixel under the automatic limits, used to check how far a 60-pixel drag moves
    // the view.
    const double perPixel = (x1 - x0) / chart->plotArea().width();
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    QSignalSpy scrolled(chart.get(), &ChartControl::scrolled);
    const QPoint start = chart->plotArea().center();
    sendMouse(plot, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    // Six moves of 10 pixels each; no rubber band may be active during any of them.
    for (int i = 1; i <= 6; ++i) {
        sendMouse(plot, QEvent::MouseMove, start + QPoint(-10 * i, 0), Qt::NoButton,
                  Qt::RightButton);
        EXPECT_FALSE(plot->selectionRect()->isActive()) << "move " << i;
    }
    sendMouse(plot, QEvent::MouseButtonRelease, start + QPoint(-60, 0), Qt::RightButton,
              Qt::NoButton);
    EXPECT_EQ(zoomed.count(), 0);
    EXPECT_GE(scrolled.count(), 1);
    // The whole right drag is one step of the zoom history, however many moves it had.
    EXPECT_EQ(chart->zoomDepth(), 1);
    // Moved by 60 pixels within 1.5 pixels, with the span unchanged, so the drag panned and did
    // not zoom.
    EXPECT_NEAR(x.minimum() - x0, 60 * perPixel, 1.5 * perPixel);
    EXPECT_NEAR(x.maximum() - x.minimum(), x1 - x0, 1e-9);  // moved, not zoomed
    EXPECT_TRUE(y.automatic());
    EXPECT_EQ(y.minimum(), y0);
    EXPECT_EQ(y.maximum(), y1);
    chart->undoZoom();
    EXPECT_EQ(chart->zoomDepth(), 0);
    EXPECT_TRUE(x.automatic());
    EXPECT_EQ(x.minimum(), x0);
    EXPECT_EQ(x.maximum(), x1);

    // Scrolling from the program: a step per call.
    chart->scrollBy(30, 0);
    chart->scrollBy(0, 20);
    EXPECT_EQ(chart->zoomDepth(), 2);
    chart->undoZoom();
    EXPECT_TRUE(y.automatic());
    EXPECT_FALSE(x.automatic());
    chart->undoZoom();
    EXPECT_TRUE(x.automatic());
    EXPECT_EQ(x.minimum(), x0);

    // A right click without a drag still reports what it hit.
    draw();
    QSignalSpy clicked(chart.get(), &ChartControl::seriesClicked);
    // A right click without movement reports the hit, with the button as the third argument, and
    // adds no step.
    sendMouse(plot, QEvent::MouseButtonPress, pixelOf(13, 3), Qt::RightButton, Qt::RightButton);
    sendMouse(plot, QEvent::MouseButtonRelease, pixelOf(13, 3), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][2].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(chart->zoomDepth(), 0);

    // The left button still zooms with the band.
    drag(plot, Qt::LeftButton, pixelOf(10, 8), pixelOf(20, 2));
    EXPECT_EQ(zoomed.count(), 1);
    EXPECT_NEAR(x.minimum(), 10, 0.5);
}

// The wheel (on by default) zooms the horizontal axes around the pointer, with Ctrl
// the vertical ones; a quick turn of several notches is one zoom step.
TEST_F(Chart, WheelZoomsAroundThePointerOneStepPerTurn) {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i);
    line(ys);
    draw();
    QCustomPlot* plot = plotOf(*chart);
    ChartAxis x = chart->axis(AxisSide::Bottom);
    ChartAxis y = chart->axis(AxisSide::Left);
    EXPECT_TRUE(chart->wheelZoomEnabled());
    const double x0 = x.minimum(), x1 = x.maximum(), y0 = y.minimum(), y1 = y.maximum();
    const QPoint at = pixelOf(30, 50);
    const double underX = x.pixelToValue(at.x()), underY = y.pixelToValue(at.y());
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    // Three quick notches of 120 make one zoom step; the value under the pointer stays where it
    // was, to within rounding.
    for (int i = 0; i < 3; ++i) sendWheel(plot, at, 120);
    EXPECT_EQ(chart->zoomDepth(), 1);
    EXPECT_GE(zoomed.count(), 1);
    EXPECT_LT(x.maximum() - x.minimum(), 0.7 * (x1 - x0));
    EXPECT_NEAR(x.pixelToValue(at.x()), underX, 1e-9 * (x1 - x0));
    EXPECT_TRUE(y.automatic());
    EXPECT_EQ(y.minimum(), y0);
    EXPECT_EQ(y.maximum(), y1);

    const double xa = x.minimum(), xb = x.maximum();
    // Ctrl with a negative turn widens only the vertical axes, by more than 1.2 times, and counts
    // as a second step; x stays exactly as it was.
    sendWheel(plot, at, -240, Qt::ControlModifier);
    EXPECT_EQ(chart->zoomDepth(), 2);
    EXPECT_EQ(x.minimum(), xa);
    EXPECT_EQ(x.maximum(), xb);
    EXPECT_GT(y.maximum() - y.minimum(), 1.2 * (y1 - y0));
    EXPECT_NEAR(y.pixelToValue(at.y()), underY, 1e-9 * (y1 - y0));
    // A pause of 450 ms ends the turn, so the next notch starts a third step.
    QThread::msleep(450);  // a pause ends the turn
    sendWheel(plot, at, -120, Qt::ControlModifier);
    EXPECT_EQ(chart->zoomDepth(), 3);

    // Two undos take back the two vertical steps; the third frees x again.
    chart->undoZoom();
    chart->undoZoom();
    EXPECT_TRUE(y.automatic());
    EXPECT_EQ(y.maximum(), y1);
    chart->undoZoom();
    EXPECT_TRUE(x.automatic());
    EXPECT_EQ(x.maximum(), x1);
    // With wheel zoom off a notch adds no step.
    chart->setWheelZoomEnabled(false);
    sendWheel(plot, at, 120);
    EXPECT_EQ(chart->zoomDepth(), 0);

    // A turn after another kind of step is a step of its own.
    chart->setWheelZoomEnabled(true);
    // A wheel step, then an undo, zoomPercent and another notch: the notch after zoomPercent does
    // not join that step, so the depth is 2.
    sendWheel(plot, at, 120);
    chart->undoZoom();
    chart->zoomPercent(150);
    sendWheel(plot, at, 120);
    EXPECT_EQ(chart->zoomDepth(), 2);
}

// ---- Values under the mouse ------------------------------------------------------------

TEST_F(Chart, PointAtGivesTheNearestDrawnPointQuickly) {
    // Two series that cross at x = 2, y = 3; b is added later and so drawn on top.
    ChartSeries a = line({1, 2, 3, 4, 5}, Qt::red);
    ChartSeries b = line({5, 4, 3, 2, 1}, Qt::blue);
    chart->axis(AxisSide::Left).setMinMax(0, 6);
    draw();
    // A few pixels away from point (1, 2) still finds that point of series 0, with its x and y.
    PointHit hit = chart->pointAt(pixelOf(1, 2) + QPoint(4, -3));
    EXPECT_EQ(hit.series, 0);
    EXPECT_EQ(hit.point, 1);
    EXPECT_EQ(hit.x, 1);
    EXPECT_EQ(hit.y, 2);
    EXPECT_FALSE(hit.xDateTime);
    // Where two points overlap, the series drawn on top is reported.
    hit = chart->pointAt(pixelOf(2, 3));  // both meet here: the one drawn on top
    EXPECT_EQ(hit.series, 1);
    EXPECT_EQ(hit.point, 2);
    // Points count, not the lines between them.
    const QPoint between = (pixelOf(0, 1) + pixelOf(1, 2)) / 2;
    EXPECT_FALSE(chart->pointAt(between).isValid());
    EXPECT_EQ(chart->pointAt(between, 200).series, 0);
    b.setVisible(false);
    EXPECT_EQ(chart->pointAt(pixelOf(2, 3)).series, 0);

    // A million points on a date axis, zoomed in: found without a scan of all points.
    chart->removeAllSeries();
    ChartSeries dense = chart->addSeries();
    dense.setXDateTime(true);
    // A million points one minute (1/1440 of a day) apart on a date axis; the zoom shows 0.4 of a
    // day around point 600000.
    constexpr qsizetype n = 1000000;
    dense.setPoints(n, [](qsizetype i, double& x, double& y) {
        x = 45000 + double(i) / 1440;
        y = std::sin(double(i) * 0.001);
    });
    const double centre = 45000 + 600000.0 / 1440;
    chart->zoomTo(centre - 0.2, centre + 0.2, -1.2, 1.2);
    draw();
    const QPoint at = pixelOf(centre, std::sin(600.0));
    QElapsedTimer timer;
    timer.start();
    // 1000 lookups at offsets of -3..3 pixels must take under 500 ms in all.
    for (int k = 0; k < 1000; ++k) hit = chart->pointAt(at + QPoint(k % 7 - 3, 0));
    EXPECT_LT(timer.elapsed(), 500);
    hit = chart->pointAt(at);
    ASSERT_TRUE(hit.isValid());
    EXPECT_TRUE(hit.xDateTime);
    // The hit lies within 2 points of 600000, and its x is the stored x of that point.
    EXPECT_NEAR(double(hit.point), 600000, 2);
    EXPECT_EQ(hit.x, dense.x(hit.point));
}

// Dashed lines through the pointer; moving them redraws their layer, not the data,
// and pictures do not show them.
TEST_F(Chart, CrosshairFollowsThePointerWithoutRedrawingTheData) {
    line({1, 5, 3}, Qt::red);
    // Shown on screen and replotted once, so the grabs below show the widget as it is painted.
    chart->show();
    QCoreApplication::processEvents();
    QCustomPlot* plot = plotOf(*chart);
    plot->replot();
    const QRect area = chart->plotArea();
    const QPoint at = area.center() + QPoint(37, 11);
    // Counts dark pixels (grey below 120) in one column or row inside the frame; the dashed
    // crosshair lines give many of them.
    auto darkInColumn = [&](const QImage& image, int x) {
        int n = 0;
        for (int y = area.top() + 1; y < area.bottom(); ++y) n += qGray(image.pixel(x, y)) < 120;
        return n;
    };
    auto darkInRow = [&](const QImage& image, int y) {
        int n = 0;
        for (int x = area.left() + 1; x < area.right(); ++x) n += qGray(image.pixel(x, y)) < 120;
        return n;
    };
    // Counts full replots; moving or hiding the crosshair must cause none.
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QSignalSpy moved(chart.get(), &ChartControl::mouseMoved);
    EXPECT_FALSE(chart->crosshairVisible());
    chart->setCrosshairVisible(true);
    EXPECT_TRUE(chart->crosshairVisible());
    sendMouse(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(moved.count(), 1);
    QImage shot = plot->grab().toImage();
    test::shoot(shot, "crosshair.png");
    // The crosshair covers more than a third of the plot's height and width through the pointer,
    // and hardly anything 4 pixels beside it.
    EXPECT_GT(darkInColumn(shot, at.x()), area.height() / 3);
    EXPECT_GT(darkInRow(shot, at.y()), area.width() / 3);
    EXPECT_LT(darkInColumn(shot, at.x() + 4), 5);
    EXPECT_EQ(replots.count(), 0);
    // renderToImage leaves the crosshair out of pictures.
    EXPECT_LT(darkInColumn(draw(), at.x()), 5);

    // Moving the pointer out of the plot area hides the crosshair.
    sendMouse(plot, QEvent::MouseMove, QPoint(area.left() - 20, at.y()), Qt::NoButton,
              Qt::NoButton);
    shot = plot->grab().toImage();
    EXPECT_LT(darkInColumn(shot, at.x()), 5);
    sendMouse(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    chart->setCrosshairVisible(false);
    EXPECT_LT(darkInColumn(plot->grab().toImage(), at.x()), 5);
    EXPECT_EQ(replots.count(), 0);
}

// ---- Hit tests -------------------------------------------------------------------------

TEST_F(Chart, SeriesLegendAndAxisHitTests) {
    // With the legend shown, hit tests must still find series, legend entries and axes.
    chart->setLegendVisible(true);
    ChartSeries a = line({5, 5, 5, 5, 5, 5});
    a.setTitle("Five");
    ChartSeries b = line({8, 8, 8, 8, 8, 8}, Qt::blue);
    b.setTitle("Eight");
    chart->axis(AxisSide::Left).setMinMax(0, 10);
    draw();
    qsizetype point = -1;
    // Between points 2 and 3 on the line at 5, 2 pixels off it: the line between points counts
    // here, not only the points.
    EXPECT_EQ(chart->seriesAt(pixelOf(2.5, 5) + QPoint(0, 2), 6, &point), 0);
    EXPECT_EQ(chart->seriesAt(pixelOf(4, 8), 6, &point), 1);
    EXPECT_EQ(point, 4);
    EXPECT_EQ(chart->seriesAt(pixelOf(2, 2)), -1);
    b.setVisible(false);
    draw();
    EXPECT_EQ(chart->seriesAt(pixelOf(4, 8)), -1);
    b.setVisible(true);

    // After the exchange the series drawn first on the main layer is the new series 0, and the
    // first legend entry is "Eight".
    chart->exchangeSeries(0, 1);
    draw();
    // Drawing order follows: the first series is drawn first.
    const QList<QCPLayerable*> drawn = plotOf(*chart)->layer("main")->children();
    EXPECT_LT(drawn.indexOf(ChartAccess::record(chart->series(0))->plottable),
              drawn.indexOf(ChartAccess::record(chart->series(1))->plottable));
    QCPLegend* legend = plotOf(*chart)->legend;
    ASSERT_EQ(legend->itemCount(), 2);
    const int first = chart->legendSeriesAt(legend->item(0)->outerRect().center());
    ASSERT_EQ(first, 0);
    EXPECT_EQ(chart->series(first).title(), "Eight");
    EXPECT_EQ(chart->legendSeriesAt(legend->item(1)->outerRect().center()), 1);
    EXPECT_EQ(chart->legendSeriesAt(chart->plotArea().center()), -1);
    // For the other legend positions the entries still answer hit tests and the legend never
    // overlaps the plot area.
    for (LegendPosition p : {LegendPosition::Left, LegendPosition::Top, LegendPosition::Bottom}) {
        chart->setLegendPosition(p);
        draw();
        EXPECT_EQ(chart->legendSeriesAt(legend->item(1)->outerRect().center()), 1);
        EXPECT_FALSE(chart->plotArea().intersects(legend->outerRect()));
    }

    const QRect area = chart->plotArea();
    // 12 pixels outside the plot's bottom and left edges lie on those axes; the middle of the plot
    // lies on none.
    EXPECT_EQ(chart->axisAt(QPoint(area.center().x(), area.bottom() + 12)),
              chart->axis(AxisSide::Bottom));
    EXPECT_EQ(chart->axisAt(QPoint(area.left() - 12, area.center().y())),
              chart->axis(AxisSide::Left));
    EXPECT_FALSE(chart->axisAt(area.center()).isValid());
}

// A hidden series keeps its legend entry, greyed, so that a click can show it again.
TEST_F(Chart, HiddenSeriesStayInTheLegendGreyed) {
    // Two series with points, one hidden, and a hidden empty one that gets no entry: the legend
    // has 2 entries.
    chart->setLegendVisible(true);
    ChartSeries a = line({5, 5, 5}, Qt::blue);
    a.setTitle("Shown");
    ChartSeries b = line({8, 8, 8}, Qt::red);
    b.setTitle("Hidden");
    b.setVisible(false);
    chart->addSeries().setVisible(false);  // hidden and empty: nothing to show again, not listed
    QImage image = draw();
    test::shoot(image, "legend_hidden.png");
    QCPLegend* legend = plotOf(*chart)->legend;
    ASSERT_EQ(legend->itemCount(), 2);
    // True when any column of the rectangle holds the colour.
    auto has = [&](const QRect& r, const QColor& colour) {
        for (int x = r.left(); x <= r.right(); ++x)
            if (columnHas(image, x, colour, r.top(), r.bottom())) return true;
        return false;
    };
    const QRect shown = legend->item(0)->outerRect(), hidden = legend->item(1)->outerRect();
    // The shown entry draws its blue icon and black text; the hidden one draws neither red nor
    // black, only grey.
    EXPECT_TRUE(has(shown, Qt::blue));
    EXPECT_TRUE(has(shown, Qt::black));
    EXPECT_FALSE(has(hidden, Qt::red));
    EXPECT_FALSE(has(hidden, Qt::black));
    EXPECT_TRUE(has(hidden, QColor(160, 160, 160)));
    EXPECT_EQ(chart->legendSeriesAt(hidden.center()), 1);
    QSignalSpy clicked(chart.get(), &ChartControl::legendClicked);
    // A click on the greyed entry emits legendClicked with index 1, so the series can be shown
    // again.
    sendMouse(plotOf(*chart), QEvent::MouseButtonPress, hidden.center(), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(plotOf(*chart), QEvent::MouseButtonRelease, hidden.center(), Qt::LeftButton,
              Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);

    // With every series hidden the legend stays; shown again, the entry has its colour.
    a.setVisible(false);
    draw();
    ASSERT_EQ(legend->itemCount(), 2);
    EXPECT_EQ(chart->legendSeriesAt(legend->item(0)->outerRect().center()), 0);
    a.setVisible(true);
    b.setVisible(true);
    image = draw();
    EXPECT_TRUE(has(legend->item(1)->outerRect(), Qt::red));
}

// Labels spaced for the widget's size; a legend of long or many entries within a
// quarter of the width; text labels at the axis' ends drawn whole.
TEST_F(Chart, TicksLegendAndTextLabelsFitTheWidget) {
    QCustomPlot* plot = plotOf(*chart);
    const double start = dateValueFromDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    ChartSeries s = chart->addSeries();
    s.setXDateTime(true);
    // 60 days of hourly points on a date axis.
    s.setPoints(60 * 24, [&](qsizetype i, double& x, double& y) {
        x = start + double(i) / 24;
        y = std::sin(double(i) / 50);
    });
    const struct {
        QSize size;
        bool dates;
        // Bounds on the numbers of tick labels: x between minX and maxX, y at least minY, for each
        // widget size.
        int minX, maxX, minY;
    } sizes[] = {
        {{1600, 1000}, true, 8, 20, 7},
        {{1600, 1000}, false, 8, 20, 7},
        {{400, 300}, true, 2, 5, 2},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(std::to_string(c.size.width()) + (c.dates ? " dates" : " numbers"));
        chart->resize(c.size);
        s.setXDateTime(c.dates);
        test::shoot(draw(), QString("ticks_%1_%2.png").arg(c.size.width()).arg(c.dates));
        const int xLabels = int(plot->xAxis->tickVectorLabels().size());
        EXPECT_GE(xLabels, c.minX);
        EXPECT_LE(xLabels, c.maxX);
        EXPECT_GE(int(plot->yAxis->tickVectorLabels().size()), c.minY);
    }

    // Long titles are shortened, many entries wrap: never more than a quarter.
    chart->resize(800, 500);
    chart->setLegendVisible(true);
    // The long title is shortened and ends with an ellipsis, so the legend keeps within a quarter
    // of the 800-pixel width.
    s.setTitle("Dissolved oxygen at the downstream end of the main river branch (mg/l)");
    test::shoot(draw(), "legend_long_title.png");
    QCPLegend* legend = plot->legend;
    EXPECT_LE(legend->outerRect().width(), 800 / 4);
    auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->plottable()->name().endsWith(QChar(0x2026)));
    // 61 series in all: the legend wraps into two or more columns and still stays out of the plot
    // area.
    for (int i = 0; i < 60; ++i) chart->addSeries().setTitle(QString("Location %1").arg(i));
    test::shoot(draw(), "legend_many.png");
    EXPECT_LE(legend->outerRect().width(), 800 / 4);
    EXPECT_GE(legend->columnCount(), 2);
    EXPECT_FALSE(chart->plotArea().intersects(legend->outerRect()));
    // What does not fit is counted in a last entry; the others still answer clicks.
    const int entries = legend->itemCount();
    ASSERT_GT(entries, 10);
    auto* more = dynamic_cast<MoreLegendItem*>(legend->item(entries - 1));
    ASSERT_NE(more, nullptr);
    // The last entry counts the series that have no entry: 61 minus the entries before it.
    EXPECT_EQ(more->text(), QString("+%1 more").arg(61 - (entries - 1)));
    EXPECT_EQ(chart->legendSeriesAt(legend->item(entries - 2)->outerRect().center()), entries - 2);
    EXPECT_EQ(chart->legendSeriesAt(more->outerRect().center()), -1);

    // Text labels: the first one is drawn (not left out for crossing the border), the
    // last one ends before the legend.
    chart->removeAllSeries();
    chart->resize(800, 400);
    ChartSeries t = chart->addSeries();
    t.setTitle("Parameters");
    const QStringList names{"Dissolved oxygen", "BOD", "NH4", "Total phosphorus"};
    // Four text values placed at x = 0..3, as pixelOf(i, 0) below reads them.
    for (int i = 0; i < names.size(); ++i) t.addValue(i + 1, names[i]);
    chart->axis(AxisSide::Bottom).setLabelStyle(AxisLabelStyle::Text);
    const QImage image = draw();
    test::shoot(image, "text_labels.png");
    EXPECT_EQ(plot->xAxis->tickVectorLabels(), QVector<QString>(names.begin(), names.end()));
    const QRect area = chart->plotArea();
    const QFontMetrics metrics(plot->xAxis->tickLabelFont());
    for (int i : {0, 3}) {
        SCOPED_TRACE(names[i].toStdString());
        const int width = metrics.horizontalAdvance(names[i]);
        const int centre = pixelOf(i, 0).x();
        // The first and last labels lie whole inside the widget and end before the legend, and
        // each has dark pixels below the plot.
        EXPECT_GE(centre - width / 2, 0);
        EXPECT_LE(centre + width / 2, legend->outerRect().left());
        int dark = 0;
        for (int x = centre - width / 2; x <= centre + width / 2; ++x)
            for (int y = area.bottom() + 3; y <= area.bottom() + 8 + metrics.height(); ++y)
                dark += qGray(image.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10);
    }
    // On a vertical axis text labels stack one line high: a dozen fit.
    chart->removeAllSeries();
    // Twelve text labels on the left axis of horizontal bars, one line high each, all shown.
    ChartSeries h = chart->addSeries(SeriesType::HorizBar);
    for (int i = 0; i < 12; ++i) h.addValue(i + 1, QString("Location %1").arg(i));
    chart->axis(AxisSide::Left).setLabelStyle(AxisLabelStyle::Text);
    test::shoot(draw(), "text_labels_vertical.png");
    EXPECT_EQ(plot->yAxis->tickVectorLabels().size(), 12);
}

// ---- Dates and texts -------------------------------------------------------------------

TEST_F(Chart, DateAxisLabelsSitOnRoundUtcDates) {
    // Date value of 2024-01-01 00:00 UTC, from which every tick must be a whole number of units.
    const double start = dateValueFromDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    const struct {
        double span;
        // One case per span: points from 0.13 of a day after start across the span; its ticks and
        // the pattern their labels must match.
        double unit;  // ticks are whole multiples of this many days
        const char* pattern;
        const char* label;  // every label matches
    } cases[] = {
        {10.3, 1.0, "yyyy mmm dd", "^2024 Jan \\d\\d$"},
        {0.5, 1.0 / 24, "dd mmm yy hh:mm", "^01 Jan 24 \\d\\d:00$"},
        {400, 1.0, "", "^20(24|25)"},
        {60, 7.0, "dd mmm", "^\\d\\d (Jan|Feb)$"},  // whole weeks: Mondays (2024-01-01 is one)
        {20, 1.0, "dd mmm", "^(01|06|11|16|21|26) Jan$"},  // five days: from each month's first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        chart->removeAllSeries();
        ChartSeries s = chart->addSeries();
        s.setXDateTime(true);
        // 49 points, so the data starts off a round date and ticks must round to the unit.
        for (int i = 0; i <= 48; ++i) s.addPoint(start + 0.13 + c.span * i / 48, i);
        ChartAxis x = chart->axis(AxisSide::Bottom);
        x.setDateTimeFormat(QString::fromLatin1(c.pattern));
        draw();
        EXPECT_TRUE(x.isDateTime());
        const QVector<double> ticks = plotOf(*chart)->xAxis->tickVector();
        const QVector<QString> labels = plotOf(*chart)->xAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 2);
        for (double t : ticks) {
            // How many units after start the tick lies; it must be a whole number within 1e-6.
            const double units = (t - start) / c.unit;
            EXPECT_NEAR(units, std::round(units), 1e-6) << t;
        }
        for (const QString& label : labels)
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.label)).match(label).hasMatch())
                << label.toStdString();
    }
}

// With the Text label style the axis shows the point texts; with Value it shows numbers.
TEST_F(Chart, PointTextsLabelTheAxis) {
    ChartSeries s = chart->addSeries(SeriesType::Bar);
    const QStringList names{"RIVER_00", "RIVER_01", "RIVER_02"};
    for (int i = 0; i < 3; ++i) s.addValue(i + 1, names[i]);
    ChartAxis x = chart->axis(AxisSide::Bottom);
    x.setLabelStyle(AxisLabelStyle::Text);
    draw();
    EXPECT_EQ(plotOf(*chart)->xAxis->tickVectorLabels(),
              QVector<QString>(names.begin(), names.end()));
    x.setLabelStyle(AxisLabelStyle::Value);
    draw();
    EXPECT_NE(plotOf(*chart)->xAxis->tickVectorLabels().value(0), names[0]);
    // Texts travel with points inserted out of order.
    s.addPoint(-1, 0, "UP");
    EXPECT_EQ(s.text(0), "UP");
    EXPECT_EQ(s.text(1), "RIVER_00");
}

// A valid point without a valid neighbour (alone, or between missing values) draws
// no line: it gets a marker. One point on a date axis still shows dates.
TEST_F(Chart, PointsWithoutNeighboursGetAMarker) {
    // The same four connected-line forms as the gap test.
    const std::pair<SeriesType, bool> kinds[] = {{SeriesType::Line, false},
                                                 {SeriesType::FastLine, false},
                                                 {SeriesType::Area, false},
                                                 {SeriesType::Line, true}};
    for (const auto& [type, stairs] : kinds) {
        SCOPED_TRACE(seriesTypeName(type).toStdString() + (stairs ? " stairs" : ""));
        chart->removeAllSeries();
        // Alone: 0 (first), 2 (between missing values), 8 (last); 5 and 6 make a line.
        ChartSeries s = line({3, kNaN, 5, kNaN, kNaN, 1, 1, kNaN, 7});
        s.setType(type);
        s.setStairs(stairs);
        chart->axis(AxisSide::Left).setMinMax(0, 8);
        const QImage image = draw();
        test::shoot(image,
                    QString("isolated_%1%2.png").arg(int(type)).arg(stairs ? "_stairs" : ""));
        const QRect area = chart->plotArea();
        for (int i : {0, 2, 8}) {
            const QPoint p = pixelOf(i, s.y(i));
            // Markers at the first and last x lie on the frame, so the checked column is pulled
            // one pixel inside it.
            const int x = std::clamp(p.x(), area.left() + 1, area.right() - 1);
            EXPECT_TRUE(columnHas(image, x, Qt::red, p.y() - 2, p.y() + 2)) << i;
        }
        const QPoint p5 = pixelOf(5, 1);
        // Points 5 and 6 are joined: red at x = 5.5 on the line.
        EXPECT_TRUE(columnHas(image, pixelOf(5.5, 1).x(), Qt::red, p5.y() - 1, p5.y() + 1));
        // No marker above point 5: a point with a valid neighbour gets none.
        EXPECT_FALSE(columnHas(image, p5.x(), Qt::red, p5.y() - 7, p5.y() - 4));
    }
    // A one-point series alone on a chart.
    chart->removeAllSeries();
    ChartSeries one = chart->addSeries();
    one.setXDateTime(true);
    const double when = dateValueFromDateTime(QDateTime(QDate(2021, 6, 15), QTime(12, 0), Qt::UTC));
    one.addPoint(when, 4);
    const QImage image = draw();
    test::shoot(image, "one_date_point.png");
    ChartAxis x = chart->axis(AxisSide::Bottom);
    // A single date point gets a 2-day axis, and every label shows a date between 14 and 17 June
    // 2021.
    EXPECT_NEAR(x.maximum() - x.minimum(), 2, 1e-6);
    const QVector<QString> labels = plotOf(*chart)->xAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 2);
    for (const QString& label : labels)
        EXPECT_TRUE(label.contains(QRegularExpression("2021 Jun 1[4-7]"))) << label.toStdString();
    const QPoint p = pixelOf(when, 4);
    EXPECT_TRUE(columnHas(image, p.x(), one.color(), p.y() - 2, p.y() + 2));
}

// ---- Series handling -------------------------------------------------------------------

TEST_F(Chart, KindsWithoutDrawingAreMappedAndSaySo) {
    QStringList lines;
    chart->setDebugSink([&](const QString& l) { lines << l; });
    ChartSeries bar3d = chart->addSeries(SeriesType::Bar3D);
    EXPECT_EQ(bar3d.type(), SeriesType::Bar3D);
    EXPECT_EQ(bar3d.drawnKind(), DrawnKind::Bar);
    ASSERT_EQ(lines.size(), 1);
    // Bar3D keeps its stored kind while drawn as Bar, and one line says so.
    EXPECT_TRUE(lines[0].contains("drawn as Bar")) << lines[0].toStdString();
    bar3d.addPoint(1, 2);
    bar3d.setType(SeriesType::Point3D);
    EXPECT_EQ(bar3d.drawnKind(), DrawnKind::Point);
    EXPECT_EQ(lines.size(), 2);
    // Kinds drawn as themselves add no line, so the count stays 2 after Pie and Line.
    bar3d.setType(SeriesType::Pie);  // drawn as itself: nothing to say
    EXPECT_EQ(bar3d.drawnKind(), DrawnKind::Pie);
    bar3d.setType(SeriesType::Line);
    EXPECT_EQ(lines.size(), 2);
    // Changing the kind keeps the points.
    EXPECT_EQ(bar3d.count(), 1);  // points survive a change of kind
    chart->changeAllSeriesTypes(SeriesType::ImageBar);
    EXPECT_EQ(bar3d.drawnKind(), DrawnKind::Bar);
    draw();
}

TEST_F(Chart, FreeColoursCloneAndRemoval) {
    ChartSeries a = chart->addSeries();
    ChartSeries b = chart->addSeries();
    ChartSeries c = chart->addSeries();
    // The palette order starts blue, orange, green; the next free colour is the fourth, red.
    EXPECT_EQ(a.color(), QColor(31, 119, 180));  // blue, orange, green, red, ...
    EXPECT_EQ(b.color(), QColor(255, 127, 14));
    EXPECT_EQ(c.color(), QColor(44, 160, 44));
    EXPECT_EQ(chart->freeSeriesColor(), QColor(214, 39, 40));
    EXPECT_FALSE(chart->isFreeSeriesColor(QColor(31, 119, 180)));
    EXPECT_FALSE(chart->isFreeSeriesColor(Qt::white, true));
    EXPECT_TRUE(chart->isFreeSeriesColor(Qt::white, false));
    // 33 series in all, each with a colour of its own.
    for (int i = 0; i < 30; ++i) chart->addSeries();
    std::set<QRgb> colours;
    for (int i = 0; i < chart->seriesCount(); ++i) colours.insert(chart->series(i).color().rgb());
    EXPECT_EQ(int(colours.size()), chart->seriesCount());
    // Clearly different: the first twelve lie far apart in CIE L*a*b* (red and dark
    // red, or two greys, do not), and none is a yellow, which vanishes on white.
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            EXPECT_GE(labDistance(chart->series(i).color(), chart->series(j).color()), 25)
                << chart->series(i).color().name().toStdString() << " "
                << chart->series(j).color().name().toStdString();
    // No series gets a bright, saturated yellow: hue 45..75 with saturation above 100 and value
    // above 200.
    for (int i = 0; i < chart->seriesCount(); ++i) {
        const QColor c = chart->series(i).color().toHsv();
        EXPECT_FALSE(c.hue() >= 45 && c.hue() <= 75 && c.saturation() > 100 && c.value() > 200)
            << c.name().toStdString();
    }

    a.setName("Oxygen RIVER_01");
    a.setTitle("Oxygen");
    a.setPenWidth(3);
    a.addPoint(1, 2);
    a.addNullPoint(2);
    // The clone goes to the end of the list with the same title, pen width and points, null point
    // included.
    ChartSeries copy = chart->cloneSeries(0);
    EXPECT_EQ(copy.index(), chart->seriesCount() - 1);
    EXPECT_EQ(copy.title(), "Oxygen");
    EXPECT_EQ(copy.penWidth(), 3);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_TRUE(copy.isNull(1));
    // Clearing the clone leaves the original's two points, so the clone has points of its own.
    copy.clear();
    EXPECT_EQ(a.count(), 2);
    // The name is found with case ignored.
    EXPECT_EQ(chart->indexOfSeries("oxygen river_01"), 0);

    QSignalSpy listChanged(chart.get(), &ChartControl::seriesListChanged);
    // Removal makes the handle invalid: its count reads 0, adding to it does nothing, and the list
    // signal comes once.
    chart->removeSeries(0);
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(a.count(), 0);
    a.addPoint(1, 1);  // harmless on a removed series
    EXPECT_EQ(listChanged.count(), 1);
    chart->removeAllSeries();
    EXPECT_FALSE(copy.isValid());
    EXPECT_EQ(chart->seriesCount(), 0);
    draw();
}

TEST_F(Chart, CustomAxesCarrySeriesAndGiveThemBackWhenRemoved) {
    ChartSeries s = line({1, 2, 3});
    ChartAxis extra = chart->addCustomAxis(AxisSide::Right);
    EXPECT_EQ(chart->customAxisCount(), 1);
    EXPECT_EQ(extra.customIndex(), 0);
    s.setVerticalAxis(extra);
    // A horizontal axis cannot carry a series' values; the call is ignored and the custom axis
    // stays.
    s.setVerticalAxis(chart->axis(AxisSide::Bottom));  // wrong orientation: ignored
    EXPECT_EQ(s.verticalAxis(), extra);
    // Limits on the custom axis leave the standard left axis automatic.
    extra.setMinMax(0, 30);
    EXPECT_TRUE(chart->axis(AxisSide::Left).automatic());
    draw();
    chart->removeCustomAxis(0);
    EXPECT_FALSE(extra.isValid());
    // Removing the custom axis moves its series to the standard axis on the same side, the right.
    EXPECT_EQ(s.verticalAxis(), chart->axis(AxisSide::Right));
    draw();
}

// ---- Pictures --------------------------------------------------------------------------

TEST_F(Chart, ExportWritesEveryFormatWholeOrNotAtAll) {
    chart->setLegendVisible(true);
    chart->setHeaderLines({"Graph for parameter Oxygen (mg/l)", "second line"});
    chart->setFooterLines({"river.his"});
    line({1, kNaN, 3, 2});
    QTemporaryDir dir;
    const struct {
        const char* file;
        QByteArray head;
    } cases[] = {
        {"c.png", QByteArray("\x89PNG", 4)}, {"c.jpg", QByteArray("\xFF\xD8", 2)},
        {"c.bmp", QByteArray("BM")},         {"c.svg", QByteArray("<?xml")},
        {"c.pdf", QByteArray("%PDF-")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(c.file);
        // With Auto the format follows the file's extension.
        ASSERT_TRUE(chart->exportPicture(path, PictureFormat::Auto, QSize(640, 480)))
            << chart->lastError().toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(c.head));
        if (QByteArray(c.file).endsWith(".svg")) {
            EXPECT_TRUE(bytes.contains("<svg"));
            EXPECT_TRUE(QSvgRenderer(bytes).isValid());
        }
        if (QByteArray(c.file).endsWith(".pdf")) {
            EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        }
        if (QByteArray(c.file).endsWith(".png")) {
            const QImage back(path);
            EXPECT_EQ(back.size(), QSize(640, 480));
        }
    }
    // Failures: unknown format, missing folder. Nothing is left behind.
    EXPECT_FALSE(chart->exportPicture(dir.filePath("c.tif")));
    EXPECT_FALSE(chart->lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("c.tif")));
    EXPECT_FALSE(chart->exportPicture(dir.filePath("missing/c.png")));
    EXPECT_FALSE(chart->lastError().isEmpty());
}

// The export dialog: a typed extension of an offered format chooses the format,
// otherwise the selected filter's extension is added.
TEST_F(Chart, ExportFormatFollowsTheTypedExtension) {
    // A sixth format next to the five picture formats; its writer is a callback.
    chart->addExportFormat("Text, tab separated (*.txt)", "txt",
                           [](const QString&) { return true; });
    const QStringList filters = chart->exportFilters();
    ASSERT_EQ(filters.size(), 6);
    // The filter whose pattern names the extension, or empty when none does.
    auto filter = [&](const QString& suffix) {
        for (const QString& f : filters)
            if (f.contains("*." + suffix)) return f;
        return QString();
    };
    const struct {
        const char* typed;
        const char* filter;  // extension of the selected filter
        const char* path;
        const char* suffix;
    } cases[] = {
        {"x.svg", "png", "x.svg", "svg"},   {"x.SVG", "png", "x.SVG", "svg"},
        {"x", "png", "x.png", "png"},       {"x", "svg", "x.svg", "svg"},
        {"x.jpeg", "pdf", "x.jpeg", "jpg"}, {"x.bmp", "bmp", "x.bmp", "bmp"},
        {"x.txt", "png", "x.txt", "txt"},   {"x", "txt", "x.txt", "txt"},
        {"x.pdf", "txt", "x.pdf", "pdf"},   {"river.v2", "bmp", "river.v2.bmp", "bmp"},
        {"x.", "png", "x.png", "png"},      {"/tmp/run.1/x", "pdf", "/tmp/run.1/x.pdf", "pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " with " + c.filter);
        const ExportTarget target = chart->exportFormatFor(c.typed, filter(c.filter));
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.suffix, c.suffix);
    }
    const ExportTarget unknown = chart->exportFormatFor("x", "no such filter");
    // An unknown filter falls back to the first filter, PNG.
    EXPECT_EQ(unknown.path, "x.png");  // the first filter
}

// The SVG paint engine does not clip: what a zoomed series draws beyond the axes
// must still not show in the file.
TEST_F(Chart, SvgKeepsSeriesInsideTheAxes) {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i);
    line(ys);
    // y is shown only on 40..60, so the line y = x leaves the plot at its top edge at x = 60.
    chart->zoomTo(0, 100, 40, 60);
    const QImage shown = draw();
    const QRect area = chart->plotArea();
    QTemporaryDir dir;
    const QString path = dir.filePath("zoomed.svg");
    ASSERT_TRUE(chart->exportPicture(path, PictureFormat::Svg, chart->size()));
    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid());
    QImage image(chart->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(chart->size())));
    painter.end();
    const QPoint inside = pixelOf(55, 55);
    EXPECT_TRUE(columnHas(image, inside.x(), Qt::red, inside.y() - 3, inside.y() + 3));
    // Just after x = 60 the line runs on above the plot, through the margin.
    for (int x = pixelOf(60, 0).x() + 2; x <= pixelOf(63, 0).x(); ++x) {
        EXPECT_FALSE(columnHas(image, x, Qt::red, 0, area.top() - 3)) << x;
        EXPECT_FALSE(columnHas(shown, x, Qt::red, 0, area.top() - 3)) << x;
    }
}

TEST_F(Chart, PrintClipboardAndHeaderLayout) {
    line({1, 2, 3});
    draw();
    const int topWithout = chart->plotArea().top();
    chart->setHeaderLines({"one", "two"});
    EXPECT_EQ(chart->headerLines(), QStringList({"one", "two"}));
    draw();
    // Two header lines push the plot area down by more than 15 pixels; without them it goes back
    // to where it was.
    EXPECT_GT(chart->plotArea().top(), topWithout + 15);
    chart->setHeaderLines({});
    draw();
    EXPECT_EQ(chart->plotArea().top(), topWithout);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    // Printing to a PDF file must give a file that starts with the PDF signature.
    EXPECT_TRUE(chart->print(&printer));
    QFile f(dir.filePath("print.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));

    // The clipboard picture has the requested size, not the widget's.
    chart->copyToClipboard(QSize(300, 200));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(300, 200));
}

TEST_F(Chart, LayoutRoundTripKeepsLookAxesAndPoints) {
    chart->setHeaderLines({"Head"});
    chart->setLegendPosition(LegendPosition::Bottom);
    ChartSeries s = line({1, kNaN, 3});
    s.setName("S1");
    s.setTitle("$DEFAULT$");
    s.setType(SeriesType::Area);
    s.setStairs(true);
    s.setTexts({"a", "b", "c"});
    chart->addCustomAxis(AxisSide::Left);
    s.setVerticalAxis(chart->customAxis(0));
    chart->axis(AxisSide::Bottom).setTitle("Time");
    chart->axis(AxisSide::Bottom).setDateTimeFormat("yyyy mmm dd");
    chart->axis(AxisSide::Left).setMaximum(12);

    // true includes the points; the two series of other are replaced by the one saved.
    const QJsonObject saved = chart->saveLayout(true);
    ChartControl other;
    other.addSeries();
    other.addSeries();
    ASSERT_TRUE(other.loadLayout(saved));
    EXPECT_EQ(other.headerLines(), QStringList{"Head"});
    EXPECT_EQ(other.legendPosition(), LegendPosition::Bottom);
    ASSERT_EQ(other.seriesCount(), 1);
    ChartSeries t = other.series(0);
    EXPECT_EQ(t.name(), "S1");
    EXPECT_EQ(t.title(), "$DEFAULT$");
    EXPECT_EQ(t.type(), SeriesType::Area);
    EXPECT_TRUE(t.stairs());
    EXPECT_EQ(t.color(), s.color());
    EXPECT_EQ(t.count(), 3);
    EXPECT_TRUE(t.isNull(1));
    EXPECT_EQ(t.text(2), "c");
    // The series is on the custom axis again after loading, and the fixed left maximum of 12 comes
    // back fixed.
    EXPECT_EQ(t.verticalAxis(), other.customAxis(0));
    EXPECT_EQ(other.axis(AxisSide::Bottom).title(), "Time");
    EXPECT_EQ(other.axis(AxisSide::Bottom).dateTimeFormat(), "yyyy mmm dd");
    EXPECT_FALSE(other.axis(AxisSide::Left).automaticMaximum());
    EXPECT_EQ(other.axis(AxisSide::Left).maximum(), 12);

    const QJsonObject noPoints = chart->saveLayout(false);
    ASSERT_TRUE(other.loadLayout(noPoints));
    // A layout saved without points leaves the points of the series already there.
    EXPECT_EQ(other.series(0).count(), 3);  // a layout without points keeps the points there
    // An object of another kind is refused.
    EXPECT_FALSE(other.loadLayout(QJsonObject{{"kind", "other"}}));

    // A damaged layout loads what it can and takes defaults for the rest.
    QJsonObject bad = saved;
    // A damaged series entry: unknown kind and point style, a pen width as text, an unknown axis,
    // and value lists of unequal length with a text value.
    QJsonObject entry = saved["series"].toArray()[0].toObject();
    entry["type"] = 99;
    entry["pointStyle"] = -5;
    entry["penWidth"] = "wide";
    entry["verticalAxis"] = "C7";
    entry["x"] = QJsonArray{1, 2, 3, 4};
    entry["y"] = QJsonArray{"a", 5};
    bad["series"] = QJsonArray{entry, 17};
    bad["axes"] = QJsonArray{QJsonObject{{"labelStyle", 42}, {"increment", -3}}};
    bad["legendPosition"] = 9;
    ASSERT_TRUE(other.loadLayout(bad));
    ASSERT_EQ(other.seriesCount(), 2);
    // Defaults replace the bad values: Line, Rectangle, two points with point 0 null, legend on
    // the right, increment 0; the non-object entry still adds a series, so there are two.
    EXPECT_EQ(other.series(0).type(), SeriesType::Line);
    EXPECT_EQ(other.series(0).pointStyle(), PointStyle::Rectangle);
    EXPECT_EQ(other.series(0).count(), 2);
    EXPECT_TRUE(other.series(0).isNull(0));
    EXPECT_EQ(other.legendPosition(), LegendPosition::Right);
    EXPECT_EQ(other.axis(AxisSide::Left).increment(), 0);
    other.renderToImage(QSize(300, 200));
}

TEST_F(Chart, SeriesWithoutValuesSayWhyNothingIsDrawn) {
    chart->resize(1600, 600);  // room for the legend's whole texts
    chart->setLegendVisible(true);
    const double nan = std::nan("");
    ChartSeries empty = line({nan, nan, nan}, Qt::blue);
    empty.setTitle("Oxygen A");
    // Text of the first visible text item on the plot: the note shown when nothing can be drawn.
    auto note = [&]() -> QString {
        for (int i = 0; i < plotOf(*chart)->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(plotOf(*chart)->item(i)); t && t->visible())
                return t->text();
        return {};
    };
    // Legend names read from the drawing items in series order.
    auto legendTexts = [&] {
        QStringList texts;
        for (int i = 0; i < chart->seriesCount(); ++i)
            texts << plotOf(*chart)->plottable(i)->name();
        return texts;
    };
    draw();
    // With only an all-missing series the chart says why, and its legend entry is marked "(no
    // values)".
    EXPECT_EQ(note(), "No values to show: every selected value is missing");
    EXPECT_EQ(legendTexts(), QStringList{"Oxygen A (no values)"});

    // One series with values: the chart draws it and only the empty one says so.
    ChartSeries full = line({1, 2, 3}, Qt::red);
    full.setTitle("Oxygen B");
    draw();
    // Once a series has values the note is gone, but the empty series keeps its mark.
    EXPECT_EQ(note(), QString());
    EXPECT_EQ(legendTexts(), (QStringList{"Oxygen A (no values)", "Oxygen B"}));
    // Values given to the empty series remove its mark.
    empty.setPoints(std::vector<double>{0, 1, 2}, std::vector<double>{4, 5, 6});
    draw();
    EXPECT_EQ(legendTexts(), (QStringList{"Oxygen A", "Oxygen B"}));
}

TEST_F(Chart, ALayoutKeepsTheChosenLimitsNotTheZoom) {
    line({1, 5, 3});
    ChartAxis left = chart->axis(AxisSide::Left);
    left.setMaximum(10);  // chosen by the user: fixed
    draw();
    // Zooming and scrolling are view steps: the layout keeps the limits chosen before them.
    chart->zoomTo(0.5, 1.5, 2, 4);
    chart->scrollBy(20, 0);
    const QJsonArray axes = chart->saveLayout().value("axes").toArray();
    // Saved axes are indexed by their AxisSide number.
    const QJsonObject bottom = axes[int(AxisSide::Bottom)].toObject();
    const QJsonObject leftSaved = axes[int(AxisSide::Left)].toObject();
    EXPECT_TRUE(bottom.value("automaticMinimum").toBool());
    EXPECT_TRUE(bottom.value("automaticMaximum").toBool());
    // The left axis keeps its automatic minimum and its fixed maximum of 10, not the zoomed 2..4.
    EXPECT_TRUE(leftSaved.value("automaticMinimum").toBool());
    EXPECT_FALSE(leftSaved.value("automaticMaximum").toBool());
    EXPECT_DOUBLE_EQ(leftSaved.value("maximum").toDouble(), 10);
}

}  // namespace
}  // namespace kyd::chartctl
