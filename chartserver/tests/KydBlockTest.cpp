// Data blocks: cutting a selection into series along each dimension, the
// series limit, positions from location names, gaps, captions of a block.
#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"

namespace kyd::chart::test {
namespace {

// Fixture whose helpers feed selections to the chart through the same entry call the server uses,
// and read back its first data block.
class BlockTest : public ChartTest {
  protected:
    // Binds a new clsGraphSer to the fixture's chart on every call. The missing value goes in as a
    // Variant, and its default matches the -999 that the gap tests put into their data.
    void add(Selection& s, float missing = -999.0f) {
        clsGraphSer server;
        server.setKydChart(chart_);
        com::Variant mis(missing);
        server.Add(s.values, &mis, &s.locations, &s.parameters, &s.times);
    }
    // Every test here works on block 1, the block that Add fills.
    std::shared_ptr<KydBlockObject> block() { return chart_->block(1); }
};

TEST_F(BlockTest, TimeOnTheXAxisByDefault) {
    // Value = 100 l + t, so location B (l = 1) at the last step t = 47 gives 147. That is y[47] of
    // surface series 1.
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(48),
                           [](int l, int, int t) { return float(l * 100 + t); });
    add(s);
    // With no dimension set, the block puts time along x. That gives one series per location,
    // named by the quantity without its unit and then the location.
    EXPECT_EQ(block()->PositionDimension(), kydDimTime);
    ASSERT_EQ(chart_->SeriesCount(), 2);
    EXPECT_EQ(chart_->Series("", 0)->Name(), "Oxygen A");
    EXPECT_EQ(chart_->Series("", 1)->Name(), "Oxygen B");
    const auto& points = surface().series(1).points;
    ASSERT_EQ(points.size(), 48u);
    EXPECT_TRUE(points.xIsDateTime);
    EXPECT_DOUBLE_EQ(points.x[0], 36526.0);
    // Hourly steps add 1/24 to the date value each, so step 47 lies 47/24 after the first.
    EXPECT_NEAR(points.x[47], 36526.0 + 47.0 / 24, 1e-9);
    EXPECT_FLOAT_EQ(points.y[47], 147.0f);
    EXPECT_EQ(surface().axisTitle(AxisLeft), "Oxygen (mg/l)");
    EXPECT_TRUE(surface().axisIsDateTime(AxisBottom));
}

TEST_F(BlockTest, EveryDimensionCanBeTheXAxis) {
    // 3 locations, 2 parameters, 4 time steps: value = l + 10 p + 100 t.
    auto s = makeSelection({"A", "B", "C"}, {"N (mg/l)", "P (mg/l)"}, hourly(4),
                           [](int l, int p, int t) { return float(l + 10 * p + 100 * t); });
    add(s);
    // secondValueOfLast is y[1] of the last series, the value at the second position along x. For
    // location along x that is l = 1 with p = 1 and t = 3: 1 + 10 + 300.
    const struct {
        int dimension, series, points;
        float secondValueOfLast;
    } cases[] = {
        {kydDimTime, 6, 4, 2 + 10 + 100},        // P x L series of T points; last: p=1, l=2
        {kydDimLocation, 8, 3, 1 + 10 + 300},    // P x T series of L points; last: p=1, t=3
        {kydDimParameter, 12, 2, 2 + 10 + 300},  // L x T series of P points; last: l=2, t=3
    };
    for (const auto& c : cases) {
        // Each call rebuilds the series with the given dimension along x. The series count is the
        // product of the other two sizes, and the points are the size of the chosen one.
        chart_->AddAllKydBlocksX(c.dimension, true);
        EXPECT_EQ(chart_->SeriesCount(), c.series) << c.dimension;
        auto last = chart_->Series("", c.series - 1);
        // TSeries maps the model series to its surface series, so the points are read by that
        // index and not by the model index.
        const auto& points = surface().series(last->TSeries()).points;
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.points)) << c.dimension;
        EXPECT_FLOAT_EQ(points.y[1], c.secondValueOfLast) << c.dimension;
    }
    // Location series are named by the quantity and the time step; parameter
    // series by location and time step, with the parameter names as labels.
    chart_->AddAllKydBlocksX(kydDimLocation, true);
    // The time step is written as a short date and time after the quantity.
    EXPECT_EQ(chart_->Series("", 0)->Name(), "N 01 Jan 00 00:00");
    chart_->AddAllKydBlocksX(kydDimParameter, true);
    EXPECT_EQ(chart_->Series("", 0)->Name(), "A 01 Jan 00 00:00");
    EXPECT_EQ(surface().series(0).points.labels,
              (std::vector<std::string>{"N (mg/l)", "P (mg/l)"}));
}

