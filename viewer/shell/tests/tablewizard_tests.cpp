// The table selection wizard (pages scripted below the dialog) and the list-selection dialog.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/IniAccess.h"
#include "viewer/dataset/clsKyd.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/tests/ShellTestSupport.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/TableWizard.h"
#include "viewer/shell/ui/frmListSelection.h"

namespace db = kyd::platform::tabledb;

namespace kyd::shell {

using namespace kyd::base;
namespace {

// A recordset with no rows: eof is true at once. Moving or reading fails with a DbError, and
// addNew throws; the other writes are ignored. Only the field list matters to the wizard.
class FakeRecordset : public db::Recordset {
public:
    explicit FakeRecordset(std::vector<db::FieldDef> fields) : fields_(std::move(fields)) {}
    bool eof() const override { return true; }
    void moveNext() override { throw db::DbError(3021, "No current record."); }
    const std::vector<db::FieldDef>& fields() const override { return fields_; }
    db::Value value(std::string_view) const override { throw db::DbError(3021, "none"); }
    db::Value value(std::size_t) const override { throw db::DbError(3021, "none"); }
    void addNew() override { throw db::DbError(3027, "read-only"); }
    void setValue(std::string_view, const db::Value&) override {}
    void update() override {}
    void close() override {}

private:
    std::vector<db::FieldDef> fields_;
};

// Tables come from defs. openRecordset finds a table by exact name and throws DbError 3078 for any
// other, which the unreadable-table test relies on.
class FakeDatabase : public db::Database {
public:
    std::vector<db::TableDef> defs;
    std::vector<db::TableDef> tableDefs() override { return defs; }
    void deleteTableDef(const std::string&) override {}
    void appendTableDef(const db::TableDef&) override {}
    std::unique_ptr<db::Recordset> openRecordset(const std::string& source, db::RecordsetType,
                                                 int) override {
        for (const db::TableDef& def : defs)
            if (def.name == source) return std::make_unique<FakeRecordset>(def.fields);
        throw db::DbError(3078, "no table " + source);
    }
    void close() override {}
};

// Every table gets the same five text fields of width 20 (Loc, Par, Date, V1, V2), plus any
// properties given, such as Description or Connect.
db::TableDef table(const std::string& name, std::vector<db::Property> properties = {}) {
    db::TableDef def;
    def.name = name;
    for (const char* field : {"Loc", "Par", "Date", "V1", "V2"})
        def.fields.push_back({field, db::FieldType::Text, 20});
    def.properties = std::move(properties);
    return def;
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes = test::resetShell();
        // Only MSysObjects is left off the table page; msysLower, with different case, is still
        // listed.
        database.defs = {table("MSysObjects"), table("Levels", {{"Description", "Water levels"}}),
                         table("msysLower")};
    }

