// Chart control: gaps for null points, zoom and its undo, limit flags, hit tests,
// date axes, series handling, pictures and layouts — drawn offscreen.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <vector>

#include "ChartTestSupport.h"
#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {
namespace {

using test::app;
using test::columnHas;
using test::plotOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Chart : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        chart = std::make_unique<ChartControl>();
        chart->resize(500, 400);
        chart->setLegendVisible(false);
    }
    // Draws at the widget's size so that pixel positions match the layout.
    QImage draw() { return chart->renderToImage(chart->size()); }
    QPoint pixelOf(double x, double y) const {
        return QPoint(int(std::lround(chart->axis(AxisSide::Bottom).valueToPixel(x))),
                      int(std::lround(chart->axis(AxisSide::Left).valueToPixel(y))));
    }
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
    const std::pair<SeriesType, bool> kinds[] = {{SeriesType::Line, false},
                                                 {SeriesType::FastLine, false},
                                                 {SeriesType::Area, false},
                                                 {SeriesType::Line, true}};
    for (const auto& [type, stairs] : kinds) {
        SCOPED_TRACE(seriesTypeName(type).toStdString() + (stairs ? " stairs" : ""));
        chart->removeAllSeries();
        std::vector<double> ys(41, 1.0);
        ys[20] = kNaN;
        ChartSeries s = line(ys);
        s.setType(type);
        s.setStairs(stairs);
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
    constexpr int n = 200000;
    const struct {
        const char* name;
        std::vector<int> missing;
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
        s.setPoints(n, [&](qsizetype i, double& x, double& y) {
            x = double(i);
            y = isMissing[size_t(i)] ? kNaN : std::sin(i * 0.001) + (i % 7) * 0.01;
        });
        draw();
        auto* graph = dynamic_cast<GapGraph*>(ChartAccess::record(s)->plottable);
        ASSERT_NE(graph, nullptr);
        const QVector<QCPGraphData> lines = graph->lineDataForTest();
        EXPECT_LT(lines.size(), n / 20) << "dense data is drawn thinned";
        ChartAxis x = chart->axis(AxisSide::Bottom);
        const double origin = x.valueToPixel(0);
        auto column = [&](double key) { return std::floor(x.valueToPixel(key) - origin + 1e-9); };
        int breaks = 0;
        for (int k = 1; k < lines.size(); ++k) {
            if (std::isnan(lines[k].value)) ++breaks;
            if (std::isnan(lines[k].value) || std::isnan(lines[k - 1].value)) continue;
            auto it = std::upper_bound(c.missing.begin(), c.missing.end(), lines[k - 1].key);
            const bool crosses = it != c.missing.end() && double(*it) < lines[k].key;
            if (!crosses) continue;
            ASSERT_FALSE(c.exactInsideColumns)
                << "segment " << lines[k - 1].key << " .. " << lines[k].key;
            ASSERT_EQ(column(lines[k - 1].key), column(lines[k].key))
                << "segment " << lines[k - 1].key << " .. " << lines[k].key << " joins two columns";
        }
        EXPECT_GE(breaks, 1);
    }
}

// Hostile values: x without a place, infinities, dates beyond the calendar. Drawing
// must finish and keep what can be drawn.
TEST_F(Chart, UnplaceableValuesAreSkippedNotHung) {
    const struct {
        const char* name;
        bool dates;
        std::function<void(qsizetype, double&, double&)> fill;
    } cases[] = {
        {"NaN and infinite x", false,
         [](qsizetype i, double& x, double& y) {
             x = i % 97 == 0 ? kNaN : i % 89 == 0 ? HUGE_VAL : double(i);
             y = i % 13 == 0 ? HUGE_VAL : double(i % 50);
         }},
        {"dates beyond the calendar", true,
         [](qsizetype i, double& x, double& y) {
             x = 1e12 + i * 1e6;
             y = 1;
         }},
        {"date values of a few seconds", true,
         [](qsizetype i, double& x, double& y) {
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
        EXPECT_EQ(s.count(), 20000);
        draw();
        chart->zoomPercent(1000);
        draw();
        chart->undoZoom();
    }
}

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
    const int y0 = pixelOf(0, 1.2).y(), y1 = pixelOf(0, 0.8).y();
    EXPECT_FALSE(columnHas(image, pixelOf(51000, 1).x(), Qt::blue, y0, y1));
    EXPECT_TRUE(columnHas(image, pixelOf(45000, 1).x(), Qt::blue, y0, y1));
}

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
    EXPECT_EQ(chart->seriesAt(pixelOf(3, 2), 6, &point), 0);
    EXPECT_EQ(point, 3);
}

