// Templates keep what they store: the templates shipped with the viewer, and a
// template of every series kind, read back and written again give the same
// bytes, of both kinds of template (machine-wide and the client's own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "WindowFixture.h"
#include "chartserver/control/ChartControl.h"

namespace kyd::chart::test {
namespace {

namespace fs = std::filesystem;

fs::path shippedTemplates() {
    return fs::path(KYD_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "viewer" /
           "shell" / "templates";
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TemplateRoundTripTest : public ClientChartTest {
  protected:
    std::string clientSettings() const override {
        return contents(shippedTemplates() / "RuRuvevi.ini");
    }
    std::string machineSettings() const override { return "[Template_Kinds]\n"; }
    void SetUp() override {
        ClientChartTest::SetUp();
        for (const auto& e : fs::directory_iterator(shippedTemplates()))
            if (e.path().extension() == ".tee")
                fs::copy_file(e.path(), fs::path(client_).parent_path() / e.path().filename());
    }
    chartctl::ChartControl& control() { return *form().control(); }
    // Saves `name`, loads it and saves it again: the two files must be equal.
    void expectStable(KydTemplatePtr t) {
        SCOPED_TRACE(t->Name());
        t->Save(true, true);
        const std::string first = contents(t->File());
        ASSERT_FALSE(first.empty());
        t->Load(true);
        t->Save(true, true);
        EXPECT_EQ(contents(t->File()), first);
        EXPECT_TRUE(messages_->shown().empty());
    }
};

TEST_F(TemplateRoundTripTest, ShippedTemplatesLoadAndRoundTrip) {
    // Name and the x axis it draws along (0: the chart's automatic choice, time here).
    const std::pair<const char*, int> shipped[] = {
        {"Default", kydDimTime}, {"Tim", kydDimTime},       {"Par", kydDimParameter},
        {"Loc", kydDimLocation}, {"LocXY", kydDimLocation}};
    for (const auto& [name, dimension] : shipped) {
        auto t = chart_->Template(name, -1);
        ASSERT_TRUE(t->Exists()) << name;
        t->Load(true);
        EXPECT_TRUE(messages_->shown().empty()) << name;
        EXPECT_EQ(chart_->KydBlock(1)->PositionDimension(), dimension) << name;
        EXPECT_GT(control().series(0).count(), 0) << name << ": the data is drawn again";
        expectStable(t);
    }
    // Each shows its data in its own way.
    chart_->Template("Par", -1)->Load(true);
    EXPECT_EQ(control().series(0).type(), chartctl::SeriesType::Bar);
    chart_->Template("LocXY", -1)->Load(true);
    EXPECT_TRUE(control().series(0).pointsVisible());
}

TEST_F(TemplateRoundTripTest, EverySeriesKindRoundTripsInBothKindsOfTemplate) {
    for (auto type : {kydDefaultTemplate, kydAdditionalTemplate}) {
        auto t = chart_->Template(type == kydDefaultTemplate ? "Kinds" : "Tim", type);
        ASSERT_TRUE(t->Exists());
        for (int kind = 0; kind < chartctl::kSeriesTypeCount; ++kind) {
            SCOPED_TRACE(kind);
            control().series(0).setType(static_cast<chartctl::SeriesType>(kind));
            control().series(1).setType(
                static_cast<chartctl::SeriesType>((kind + 1) % chartctl::kSeriesTypeCount));
            expectStable(t);
            // Loading keeps the kind: nothing is turned into a line on the way.
            EXPECT_EQ(static_cast<int>(control().series(0).type()), kind);
        }
    }
}

// A value-axis title made from the quantities of the series is the automatic
// one: a later chart with the template names its own quantities.
TEST_F(TemplateRoundTripTest, AnAxisTitleOfSeveralQuantitiesIsNotCarriedToTheNextChart) {
    auto quantities = [&](std::vector<std::string> names) {
        chart_->RemoveAllSeries();
        auto s = makeSelection({"A"}, names, hourly(4), [](int, int p, int t) { return float(p + t); });
        add(s);
    };
    quantities({"Oxygen (mg/l)", "BOD5 (mg/l)"});
    ASSERT_EQ(chart_->TChart()->axisTitle(AxisLeft), "Oxygen, BOD5 (mg/l)");
    auto tim = chart_->Template("Tim", -1);
    tim->Save(true, true);
    EXPECT_EQ(chart_->TChart()->axisTitle(AxisLeft), "Oxygen, BOD5 (mg/l)");  // the chart keeps it
    EXPECT_EQ(contents(tim->File()).find("Oxygen, BOD5"), std::string::npos);

    chart_->RemoveAllSeries();
    tim->Load(true);
    quantities({"Temperature (oC)", "Oxygen (mg/l)"});
    EXPECT_EQ(chart_->TChart()->axisTitle(AxisLeft), "Temperature (oC), Oxygen (mg/l)");
}

}  // namespace
}  // namespace kyd::chart::test