    // Runs the wizard with the scripted answers ({direction, selection} per page shown).
    std::string run(std::deque<WizardAnswer> answers, const std::string& name = "") {
        // The page asker records each page and answers from the front of the queue. Once the queue
        // is empty it answers direction 0, which cancels. The save callback records the proposed
        // name and returns chosen: river.kyd in the temporary folder, or the name passed in.
        pages.clear();
        proposals.clear();
        const std::string chosen = name.empty() ? dir.file("river.kyd") : name;
        return runTableWizard(
            database, "/db/river.mdb",
            [&](const WizardPage& page) {
                pages.push_back(page);
                if (answers.empty()) return WizardAnswer{0, ""};
                WizardAnswer a = answers.front();
                answers.pop_front();
                return a;
            },
            [&](const std::string& proposal) {
                proposals.push_back(proposal);
                return chosen;
            });
    }
    // Reads a [General] key from the interface file that the default run writes.
    std::string key(const char* name) { return GetIniString("General", name, "", dir.file("river.kyd")); }

    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    FakeDatabase database;
    test::TempDir dir;
    std::vector<WizardPage> pages;
    std::vector<std::string> proposals;
};

// One value field gives TABULAR. Several value fields give MATRIXLOC without a location, MATRIXPAR
// without a parameter, and Matrix with both. The table answer " Levels " is written without its
// blanks, and Info takes the table's Description.
TEST_F(WizardTest, TypeFollowsTheChosenFields) {
    struct Case {
        const char* values;
        const char* location;
        const char* parameter;
        const char* type;
    } cases[] = {
        {"V1", "Loc", "Par", "TABULAR"},
        {"V1,V2", "", "Par", "MATRIXLOC"},
        {"V1,V2", "Loc", "", "MATRIXPAR"},
        {"V1,V2", "Loc", "Par", "Matrix"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({{1, " Levels "}, {1, c.values}, {1, c.location}, {1, c.parameter},
                       {1, "Date"}}),
                  dir.file("river.kyd"));
        EXPECT_EQ(key("Type"), c.type) << c.values << "/" << c.location << "/" << c.parameter;
        EXPECT_EQ(key("ValField"), c.values);
        EXPECT_EQ(key("LocField"), c.location);
        EXPECT_EQ(key("ParField"), c.parameter);
        EXPECT_EQ(key("DateField"), "Date");
        EXPECT_EQ(key("Table"), "Levels");
        EXPECT_EQ(key("Database"), "/db/river.mdb");
        EXPECT_EQ(key("Source"), ";");
        EXPECT_EQ(key("Info"), "Water levels");
    }
    // The pages as shown for the last case (two value fields).
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].caption, "Select table");
    EXPECT_FALSE(pages[0].backEnabled);
    EXPECT_EQ(pages[0].items, (std::vector<std::string>{"Levels", "msysLower"}));
    EXPECT_TRUE(pages[1].multiSelect);
    EXPECT_EQ(pages[1].items, (std::vector<std::string>{"Loc", "Par", "Date", "V1", "V2"}));
    EXPECT_FALSE(pages[2].atLeastOne);
    EXPECT_FALSE(pages[3].atLeastOne);
    EXPECT_TRUE(pages[4].atLeastOne);
    EXPECT_EQ(pages[4].nextCaption, "&Finish");
    EXPECT_EQ(proposals, (std::vector<std::string>{"/db/river.kyd"}));
}

// Trace of nine pages: table, values, an empty location (asked again), Loc, Back on the parameter
// page, location again, parameter, an empty date (asked again), date. Each repeat counts as a page
// of its own.
TEST_F(WizardTest, OneValueFieldMakesLocationAndParameterCompulsory) {
    // An empty location or date is asked again; Back goes one page back.
    run({{1, "Levels"}, {1, "V1"}, {1, ""}, {1, "Loc"}, {-1, ""}, {1, "Loc"}, {1, "Par"},
         {1, ""}, {1, "Date"}});
    EXPECT_TRUE(pages[2].atLeastOne);
    EXPECT_EQ(pages.size(), 9u);
    EXPECT_EQ(pages[4].caption, "Select parameter field");
    EXPECT_EQ(pages[5].caption, "Select location field");
    EXPECT_EQ(key("Type"), "TABULAR");
}

// Skipping the location with two value fields fixes the type as MATRIXLOC. Going back, the
// location page is compulsory, and the type stays MATRIXLOC even though Loc is then given.
TEST_F(WizardTest, MatrixLocStaysWhenGoingBack) {
    run({{1, "Levels"}, {1, "V1,V2"}, {1, ""}, {-1, ""}, {1, "Loc"}, {1, "Par"}, {1, "Date"}});
    EXPECT_TRUE(pages[4].atLeastOne);  // page 3 again: the type is no longer "Matrix"
    EXPECT_EQ(key("Type"), "MATRIXLOC");
    EXPECT_EQ(key("LocField"), "Loc");
}

// A cancel on any of the five pages returns "" and never reaches the save dialog. The save
// callback's blank name " " also counts as a cancel, and no file is written.
TEST_F(WizardTest, CancelAnywhereWritesNothing) {
    for (size_t at = 0; at < 5; ++at) {
        std::deque<WizardAnswer> answers = {{1, "Levels"}, {1, "V1"}, {1, "Loc"}, {1, "Par"},
                                            {1, "Date"}};
        answers[at] = {0, ""};
        EXPECT_EQ(run(answers), "") << at;
        EXPECT_TRUE(proposals.empty());
    }
    // Cancel in the save dialog.
    EXPECT_EQ(run({{1, "Levels"}, {1, "V1"}, {1, "Loc"}, {1, "Par"}, {1, "Date"}}, " "), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("river.kyd")));
}

