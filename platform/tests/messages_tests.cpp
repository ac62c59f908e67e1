// Tests of the message services: default answers, the console output of
// unattended runs, scripted answers and the translated box buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/messages/MessageService.h"
#include "platform/qt/QtMessageService.h"

using namespace kyd::platform;

// Each case sets only the button set and the default index, and defaultAnswer returns the answer
// at that position of the set. With three buttons, index 7 is past the end, so the answer falls
// back to the first button, Yes.
TEST(Messages, DefaultAnswerIsTheDefaultButton) {
    struct Case {
        MsgButtons buttons;
        int defaultButton;
        MsgResult answer;
    } cases[] = {
        {MsgButtons::OK, 0, MsgResult::OK},
        {MsgButtons::AbortRetryIgnore, 0, MsgResult::Abort},
        {MsgButtons::AbortRetryIgnore, 2, MsgResult::Ignore},
        {MsgButtons::YesNo, 1, MsgResult::No},
        {MsgButtons::YesNoCancel, 7, MsgResult::Yes},  // out of range: the first
    };
    for (const Case& c : cases) {
        MessageRequest r;
        r.buttons = c.buttons;
        r.defaultButton = c.defaultButton;
        EXPECT_EQ(defaultAnswer(r), c.answer);
    }
}

// The console service answers with the default button without asking; index 1 of YesNo is No. Each
// call writes "title: text" and a newline to stderr. After one Exclamation and one Information
// message the count is 1, so the Information message is not counted as a problem.
TEST(Messages, ConsoleWritesTitleAndTextAndCountsProblems) {
    ConsoleMessageService console;
    MessageRequest r;
    r.title = "Kyd_View";
    r.text = "Datafile 'x' not found.";
    r.icon = MsgIcon::Exclamation;
    r.buttons = MsgButtons::YesNo;
    r.defaultButton = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(console.show(r), MsgResult::No);
    r.icon = MsgIcon::Information;
    console.show(r);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Kyd_View: Datafile 'x' not found.\nKyd_View: Datafile 'x' not found.\n");
    EXPECT_EQ(console.problemsReported(), 1);
}

// One answer is scripted. The first call consumes Retry, and the second finds the script empty and
// gets Abort, the default answer of AbortRetryIgnore. Both calls still go into shown(). The global
// service is reset to nullptr at the end so later tests do not reach this object.
TEST(Messages, ScriptedServiceRecordsAndAnswers) {
    auto scripted = std::make_shared<ScriptedMessageService>();
    setMessageService(scripted);
    scripted->script({MsgResult::Retry});
    EXPECT_EQ(showMessage("a", "t", MsgIcon::Critical, MsgButtons::AbortRetryIgnore),
              MsgResult::Retry);
    EXPECT_EQ(showMessage("b", "t", MsgIcon::Critical, MsgButtons::AbortRetryIgnore),
              MsgResult::Abort);
    ASSERT_EQ(scripted->shown().size(), 2u);
    EXPECT_EQ(scripted->shown()[1].text, "b");
    EXPECT_TRUE(problemReported());
    setMessageService(nullptr);
}

// The QApplication and its argc/argv are static, so one application exists per process and
// outlives every test. The translator maps only "&Retry" and leaves the other button texts as they
// are.
TEST(Messages, QtBoxTranslatesButtonsAndReturnsTheClickedOne) {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen when QApplication is constructed, so the offscreen setting
    // must come first for the test to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QtMessageService service(
        [](const std::string& text) { return text == "&Retry" ? std::string("&Opnieuw") : text; },
        nullptr);
    QStringList seen;
    // service.show blocks in the box's own event loop, and this zero-delay timer fires inside that
    // loop while the box is visible. The lambda records every button text, then clicks the
    // translated Retry button. The reference captures stay valid because show returns only after
    // that click.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            for (QAbstractButton* b : box->buttons()) seen << b->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "&Opnieuw") b->click();
        }
    });
    MessageRequest r;
    r.text = "x";
    r.buttons = MsgButtons::AbortRetryIgnore;
    // Although the clicked button reads "&Opnieuw", the result is Retry, so the answer follows the
    // button that was clicked, not its text.
    EXPECT_EQ(service.show(r), MsgResult::Retry);
    EXPECT_TRUE(seen.contains("&Abort"));
    EXPECT_TRUE(seen.contains("&Opnieuw"));
}
