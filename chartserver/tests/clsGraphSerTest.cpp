// The entry class: properties by selector, Initialize, errors at the entry,
// and the window settings round trip in the chart's settings files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydSeries.h"
#include "common/ini/IniObjects.h"
#include "platform/com/ComError.h"

namespace kyd::chart::test {
namespace {

// Gives the entry object the chart made by ChartTest. Each test works in its own temporary folder,
// named after the process id and the test name, so that runs and tests do not share files.
class EntryTest : public ChartTest {
  protected:
    void SetUp() override {
        ChartTest::SetUp();
        server_.setKydChart(chart_);
        folder_ = std::filesystem::temp_directory_path() /
                  ("kyd_chart_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        ChartTest::TearDown();
        // The folder is removed after the chart fixture is torn down.
        std::filesystem::remove_all(folder_);
    }
    // Two series, locations A and B, of "Oxygen (mg/l)" over 3 hours, each value 1.0; -999 marks
    // missing values.
    void addTwoSeries() {
        auto s = makeSelection({"A", "B"}, {"Oxygen (mg/l)"}, hourly(3),
                               [](int, int, int) { return 1.0f; });
        com::Variant mis(-999.0f);
        server_.Add(s.values, &mis, &s.locations, &s.parameters, &s.times);
    }
    // The whole text of the file.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    clsGraphSer server_;
    std::filesystem::path folder_;
};

TEST_F(EntryTest, PropertiesBySelector) {
    addTwoSeries();
    com::Variant header("Graph for parameter Oxygen (mg/l)");
    // Properties are chosen by a view selector cast to prism::dtView.
    server_.SetProperty(static_cast<prism::dtView>(dtViewTitle), header);
    EXPECT_EQ(chart_->HeaderText(), "Graph for parameter Oxygen (mg/l)");
    com::Variant left("Concentration");
    server_.SetProperty(static_cast<prism::dtView>(dtViewYAxis), left);
    EXPECT_EQ(chart_->Axis("Left")->Title(), "Concentration");

    com::Variant v("unchanged");
    // Getting the legend leaves the variant as it was, while getting the template returns the
    // current template's name.
    server_.GetProperty(static_cast<prism::dtView>(dtViewLegend), v);
    EXPECT_EQ(v.toString(), "unchanged");
    server_.GetProperty(static_cast<prism::dtView>(dtViewTemplate), v);
    EXPECT_EQ(v.toString(), "Template");
    server_.GetProperty(static_cast<prism::dtView>(dtViewTitle), v);
    EXPECT_EQ(v.toString(), "Graph for parameter Oxygen (mg/l)");

    // Fewer legend texts than series: the first series only.
    com::Variant legend = textList({"First"});
    server_.SetProperty(static_cast<prism::dtView>(dtViewLegend), legend);
    EXPECT_EQ(chart_->Series("", 0)->Title(), "First");
    // The series without a legend text keeps its automatic title.
    EXPECT_EQ(chart_->Series("", 1)->Title(), "Oxygen B");
}

TEST_F(EntryTest, InitializeKeepsThePathWhenLeftOut) {
    com::Variant path((folder_ / "client.ini").string());
    // Initialize with a path returns false and sets the client settings path. Calling it again
    // without an argument keeps that path and adds no blocks.
    EXPECT_FALSE(server_.Initialize(&path));
    EXPECT_EQ(chart_->AdditionalIni()->Path(), path.toString());
    server_.Initialize();
    EXPECT_EQ(chart_->AdditionalIni()->Path(), path.toString());
    EXPECT_EQ(chart_->KydBlockCount(), 0);
}

TEST_F(EntryTest, BadArgumentsFailAtTheEntry) {
    com::PlainArray values(com::VarType::Single, {{1, 1}, {1, 1}, {1, 1}});
    com::Variant notANumber("abc");
    // A missing-value argument that is not a number throws ComError at the entry.
    EXPECT_THROW(server_.Add(values, &notANumber), com::ComError);
}

TEST_F(EntryTest, OlderEntryTakesTimesAsToldAndRenamesSeries) {
    KydOldInterface old;
    old.setParent(chart_);
    auto s =
        makeSelection({"A", "B"}, {"Oxygen"}, hourly(3), [](int, int, int t) { return float(t); });
    // A true last argument makes the times plain labels; false, on the next Add, puts them on a
    // date-time axis.
    old.Add(s.values, -999.0f, &s.locations.array(), &s.parameters.array(), &s.times.array(), true);
    EXPECT_FALSE(surface().series(0).points.xIsDateTime);  // labels, although they are dates
    EXPECT_EQ(surface().series(0).points.labels.size(), 3u);
    old.Add(s.values, -999.0f, &s.locations.array(), &s.parameters.array(), &s.times.array(),
            false);
    EXPECT_TRUE(surface().series(0).points.xIsDateTime);

    com::Variant names = textList({"first", "second"});
    // In this interface the legend texts rename the series, but each series keeps its control
    // series index.
    old.SetProperty(dtViewLegend, names);
    EXPECT_EQ(chart_->Series("", 1)->Name(), "second");
    EXPECT_EQ(chart_->Series("second")->TSeries(), 1);  // still its own control series
    EXPECT_EQ(surface().seriesCount(), 2);

    // Clear drops the series but keeps block 1, now with no locations.
    old.Clear();
    EXPECT_EQ(chart_->SeriesCount(), 0);
    EXPECT_EQ(chart_->KydBlockCount(), 1);  // the block stays, without data
    EXPECT_EQ(chart_->block(1)->LocationCount(), 0);
}

TEST_F(EntryTest, WindowPositionRoundTrip) {
    const auto client = folder_ / "client.ini";
    std::ofstream(client) << "[General]\nx=1\n";
    com::Variant path(client.string());
    server_.Initialize(&path);
    auto window = chart_->ChartWindow();
    window->Show();  // no Window section: centred
    // Centred: (1920 × 15 − 9228) / 2 = (28800 − 9228) / 2 = 9786.
    EXPECT_FLOAT_EQ(window->Left(), static_cast<float>((1920 * 15.0 - 9228) / 2));
    window->setLeft(300);
    window->setTop(600);
    // Terminating the visible window with AutoSave on writes the position, the size, the state and
    // the flag.
    window->Terminate();  // visible with AutoSave on: saved
    const std::string saved = read(client);
    for (const char* key : {"Left=300", "Top=600", "Width=9228", "Height=5604", "WindowState=0",
                            "AutoSaveWindowPosition=-1"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;

    // A new window reads them back.
    auto again = KydChart::create();
    // A new chart on the same client file reads the saved position back.
    again->AdditionalIni()->setPath(client.string());
    EXPECT_FLOAT_EQ(again->ChartWindow()->Left(), 300);
    EXPECT_FLOAT_EQ(again->ChartWindow()->Top(), 600);

    // Maximised: only the state and the flag are written.
    std::ofstream(client, std::ios::trunc) << "[General]\nx=1\n";
    again->ChartWindow()->Show();
    // With state 2, SaveWindowPosition writes only WindowState and AutoSaveWindowPosition.
    again->ChartWindow()->setWindowState(2);
    again->ChartWindow()->SaveWindowPosition();
    const std::string maximised = read(client);
    EXPECT_EQ(maximised.find("Left="), std::string::npos) << maximised;
    EXPECT_NE(maximised.find("WindowState=2"), std::string::npos) << maximised;
    EXPECT_NE(maximised.find("AutoSaveWindowPosition=-1"), std::string::npos) << maximised;
}

TEST_F(EntryTest, WindowSectionWithoutAutoSaveIsAnError) {
    const auto client = folder_ / "client.ini";
    std::ofstream(client) << "[Window]\nLeft=10\n";
    chart_->AdditionalIni()->setPath(client.string());
    auto window = chart_->ChartWindow();
    // Show still uses the Left it can read, but an explicit ReadWindowPosition throws ComError
    // when a Window section has no AutoSaveWindowPosition.
    window->Show();  // made with the position it could read
    EXPECT_FLOAT_EQ(window->Left(), 10);
    EXPECT_THROW(window->ReadWindowPosition(), com::ComError);
}

}  // namespace
}  // namespace kyd::chart::test
