// Chart control: every stored series kind drawn offscreen — as itself or as its stand-in,
// in the series' colour, with a gap at a missing value, listed in the legend, found by the
// hit tests and limited automatically. With KYD_CHART_SHOTS naming a folder, each
// kind's picture is saved there (kind-<nn>-<name>.png) to look at.
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>

#include "ChartTestSupport.h"
#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {
namespace {

using test::app;
using test::plotOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QColor kColor(31, 119, 180);
// Seven points; the fourth is missing.
const double kValues[] = {3, 5, 4, kNaN, 6, 2, 5};
constexpr int kMissing = 3;
const QStringList kTexts = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

enum class Geometry {
    Columns,  // x along the bottom axis: the missing value leaves its column empty
    Rows,     // x along the left axis (horizontal bars)
    Framed,   // drawn round the plot's centre, axes hidden
};

struct KindCase {
    SeriesType type;
    bool itself;
    const char* drawnAs;  // drawnKindName(drawnKind(type))
    Geometry geometry;
    double xStep;  // x of point i = (i + 1) * xStep: degrees for dials, hours for the clock
};

const KindCase kCases[] = {
    {SeriesType::Line, true, "Line", Geometry::Columns, 1},
    {SeriesType::Bar, true, "Bar", Geometry::Columns, 1},
    {SeriesType::HorizBar, true, "Horizontal bar", Geometry::Rows, 1},
    {SeriesType::Area, true, "Area", Geometry::Columns, 1},
    {SeriesType::Point, true, "Point", Geometry::Columns, 1},
    {SeriesType::Pie, true, "Pie", Geometry::Framed, 1},
    {SeriesType::FastLine, true, "Fast line", Geometry::Columns, 1},
    {SeriesType::Shape, true, "Shape", Geometry::Columns, 1},
    {SeriesType::Gantt, true, "Horizontal bar", Geometry::Rows, 1},
    {SeriesType::Bubble, true, "Bubble", Geometry::Columns, 1},
    {SeriesType::Arrow, true, "Arrow", Geometry::Columns, 1},
    {SeriesType::Candle, true, "Candle", Geometry::Columns, 1},
    {SeriesType::Polar, true, "Polar", Geometry::Framed, 45},
    {SeriesType::Surface, true, "Surface", Geometry::Columns, 1},
    {SeriesType::Volume, true, "Volume", Geometry::Columns, 1},
    {SeriesType::ErrorBar, true, "Error bar", Geometry::Columns, 1},
    {SeriesType::Bezier, true, "Bezier", Geometry::Columns, 1},
    {SeriesType::Contour, true, "Contour", Geometry::Columns, 1},
    {SeriesType::Error, true, "Error", Geometry::Columns, 1},
    {SeriesType::Point3D, false, "Point", Geometry::Columns, 1},
    {SeriesType::Radar, true, "Radar", Geometry::Framed, 1},
    {SeriesType::Clock, true, "Clock", Geometry::Framed, 1.5},
    {SeriesType::WindRose, true, "Wind rose", Geometry::Framed, 45},
    {SeriesType::Bar3D, false, "Bar", Geometry::Columns, 1},
    {SeriesType::ImageBar, false, "Bar", Geometry::Columns, 1},
};

bool near(const QColor& p, const QColor& c) {
    return std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
           std::abs(p.blue() - c.blue()) < 60;
}

int countColor(const QImage& image, const QRect& area, const QColor& color) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += near(image.pixelColor(x, y), color);
    return n;
}

QString shotName(SeriesType type) {
    QString name = seriesTypeName(type).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("kind-%1-%2.png").arg(int(type), 2, 10, QLatin1Char('0')).arg(name);
}

