// The windows of the common objects: grid viewer, help, About box, programs,
// message window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "common/darray/DArray.h"
#include "common/qt/AboutWindow.h"
#include "common/qt/DGrid.h"
#include "common/qt/Exe.h"
#include "common/qt/GridForm.h"
#include "common/qt/MessageWindow.h"
#include "common/qt/WinHelp.h"
#include "platform/messages/MessageService.h"

using namespace kyd::vitrum;

namespace {

// The single QApplication is created on the first call and kept until the process ends. argc and
// argv are static because Qt requires them to stay valid while the application exists.
QApplication& app() {
    static int argc = 1;
    static char name[] = "vitrum_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Counts {2, 3} with element i set to 10 × i give the values 0, 10, 20, 30, 40 and 50.
std::shared_ptr<DArray> grid2x3() {
    auto a = std::make_shared<DArray>();
    a->setCounts(PlainArray::fromValues(kyd::com::VarType::Long, {2, 3}));
    for (int i = 0; i < 6; ++i) a->setValue1D(i, 10.0 * i);
    return a;
}

class GridViewer : public ::testing::Test {
protected:
    // Every widget test calls app() first, because Qt widgets need a QApplication before they are
    // built.
    void SetUp() override { app(); }
};

}  // namespace

TEST_F(GridViewer, ColumnsFollowTheShape) {
    DGrid grid;
    auto a = grid2x3();
    grid.setDArray(a);
    auto& m = grid.tableModel();
    // The first count (2) becomes the data columns and the second (3) becomes the rows, with a
    // "Row" column in front.
    EXPECT_EQ(m.columnCount(), 3);  // Row, 0, 1
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Row");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toInt(), 1);
    // Row 2, data column 0 is flat element 0 + 2 × 2 = 4, which holds 40.
    EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), "40");
    EXPECT_EQ(m.data(m.index(2, 0), Qt::DisplayRole).toInt(), 2);
    grid.setShow1D(true);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    EXPECT_EQ(m.rowCount(), 6);
    // The first column is 700 twips wide, converted to pixels as 700 × dpi / 1440.
    EXPECT_EQ(grid.columnWidth(0), 700 * grid.logicalDpiX() / 1440);

    auto dates = std::make_shared<DArray>();
    dates->setCounts(1);
    dates->setIsDateTime(true);
    // 36224.5 is shown as noon on its day, so the .5 fraction stands for 12 hours.
    dates->setValue1D(0, 36224.5);
    grid.setDArray(dates);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "1999-Mrt-05 12:00:00");
    EXPECT_TRUE(m.setData(m.index(0, 1), "2000-01-02 06:00:00", Qt::EditRole));
    // The new date lies 303 days later and the 6 hours add 0.25, which gives 36527.25.
    EXPECT_DOUBLE_EQ(dates->Value1D(0).toDouble(), 36527.25);
}

TEST_F(GridViewer, EditsAddedAndDeletedRowsChangeTheArray) {
    DGrid grid;
    auto a = grid2x3();
    grid.setDArray(a);
    auto& m = grid.tableModel();
    // An edit through the view's editor.
    grid.show();
    const QModelIndex cell = m.index(1, 2);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects the old text, so the typed "2.5" replaces it rather than being appended.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "2.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the editor's data after the key
    // Model cell (1, 2) is data column 1 of row 1, so the value lands in {1, 1}.
    EXPECT_EQ(a->Value({1, 1}).toDouble(), 2.5);
    EXPECT_TRUE(m.setData(m.index(0, 1), "abc", Qt::EditRole));  // not a number: missing
    // Text that is not a number is stored as the missing value -1.7e308.
    EXPECT_EQ(a->Value1D(0).toDouble(), -1.7e308);

    // Insert adds a row after the current one; its elements are missing.
    grid.setCurrentIndex(m.index(0, 1));
    // The new row goes after row 0, so Count(1) grows from 3 to 4 and the old row 1, holding 2.5,
    // moves to row 2.
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(a->Count(1), 4);
    EXPECT_EQ(a->Value({0, 1}).toDouble(), -1.7e308);
    EXPECT_EQ(a->Value({1, 2}).toDouble(), 2.5);
    // Delete removes the selected rows.
    grid.selectionModel()->select(m.index(1, 1), QItemSelectionModel::ClearAndSelect);
    // Deleting the new row 1 moves 2.5 back to {1, 1}.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(a->Count(1), 3);
    EXPECT_EQ(a->Value({1, 1}).toDouble(), 2.5);
    EXPECT_TRUE(m.removeRows(0, 3));
    EXPECT_EQ(a->Count(-1), 0);

    auto names = std::make_shared<DArray>();
    // This array holds text; insertRows at index 2, one past the end, appends a row that an edit
    // then fills.
    names->setTypeNumber(8);
    names->setCounts(2);
    names->setValue1D(0, "north");
    names->setValue1D(1, "south");
    grid.setDArray(names);
    EXPECT_TRUE(m.insertRows(2, 1));
    EXPECT_TRUE(m.setData(m.index(2, 1), "east", Qt::EditRole));
    EXPECT_EQ(names->Count(-1), 3);
    EXPECT_EQ(names->Value1D(2).toString(), "east");
}