// ---- Zoom and limits -----------------------------------------------------------------

TEST_F(Chart, ZoomStepsUndoOneAtATimeBackToAutomaticLimits) {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i);  // y = x on 0 .. 100
    line(ys);
    draw();
    ChartAxis x = chart->axis(AxisSide::Bottom);
    const double x0 = x.minimum(), x1 = x.maximum();
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 100);
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    QSignalSpy unzoomed(chart.get(), &ChartControl::unzoomed);

    const QRect area = chart->plotArea();
    chart->zoomToArea(
        QRect(area.left() + area.width() / 4, area.top() + 5, area.width() / 2, area.height() / 2));
    EXPECT_NEAR(x.minimum(), 25, 1.0);
    EXPECT_NEAR(x.maximum(), 75, 1.0);
    EXPECT_FALSE(x.automaticMinimum());
    const double firstMin = x.minimum(), firstMax = x.maximum();
    chart->zoomTo(40, 60, 10, 20);
    EXPECT_EQ(x.minimum(), 40);
    EXPECT_EQ(chart->axis(AxisSide::Left).maximum(), 20);
    EXPECT_EQ(chart->zoomDepth(), 2);
    chart->zoomToArea(QRect(10, 10, 2, 50));  // too small: ignored
    EXPECT_EQ(chart->zoomDepth(), 2);
    EXPECT_EQ(zoomed.count(), 2);

    chart->undoZoom();
    EXPECT_EQ(x.minimum(), firstMin);
    EXPECT_EQ(x.maximum(), firstMax);
    chart->undoZoom();
    EXPECT_TRUE(x.automatic());
    EXPECT_EQ(x.minimum(), x0);
    EXPECT_EQ(x.maximum(), x1);
    EXPECT_FALSE(chart->isZoomed());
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
    EXPECT_EQ(chart->axis(AxisSide::Left).maximum(), 100);
}

TEST_F(Chart, AutomaticAndFixedLimitsFollowTheirFlags) {
    ChartSeries a = line({1, 5, 3});
    ChartSeries b = line({2, 9, 4}, Qt::blue);
    ChartAxis y = chart->axis(AxisSide::Left);
    EXPECT_EQ(y.minimum(), 1);
    EXPECT_EQ(y.maximum(), 9);
    QSignalSpy limits(chart.get(), &ChartControl::limitsChanged);
    y.setMaximum(50);
    EXPECT_GE(limits.count(), 1);
    EXPECT_FALSE(y.automaticMaximum());
    EXPECT_TRUE(y.automaticMinimum());
    a.addPoint(3, -7);  // new data moves the automatic minimum only
    EXPECT_EQ(y.minimum(), -7);
    EXPECT_EQ(y.maximum(), 50);
    b.setVisible(false);  // hidden series do not count
    a.deletePoint(3);
    EXPECT_EQ(y.minimum(), 1);
    y.setAutomaticMaximum(true);
    EXPECT_EQ(y.maximum(), 5);
    y.setAutomaticMinimum(false);  // fixing keeps the value shown
    EXPECT_EQ(y.minimum(), 1);
    a.addPoint(4, -20);
    EXPECT_EQ(y.minimum(), 1);
    y.setAutomatic(true);
    EXPECT_EQ(y.minimum(), -20);
}

// ---- Mouse ---------------------------------------------------------------------------

