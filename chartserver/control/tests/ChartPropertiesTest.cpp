// Chart control: the properties a chart editor sets (scales, decimals, fonts, dashes)
// drawn and kept in layouts — offscreen.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "ChartTestSupport.h"

namespace kyd::chartctl {
namespace {

using test::app;
using test::columnHas;
using test::plotOf;

// The order Left, Top, Right, Bottom fixes the numbering in the first test: Left gets n = 1, Top
// 2, Right 3 and Bottom 4.
constexpr AxisSide kSides[] = {AxisSide::Left, AxisSide::Top, AxisSide::Right, AxisSide::Bottom};

// QJsonObject keeps its keys sorted, so two layouts with equal contents give equal bytes here, and
// a byte comparison catches any changed, added or dropped value.
QByteArray jsonOf(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

// Builds a font that differs from the default in every attribute a layout keeps; a fractional size
// such as 7.5 also checks that sizes are not rounded to whole points.
QFont fontOf(const QString& family, double points, bool bold, bool italic) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Compares every axis setting the layout is expected to keep; the trace prints the side as an
// integer so a failure names the axis it came from.
void expectSameAxis(const ChartAxis& a, const ChartAxis& b) {
    SCOPED_TRACE(int(a.side()));
    EXPECT_EQ(a.title(), b.title());
    EXPECT_EQ(a.isVisible(), b.isVisible());
    EXPECT_EQ(a.gridVisible(), b.gridVisible());
    EXPECT_EQ(a.automaticMinimum(), b.automaticMinimum());
    EXPECT_EQ(a.automaticMaximum(), b.automaticMaximum());
    // Limits are doubles read back after a save and load, so they are compared within a few ULPs
    // rather than exactly.
    EXPECT_DOUBLE_EQ(a.minimum(), b.minimum());
    EXPECT_DOUBLE_EQ(a.maximum(), b.maximum());
    EXPECT_EQ(a.dateTimeFormat(), b.dateTimeFormat());
    EXPECT_EQ(a.increment(), b.increment());
    EXPECT_EQ(a.labelStyle(), b.labelStyle());
    EXPECT_EQ(a.logarithmic(), b.logarithmic());
    EXPECT_EQ(a.decimals(), b.decimals());
    EXPECT_EQ(a.titleFont(), b.titleFont());
    EXPECT_EQ(a.labelFont(), b.labelFont());
}

// The assigned axes are compared by side only, because axis handles from two controls cannot be
// equal objects.
void expectSameSeries(const ChartSeries& a, const ChartSeries& b) {
    SCOPED_TRACE(a.name().toStdString());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.title(), b.title());
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.color(), b.color());
    EXPECT_EQ(a.penWidth(), b.penWidth());
    EXPECT_EQ(a.penStyle(), b.penStyle());
    EXPECT_EQ(a.pointStyle(), b.pointStyle());
    EXPECT_EQ(a.pointSize(), b.pointSize());
    EXPECT_EQ(a.pointsVisible(), b.pointsVisible());
    EXPECT_EQ(a.stairs(), b.stairs());
    EXPECT_EQ(a.isVisible(), b.isVisible());
    EXPECT_EQ(a.xDateTime(), b.xDateTime());
    EXPECT_EQ(a.horizontalAxis().side(), b.horizontalAxis().side());
    EXPECT_EQ(a.verticalAxis().side(), b.verticalAxis().side());
}

// The control is drawn before saving so that anything drawing computes is already in place; the
// loaded copy is then drawn too, and its layout must still match the saved one exactly.
TEST(ChartProperties, EveryEditorPropertySurvivesALayoutByteForByte) {
    app();
    ChartControl chart;
    chart.resize(600, 400);
    chart.setHeaderLines({"Head"});
    chart.setFooterLines({"Foot"});
    chart.setHeaderFont(fontOf("Serif", 15, false, true));
    chart.setFooterFont(fontOf("Monospace", 7.5, true, false));
    chart.setLegendVisible(false);
    chart.setLegendPosition(LegendPosition::Top);
    chart.setBackgroundColor(QColor(250, 240, 200));
    chart.setPlotBackgroundColor(QColor(20, 30, 40));

    // Every axis differs from its defaults and from the others.
    int n = 0;
    // With n from 1 to 4 the sides get, for example, Left: hidden, limits 1 to 100, increment 0.5,
    // Value labels, 1 decimal, title font Sans 9; Top: visible, 2 to 200, increment 1, Mark
    // labels, 2 decimals, Sans 10.
    for (AxisSide side : kSides) {
        ChartAxis a = chart.axis(side);
        ++n;
        a.setTitle(QStringLiteral("Axis %1").arg(n));
        a.setVisible(n % 2 == 0);
        // Inverting the current value makes the grid differ from its default whatever that default
        // is.
        a.setGridVisible(!a.gridVisible());
        a.setMinMax(n, 100.0 * n);
        a.setDateTimeFormat("dd mmm yy");
        a.setIncrement(0.5 * n);
        a.setLabelStyle(n % 2 ? AxisLabelStyle::Value : AxisLabelStyle::Mark);
        a.setLogarithmic(true);
        a.setDecimals(n);
        a.setTitleFont(fontOf("Sans", 8 + n, true, false));
        a.setLabelFont(fontOf("Serif", 6.5 + n, false, true));
    }
    // One series on Bottom and Left, one on Top and Right.
    ChartSeries s1 = chart.addSeries(SeriesType::Area);
    s1.setName("S1");
    s1.setTitle("First");
    s1.setColor(QColor(10, 120, 30));
    s1.setPenWidth(2.5);
    s1.setPenStyle(Qt::DashDotLine);
    s1.setPointStyle(PointStyle::Diamond);
    s1.setPointSize(9);
    s1.setPointsVisible(true);
    s1.setStairs(true);
    s1.setVisible(false);
    ChartSeries s2 = chart.addSeries(SeriesType::Bar);
    s2.setName("S2");
    s2.setTitle("Second");
    s2.setColor(QColor(200, 20, 90));
    s2.setPenWidth(0.5);
    s2.setPenStyle(Qt::DotLine);
    s2.setPointStyle(PointStyle::Star);
    s2.setPointSize(3);
    s2.setXDateTime(true);
    // s2 is moved off the default axes so the layout must store which side each series uses.
    s2.setHorizontalAxis(chart.axis(AxisSide::Top));
    s2.setVerticalAxis(chart.axis(AxisSide::Right));
    for (int i = 1; i <= 5; ++i) {
        s1.addPoint(i, i * i);
        s2.addPoint(45000 + i, 10 * i);
    }
    chart.renderToImage();

    const QJsonObject saved = chart.saveLayout();
    ChartControl other;
    other.resize(600, 400);
    // The header and footer lines are not compared one by one; the final JSON comparison covers
    // them.
    ASSERT_TRUE(other.loadLayout(saved));
    EXPECT_EQ(other.headerFont(), chart.headerFont());
    EXPECT_EQ(other.footerFont(), chart.footerFont());
    EXPECT_EQ(other.legendVisible(), chart.legendVisible());
    EXPECT_EQ(other.legendPosition(), chart.legendPosition());
    EXPECT_EQ(other.backgroundColor(), chart.backgroundColor());
    EXPECT_EQ(other.plotBackgroundColor(), chart.plotBackgroundColor());
    for (AxisSide side : kSides) expectSameAxis(chart.axis(side), other.axis(side));
    ASSERT_EQ(other.seriesCount(), 2);
    expectSameSeries(s1, other.series(0));
    expectSameSeries(s2, other.series(1));
    // Drawing changes nothing a layout keeps.
    other.renderToImage();
    EXPECT_EQ(jsonOf(other.saveLayout()), jsonOf(saved));
}

// Simulates a layout written before fonts, log scales, decimals and pen styles were saved, by
// removing those keys from a fresh control's layout.
TEST(ChartProperties, ALayoutWithoutTheNewerSettingsLoadsTheirDefaults) {
    app();
    ChartControl fresh;
    fresh.addSeries();
    fresh.axis(AxisSide::Bottom).setTitle("Time");
    QJsonObject old = fresh.saveLayout();
    old.remove("headerFont");
    old.remove("footerFont");
    QJsonArray axes;
    for (const auto& v : old["axes"].toArray()) {
        QJsonObject a = v.toObject();
        // Only these four keys are removed from each axis; title, limits and the rest stay, so the
        // Bottom title "Time" must still load.
        for (const char* key : {"logarithmic", "decimals", "titleFont", "labelFont"}) a.remove(key);
        axes.append(a);
    }
    old["axes"] = axes;
    QJsonObject series = old["series"].toArray()[0].toObject();
    series.remove("penStyle");
    old["series"] = QJsonArray{series};

    // A control whose newer settings all differ from their defaults.
    ChartControl chart;
    chart.setHeaderFont(fontOf("Serif", 20, false, true));
    chart.setFooterFont(fontOf("Serif", 5, false, true));
    for (AxisSide side : kSides) {
        ChartAxis a = chart.axis(side);
        a.setLogarithmic(true);
        a.setDecimals(3);
        a.setTitleFont(fontOf("Serif", 20, false, true));
        a.setLabelFont(fontOf("Serif", 20, false, true));
    }
    chart.addSeries().setPenStyle(Qt::DashLine);

    ASSERT_TRUE(chart.loadLayout(old));
    EXPECT_EQ(chart.axis(AxisSide::Bottom).title(), "Time");
    EXPECT_EQ(chart.headerFont(), fresh.headerFont());
    EXPECT_EQ(chart.footerFont(), fresh.footerFont());
    for (AxisSide side : kSides) {
        SCOPED_TRACE(int(side));
        EXPECT_FALSE(chart.axis(side).logarithmic());
        // A decimals value of -1 is the value expected for a layout without the key.
        EXPECT_EQ(chart.axis(side).decimals(), -1);
        EXPECT_EQ(chart.axis(side).titleFont(), fresh.axis(side).titleFont());
        EXPECT_EQ(chart.axis(side).labelFont(), fresh.axis(side).labelFont());
    }
    EXPECT_EQ(chart.series(0).penStyle(), Qt::SolidLine);
    // Byte equality with the fresh layout shows that loading replaced the whole state, including
    // the one series, rather than merging into it.
    EXPECT_EQ(jsonOf(chart.saveLayout()), jsonOf(fresh.saveLayout()));
}

// Infinity is included; EXPECT_EQ passes for it because infinity compares equal to itself.
TEST(ChartProperties, PenWidthsBeyondAnyScreenAreKeptAndDrawn) {
    // Templates and the editor take any pen width; a point without neighbours gets a marker
    // sized from it, which must stay a number of pixels and not overflow.
    app();
    ChartControl chart;
    chart.resize(320, 200);
    for (double width : {1e9, 3e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(width);
        chart.removeAllSeries();
        ChartSeries s = chart.addSeries();
        s.addPoint(1, 1);
        // The null point leaves the points at x = 1 and x = 3 each without a drawn neighbour, so
        // both are drawn as markers sized from the pen width.
        s.addNullPoint(2);
        s.addPoint(3, 2);
        s.setPenWidth(width);
        EXPECT_EQ(s.penWidth(), width);
        EXPECT_FALSE(chart.renderToImage().isNull());
    }
    const QJsonObject layout = chart.saveLayout();
    // Edits the saved JSON directly, as a template would, to check that a width never set through
    // the API, 2e9, loads unchanged and still draws.
    QJsonObject fromTemplate = layout;
    QJsonObject series = layout["series"].toArray()[0].toObject();
    series["penWidth"] = 2e9;
    fromTemplate["series"] = QJsonArray{series};
    ASSERT_TRUE(chart.loadLayout(fromTemplate));
    EXPECT_EQ(chart.series(0).penWidth(), 2e9);
    EXPECT_FALSE(chart.renderToImage().isNull());
}

TEST(ChartProperties, LogarithmicAxisSkipsNonPositiveValuesAndLabelsAsAsked) {
    app();
    ChartControl chart;
    chart.resize(600, 400);
    chart.setLegendVisible(false);
    ChartSeries s = chart.addSeries(SeriesType::Line);
    s.setColor(Qt::red);
    s.setPenWidth(2);
    // Only 100, 1, 10 and 1000 are positive; the 0 at x = 1 and -5 at x = 2 cannot be placed on a
    // log scale.
    const double ys[] = {100, 0, -5, 1, 10, 1000};
    for (int i = 0; i < 6; ++i) s.addPoint(i, ys[i]);
    ChartAxis left = chart.axis(AxisSide::Left);
    ChartAxis bottom = chart.axis(AxisSide::Bottom);
    left.setLogarithmic(true);
    // Two decimals on the linear bottom axis should give labels like "2.00"; the pattern below
    // accepts an optional minus sign, digits, a point and exactly two digits.
    bottom.setDecimals(2);
    const QImage image = chart.renderToImage(chart.size());
    test::shoot(image, "log-axis.png");

    // Limits from the positive values only, a small margin beyond them.
    EXPECT_GT(left.minimum(), 0.5);
    // Positive values span 1 to 1000, so the minimum must fall just under 1 and the maximum just
    // over 1000.
    EXPECT_LT(left.minimum(), 1);
    EXPECT_GT(left.maximum(), 1000);
    EXPECT_LT(left.maximum(), 2000);
    QCPAxis* leftAxis = plotOf(chart)->axisRect()->axis(QCPAxis::atLeft);
    QCPAxis* bottomAxis = plotOf(chart)->axisRect()->axis(QCPAxis::atBottom);
    // Each decade from 1 to 1000 must appear as a tick label on the log axis.
    for (const char* decade : {"1", "10", "100", "1000"})
        EXPECT_TRUE(leftAxis->tickVectorLabels().contains(decade)) << decade;
    ASSERT_FALSE(bottomAxis->tickVectorLabels().isEmpty());
    for (const QString& label : bottomAxis->tickVectorLabels())
        EXPECT_TRUE(QRegularExpression("^-?\\d+\\.\\d\\d$").match(label).hasMatch())
            << label.toStdString();

    // No line towards the points at or below zero: between x = 0 and 3 the plot stays
    // empty; the point at x = 0, left without a line, gets a marker.
    const QRect area = chart.plotArea();
    // Converts a data x to its pixel column, optionally shifted by dx pixels, and checks that
    // column for red anywhere inside the plot area.
    auto redAt = [&](double x, int dx = 0) {
        const int px = int(std::lround(bottom.valueToPixel(x))) + dx;
        return columnHas(image, px, Qt::red, area.top(), area.bottom());
    };
    // With the two non-positive points skipped, nothing joins x = 0 to x = 3, so every column in
    // between must be free of red.
    for (double x : {0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 2.9}) EXPECT_FALSE(redAt(x)) << x;
    EXPECT_TRUE(redAt(0, 2));  // the marker's half inside the plot
    // Between x = 3 (value 1) and x = 4 (value 10) both points are positive, so the line is drawn
    // there.
    EXPECT_TRUE(redAt(3.5));

    // Zoom and scroll keep a logarithmic axis' limits positive.
    chart.zoomPercent(50);
    chart.zoomPercent(400);
    chart.scrollBy(0, 300);
    EXPECT_GT(left.minimum(), 0);
    EXPECT_GT(left.maximum(), left.minimum());
    chart.renderToImage(chart.size());

    // Back to a linear scale: number labels as before, the data's own limits.
    left.setLogarithmic(false);
    // Three undos, one for each zoom and the scroll above, so the limits come from the data again.
    chart.undoZoom();
    chart.undoZoom();
    chart.undoZoom();
    chart.renderToImage(chart.size());
    // Switching off the log scale must also replace the log ticker, not only the limits.
    EXPECT_EQ(dynamic_cast<QCPAxisTickerLog*>(leftAxis->ticker().data()), nullptr);
    // On a linear scale the skipped values count again, so the limits must cover -5 and 1000.
    EXPECT_LT(left.minimum(), -5);
    EXPECT_GT(left.maximum(), 1000);

    // A date axis keeps its date labels on a logarithmic scale and after it.
    ChartSeries dates = chart.addSeries(SeriesType::Line);
    dates.setXDateTime(true);
    dates.setHorizontalAxis(chart.axis(AxisSide::Top));
    for (int i = 0; i < 30; ++i) dates.addPoint(45000 + i, i + 1);
    ChartAxis top = chart.axis(AxisSide::Top);
    // Both turning the log scale on and turning it off again must keep a date ticker on the top
    // axis.
    for (bool log : {true, false}) {
        top.setLogarithmic(log);
        chart.renderToImage(chart.size());
        QCPAxis* topAxis = plotOf(chart)->axisRect()->axis(QCPAxis::atTop);
        EXPECT_NE(dynamic_cast<QCPAxisTickerDateTime*>(topAxis->ticker().data()), nullptr) << log;
    }
}

TEST(ChartProperties, DashedLineLeavesGapsAlongItself) {
    app();
    ChartControl chart;
    chart.resize(600, 400);
    chart.setLegendVisible(false);
    ChartSeries s = chart.addSeries(SeriesType::Line);
    s.setColor(Qt::blue);
    s.setPenWidth(2);
    s.addPoint(0, 5);
    s.addPoint(10, 5);
    // Returns the fraction of pixel columns from x = 1 to x = 9 that have blue within one pixel of
    // the line's row; starting and stopping short of the ends keeps line caps out of the count.
    auto inkAlongTheLine = [&](Qt::PenStyle style) {
        s.setPenStyle(style);
        const QImage image = chart.renderToImage(chart.size());
        const int y = int(std::lround(chart.axis(AxisSide::Left).valueToPixel(5)));
        const int x0 = int(std::lround(chart.axis(AxisSide::Bottom).valueToPixel(1)));
        const int x1 = int(std::lround(chart.axis(AxisSide::Bottom).valueToPixel(9)));
        int ink = 0;
        for (int x = x0; x <= x1; ++x) ink += columnHas(image, x, Qt::blue, y - 1, y + 1);
        return double(ink) / (x1 - x0 + 1);
    };
    // A solid line should ink nearly every column; a dash pattern must leave clear gaps but still
    // ink a fair part, so its fraction lies between 0.3 and 0.9.
    EXPECT_GT(inkAlongTheLine(Qt::SolidLine), 0.99);
    const double dashed = inkAlongTheLine(Qt::DashLine);
    EXPECT_GT(dashed, 0.3);
    EXPECT_LT(dashed, 0.9);
}

}  // namespace
}  // namespace kyd::chartctl
