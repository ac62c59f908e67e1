// Templates in a real chart window (offscreen): a template saved from the
// chart and loaded into it again, a damaged template file, the Template menu
// with its list, its Save item and its choice by kind, and the template dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "chartserver/control/ChartControl.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/ControlSurface.h"
#include "chartserver/window/TemplateDialog.h"
#include "common/ini/IniObjects.h"

namespace kyd::chart::test {
namespace {

// Reads the whole file as raw bytes. It is used to compare template files byte for byte and to
// search settings text; the result of open is not checked.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncate makes the given bytes replace the whole file. Because the ASSERT sits in a void helper,
// a failed open returns only from this helper, not from the test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Keeps ClientChartTest's default client file, which holds only Template_Tim. The chart has two
// "Level" series for locations A and B over five hours, so each series holds 5 points in the
// checks below.
class TemplateWindowTest : public ClientChartTest {
  protected:
    // The visible items of the template list, in menu order.
    std::vector<QAction*> listed() {
        // Refreshes first, so the items show the current templates and which one is checked before
        // they are read.
        form().refreshMenus();
        std::vector<QAction*> out;
        // Walks the numbered object names until the first one that is missing. Hidden items are
        // skipped, so indexes into the result count only shown entries.
        for (int i = 0;; ++i) {
            auto* item = form().findChild<QAction*>(QString("m_TemplateMenuItem%1").arg(i));
            if (!item) break;
            if (item->isVisible()) out.push_back(item);
        }
        return out;
    }
    chartctl::ChartControl& control() {
        // Reaches the control through the chart's TChart. The dynamic_cast on a reference throws
        // std::bad_cast if that object is not a ControlSurface.
        return *dynamic_cast<ControlSurface&>(*chart_->TChart()).control();
    }
};

TEST_F(TemplateWindowTest, SavedLookComesBackWithoutTouchingTheData) {
    // With no name and kind -1, the current template is returned, which is the client's Tim here.
    auto tim = chart_->Template("", -1);
    ASSERT_EQ(tim->Name(), "Tim");
    ASSERT_EQ(control().seriesCount(), 2);
    const QColor colour = control().series(1).color();
    control().axis(chartctl::AxisSide::Left).setTitle("Level [m]");
    control().setLegendVisible(false);
    tim->Save(true, false);

    // The template file is JSON. Its layout.series array holds one entry per chart series, with
    // the look but not the points.
    const QJsonObject doc =
        QJsonDocument::fromJson(readBytes(QString::fromStdString(tim->File()))).object();
    const QJsonArray series = doc["layout"]["series"].toArray();
    ASSERT_EQ(series.size(), 2);
    EXPECT_FALSE(series[0].toObject().contains("y"));  // no points
    EXPECT_EQ(series[0]["title"].toString(), "");      // titles left out on request

    // Changes each stored setting after saving, so that Load has to put every one back.
    control().axis(chartctl::AxisSide::Left).setTitle("other");
    control().setLegendVisible(true);
    control().series(1).setColor(Qt::green);
    tim->Load(true);
    EXPECT_EQ(control().axis(chartctl::AxisSide::Left).title(), "Level [m]");
    EXPECT_FALSE(control().legendVisible());
    EXPECT_EQ(control().series(1).color(), colour);
    // The 5 points come from the chart's data, not from the template, which stores no points.
    EXPECT_EQ(control().series(0).count(), 5);  // the data is drawn again
    EXPECT_EQ(control().series(1).count(), 5);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(TemplateWindowTest, DamagedTemplateLeavesTheChartAsItWas) {
    auto tim = chart_->Template("", -1);
    // Writes a JSON text that breaks off after the first member.
    writeBytes(QString::fromStdString(tim->File()), "{\"format\": \"kyd-chart-template\", ");
    control().axis(chartctl::AxisSide::Left).setTitle("kept");
    // The failed Load must leave the title and the points as they were and show exactly one
    // message.
    tim->Load(true);
    EXPECT_EQ(control().axis(chartctl::AxisSide::Left).title(), "kept");
    EXPECT_EQ(control().series(0).count(), 5);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_NE(messages_->shown()[0].text.find("damaged"), std::string::npos);
}

// Both files define a Tim, so the client and machine-wide kinds share a name. Fixed exists only in
// the client file, is protected and starts with no template file.
class TemplateMenuTest : public TemplateWindowTest {
  protected:
    std::string clientSettings() const override {
        return "[Template_Tim]\n[Template_Fixed]\nProtected=1\n";
    }
    std::string machineSettings() const override {
        return "[Template_Tim]\nDescription=machine \n";
    }
};

TEST_F(TemplateMenuTest, ListShowsBothKindsAndChoosesByKind) {
    // kydDefaultTemplate selects the machine-wide kind and kydAdditionalTemplate the client's.
    // Each one is saved with its own header text, so the test can tell which of them was loaded.
    auto machine = chart_->Template("Tim", kydDefaultTemplate);
    ASSERT_TRUE(machine->Exists());  // a name of the other kind is kept apart
    chart_->setHeaderText("machine look");
    machine->Save(true, true);
    auto client = chart_->Template("Tim", kydAdditionalTemplate);
    chart_->setHeaderText("client look");
    client->Save(true, true);

    auto items = listed();
    // Expected order: the machine-wide Tim, marked "(G)" and followed by its description, then the
    // client's Tim, which is checked as current, then Fixed.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->text(), "Tim (G) (machine)");
    EXPECT_EQ(items[1]->text(), "Tim");
    EXPECT_EQ(items[2]->text(), "Fixed");
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[2]->isEnabled());  // no file yet: it stands for the automatic look

    // Triggering the item makes that very template object the current one and loads its stored
    // header.
    items[0]->trigger();
    EXPECT_EQ(chart_->Template("", -1), machine);
    EXPECT_EQ(chart_->HeaderText(), "machine look");
    EXPECT_TRUE(listed()[0]->isChecked());
    auto* save = form().findChild<QAction*>("m_TemplateSaveMenuItem");
    EXPECT_TRUE(save->isEnabled());

    // Reload brings the stored look back.
    chart_->setHeaderText("changed");
    // Reload loads the current template's file again, which undoes the header change.
    form().findChild<QAction*>("m_ReloadMenuItem")->trigger();
    EXPECT_EQ(chart_->HeaderText(), "machine look");

    // Choosing the one without a file puts back the automatic look; the
    // client's header stays.
    control().setLegendVisible(false);
    // Changes the legend and the background so the next step can show that choosing Fixed resets
    // them.
    control().setPlotBackgroundColor(Qt::yellow);
    // listed() is called again because the menu is refreshed after each choice; index 2 is Fixed.
    listed()[2]->trigger();
    EXPECT_EQ(chart_->Template("", -1)->Name(), "Fixed");
    EXPECT_TRUE(control().legendVisible());
    EXPECT_NE(control().plotBackgroundColor(), QColor(Qt::yellow));
    EXPECT_EQ(chart_->HeaderText(), "machine look");
    EXPECT_EQ(control().series(0).count(), 5);
    // Save is disabled while Fixed is the current template.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(messages_->shown().empty());
}

// Only Loc names a PositionDimension; Tim names none.
class DimensionTemplateTest : public TemplateWindowTest {
  protected:
    std::string clientSettings() const override {
        return "[Template_Tim]\n[Template_Loc]\nPositionDimension=location\n";
    }
};

TEST_F(DimensionTemplateTest, LoadingSetsTheTemplatesXAxis) {
    // Block 1 holds the data added by makeChart. On the time axis there is one series per
    // location, 2 series of 5 points. On the location axis there is one series per time step, 5
    // series of 2 points.
    auto block = chart_->KydBlock(1);
    ASSERT_EQ(block->PositionDimension(), kydDimTime);
    ASSERT_EQ(chart_->SeriesCount(), 2);  // one per location

    chart_->Template("Loc", -1)->Load(true);
    // Loading a template that names a dimension switches automatic choice off.
    EXPECT_FALSE(block->AutoSelectPositionDimension());
    EXPECT_EQ(block->PositionDimension(), kydDimLocation);
    EXPECT_EQ(chart_->SeriesCount(), 5);  // one per time step
    EXPECT_EQ(control().series(0).count(), 2);

    chart_->Template("Tim", -1)->Load(true);
    // A template without PositionDimension turns automatic choice back on, and the chart falls
    // back to time.
    EXPECT_TRUE(block->AutoSelectPositionDimension());
    EXPECT_EQ(block->PositionDimension(), kydDimTime);
    EXPECT_EQ(chart_->SeriesCount(), 2);
}

// Client Tim has the description "hourly "; the machine file also defines Tim, so the dialog lists
// both kinds.
class TemplateDialogTest : public TemplateWindowTest {
  protected:
    std::string clientSettings() const override {
        return "[Template_Tim]\nDescription=hourly \n[Template_Fixed]\nProtected=1\n";
    }
    std::string machineSettings() const override { return "[Template_Tim]\n"; }
    // Shows the dialog and returns its form, so that widgets can be found by object name.
    TemplateDialogForm& open() {
        auto dialog = std::dynamic_pointer_cast<KydTemplateDialog>(chart_->TemplateDialog());
        EXPECT_TRUE(dialog);
        dialog->Show();
        EXPECT_TRUE(dialog->Visible());
        return *dynamic_cast<KydTemplateDialogObject&>(*dialog).form();
    }
    // The row texts of the dialog's list, in list order.
    static QStringList entries(TemplateDialogForm& form) {
        auto* list = form.findChild<QListWidget*>("m_TemplatesList");
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static void click(TemplateDialogForm& form, const char* name) {
        form.findChild<QPushButton*>(name)->click();
    }
    // Types over the box's text, key by key.
    static void type(TemplateDialogForm& form, const char* box, const QString& text) {
        // selectAll makes the first key replace the old text. Each character is sent as a key
        // press whose text is that character, so the edit handles it as typed input and the dialog
        // reacts key by key.
        auto* edit = form.findChild<QLineEdit*>(box);
        edit->selectAll();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    // Joins the names of the collection for kind -1 with ';', so that the set before and after the
    // dialog compares as one string.
    std::string names() {
        std::string out;
        for (const auto& t : chart_->TemplateCollection(-1)) out += t->Name() + ";";
        return out;
    }
};

TEST_F(TemplateDialogTest, EditsTemplatesAndCancelUndoesThem) {
    auto tim = chart_->Template("", -1);
    chart_->setHeaderText("look at opening");
    tim->Save(true, true);
    // Snapshot taken before opening, for checking that Cancel restores it.
    const std::string before = names();
    auto& form = open();
    EXPECT_EQ(entries(form), (QStringList{"Fixed", "Tim (Active) (Default)", "Tim (G)"}));
    // A picture is saved only when KYD_CHART_SHOTS names a folder.
    if (const char* dir = std::getenv("KYD_CHART_SHOTS"))
        form.grab().save(QString(dir) + "/templates.png");

    // Adding creates a template called "Template" whose file is written at once.
    click(form, "m_AddNewButton");
    auto added = form.selected();
    ASSERT_EQ(added->Name(), "Template");
    EXPECT_TRUE(std::filesystem::exists(added->File()));

    // The name follows each key; "?" is swallowed; Tim is taken in this kind.
    type(form, "m_NameBox", "T?im");
    EXPECT_EQ(form.findChild<QLineEdit*>("m_NameBox")->text(), "Tim");
    EXPECT_EQ(added->Name(), "Ti");
    EXPECT_EQ(form.findChild<QLineEdit*>("m_NameBox")->palette().color(QPalette::Text),
              QColor(Qt::red));
    // Renaming moves the file: the old path disappears and the new one exists.
    const std::string oldFile = added->File();
    type(form, "m_NameBox", "Levels");
    EXPECT_EQ(added->Name(), "Levels");
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    EXPECT_TRUE(std::filesystem::exists(added->File()));

    // The copy gets the name with "2" appended, the source's name as its description, and
    // identical file bytes.
    click(form, "m_CopyButton");
    auto copy = form.selected();
    EXPECT_EQ(copy->Name(), "Levels2");
    EXPECT_EQ(copy->Description(), "Levels");
    EXPECT_EQ(readBytes(QString::fromStdString(copy->File())),
              readBytes(QString::fromStdString(added->File())));
    // Remove deletes the selected copy, both from the collection and from disk.
    click(form, "m_RemoveButton");
    EXPECT_FALSE(copy->Exists());
    EXPECT_FALSE(std::filesystem::exists(copy->File()));

    // The current template and a protected one cannot be removed.
    auto* list = form.findChild<QListWidget*>("m_TemplatesList");
    // Fixed is protected, so Remove and Save are disabled. The active Tim cannot be removed
    // either.
    list->setCurrentRow(entries(form).indexOf("Fixed"));
    EXPECT_EQ(form.selected()->Name(), "Fixed");
    EXPECT_FALSE(form.findChild<QPushButton*>("m_RemoveButton")->isEnabled());
    EXPECT_FALSE(form.findChild<QPushButton*>("m_SaveButton")->isEnabled());
    list->setCurrentRow(entries(form).indexOf("Tim (Active) (Default)"));
    EXPECT_FALSE(form.findChild<QPushButton*>("m_RemoveButton")->isEnabled());

    // Cancel reverts everything: the template set, the current template, the chart look (including
    // changes made while the dialog was open), and the client file, which gains no section for the
    // added template.
    chart_->setHeaderText("changed meanwhile");
    click(form, "m_CancelButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(names(), before);
    EXPECT_EQ(chart_->Template("", -1), tim);
    EXPECT_EQ(chart_->HeaderText(), "look at opening");
    EXPECT_EQ(readBytes(QString::fromStdString(client_)).count("Template_Template"), 0);
}

TEST_F(TemplateDialogTest, OkKeepsTheChangesInTheSettingsFiles) {
    auto& form = open();
    click(form, "m_AddNewButton");
    // Leaves the added template selected, so that its description and the Default button apply to
    // it.
    type(form, "m_DescriptionBox", "new one");
    click(form, "m_DefaultButton");
    // OK writes the new section, its description and DefaultTemplate into the client settings
    // file.
    click(form, "m_OkButton");
    EXPECT_FALSE(form.isVisible());
    const QByteArray settings = readBytes(QString::fromStdString(client_));
    EXPECT_TRUE(settings.contains("[Template_Template]"));
    EXPECT_TRUE(settings.contains("Description=new one"));
    EXPECT_TRUE(settings.contains("DefaultTemplate=Template"));
}

class LongTemplateMenuTest : public TemplateWindowTest {
  protected:
    std::string clientSettings() const override {
        std::string text;
        // Twenty client templates, T1 to T20.
        for (int i = 1; i <= 20; ++i) text += "[Template_T" + std::to_string(i) + "]\n";
        return text;
    }
};

TEST_F(LongTemplateMenuTest, FifteenthItemOpensTheRest) {
    auto items = listed();
    // Only 15 entries are shown: T1 to T14, then a "More ..." item that is never checked.
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[13]->text(), "T14");
    EXPECT_EQ(items[14]->text(), "More ...");
    EXPECT_FALSE(items[14]->isChecked());
}

}  // namespace
}  // namespace kyd::chart::test
