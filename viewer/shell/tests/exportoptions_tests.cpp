// Tests of the export options dialog.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/ui/frmExportOptions.h"

using namespace kyd::shell;
using namespace kyd::base;

// The dialog opens on the instance's current settings: ";" selects separator entry 5 and MATRIXPAR
// selects type row 1. A plain date in the T0 field makes OK fail with message 8011. The field is
// rewritten into the T0 form, and no setting is stored. After valid choices, OK stores all of them
// along with the T0 text.
TEST(ExportOptions, TakesTheEntriesAndRejectsAPlainDateAsT0) {
    test::qtApp();
    auto boxes = test::resetShell();
    kyd::dataset::clsKyd& kyd = kydInstance();
    kyd.strCSVSeparator(";");
    kyd.strDBType("MATRIXPAR");
    frmExportOptions dialog;
    EXPECT_EQ(dialog.cboCSVSeparator->currentIndex(), 5);
    EXPECT_EQ(dialog.lstExportTypes->currentRow(), 1);

    dialog.txtT0String->setText("2026-06-01 12:00:00");
    EXPECT_FALSE(dialog.cmdOK_Click());
    EXPECT_EQ(dialog.txtT0String->text().toStdString(), "T0: 2026-06-01 12:00:00  (scu=       1s)");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Timestamp did not conform to KESTRA format. Please retry.");
    EXPECT_EQ(boxes->shown()[0].helpContext, 8011);
    EXPECT_EQ(kyd.strCSVSeparator(), ";");  // nothing taken yet

    dialog.cboCSVSeparator->setCurrentIndex(2);  // "  (SPACE)"
    dialog.lstExportTypes->setCurrentRow(2);
    dialog.txtTable->setText("Results");
    EXPECT_TRUE(dialog.cmdOK_Click());
    EXPECT_EQ(kyd.strCSVSeparator(), " ");
    EXPECT_EQ(kyd.strDBType(), "MATRIXLOC");
    EXPECT_EQ(kyd.strDBTable(), "Results");
    EXPECT_EQ(programState().t0Text, "T0: 2026-06-01 12:00:00  (scu=       1s)");
    // kydInstance() returns one shared object, so these values are set back. Otherwise later tests
    // would see this test's separator, type and table.
    kyd.strCSVSeparator(",");
    kyd.strDBType("TABULAR");
    kyd.strDBTable("Kyd_Export");
}