TEST_F(Chart, MouseRubberBandZoomsAndBackwardDragUndoes) {
    std::vector<double> ys;
    for (int i = 0; i <= 50; ++i) ys.push_back(i % 10);
    line(ys);
    draw();
    QCustomPlot* plot = plotOf(*chart);
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), plot->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &e);
    };
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    QSignalSpy zoomed(chart.get(), &ChartControl::zoomed);
    QSignalSpy unzoomed(chart.get(), &ChartControl::unzoomed);
    drag(pixelOf(10, 8), pixelOf(20, 2));
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_NEAR(chart->axis(AxisSide::Bottom).minimum(), 10, 0.3);
    EXPECT_NEAR(chart->axis(AxisSide::Bottom).maximum(), 20, 0.3);
    draw();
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

// ---- Hit tests -------------------------------------------------------------------------

TEST_F(Chart, SeriesLegendAndAxisHitTests) {
    chart->setLegendVisible(true);
    ChartSeries a = line({5, 5, 5, 5, 5, 5});
    a.setTitle("Five");
    ChartSeries b = line({8, 8, 8, 8, 8, 8}, Qt::blue);
    b.setTitle("Eight");
    chart->axis(AxisSide::Left).setMinMax(0, 10);
    draw();
    qsizetype point = -1;
    EXPECT_EQ(chart->seriesAt(pixelOf(2.5, 5) + QPoint(0, 2), 6, &point), 0);
    EXPECT_EQ(chart->seriesAt(pixelOf(4, 8), 6, &point), 1);
    EXPECT_EQ(point, 4);
    EXPECT_EQ(chart->seriesAt(pixelOf(2, 2)), -1);
    b.setVisible(false);
    draw();
    EXPECT_EQ(chart->seriesAt(pixelOf(4, 8)), -1);
    b.setVisible(true);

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
    for (LegendPosition p : {LegendPosition::Left, LegendPosition::Top, LegendPosition::Bottom}) {
        chart->setLegendPosition(p);
        draw();
        EXPECT_EQ(chart->legendSeriesAt(legend->item(1)->outerRect().center()), 1);
        EXPECT_FALSE(chart->plotArea().intersects(legend->outerRect()));
    }

    const QRect area = chart->plotArea();
    EXPECT_EQ(chart->axisAt(QPoint(area.center().x(), area.bottom() + 12)),
              chart->axis(AxisSide::Bottom));
    EXPECT_EQ(chart->axisAt(QPoint(area.left() - 12, area.center().y())),
              chart->axis(AxisSide::Left));
    EXPECT_FALSE(chart->axisAt(area.center()).isValid());
}

// ---- Dates and texts -------------------------------------------------------------------

TEST_F(Chart, DateAxisLabelsSitOnRoundUtcDates) {
    const double start = dateValueFromDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    const struct {
        double span;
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
        for (int i = 0; i <= 48; ++i) s.addPoint(start + 0.13 + c.span * i / 48, i);
        ChartAxis x = chart->axis(AxisSide::Bottom);
        x.setDateTimeFormat(QString::fromLatin1(c.pattern));
        draw();
        EXPECT_TRUE(x.isDateTime());
        const QVector<double> ticks = plotOf(*chart)->xAxis->tickVector();
        const QVector<QString> labels = plotOf(*chart)->xAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 2);
        for (double t : ticks) {
            const double units = (t - start) / c.unit;
            EXPECT_NEAR(units, std::round(units), 1e-6) << t;
        }
        for (const QString& label : labels)
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.label)).match(label).hasMatch())
                << label.toStdString();
    }
}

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

// ---- Series handling -------------------------------------------------------------------

TEST_F(Chart, KindsWithoutDrawingAreMappedAndSaySo) {
    QStringList lines;
    chart->setDebugSink([&](const QString& l) { lines << l; });
    ChartSeries pie = chart->addSeries(SeriesType::Pie);
    EXPECT_EQ(pie.type(), SeriesType::Pie);
    EXPECT_EQ(pie.drawnKind(), DrawnKind::Bar);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("drawn as Bar")) << lines[0].toStdString();
    pie.addPoint(1, 2);
    pie.setType(SeriesType::Gantt);
    EXPECT_EQ(pie.drawnKind(), DrawnKind::HorizBar);
    EXPECT_EQ(lines.size(), 2);
    pie.setType(SeriesType::Line);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(pie.count(), 1);  // points survive a change of kind
    chart->changeAllSeriesTypes(SeriesType::Surface);
    EXPECT_EQ(pie.drawnKind(), DrawnKind::Point);
    draw();
}

