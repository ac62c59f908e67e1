// The chart model: series lookup and naming, blocks, header and footer,
// captions both ways, the limit boxes and the copied data.
#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::chart::test {
namespace {

// Text box that stores its text and colour in memory. setText runs onChange after storing, so a
// test can tie a chart handler to it the way an edit control raises its change event.
class FakeBox : public TextBoxPort {
  public:
    std::string text() const override { return text_; }
    void setText(const std::string& text) override {
        text_ = text;
        if (onChange) onChange();
    }
    std::uint32_t textColor() const override { return color_; }
    void setTextColor(std::uint32_t color) override { color_ = color; }
    std::function<void()> onChange;

  private:
    std::string text_;
    std::uint32_t color_ = 0;
};

// Builds a one-dimensional single-precision DArray of the given values. Entries equal to nullValue
// count as missing, -999 by default.
DArrayPtr line(const std::vector<float>& values, float nullValue = -999.0f) {
    auto a = std::make_shared<vitrum::DArray>();
    a->setTypeNumber(vitrum::daSingle);
    a->setCount(static_cast<std::int32_t>(values.size()), 0);
    a->AllocateMemoryIfNecessary();
    for (std::size_t i = 0; i < values.size(); ++i)
        a->setValueAsSingle(static_cast<std::int32_t>(i), values[i]);
    a->setNullValue(com::Variant(nullValue));
    return a;
}

TEST_F(ChartTest, SeriesLookupAndUniqueNames) {
    // Looking up an unknown name returns an object that does not exist and adds nothing to the
    // chart.
    auto probe = chart_->Series("Nowhere");
    EXPECT_FALSE(probe->Exists());
    EXPECT_EQ(chart_->SeriesCount(), 0);

    auto first = chart_->Series("Series");
    first->Add();
    auto second = chart_->Series("", -1);
    second->setName("Series");
    second->Add();
    // A name that is already taken gets "_2", which is compared without regard to case.
    EXPECT_EQ(second->Name(), "Series_2");
    auto digit = chart_->Series("", -1);
    digit->setName("2nd");
    digit->Add();
    // A name starting with a digit gets a leading underscore in its control name.
    EXPECT_EQ(digit->TName(), "_2nd");

    EXPECT_EQ(chart_->SeriesCount(), 3);
    EXPECT_EQ(chart_->Series("series_2"), second);  // keys without regard to case
    EXPECT_EQ(chart_->Series("_2nd"), digit);       // found by its control name too
    EXPECT_EQ(chart_->Series("", 0), first);
    auto unnamed = chart_->Series("", -1);
    unnamed->setDArray(line({1}));
    unnamed->Add();
    // With data but no name, the base "Series" is taken, as is "Series_2", so the next free number
    // is 3.
    EXPECT_EQ(unnamed->Name(), "Series_3");  // nameless: "Series", numbered when taken
}

TEST_F(ChartTest, BlocksAreMadeOnDemandAndCountCanShrink) {
    // Block numbers start at 1: number 0 yields null, and asking for block 3 makes blocks 1 to 3.
    EXPECT_EQ(chart_->KydBlock(0), nullptr);
    chart_->KydBlock(3);
    EXPECT_EQ(chart_->KydBlockCount(), 3);
    chart_->setKydBlockCount(1);
    EXPECT_EQ(chart_->KydBlockCount(), 1);
    chart_->setKydBlockCount(0);
    EXPECT_EQ(chart_->KydBlockCount(), 0);
}

TEST_F(ChartTest, HeaderAndFooterKeepTheirLines) {
    // The header text is split at CR LF into surface lines, and HeaderText joins them back in the
    // same form.
    chart_->setHeaderText("Graph for parameter Oxygen\r\nsecond line");
    EXPECT_EQ(surface().headerLines(),
              (std::vector<std::string>{"Graph for parameter Oxygen", "second line"}));
    EXPECT_EQ(chart_->HeaderText(), "Graph for parameter Oxygen\r\nsecond line");
    chart_->setFooterText("one");
    EXPECT_EQ(chart_->FooterText(), "one");
}

TEST_F(ChartTest, CaptionsBothWays) {
    const std::string def = DefaultAxisTitle;
    // With an empty unit the parentheses around it are dropped as well.
    EXPECT_EQ(chart_->AbsoluteCaption(def, "Oxygen", ""), "Oxygen");
    EXPECT_EQ(chart_->AbsoluteCaption(def, "Oxygen", "mg/l"), "Oxygen (mg/l)");
    // An empty title is treated like the default title.
    EXPECT_EQ(chart_->AbsoluteCaption("", "Oxygen", "mg/l"), "Oxygen (mg/l)");
    EXPECT_EQ(chart_->AbsoluteCaption("Fixed title", "Oxygen", "mg/l"), "Fixed title");
    // Turning text back into a caption gives the default title when the text matches the filled
    // default.
    EXPECT_EQ(chart_->RelativeCaption("Oxygen (mg/l)", "Oxygen", "mg/l"), def);
    // "Oxygen" is replaced only as a whole word, so "Oxygenation" stays and only the unit becomes
    // a placeholder.
    EXPECT_EQ(chart_->RelativeCaption("Oxygenation (mg/l)", "Oxygen", "mg/l"),
              "Oxygenation ($UNIT$)");
    // Round trip of a title with its own words around the placeholders.
    const std::string title = "Measured $QUANTITY$ in ($UNIT$)";
    const std::string filled = chart_->AbsoluteCaption(title, "Flow", "m3/s");
    EXPECT_EQ(filled, "Measured Flow in (m3/s)");
    EXPECT_EQ(chart_->RelativeCaption(filled, "Flow", "m3/s"), title);
}

TEST_F(ChartTest, CopiedDataOfTwoSeriesOnOneTimeAxis) {
    clsGraphSer server;
    server.setKydChart(chart_);
    auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(3), [](int l, int, int t) {
        // Value = 10 (l + 1) + t, so A gives 10, 11, 12 and B gives 20, missing, 22.
        return l == 1 && t == 1 ? -999.0f : float(10 * (l + 1) + t);
    });
    com::Variant mis(-999.0f);
    server.Add(s.values, &mis, &s.locations, &s.parameters, &s.times);
    ASSERT_EQ(chart_->SeriesCount(), 2);
    const std::string text = chart_->clipboardData();
    // Both series share the time axis, so the text has one x column. The x values are date numbers
    // with up to ten decimals, one hour adding 1/24, about 0.0416666667. The missing value is an
    // empty cell, and there is no line break after the last row.
    const std::string expected =
        "\tOxygen A\tOxygen B\r\n"
        "36526\t10\t20\r\n"
        "36526.0416666667\t11\t\r\n"
        "36526.0833333333\t12\t22";
    EXPECT_EQ(text, expected);
    // The clipboard gets exactly the same text as clipboardData.
    chart_->CopyDataToClipboard();
    EXPECT_EQ(headlessClipboard(), expected);
}