class SeriesKinds : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        chart = std::make_unique<ChartControl>();
        chart->resize(640, 480);
    }
    ChartSeries addKind(const KindCase& c) {
        ChartSeries s = chart->addSeries(c.type);
        s.setColor(kColor);
        s.setPenWidth(2);
        s.setTitle(seriesTypeName(c.type));
        for (int i = 0; i < 7; ++i) {
            const double x = (i + 1) * c.xStep;
            if (std::isnan(kValues[i]))
                s.addNullPoint(x, kTexts[i]);
            else
                s.addPoint(x, kValues[i], kTexts[i]);
        }
        return s;
    }
    std::unique_ptr<ChartControl> chart;
};

TEST_F(SeriesKinds, EveryKindDrawsInItsColourWithAGapAndIsFound) {
    ASSERT_EQ(std::size(kCases), size_t(kSeriesTypeCount));
    for (const KindCase& c : kCases) {
        SCOPED_TRACE(seriesTypeName(c.type).toStdString());
        EXPECT_EQ(isDrawnAsItself(c.type), c.itself);
        EXPECT_EQ(drawnKindName(drawnKind(c.type)), QString::fromLatin1(c.drawnAs));
        chart->removeAllSeries();
        ChartSeries s = addKind(c);
        const QImage image = chart->renderToImage(chart->size());
        test::shoot(image, shotName(c.type));
        const QRect area = chart->plotArea();
        ASSERT_FALSE(area.isEmpty());

        // Drawn, in the series' colour.
        EXPECT_GT(countColor(image, area, kColor), 40);

        // The missing value leaves its place empty; automatic limits hold the values;
        // pies and dials hide the axes they do not use.
        QCustomPlot* plot = plotOf(*chart);
        const double gapX = (kMissing + 1) * c.xStep;
        if (c.geometry == Geometry::Columns) {
            const int x = int(std::lround(chart->axis(AxisSide::Bottom).valueToPixel(gapX)));
            EXPECT_EQ(countColor(image, QRect(x - 2, area.top(), 5, area.height()), kColor), 0);
            EXPECT_TRUE(plot->xAxis->range().contains(1) && plot->xAxis->range().contains(7));
            EXPECT_TRUE(plot->yAxis->range().contains(2) && plot->yAxis->range().contains(6));
        } else if (c.geometry == Geometry::Rows) {
            const int y = int(std::lround(chart->axis(AxisSide::Left).valueToPixel(gapX)));
            EXPECT_EQ(countColor(image, QRect(area.left(), y - 2, area.width(), 5), kColor), 0);
            EXPECT_TRUE(plot->yAxis->range().contains(1) && plot->yAxis->range().contains(7));
        } else {
            EXPECT_FALSE(plot->xAxis->visible());
            EXPECT_FALSE(plot->yAxis->visible());
        }

        // Hit tests over the whole plot: every valid point is found somewhere, the
        // missing one nowhere, and the series is found near what it draws.
        QSet<qsizetype> found;
        bool seriesFound = false;
        for (int y = area.top(); y <= area.bottom(); y += 8) {
            for (int x = area.left(); x <= area.right(); x += 8) {
                const PointHit hit = chart->pointAt(QPoint(x, y));
                if (hit.isValid()) {
                    EXPECT_EQ(hit.series, 0);
                    EXPECT_FALSE(std::isnan(hit.y));
                    found.insert(hit.point);
                }
                qsizetype point = -2;
                if (chart->seriesAt(QPoint(x, y), 6.0, &point) == 0) {
                    seriesFound = true;
                    EXPECT_TRUE(point >= -1 && point < s.count()) << point;
                }
            }
        }
        EXPECT_EQ(found.size(), 6);
        EXPECT_FALSE(found.contains(kMissing));
        EXPECT_TRUE(seriesFound);

        // Listed in the legend; hidden, it draws nothing and stays listed (greyed).
        auto legendHas = [&] {
            for (int y = 0; y < chart->height(); y += 3)
                for (int x = area.right() + 1; x < chart->width(); x += 3)
                    if (chart->legendSeriesAt(QPoint(x, y)) == 0) return true;
            return false;
        };
        EXPECT_TRUE(legendHas());
        s.setVisible(false);
        const QImage hidden = chart->renderToImage(chart->size());
        EXPECT_EQ(countColor(hidden, area, kColor), 0);
        EXPECT_TRUE(legendHas());
        s.setVisible(true);

        // Zoom in and back.
        chart->zoomPercent(200);
        EXPECT_FALSE(chart->renderToImage(chart->size()).isNull());
        chart->undoZoom();
    }
}