// The name comes back from the save callback wrapped in quotes and is returned that way, while the
// settings are written to the unquoted path.
TEST_F(WizardTest, NameWithBlankIsReturnedQuotedAndWrittenUnquoted) {
    const std::string file = dir.file("my river.kyd");
    EXPECT_EQ(run({{1, "Levels"}, {1, "V1"}, {1, "Loc"}, {1, "Par"}, {1, "Date"}},
                  "\"" + file + "\""),
              "\"" + file + "\"");
    EXPECT_EQ(GetIniString("General", "Type", "", file), "TABULAR");
}

// Gone points to a file that does not exist, so a message names that file and the table page is
// shown again. Linked's file exists. Without a Description, Info falls back to the database path.
TEST_F(WizardTest, TableLinkedToAMissingFileIsRefused) {
    const std::string present = dir.write("Other.mdb", "x");
    database.defs = {table("Gone", {{"Connect", ";DATABASE=" + dir.file("Missing.mdb")}}),
                     table("Linked", {{"Connect", ";DATABASE=" + present}})};
    run({{1, "Gone"}, {1, "Linked"}, {1, "V1"}, {1, "Loc"}, {1, "Par"}, {1, "Date"}});
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "This table is connected to a non-existant file (" +
                                          dir.file("Missing.mdb") + "). Try another table.");
    EXPECT_EQ(pages[1].caption, "Select table");
    EXPECT_EQ(key("Table"), "Linked");
    EXPECT_EQ(key("Info"), "/db/river.mdb");  // no description
}

// Opening the unknown table throws, the message includes the table name, and the table page is
// offered again before the cancel.
TEST_F(WizardTest, UnreadableTableIsReportedAndAnotherChosen) {
    EXPECT_EQ(run({{1, "NoSuchTable"}, {0, ""}}), "");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].text.find("NoSuchTable"), std::string::npos);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].caption, "Select table");
}

// At first Next is disabled and the direction is 0, with the single-choice list in use.
// setMultiSelect switches lstRef to the multi-choice list. With setAtLeastOne, Next needs a
// selection, which is joined with commas in list order. Without it, an empty selection gives "".
// Back gives -1, and reject resets the direction to 0.
TEST(ListSelection, NextNeedsASelectionWhereOneIsRequired) {
    test::qtApp();
    test::resetShell();
    frmListSelection form;
    EXPECT_EQ(form.windowTitle(), "Select item");
    EXPECT_FALSE(form.cmdNext->isEnabled());
    EXPECT_EQ(form.funDirection(), 0);
    EXPECT_EQ(form.lstRef, form.lstItem);

    form.setMultiSelect(true);
    EXPECT_EQ(form.lstRef, form.lstItemM);
    EXPECT_TRUE(form.lstItem->isHidden());
    EXPECT_FALSE(form.lstItemM->isHidden());
    for (const char* item : {"a", "b", "c"}) form.addItem(item);
    form.setAtLeastOne(true);
    EXPECT_FALSE(form.cmdNext->isEnabled());
    form.lstItemM->item(2)->setSelected(true);
    form.lstItemM->item(0)->setSelected(true);
    EXPECT_TRUE(form.cmdNext->isEnabled());
    form.cmdNext->click();
    EXPECT_EQ(form.strSelected, "a,c");  // list order, not click order
    EXPECT_EQ(form.funDirection(), 1);

    form.lstItemM->clearSelection();
    EXPECT_FALSE(form.cmdNext->isEnabled());
    form.setAtLeastOne(false);
    EXPECT_TRUE(form.cmdNext->isEnabled());
    form.cmdNext_Click();
    EXPECT_EQ(form.strSelected, "");

    form.cmdBack->click();
    EXPECT_EQ(form.funDirection(), -1);
    form.reject();  // Escape or the window frame
    EXPECT_EQ(form.funDirection(), 0);
}