TEST_F(GridViewer, GridFormShowsTheArrayAndSavesAPicture) {
    GridForm form;
    form.dGrid().setDArray(grid2x3());
    form.resize(400, 300);
    form.show();
    QApplication::processEvents();
    const QSize inner = form.dGrid().size();
    // The grid fills the form less 100 twips of width and 350 twips of height, each converted with
    // the form's DPI.
    EXPECT_EQ(inner.width(), 400 - 100 * form.logicalDpiX() / 1440);
    EXPECT_EQ(inner.height(), 300 - 350 * form.logicalDpiY() / 1440);
    EXPECT_EQ(form.windowTitle(), "Grid");
    const QImage picture = form.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written to /tmp so it can be looked at after the test.
    picture.save("/tmp/vitrum_grid.png");
    // Loading this library installed the viewer behind DArray.Show.
    EXPECT_TRUE(static_cast<bool>(DArray::gridViewer()));
}

TEST_F(GridViewer, HelpOpensHtmlBesideTheProgramAtAnAnchor) {
    std::vector<QUrl> opened;
    // The opener hook records each URL instead of opening it. It is cleared at the end.
    WinHelp::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    WinHelp help;
    help.setPath("KydChart.hlp");
    help.ShowTopic("Templates");
    help.ShowContentsTab();
    help.setPath("/opt/kyd/help.html");
    help.ShowIndexTab();
    ASSERT_EQ(opened.size(), 3u);
    // A ".hlp" path is opened as the ".html" file of the same name beside the program, with the
    // topic as the fragment. The contents tab uses the fragment "contents", and an ".html" path is
    // opened as given.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/KydChart.html"));
    EXPECT_EQ(opened[0].fragment(), "Templates");
    EXPECT_EQ(opened[1].fragment(), "contents");
    EXPECT_EQ(opened[2].toLocalFile(), "/opt/kyd/help.html");
    WinHelp::setUrlOpener(nullptr);
}

TEST_F(GridViewer, AboutBoxDisablesItsParentWhileShown) {
    QMainWindow parent;
    parent.show();
    AboutWindow about;
    EXPECT_EQ(about.Title(), "");
    about.setParent(&parent);
    about.setTitle("Chart server");
    about.setCaption("Charts of simulation results");
    about.setWindowCaption("About");
    about.Show();
    // While the box is shown its parent is disabled; Hide enables the parent again.
    EXPECT_FALSE(parent.isEnabled());
    EXPECT_TRUE(about.form()->isVisible());
    about.Hide();
    EXPECT_TRUE(parent.isEnabled());
    // The scripted service records each message instead of showing it. It is removed at the end.
    auto scripted = std::make_shared<kyd::platform::ScriptedMessageService>();
    kyd::platform::setMessageService(scripted);
    about.showSystemInfo();
    ASSERT_EQ(scripted->shown().size(), 1u);
    EXPECT_EQ(scripted->shown()[0].text, "System Information Is Unavailable At This Time");
    kyd::platform::setMessageService(nullptr);
}

TEST_F(GridViewer, ProgramsRunAndReportTheirExitCode) {
    Exe exe;
    exe.setPath("/bin/sh");
    exe.setParameters("-c \"exit 3\"");
    exe.setWindowStyle(0);
    // ShellAndWaite returns only after the shell has exited, so exit code 3 is already there.
    exe.ShellAndWaite();
    EXPECT_EQ(exe.ExitCode(), 3);
    EXPECT_FALSE(exe.IsStillActive());
    Exe slow;
    slow.setPath("/bin/sleep");
    slow.setParameters("0.3");
    // Shell returns at once, so the 0.3 s sleep is still running. Until Wait returns, ExitCode
    // gives StillActive.
    slow.Shell();
    EXPECT_TRUE(slow.IsStillActive());
    EXPECT_EQ(slow.ExitCode(), Exe::StillActive);
    slow.Wait();
    EXPECT_EQ(slow.ExitCode(), 0);
    Exe missing;
    missing.setPath("/nonexistent/program");
    missing.Shell();
    // A program that cannot be started does not count as active.
    EXPECT_FALSE(missing.IsStillActive());
}

TEST_F(GridViewer, MessageWindowShowsItsText) {
    QMainWindow parent;
    parent.show();
    MessageWindow w;
    EXPECT_EQ(w.Caption(), "Message");
    w.setParent(&parent);
    w.Show();
    // The text may be set after Show, and the window then shows it.
    w.setText("Reading file 1 of 3");
    EXPECT_TRUE(w.Form()->isVisible());
    EXPECT_EQ(w.Text(), "Reading file 1 of 3");
    w.Hide();
    EXPECT_FALSE(w.Form()->isVisible());
}