// One series through every kind in turn and back: each change of drawing item leaves
// a drawing of the new kind (no stale item or widths), and the points survive.
TEST_F(SeriesKinds, ChangingKindsRedrawsEachKind) {
    ChartSeries s = addKind(kCases[0]);
    for (int round = 0; round < 2; ++round) {
        for (const KindCase& c : kCases) {
            SCOPED_TRACE(seriesTypeName(c.type).toStdString());
            s.setType(c.type);
            const QImage image = chart->renderToImage(chart->size());
            EXPECT_GT(countColor(image, chart->plotArea(), kColor), 40);
            EXPECT_EQ(s.count(), 7);
        }
    }
    // Back to bars after the volume kind's pixel widths: wide bars again.
    s.setType(SeriesType::Volume);
    chart->renderToImage(chart->size());
    s.setType(SeriesType::Bar);
    const QImage bars = chart->renderToImage(chart->size());
    const int y = int(std::lround(chart->axis(AxisSide::Left).valueToPixel(1)));
    const int x1 = int(std::lround(chart->axis(AxisSide::Bottom).valueToPixel(1)));
    const int x2 = int(std::lround(chart->axis(AxisSide::Bottom).valueToPixel(2)));
    const int w = x2 - x1;  // one x step; the bar is 0.8 of it wide
    EXPECT_GE(countColor(bars, QRect(x1 - w / 4, y, w / 2, 1), kColor), w / 2 - 2);
}

// Data at the edges of what a kind can show: nothing, only missing values, one point,
// equal values, negative values, many points. Each draws without failing, and what it
// draws stays in the series' colour where there is a value to show.
TEST_F(SeriesKinds, EdgeDataDrawsInEveryKind) {
    const struct {
        const char* name;
        std::vector<double> ys;
        bool drawn;
    } data[] = {
        {"empty", {}, false},
        {"all missing", {kNaN, kNaN, kNaN}, false},
        {"one point", {4}, true},
        {"equal values", {2, 2, 2, 2}, true},
        {"negative values", {-3, 1, -2, kNaN, 4, -1}, true},
        {"many points", std::vector<double>(5000, 1.5), true},
    };
    for (const KindCase& c : kCases) {
        for (const auto& d : data) {
            SCOPED_TRACE(seriesTypeName(c.type).toStdString() + ", " + d.name);
            chart->removeAllSeries();
            ChartSeries s = chart->addSeries(c.type);
            s.setColor(kColor);
            s.setPenWidth(2);
            for (size_t i = 0; i < d.ys.size(); ++i)
                s.addPoint(double(i + 1) * c.xStep * (d.ys.size() > 100 ? 0.01 : 1), d.ys[i]);
            const QImage image = chart->renderToImage(chart->size());
            ASSERT_FALSE(image.isNull());
            const int drawn = countColor(image, chart->plotArea(), kColor);
            // The colour maps draw no area for a single point; the series' colour is the
            // first of thousands of hairline slices in a pie.
            const bool unseen =
                (d.ys.size() == 1 &&
                 (c.type == SeriesType::Surface || c.type == SeriesType::Contour)) ||
                (d.ys.size() > 100 && c.type == SeriesType::Pie);
            if (d.drawn && !unseen) {
                EXPECT_GT(drawn, 0);
            } else if (!d.drawn) {
                EXPECT_EQ(drawn, 0);
            }
            chart->pointAt(chart->plotArea().center());
            chart->seriesAt(chart->plotArea().center());
        }
    }
}

}  // namespace
}  // namespace kyd::chartctl
