// Tests of the problem report dialog: its texts (base and translated), its
// two properties, Send and Cancel, and the round trip through the settings.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <fstream>
#include <iterator>

#include "ShellTestSupport.h"
#include "viewer/base/IniAccess.h"
#include "viewer/shell/ProblemReport.h"
#include "viewer/shell/ui/frmProblemReport.h"
#include "viewer/translation/LookupList.h"

using namespace kyd::shell;
using namespace kyd::base;
using std::string;

namespace {

// Converts a QString to std::string, so each EXPECT_EQ below compares against a plain string
// literal and a failure prints both sides as readable text.
string text(const QString& s) { return s.toStdString(); }

// Each test gets the Qt application from test::qtApp and a shell reset to its start state.
// dir.file only names Kyd_View.ini inside the temporary folder, so a test that needs the file's
// contents writes it first.
struct ProblemReportFixture : ::testing::Test {
    void SetUp() override {
        test::qtApp();
        test::resetShell();
        ini = dir.file("Kyd_View.ini");
    }
    void TearDown() override { test::resetShell(); }  // drops a language list that lives here

    test::TempDir dir;
    string ini;
};

}  // namespace

// With no language loaded, the dialog shows its base texts, and "Problem report" (option 0) is
// preselected. The server label's buddy is the server field, so the label's mnemonic focuses that
// field. MailServer stays empty until the opener sets it.
TEST_F(ProblemReportFixture, BaseTextsAndDefaults) {
    frmMail dialog;
    EXPECT_EQ(dialog.objectName().toStdString(), "frmMail");
    EXPECT_EQ(text(dialog.windowTitle()), "Send report");
    EXPECT_EQ(text(dialog.stbStatus->currentMessage()), " Status: waiting for user input");
    EXPECT_EQ(text(dialog.txtProblem->toPlainText()), problemReportText::description);
    EXPECT_TRUE(dialog.optType[0]->isChecked());
    EXPECT_FALSE(dialog.optType[1]->isChecked());
    EXPECT_EQ(text(dialog.optType[1]->text()), "Change request");
    EXPECT_EQ(text(dialog.lblLabels[1]->text()), "SMTP Ser&ver :");
    EXPECT_EQ(dialog.lblLabels[1]->buddy(), dialog.txtServer);
    EXPECT_EQ(text(dialog.cmdSend->text()), "&Send");
    EXPECT_EQ(text(dialog.cmdCancel->text()), "&Cancel");
    EXPECT_TRUE(dialog.txtServer->text().isEmpty());
    EXPECT_TRUE(dialog.txtFrom->text().isEmpty());
    EXPECT_TRUE(dialog.MailServer().empty());

    // The two type options behave as radio buttons: clicking option 1 clears option 0.
    dialog.optType[1]->click();
    EXPECT_FALSE(dialog.optType[0]->isChecked()) << "the two options exclude each other";

    // Each setter fills its edit field and also the value that MailServer and MailFrom return.
    dialog.setMailServer("smtp.example.org");
    dialog.setMailFrom("user@example.org");
    EXPECT_EQ(text(dialog.txtServer->text()), "smtp.example.org");
    EXPECT_EQ(text(dialog.txtFrom->text()), "user@example.org");
    EXPECT_EQ(dialog.MailServer(), "smtp.example.org");
    EXPECT_EQ(dialog.MailFrom(), "user@example.org");
}

