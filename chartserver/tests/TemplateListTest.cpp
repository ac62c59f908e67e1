// Templates in the chart model: the template lists in the two settings files,
// the default template, protection, and what Load and Save do to a chart
// (over a surface that keeps its layout as a tiny file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/model/KydTemplateObject.h"
#include "common/ini/IniObjects.h"

namespace kyd::chart::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as text, and gives an empty string if it cannot be opened.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream truncates the file and closes at the end of the statement.
void writeAll(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Stores only the first header line: "layout" on line 1, the header on line 2.
class LayoutSurface : public MemorySurface {
  public:
    // The bool and error arguments are ignored, and the export always succeeds.
    bool exportLayout(const std::string& path, bool, std::string&) override {
        const auto lines = headerLines();
        writeAll(path, "layout\n" + (lines.empty() ? std::string() : lines[0]) + "\n");
        return true;
    }
    // A file whose first line is not "layout" is refused before the header is touched, so a
    // refused load changes nothing.
    bool importLayout(const std::string& path, std::string& error) override {
        std::ifstream in(path);
        std::string kind, header;
        std::getline(in, kind);
        std::getline(in, header);
        if (kind != "layout") {
            error = "refused: " + path;
            return false;
        }
        setHeaderLines({header});
        return true;
    }
};

class TemplateTest : public ChartTest {
  protected:
    void SetUp() override {
        ChartTest::SetUp();
        // The machine-wide settings live beside the chart's ini file, and the client file sits in
        // a subfolder. Cleaning first removes anything an earlier test left behind.
        folder_ = fs::path(chart_->ini()->Path()).parent_path();
        clientFolder_ = folder_ / "client";
        cleanUp();
        fs::create_directories(clientFolder_);
        client_ = clientFolder_ / "RuRuvevi.ini";
    }
    void TearDown() override {
        ChartTest::TearDown();
        cleanUp();
    }
    // The machine-wide folder is shared by every test of the run.
    void cleanUp() {
        // The error_code overloads keep a missing folder or file from throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_, ec))
            if (e.path().extension() == ".tee" || e.path().extension() == ".ini")
                fs::remove(e.path(), ec);
        fs::remove_all(clientFolder_, ec);
    }
    // A new chart over the client file as the viewer starts one.
    std::shared_ptr<KydChart> freshChart(bool withClient = true) {
        auto c = KydChart::create();
        if (withClient) c->AdditionalIni()->setPath(client_.string());
        c->setTChart(std::make_shared<LayoutSurface>());
        c->ReadTemplateFiles(-1);
        return c;
    }
    // Lists each template as name/type: machine-wide templates show type 0 here and the client's
    // templates type 1.
    static std::vector<std::string> listed(KydChart& c) {
        std::vector<std::string> out;
        for (const auto& t : c.TemplateCollection(-1))
            out.push_back(t->Name() + "/" + std::to_string(t->TemplateType()));
        return out;
    }

    fs::path folder_, clientFolder_, client_;
};

TEST_F(TemplateTest, ReadsBothListsWithTheirSettings) {
    // Only sections starting with "Template_" count, matched without regard to case. A section
    // with an empty name is skipped, and trailing spaces in values are trimmed. An unknown
    // dimension such as "Sideways" leaves the choice automatic.
    writeAll(folder_ / "KydChart.ini",
             "[Template_Tim]\nDescription=Time series \nPositionDimension=time\n"
             "[Other]\nA=1\n[Template_]\nDescription=no name\n"
             "[template_Loc]\nPositionDimension=Location\nProtected=0\n"
             "[Template_Odd]\nPositionDimension=Sideways\n");
    // The Common keys in the client file give defaults to the machine-wide templates.
    writeAll(client_,
             "[Common]\nDefaultTemplate=par\nDefaultTemplatesProtected=True\n"
             "DefaultTemplatesVisible=0\n"
             "[Template_Tim]\nDescription=client \n[Template_Par]\nPositionDimension=Parameter\n");
    auto c = freshChart();

    // The client's "Tim" keeps its name beside the machine-wide one.
    EXPECT_EQ(listed(*c), (std::vector<std::string>{"Tim/0", "Loc/0", "Odd/0", "Tim/1", "Par/1"}));
    auto tim0 = c->Template("TIM", kydDefaultTemplate);
    EXPECT_EQ(tim0->Description(), "Time series");
    EXPECT_FALSE(tim0->AutoSelectPositionDimension());
    EXPECT_EQ(tim0->PositionDimension(), kydDimTime);
    EXPECT_TRUE(tim0->Protected());  // the machine-wide default from Common
    EXPECT_FALSE(tim0->Visible());
    EXPECT_FALSE(c->Template("Loc", 0)->Protected());  // its own key wins
    EXPECT_EQ(c->Template("Loc", 0)->PositionDimension(), kydDimLocation);
    EXPECT_TRUE(c->Template("Odd", 0)->AutoSelectPositionDimension());

    // The -1 type searches both lists and finds the client's template before the machine-wide one
    // of the same name.
    auto tim = c->Template("tim", -1);  // the client's first
    EXPECT_EQ(tim->TemplateType(), kydAdditionalTemplate);
    EXPECT_EQ(tim->Description(), "client");
    EXPECT_TRUE(tim->Visible());
    EXPECT_FALSE(tim->Protected());
    // Each template's file is named after it with ".tee", in the folder of the list it belongs to.
    EXPECT_EQ(tim->File(), (clientFolder_ / "Tim.tee").string());
    EXPECT_EQ(tim0->File(), (folder_ / "Tim.tee").string());

    // DefaultTemplate is matched without regard to case, and an empty name with -1 gives that
    // template.
    EXPECT_EQ(c->Template("", -1)->Name(), "Par");  // DefaultTemplate, ignoring case
    EXPECT_EQ(c->Template("", -1)->PositionDimension(), kydDimParameter);
    EXPECT_FALSE(c->Template("Nothing", -1)->Exists());
}

TEST_F(TemplateTest, SavedListsReadBackAndKeepOtherSections) {
    writeAll(folder_ / "KydChart.ini",
             "[Other]\nA=1\n[Template_Gone]\nDescription=x \n"
             "[Template_Tim]\nDescription=t \nPositionDimension=Time\nProtected=1\n");
    writeAll(client_, "[Common]\nDefaultTemplate=Mine\n");
    auto c = freshChart();
    c->Template("Gone", 0)->Remove();
    auto tim = c->Template("Tim", 0);
    tim->setDescription("hourly");
    tim->setAutoSelectPositionDimension(true);
    auto mine = c->Template("Mine", kydAdditionalTemplate);
    mine->setParent(c);
    mine->setPositionDimension(kydDimLocation);
    mine->Add();
    // Saving rewrites both lists. Sections that are not templates stay, and removed templates
    // disappear.
    c->SaveTemplateFiles(-1);

    const std::string machine = readAll(folder_ / "KydChart.ini");
    EXPECT_NE(machine.find("[Other]"), std::string::npos);
    EXPECT_EQ(machine.find("Gone"), std::string::npos);
    // Tim now chooses its dimension automatically, so no PositionDimension key is written for it.
    EXPECT_EQ(machine.find("PositionDimension"), std::string::npos);

    auto again = freshChart();
    EXPECT_EQ(listed(*again), (std::vector<std::string>{"Tim/0", "Mine/1"}));
    EXPECT_EQ(again->Template("Tim", 0)->Description(), "hourly");
    EXPECT_TRUE(again->Template("Tim", 0)->AutoSelectPositionDimension());
    // Protected=1 was set in the file and survives the rewrite, although the chart never changed
    // it.
    EXPECT_TRUE(again->Template("Tim", 0)->Protected());  // a key set by hand stays
    EXPECT_EQ(again->Template("Mine", 1)->PositionDimension(), kydDimLocation);
    EXPECT_EQ(again->Template("", -1)->Name(), "Mine");
}

TEST_F(TemplateTest, DefaultTemplateChoice) {
    // Without a key: the first client template, else the first machine-wide one.
    writeAll(folder_ / "KydChart.ini", "[Template_A]\n[Template_B]\n");
    writeAll(client_, "[Template_C]\n[Template_D]\n");
    EXPECT_EQ(freshChart()->DefaultTemplate()->Name(), "C");
    fs::remove(client_);
    EXPECT_EQ(freshChart(false)->DefaultTemplate()->Name(), "A");

    // Let names it in the client's file for the next chart.
    writeAll(client_, "[Template_C]\n[Template_D]\n");
    auto c = freshChart();
    // setDefaultTemplate writes the name into the client file, so the next new chart starts with
    // B.
    c->setDefaultTemplate(c->Template("B", -1));
    EXPECT_EQ(freshChart()->Template("", -1)->Name(), "B");

    // No templates at all: one called "Template" is made and current.
    fs::remove(client_);
    fs::remove(folder_ / "KydChart.ini");
    // With no template files at all, the chart makes a single machine-wide template called
    // "Template".
    auto empty = freshChart(false);
    EXPECT_EQ(listed(*empty), (std::vector<std::string>{"Template/0"}));
    EXPECT_TRUE(empty->Template("", -1)->Exists());
}

TEST_F(TemplateTest, RegisteringAndRemovingLists) {
    auto c = freshChart(false);
    auto named = [&](const std::string& name) {
        auto t = std::make_shared<KydTemplateObject>();
        t->setParent(c);
        t->setName(name);
        t->Add();
        return t->Name();
    };
    // A blank name becomes "Template", and a name already taken gets the next number, here 2.
    EXPECT_EQ(named("  "), "Template2");  // "Template" is there already
    EXPECT_EQ(named("tim"), "tim");
    // Names clash without regard to case, so "TIM" meets "tim" and gets 2.
    EXPECT_EQ(named("TIM"), "TIM2");
    auto tim = c->Template("tim", -1);
    // The indexes run 0 for "Template", 1 for "Template2" and 2 for "tim".
    EXPECT_EQ(tim->Index().toLong(), 2);
    // Every template listed here goes with the 0 list, and a removed template no longer exists and
    // reports index -1.
    c->RemoveTemplateFiles(0);
    EXPECT_EQ(c->TemplateCount(), 0);
    EXPECT_FALSE(tim->Exists());
    EXPECT_EQ(tim->Index().toLong(), -1);
}

TEST_F(TemplateTest, ProtectedTemplatesAreNeitherOverwrittenNorDeleted) {
    writeAll(folder_ / "KydChart.ini", "[Template_Fixed]\n");
    writeAll(folder_ / "Fixed.tee", "layout\nstored\n");
    // The file is made read-only. Fixed has no Protected key and there is no client file, yet it
    // is reported as protected.
    fs::permissions(folder_ / "Fixed.tee",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto c = freshChart(false);
    auto fixed = c->Template("Fixed", 0);
    EXPECT_TRUE(fixed->Protected());
    c->setHeaderText("changed");
    // Saving a protected template leaves its file as it was and shows one message naming the
    // protection.
    fixed->Save(true, true);
    EXPECT_EQ(readAll(folder_ / "Fixed.tee"), "layout\nstored\n");
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_NE(messages_->shown()[0].text.find("protected"), std::string::npos);
    // Removing it takes it out of the list but keeps its file.
    fixed->Remove();
    EXPECT_TRUE(fs::exists(folder_ / "Fixed.tee"));
    EXPECT_FALSE(fixed->Exists());
    // Write permission is given back so that cleanUp can delete the file.
    fs::permissions(folder_ / "Fixed.tee", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(TemplateTest, SaveThenLoadRestoresTheLayout) {
    writeAll(client_, "[Template_Tim]\nDescription=x \n");
    auto c = freshChart();
    auto tim = c->Template("Tim", -1);
    c->setHeaderText("Water levels");
    tim->setDescription("hourly");
    // Save writes the surface layout to the client folder and the description to the client file.
    tim->Save(true, true);
    EXPECT_EQ(readAll(clientFolder_ / "Tim.tee"), "layout\nWater levels\n");
    EXPECT_NE(readAll(client_).find("Description=hourly"), std::string::npos);

    c->setHeaderText("something else");
    // Load brings the stored header back and makes the template the current one.
    tim->Load(true);
    EXPECT_EQ(c->HeaderText(), "Water levels");
    EXPECT_EQ(c->Template("", -1), tim);

    // A template of another name or a name leading elsewhere has no file.
    auto outside = c->Template("../x", 1);
    EXPECT_EQ(outside->File(), "");
}

TEST_F(TemplateTest, RefusedFileChangesNothing) {
    writeAll(client_, "[Template_Good]\n[Template_Bad]\n");
    // A file the surface refuses, since it does not start with "layout".
    writeAll(clientFolder_ / "Bad.tee", "garbage");
    auto c = freshChart();
    auto good = c->Template("Good", -1);
    good->Load(true);
    c->setHeaderText("kept");
    // The refused load keeps the header and the current template, and shows one message naming the
    // file.
    c->Template("Bad", -1)->Load(true);
    EXPECT_EQ(c->HeaderText(), "kept");
    EXPECT_EQ(c->Template("", -1), good);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_NE(messages_->shown()[0].text.find("Bad.tee"), std::string::npos);
    // An unknown template loads nothing and becomes no current template.
    c->Template("Unknown", -1)->Load(true);
    EXPECT_EQ(c->HeaderText(), "kept");
    EXPECT_EQ(c->Template("", -1), good);
}

}  // namespace
}  // namespace kyd::chart::test