TEST_F(BlockTest, ADimensionOutsideTheThreeChoosesAutomatically) {
    // Setting 0 before Add leaves the choice to the block. With dated time steps it picks time, so
    // the two locations give two series.
    block()->setPositionDimension(0);
    auto s =
        makeSelection({"A", "B"}, {"Oxygen"}, hourly(6), [](int, int, int t) { return float(t); });
    add(s);
    EXPECT_EQ(block()->PositionDimension(), kydDimTime);
    EXPECT_EQ(chart_->SeriesCount(), 2);
}

TEST_F(BlockTest, TooManySeriesIsToldAndNothingIsDrawn) {
    // Thirty locations with time along x would need thirty series, which is over the limit. Add
    // then shows one message and makes no series at all.
    auto s = makeSelection(numbered("L", 30), {"Oxygen"}, hourly(1),
                           [](int l, int, int) { return float(l); });
    chart_->block(1)->setPositionDimension(kydDimTime);  // 30 series, one each location
    clsGraphSer server;
    server.setKydChart(chart_);
    com::Variant mis(-999.0f);
    server.Add(s.values, &mis, &s.locations, &s.parameters, &s.times);
    EXPECT_EQ(chart_->SeriesCount(), 0);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].text, "To many series");

    // With location along x the same data needs one series, since there is 1 parameter times 1
    // time step, and that series has 30 points.
    chart_->AddAllKydBlocksX(kydDimLocation, true);  // one series of 30 points
    EXPECT_EQ(chart_->SeriesCount(), 1);
    EXPECT_EQ(surface().series(0).points.size(), 30u);
}

TEST_F(BlockTest, LocationNamesGivePositionsOrLabels) {
    // One parameter and a single time step that is not a date: the block chose location along x
    // here.
    auto profile = makeSelection({"RIVER_0", "RIVER_4000", "RIVER_8000"}, {"Oxygen"}, {"T1"},
                                 [](int l, int, int) { return float(l); });
    add(profile);
    EXPECT_EQ(block()->PositionDimension(), kydDimLocation);
    const auto& along = surface().series(0).points;
    // Names ending in an underscore and a number place their points at that number, and the names
    // are still kept as labels.
    EXPECT_EQ(along.x, (std::vector<double>{0, 4000, 8000}));
    EXPECT_EQ(along.labels, (std::vector<std::string>{"RIVER_0", "RIVER_4000", "RIVER_8000"}));
    EXPECT_EQ(surface().axisTitle(AxisBottom), "Location");

    auto named = makeSelection({"Upstream", "Middle", "Sea"}, {"Oxygen"}, {"T1"},
                               [](int l, int, int) { return float(l); });
    add(named);
    const auto& byIndex = surface().series(0).points;
    // If a name carries no number, no x values are given and the points go by index.
    EXPECT_TRUE(byIndex.x.empty());  // by index, with the names as labels
    EXPECT_EQ(byIndex.labels, (std::vector<std::string>{"Upstream", "Middle", "Sea"}));
}

TEST_F(BlockTest, MissingValuesBecomeGapsAtTheirPosition) {
    // Only t = 2 equals the missing value -999.
    auto s = makeSelection({"A"}, {"Oxygen"}, hourly(5),
                           [](int, int, int t) { return t == 2 ? -999.0f : float(t); });
    add(s);
    const auto& points = surface().series(0).points;
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.isNull, (std::vector<std::uint8_t>{0, 0, 1, 0, 0}));
    // The missing point keeps its own time in x, so the gap shows at hour 2 and the later points
    // are not pulled forward.
    EXPECT_NEAR(points.x[2], 36526.0 + 2.0 / 24, 1e-9);
}