// Both buttons close the dialog; Send keeps the fields' edits, Cancel, Escape
// and closing the window keep what the opener set.
TEST_F(ProblemReportFixture, SendKeepsEditsOthersDiscardThem) {
    // Each case names how the dialog is closed, the server and sender expected afterwards, and the
    // expected QDialog result.
    enum class Close { Send, Cancel, Escape };
    struct Case {
        Close how;
        const char* server;
        const char* from;
        int result;
    };
    const Case cases[] = {
        {Close::Send, "new.server", "new@from", QDialog::Accepted},
        {Close::Cancel, "old.server", "old@from", QDialog::Rejected},
        {Close::Escape, "old.server", "old@from", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        frmMail dialog;
        dialog.setMailServer("old.server");
        dialog.setMailFrom("old@from");
        // The dialog is shown first, so that isVisible being false afterwards proves the close
        // actually hid it.
        dialog.show();
        dialog.txtServer->setText("new.server");
        dialog.txtFrom->setText("new@from");
        // Typing into a field changes only the field. The property still holds the opener's value
        // until Send copies the fields over.
        EXPECT_EQ(dialog.MailServer(), "old.server") << "an edit is not taken before closing";
        switch (c.how) {
            case Close::Send: dialog.cmdSend->click(); break;
            case Close::Cancel: dialog.cmdCancel->click(); break;
            case Close::Escape: {
                // Escape is sent straight to the dialog as a key press. QDialog treats it as a
                // rejection, just like Cancel.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &escape);
                break;
            }
        }
        // The case is streamed as its enum number, so a failure names the closing method that
        // broke.
        EXPECT_FALSE(dialog.isVisible()) << static_cast<int>(c.how);
        EXPECT_EQ(dialog.result(), c.result) << static_cast<int>(c.how);
        EXPECT_EQ(dialog.MailServer(), c.server) << static_cast<int>(c.how);
        EXPECT_EQ(dialog.MailFrom(), c.from) << static_cast<int>(c.how);
    }
}

TEST_F(ProblemReportFixture, SettingsRoundTrip) {
    // An empty settings file: empty fields, "Problem report" selected; the keys are written empty.
    dir.write("Kyd_View.ini", "");
    // runProblemReport hands the dialog to the lambda in place of a user session. shown proves the
    // lambda was called at all.
    bool shown = false;
    runProblemReport(nullptr, ini, [&](frmMail& dialog) {
        shown = true;
        EXPECT_TRUE(dialog.txtServer->text().isEmpty());
        EXPECT_TRUE(dialog.txtFrom->text().isEmpty());
        EXPECT_TRUE(dialog.optType[0]->isChecked());
        dialog.cmdCancel->click();
    });
    EXPECT_TRUE(shown);
    {
        // Reads the whole rewritten file into one string, to check which keys it now contains.
        std::ifstream in(ini);
        const string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Even from an empty settings file, both keys are written, with empty values.
        EXPECT_NE(written.find("MailServer="), string::npos) << written;
        EXPECT_NE(written.find("MailFrom="), string::npos) << written;
    }
    EXPECT_EQ(readMailSettings(ini).server, "");

    // Cancel rewrites what was there; Send stores the edits.
    dir.write("Kyd_View.ini", "[General]\nMailServer=smtp.one\nMailFrom=me@one\n[Options]\nX=1\n");
    // The fields start from the stored values. After Cancel, the typed text is dropped and the
    // stored values are written back unchanged.
    runProblemReport(nullptr, ini, [](frmMail& dialog) {
        EXPECT_EQ(text(dialog.txtServer->text()), "smtp.one");
        EXPECT_EQ(text(dialog.txtFrom->text()), "me@one");
        dialog.txtServer->setText("typed but cancelled");
        dialog.cmdCancel->click();
    });
    EXPECT_EQ(readMailSettings(ini).server, "smtp.one");
    EXPECT_EQ(readMailSettings(ini).from, "me@one");

    // After Send, the edited fields are stored. The line break pasted into the sender field must
    // not become a second settings line.
    runProblemReport(nullptr, ini, [](frmMail& dialog) {
        dialog.txtServer->setText("smtp.two");
        dialog.txtFrom->setText("line\nbreak");  // a pasted line break cannot split the settings line
        dialog.cmdSend->click();
    });
    EXPECT_EQ(readMailSettings(ini).server, "smtp.two");
    // The "\n" in "line\nbreak" is stored as a single blank.
    EXPECT_EQ(readMailSettings(ini).from, "line break");
    // Rewriting the [General] keys leaves the other sections' keys in place.
    EXPECT_EQ(GetIniString("Options", "X", "", ini), "1");
    // No key named "break" appeared, which shows the text after the line break did not start a
    // line of its own.
    EXPECT_EQ(GetIniString("General", "break", "<none>", ini), "<none>");
}

// Each of "\r\n", "\n" and "\r" becomes exactly one blank. The pair "\r\n" gives one blank, not
// two, while "\n\n" gives two. Text without breaks, and the empty string, come back unchanged.
TEST(ProblemReport, FlattenLineBreaks) {
    EXPECT_EQ(flattenLineBreaks("a\r\nb\nc\rd"), "a b c d");
    EXPECT_EQ(flattenLineBreaks("\n\n"), "  ");
    EXPECT_EQ(flattenLineBreaks("plain"), "plain");
    EXPECT_EQ(flattenLineBreaks(""), "");
}

TEST_F(ProblemReportFixture, TranslatedSession) {
    // The description entry is built from problemReportText::description, so its base text matches
    // the dialog's text character for character and the lookup finds it.
    const string lngFile = dir.write(
        "t.lng",
        "-1,\"Version\",\"1.0\"\r\n"
        "-99,3,\"Base\",\"English\",\"Nederlands\"\r\n"
        "-98,3,True,True,True\r\n"
        "1,\"Send report\",\"\",\"Rapport versturen\"\r\n"
        "2,\" Status: waiting for user input\",\"\",\" Status: wacht op invoer\"\r\n"
        "3,\"" + string(problemReportText::description) + "\",\"\",\"Beschrijf hier het probleem.\"\r\n"
        "4,\"&Send\",\"\",\"&Versturen\"\r\n"
        "5,\"Problem report\",\"\",\"Probleemrapport\"\r\n"
        "6,\"SMTP Ser&ver :\",\"\",\"SMTP-ser&ver :\"\r\n");
    // The language object is given its file, list box and index before Load. The dialog is only
    // constructed after Load succeeds, so its constructor already sees the translated texts.
    kyd::translation::LookupList list;
    auto& lng = kyd::translation::languageClass();
    lng.setFile(lngFile);
    lng.SetListBox(&list);
    lng.setIndex(2);
    ASSERT_TRUE(lng.Load());

    frmMail dialog;
    EXPECT_EQ(text(dialog.windowTitle()), "Rapport versturen");
    EXPECT_EQ(text(dialog.stbStatus->currentMessage()), " Status: wacht op invoer");
    EXPECT_EQ(text(dialog.txtProblem->toPlainText()), "Beschrijf hier het probleem.");
    EXPECT_EQ(text(dialog.cmdSend->text()), "&Versturen");
    EXPECT_EQ(text(dialog.optType[0]->text()), "Probleemrapport");
    EXPECT_EQ(text(dialog.lblLabels[1]->text()), "SMTP-ser&ver :");
    // The file has no entry for "&Cancel", so that button keeps its base text.
    EXPECT_EQ(text(dialog.cmdCancel->text()), "&Cancel") << "no entry: the base text stays";
}