TEST_F(Chart, FreeColoursCloneAndRemoval) {
    ChartSeries a = chart->addSeries();
    ChartSeries b = chart->addSeries();
    ChartSeries c = chart->addSeries();
    EXPECT_EQ(a.color(), QColor(255, 0, 0));
    EXPECT_EQ(b.color(), QColor(0, 128, 0));
    EXPECT_EQ(c.color(), QColor(255, 255, 0));
    EXPECT_EQ(chart->freeSeriesColor(), QColor(0, 0, 255));
    EXPECT_FALSE(chart->isFreeSeriesColor(QColor(255, 0, 0)));
    EXPECT_FALSE(chart->isFreeSeriesColor(Qt::white, true));
    EXPECT_TRUE(chart->isFreeSeriesColor(Qt::white, false));
    for (int i = 0; i < 30; ++i) chart->addSeries();
    std::set<QRgb> colours;
    for (int i = 0; i < chart->seriesCount(); ++i) colours.insert(chart->series(i).color().rgb());
    EXPECT_EQ(int(colours.size()), chart->seriesCount());

    a.setName("Oxygen RIVER_01");
    a.setTitle("Oxygen");
    a.setPenWidth(3);
    a.addPoint(1, 2);
    a.addNullPoint(2);
    ChartSeries copy = chart->cloneSeries(0);
    EXPECT_EQ(copy.index(), chart->seriesCount() - 1);
    EXPECT_EQ(copy.title(), "Oxygen");
    EXPECT_EQ(copy.penWidth(), 3);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_TRUE(copy.isNull(1));
    copy.clear();
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(chart->indexOfSeries("oxygen river_01"), 0);

    QSignalSpy listChanged(chart.get(), &ChartControl::seriesListChanged);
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
    s.setVerticalAxis(chart->axis(AxisSide::Bottom));  // wrong orientation: ignored
    EXPECT_EQ(s.verticalAxis(), extra);
    extra.setMinMax(0, 30);
    EXPECT_TRUE(chart->axis(AxisSide::Left).automatic());
    draw();
    chart->removeCustomAxis(0);
    EXPECT_FALSE(extra.isValid());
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

// The SVG paint engine does not clip: what a zoomed series draws beyond the axes
// must still not show in the file.
TEST_F(Chart, SvgKeepsSeriesInsideTheAxes) {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) ys.push_back(i);
    line(ys);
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
    EXPECT_GT(chart->plotArea().top(), topWithout + 15);
    chart->setHeaderLines({});
    draw();
    EXPECT_EQ(chart->plotArea().top(), topWithout);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    EXPECT_TRUE(chart->print(&printer));
    QFile f(dir.filePath("print.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));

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
    EXPECT_EQ(t.verticalAxis(), other.customAxis(0));
    EXPECT_EQ(other.axis(AxisSide::Bottom).title(), "Time");
    EXPECT_EQ(other.axis(AxisSide::Bottom).dateTimeFormat(), "yyyy mmm dd");
    EXPECT_FALSE(other.axis(AxisSide::Left).automaticMaximum());
    EXPECT_EQ(other.axis(AxisSide::Left).maximum(), 12);

    const QJsonObject noPoints = chart->saveLayout(false);
    ASSERT_TRUE(other.loadLayout(noPoints));
    EXPECT_EQ(other.series(0).count(), 3);  // a layout without points keeps the points there
    EXPECT_FALSE(other.loadLayout(QJsonObject{{"kind", "other"}}));

    // A damaged layout loads what it can and takes defaults for the rest.
    QJsonObject bad = saved;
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
    EXPECT_EQ(other.series(0).type(), SeriesType::Line);
    EXPECT_EQ(other.series(0).pointStyle(), PointStyle::Rectangle);
    EXPECT_EQ(other.series(0).count(), 2);
    EXPECT_TRUE(other.series(0).isNull(0));
    EXPECT_EQ(other.legendPosition(), LegendPosition::Right);
    EXPECT_EQ(other.axis(AxisSide::Left).increment(), 0);
    other.renderToImage(QSize(300, 200));
}

}  // namespace
}  // namespace kyd::chartctl