TEST_F(ChartTest, CopiedDataWithSeparatePositions) {
    // a takes its x from pa, giving 0 and 3. b starts at 10 with step 0.5, giving 10, 10.5 and 11.
    auto a = line({1, 2});
    auto b = line({5, -999, 7});
    b->setBeginPosition(10, 0);
    b->setStepSize(0.5, 0);
    auto pa = line({0, 3});
    a->setPositionArray(pa, 0);
    for (auto& [name, array] : {std::pair{"a", a}, std::pair{"b", b}}) {
        auto series = chart_->Series(name);
        series->setDArray(array);
        series->Update();
    }
    // With different positions, each series gets its own x and y column pair, with the name over
    // the x column. The shorter series leaves empty cells in the third row.
    EXPECT_EQ(chart_->clipboardData(),
              "a\t\tb\t\r\n"
              "0\t1\t10\t5\r\n"
              "3\t2\t10.5\t\r\n"
              "\t\t11\t7");
}

TEST_F(ChartTest, LimitBoxesShowLimitsAndTheirMode) {
    auto series = chart_->Series("s");
    // x runs over the indexes 0 to 2, and the largest y is 5.
    series->setDArray(line({1, 5, 3}));
    series->Update();
    std::array<std::shared_ptr<FakeBox>, 4> boxes;
    for (auto& b : boxes) b = std::make_shared<FakeBox>();
    chart_->setMinXTextBox(boxes[0]);
    chart_->setMaxXTextBox(boxes[1]);
    chart_->setMinYTextBox(boxes[2]);
    chart_->setMaxYTextBox(boxes[3]);
    // Only the maximum-y box is tied to the chart, so typing there reaches limitBoxChanged.
    boxes[3]->onChange = [&] { chart_->limitBoxChanged(BoxId::MaxY); };
    chart_->RefreshTextBoxes();
    EXPECT_EQ(boxes[0]->text(), "0");
    EXPECT_EQ(boxes[1]->text(), "2");
    EXPECT_EQ(boxes[3]->text(), "5");
    // Colour 0 marks a limit that is still automatic.
    EXPECT_EQ(boxes[3]->textColor(), 0u);

    boxes[3]->setText("12.5");  // typed by the user
    EXPECT_DOUBLE_EQ(surface().axisMaximum(AxisLeft), 12.5);
    EXPECT_FALSE(surface().axisAutomaticMaximum(AxisLeft));
    // A typed number fixes the limit, and the box changes colour to show a fixed limit.
    EXPECT_EQ(boxes[3]->textColor(), 16711680u);

    // '/' is taken by the chart, which returns true: the limit goes back to automatic and the box
    // shows the computed 5 again. A digit returns false and is left to the box.
    EXPECT_TRUE(chart_->limitBoxKeyPress(BoxId::MaxY, '/'));
    EXPECT_TRUE(surface().axisAutomaticMaximum(AxisLeft));
    EXPECT_EQ(boxes[3]->text(), "5");
    EXPECT_EQ(boxes[3]->textColor(), 0u);
    EXPECT_FALSE(chart_->limitBoxKeyPress(BoxId::MaxY, '7'));

    boxes[3]->setText("not a number");  // ignored: the limit stays automatic
    EXPECT_TRUE(surface().axisAutomaticMaximum(AxisLeft));

    // Each limit box takes its value from the zoom and is marked fixed until undoZoom makes it
    // automatic again.
    surface().zoomTo(0.5, 1.5, 2, 4);  // a zoom fixes the limits and refreshes the boxes
    EXPECT_EQ(boxes[0]->text(), "0.5");
    EXPECT_EQ(boxes[0]->textColor(), 16711680u);
    surface().undoZoom();
    EXPECT_EQ(boxes[0]->text(), "0");
    EXPECT_EQ(boxes[0]->textColor(), 0u);
}

