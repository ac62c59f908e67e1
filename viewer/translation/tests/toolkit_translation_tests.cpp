// The toolkit's own texts (file dialogs) follow the interface language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>

#include "viewer/translation/ToolkitTranslation.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "toolkit_translation_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The non-native dialog is used so that Qt's own button box exists; the result is the Cancel
// button's text, or empty if no box has one.
QString cancelText() {
    QFileDialog dialog(nullptr, "x");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) return cancel->text();
    return {};
}

// Names are matched after trimming and regardless of case. English and unknown names give no code.
TEST(ToolkitTranslation, LanguageNamesGiveTheirCodes) {
    EXPECT_EQ(kyd::translation::toolkitLanguageCode("Nederlands"), "nl");
    EXPECT_EQ(kyd::translation::toolkitLanguageCode(" deutsch "), "de");
    EXPECT_EQ(kyd::translation::toolkitLanguageCode("English"), "");
    EXPECT_EQ(kyd::translation::toolkitLanguageCode("Klingon"), "");
}

TEST(ToolkitTranslation, FileDialogsSpeakTheChosenLanguageAndSwitchBack) {
    application();
    const QString english = cancelText();
    // A false result means no toolkit translation was loaded, so the test is skipped rather than
    // failed.
    if (!kyd::translation::setToolkitLanguage("Nederlands"))
        GTEST_SKIP() << "the toolkit's Dutch translation is not installed";
    EXPECT_EQ(cancelText(), "Annuleren");
    // Switching to English loads nothing and returns false, yet the dialogs must return to their
    // original text.
    EXPECT_FALSE(kyd::translation::setToolkitLanguage("English"));
    EXPECT_EQ(cancelText(), english);
}

}  // namespace