// The whole wizard on a real database, with the pages and the save dialog scripted.
TEST(CreateInterfaceFile, BuildsTheFileForADatabaseAndRefusesAMissingOne) {
    test::qtApp();
    auto boxes = test::resetShell();
    test::TempDir dir;
    const std::string path = dir.file("river.mdb");
    {
        auto created = db::defaultEngine().createDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0;");
        db::TableDef def = table("Levels");
        // The table is created without any properties, so it has neither a Description nor a
        // Connect.
        def.properties.clear();
        created->appendTableDef(def);
        created->close();
    }
    std::deque<WizardAnswer> answers = {{1, "Levels"}, {1, "V1"}, {1, "Loc"}, {1, "Par"},
                                        {1, "Date"}};
    std::vector<std::string> tables;
    // These setters replace the real wizard pages and the file dialog for the whole program. They
    // are cleared at the end, together with the remembered dialog folder, so later tests get the
    // normal dialogs.
    setWizardPageAsker([&](const WizardPage& page) {
        if (tables.empty()) tables = page.items;
        WizardAnswer a = answers.front();
        answers.pop_front();
        return a;
    });
    std::string proposal;
    setFileDialogRunner([&](QWidget*, const FileDialogRequest& request) {
        proposal = request.fileName;
        return std::vector<std::string>{dir.file("out.kyd")};
    });
    EXPECT_EQ(funCreateInterfaceFile(nullptr, path), dir.file("out.kyd"));
    EXPECT_EQ(tables, (std::vector<std::string>{"Levels"}));
    EXPECT_EQ(proposal, dir.file("river.kyd"));
    EXPECT_EQ(GetIniString("General", "Database", "", dir.file("out.kyd")), path);

    // For a missing database the result is empty and exactly one message box is shown.
    EXPECT_EQ(funCreateInterfaceFile(nullptr, dir.file("missing.mdb")), "");
    EXPECT_EQ(boxes->shown().size(), 1u);
    setWizardPageAsker(nullptr);
    setFileDialogRunner(nullptr);
    fileDialogInitDir().clear();
}

// A table whose times of day are in a time field beside the date (the sample
// database): the wizard asks for it, and its interface file reads the same
// time steps as the hand-written one.
TEST(CreateInterfaceFile, TimeFieldBesideTheDateKeepsTheTimesOfDay) {
    test::qtApp();
    auto boxes = test::resetShell();
    test::TempDir dir;
    // Four levels up from this source file (tests, shell, viewer) is the tree's root, which holds
    // samples/data.
    const std::filesystem::path samples =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "samples" / "data";
    const std::string database = dir.file("river.mdb");
    // The sample database is copied, so the wizard works on a copy and the shipped sample stays
    // unchanged.
    std::filesystem::copy_file(samples / "river.mdb", database);
    std::vector<WizardPage> shown;
    std::deque<WizardAnswer> answers = {{1, "Results"}, {1, "Value"}, {1, "Location"},
                                        {1, "Parameter"}, {1, "Date"}, {1, "Time"}};
    setWizardPageAsker([&](const WizardPage& page) {
        shown.push_back(page);
        WizardAnswer a = answers.front();
        answers.pop_front();
        return a;
    });
    setFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
        return std::vector<std::string>{dir.file("wizard.kyd")};
    });
    EXPECT_EQ(funCreateInterfaceFile(nullptr, database), dir.file("wizard.kyd"));
    setWizardPageAsker(nullptr);
    setFileDialogRunner(nullptr);
    fileDialogInitDir().clear();
    ASSERT_EQ(shown.size(), 6u);
    // With a time field present, the date page is no longer the last. The sixth page offers only
    // "Time", as an optional choice, and carries "&Finish".
    EXPECT_EQ(shown[4].nextCaption, "&Next >");
    EXPECT_EQ(shown[5].items, (std::vector<std::string>{"Time"}));
    EXPECT_FALSE(shown[5].atLeastOne);
    EXPECT_EQ(shown[5].nextCaption, "&Finish");
    EXPECT_EQ(GetIniString("General", "TimField", "", dir.file("wizard.kyd")), "Time");

    // funGetTim returns 0 on success; otherwise strLastError is printed with the failure.
    auto timesOf = [](const std::string& file) {
        kyd::dataset::clsKyd kyd;
        kyd::dataset::DoubleList times;
        bool equidistant = false;
        EXPECT_EQ(kyd.funGetTim(file, times, equidistant, true), 0) << kyd.strLastError();
        return times.items;
    };
    const std::vector<double> byWizard = timesOf(dir.file("wizard.kyd"));
    std::filesystem::copy_file(samples / "river.kyd", dir.file("river.kyd"));
    EXPECT_EQ(byWizard, timesOf(dir.file("river.kyd")));
    // A step every third hour gives 8 steps a day; over seven days that is 56, plus the closing
    // step, making 57.
    EXPECT_EQ(byWizard.size(), 57u);  // every third hour of seven days
    EXPECT_TRUE(boxes->shown().empty());
}

}  // namespace
}  // namespace kyd::shell