TEST_F(ChartTest, ShiftOverASeriesPutsItsTitleInTheTitleBox) {
    auto series = chart_->Series("s");
    series->setDArray(line({1, 2}));
    series->Update();
    auto box = std::make_shared<FakeBox>();
    chart_->setSeriesTitleTextBox(box);
    box->onChange = [&] { chart_->seriesTitleBoxChanged(); };
    const auto colour = surface().series(0).color;
    // Series 0 is reported as the one under the pointer.
    surface().setHitSeries(0);
    chart_->surfaceMouseMoved(5, 5, false);  // without Shift nothing happens
    EXPECT_EQ(box->text(), "");
    chart_->surfaceMouseMoved(5, 5, true);
    EXPECT_EQ(box->text(), "s");
    // The series is flashed to show which one was picked, and its colour is the same afterwards.
    EXPECT_EQ(surface().series(0).color, colour);  // flashed and restored
    // The box is tied to seriesTitleBoxChanged, so editing it renames the series title.
    box->setText("Renamed");
    EXPECT_EQ(series->Title(), "Renamed");
}

TEST_F(ChartTest, RemovedSeriesGiveBackTheirTitlesAndControlSeries) {
    auto series = chart_->Series("s");
    auto a = line({1, 2});
    // The -1 index sets these for the whole array. The quantity and unit fill the default axis
    // title, and the caption becomes the series title.
    a->setQuantity("Flow", -1);
    a->setUnit("m3/s", -1);
    a->setCaption("Flow at A", -1);
    series->setDArray(a);
    series->Update();
    EXPECT_EQ(surface().axisTitle(AxisLeft), "Flow (m3/s)");
    EXPECT_EQ(series->Title(), "Flow at A");
    // Removing the series puts the default titles back and turns off the control series it used.
    chart_->RemoveAllSeries();
    EXPECT_EQ(chart_->SeriesCount(), 0);
    EXPECT_EQ(surface().axisTitle(AxisLeft), DefaultAxisTitle);
    EXPECT_EQ(surface().seriesTitle(0), DefaultSeriesTitle);
    EXPECT_FALSE(surface().seriesActive(0));
    // The freed control series is taken again by the next series.
    auto next = chart_->Series("t");
    next->setDArray(line({3}));
    next->Update();
    // The new series reuses the freed control series, so the surface still has one.
    EXPECT_EQ(surface().seriesCount(), 1);
    EXPECT_EQ(next->Title(), "t");
}

TEST_F(ChartTest, TerminateLeavesTheLiveList) {
    auto other = KydChart::create();
    const auto before = liveCharts().size();
    other->Terminate();
    // Terminate takes the chart out of the live list. After that TChart throws a ComError instead
    // of returning a surface.
    EXPECT_EQ(liveCharts().size(), before - 1);
    EXPECT_THROW(other->TChart(), com::ComError);
}

TEST_F(ChartTest, ShowChartTakesOneSeriesOrABlock) {
    auto single = line({1, 2, 3});
    // A one-dimensional array gives a chart with a single series and no block.
    auto one = KydFunctions::chartOf(single);
    EXPECT_EQ(one->SeriesCount(), 1);
    EXPECT_EQ(one->KydBlockCount(), 0);

    auto grid = std::make_shared<vitrum::DArray>();
    grid->setTypeNumber(vitrum::daSingle);
    grid->setCount(2, 0);
    grid->setCount(1, 1);
    grid->setCount(3, 2);
    grid->AllocateMemoryIfNecessary();
    // A three-dimensional array, sized 2, 1 and 3 here, becomes a block, and its default layout
    // gives two series.
    auto block = KydFunctions::chartOf(grid);
    EXPECT_EQ(block->KydBlockCount(), 1);
    EXPECT_EQ(block->SeriesCount(), 2);  // time along x: one series per location
}

}  // namespace
}  // namespace kyd::chart::test