TEST_F(BlockTest, WithoutAMissingValueEveryNumberIsDrawn) {
    auto s = makeSelection({"A"}, {"Oxygen"}, hourly(3), [](int, int, int t) { return t == 1 ? -999.0f : 1.0f; });
    clsGraphSer server;
    server.setKydChart(chart_);
    // With a null missing value there is nothing to compare against, so -999 is drawn as an
    // ordinary number.
    server.Add(s.values, nullptr, &s.locations, &s.parameters, &s.times);
    EXPECT_EQ(surface().series(0).points.isNull, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_FLOAT_EQ(surface().series(0).points.y[1], -999.0f);
}

TEST_F(BlockTest, TimeLabelsThatAreNotDatesLabelThePoints) {
    // Time labels that cannot be read as dates turn off date x values, and the texts become point
    // labels.
    auto s = makeSelection({"A"}, {"Oxygen"}, {"T1", "T2", "T3"},
                           [](int, int, int t) { return float(t); });
    add(s);
    const auto& points = surface().series(0).points;
    EXPECT_FALSE(points.xIsDateTime);
    EXPECT_EQ(points.labels, (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_FALSE(surface().axisIsDateTime(AxisBottom));
}

TEST_F(BlockTest, ATwoDimensionalArrayGivesASeriesWithoutPoints) {
    // setCount(n, d) sets the length of dimension d, so this is a 2 by 3 array. Memory is
    // allocated only after the counts are set.
    auto a = std::make_shared<vitrum::DArray>();
    a->setTypeNumber(vitrum::daSingle);
    a->setCount(2, 0);
    a->setCount(3, 1);
    a->AllocateMemoryIfNecessary();
    auto series = chart_->Series("grid");
    series->setDArray(a);
    // A two-dimensional array yields a surface series with no points.
    series->Update();
    EXPECT_EQ(surface().pointCount(series->TSeries()), 0);
}

TEST_F(BlockTest, BlockCaptionsBothWays) {
    // Twenty-five hourly steps run into the second day, so $DATES$ spans two days. $PARAMETER$
    // gives the first name and then ", ..." when there are more. $LOCATIONS$ lists them all.
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)", "BOD (mg/l)"}, hourly(25),
                           [](int, int, int) { return 1.0f; });
    add(s);
    auto b = block();
    EXPECT_EQ(b->AbsoluteCaption("$PARAMETER$ at $LOCATIONS$, $DATES$"),
              "Oxygen (mg/l), ... at A, B, 01 Jan 00 - 02 Jan 00");
    // Placeholders match without regard to case, and their indexes start at 0, so $Parameter1$ is
    // the second parameter.
    EXPECT_EQ(b->AbsoluteCaption("$Parameter1$ at $LOCATION1$"), "BOD (mg/l) at B");
    EXPECT_EQ(b->AbsoluteCaption("no placeholders"), "no placeholders");
    for (const std::string text :
         {"$PARAMETERS$ at $LOCATION0$", "$PARAMETER$ on $DATE$", "$LOCATIONS$ $DATES$"}) {
        const std::string filled = b->AbsoluteCaption(text);
        // The round trip is checked on the filled text and not on the placeholders, so
        // RelativeCaption may pick any placeholders that fill back to the same words.
        EXPECT_EQ(b->AbsoluteCaption(b->RelativeCaption(filled)), filled) << text;
    }
    EXPECT_EQ(b->RelativeCaption("Graph at A"), "Graph at $LOCATION0$");
    EXPECT_EQ(b->RelativeCaption("Graph at AB"), "Graph at AB");  // whole words only
}

TEST_F(BlockTest, ListsThatDoNotFitTheValuesAreSurvived) {
    // Fewer names and time steps than values, and an empty selection.
    auto s = makeSelection({"A", "B", "C"}, {"Oxygen"}, hourly(4),
                           [](int l, int, int t) { return float(l + t); });
    s.locations = textList({"A"});
    s.times = textList(hourly(2));
    EXPECT_NO_THROW(add(s));
    // One series per location from the value count, although only one location name is given.
    EXPECT_EQ(chart_->SeriesCount(), 3);
    EXPECT_FALSE(surface().series(0).points.xIsDateTime);  // two dates for four steps: labels
    auto empty = makeSelection({}, {"Oxygen"}, {}, [](int, int, int) { return 0.0f; });
    EXPECT_NO_THROW(add(empty));
    // The empty selection leaves no series, which also shows that the three series from before
    // were removed.
    EXPECT_EQ(chart_->SeriesCount(), 0);
}

TEST_F(BlockTest, ClearThenAddRebuildsTheBlock) {
    clsGraphSer server;
    server.setKydChart(chart_);
    auto first =
        makeSelection({"A", "B", "C"}, {"Oxygen"}, hourly(4), [](int, int, int) { return 1.0f; });
    add(first);
    // This is a separate server bound to the same chart. Clear removes both the series and the
    // blocks, so the next add starts from a new block 1.
    server.Clear();
    EXPECT_EQ(chart_->SeriesCount(), 0);
    EXPECT_EQ(chart_->KydBlockCount(), 0);
    auto second = makeSelection({"X"}, {"Flow"}, hourly(6), [](int, int, int) { return 2.0f; });
    add(second);
    EXPECT_EQ(chart_->SeriesCount(), 1);
    EXPECT_EQ(chart_->block(1)->LocationCount(), 1);
    EXPECT_EQ(chart_->Series("", 0)->Name(), "Flow X");
}

}  // namespace
}  // namespace kyd::chart::test
