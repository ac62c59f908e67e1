// The mail control against a scripted server on 127.0.0.1: the commands and
// message it sends, and how it reports rejections, refused and closed
// connections.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "FakeSmtpServer.h"
#include "TestApplication.h"
#include "platform/com/ComError.h"
#include "platform/messages/MessageService.h"
#include "smtp/TarvoSMTP.h"

using namespace kyd::smtp;

namespace {

constexpr int kTimeoutMs = 3000;

// The spies are declared after control, so each attaches to an object that is already built;
// moving them above control would point them at an unconstructed object. The server is built
// before the control, so SetUp can hand its ephemeral port to the control.
class ControlTest : public ::testing::Test, private WithTestApplication {
protected:
    // The message text holds a line that starts with a period and a line holding only a period, so
    // every full dialogue also checks dot-stuffing. The fixed date source makes the DATE header
    // predictable.
    void SetUp() override {
        control.setServer("127.0.0.1");
        control.setRemotePort(server.port());
        control.setMailFrom("me@here.test");
        control.setSendTo("you@there.test");
        control.setMessageSubject("Run 7 finished");
        control.setMessageText("Results attached.\r\n.hidden line\r\n.\r\nlast");
        control.setDateSource([] { return std::string("05 Mar 2024 14:03:09"); });
        // keep the status seen when each error is raised
        QObject::connect(&control, &TarvoSMTP::ErrorSMTP, &control,
                         [this] { statusAtError.push_back(control.Status()); });
    }

    // Runs the session until the control reports an end (close or error).
    void runSession() {
        // Returns once either CloseSMTP or ErrorSMTP has fired, not both. A test that expects a
        // close after an error must wait for it again itself.
        control.Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() + errors.count() > 0; }, kTimeoutMs));
    }

    FakeSmtpServer server;
    TarvoSMTP control;
    QSignalSpy connected{&control, &TarvoSMTP::ConnectSMTP};
    QSignalSpy closed{&control, &TarvoSMTP::CloseSMTP};
    QSignalSpy errors{&control, &TarvoSMTP::ErrorSMTP};
    std::vector<std::string> statusAtError;
};

// Each leading period is doubled. The text, which has no final line end, gets a CRLF and then the
// closing line holding only ".".
const char* const kStuffedBody =
    "Results attached.\r\n..hidden line\r\n..\r\nlast\r\n.\r\n";

TEST_F(ControlTest, SendsTheWholeDialogueWithCopyRecipient) {
    control.setSendCC("boss@there.test");
    control.Connect();
    // Connect returns before any traffic, so the status and state already show the connecting step
    // on return.
    EXPECT_EQ(control.Status(), "Connecting to SMTP server");
    EXPECT_EQ(control.sessionState(), stConnecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kTimeoutMs));

    // commands holds only the lines of the latest connection. The text after DATA goes to messages
    // instead, and QUIT is the last command recorded.
    EXPECT_EQ(server.commands,
              (std::vector<std::string>{"HELO 127.0.0.1", "MAIL FROM:me@here.test",
                                        "RCPT TO:you@there.test", "RCPT TO:boss@there.test",
                                        "DATA", "QUIT"}));
    ASSERT_EQ(server.messages.size(), 1u);
    EXPECT_EQ(server.messages[0],
              std::string("DATE: 05 Mar 2024 14:03:09\r\nFROM: me@here.test\r\n"
                          "TO: you@there.test\r\nCC: boss@there.test\r\n"
                          "SUBJECT: Run 7 finished\r\n\r\n") + kStuffedBody);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(control.Status(), "SMTP session closed");
    EXPECT_EQ(control.sessionState(), stIdle);
}

TEST_F(ControlTest, WithoutCopyRecipientSendsDataAfterTheFirstRecipient) {
    // a multi-line greeting counts as one reply: one HELO
    server.greeting = "220-fake.test\r\n220 ready\r\n";
    runSession();
    EXPECT_EQ(server.commands,
              (std::vector<std::string>{"HELO 127.0.0.1", "MAIL FROM:me@here.test",
                                        "RCPT TO:you@there.test", "DATA", "QUIT"}));
    ASSERT_EQ(server.messages.size(), 1u);
    EXPECT_EQ(server.messages[0].find("CC:"), std::string::npos);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ControlTest, RejectedRecipientRaisesErrorAndQuits) {
    // An empty string falls back to the server's default answers, so only RCPT TO is rejected
    // here.
    server.responder = [](const std::string& command) -> std::optional<std::string> {
        if (command.rfind("RCPT TO:", 0) == 0) return "550 No such user here\r\n";
        return "";
    };
    runSession();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<qint16>(), 550);
    EXPECT_EQ(errors[0][1].toString(), "No such user here");
    // This is the status captured inside the ErrorSMTP handler, so it shows what a host would read
    // while handling the error.
    EXPECT_EQ(statusAtError, (std::vector<std::string>{"SMTP session error"}));
    EXPECT_EQ(control.sessionState(), stIdle);
    // After the rejection the control still sends QUIT. The server's 221 and close then raise
    // CloseSMTP, which comes after ErrorSMTP.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kTimeoutMs));
    EXPECT_EQ(server.commands, (std::vector<std::string>{"HELO 127.0.0.1", "MAIL FROM:me@here.test",
                                                         "RCPT TO:you@there.test", "QUIT"}));
    EXPECT_TRUE(server.messages.empty());
}

TEST_F(ControlTest, RefusedConnectionIsAConnectionError) {
    // Nothing listens on this port, so the connection is refused without any server involvement.
    control.setRemotePort(unusedLoopbackPort());
    runSession();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<qint16>(), 10061);
    EXPECT_FALSE(errors[0][1].toString().isEmpty());
    EXPECT_EQ(control.Status(), "SMTP connection error");
    EXPECT_EQ(control.sessionState(), stIdle);
    // A short wait lets any late event arrive. A connection that never opened must not raise
    // CloseSMTP.
    QTest::qWait(100);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(ControlTest, ServerClosingEarlyIsAnErrorAndEndsTheSession) {
    // closing at once, and closing in the middle of the dialogue: the message
    // is not sent, which the host must hear
    for (bool greet : {false, true}) {
        // The same control and spies are reused on both passes, so the recorded signals and
        // statuses are cleared first. Without a greeting the server closes on accepting; with one
        // it closes on receiving MAIL FROM.
        SCOPED_TRACE(greet);
        closed.clear();
        errors.clear();
        statusAtError.clear();
        if (!greet) server.greeting.reset();
        else server.greeting = "220 ready\r\n";
        server.responder = [](const std::string& command) -> std::optional<std::string> {
            if (command.rfind("MAIL", 0) == 0) return std::nullopt;
            return "";
        };
        control.Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kTimeoutMs));
        EXPECT_EQ(closed.count(), 1);
        ASSERT_EQ(errors.count(), 1);
        // Both passes expect the same number and exactly one error, raised while the status reads
        // connection error. After that comes one CloseSMTP that sets the final status.
        EXPECT_EQ(errors[0][0].value<qint16>(), 10053);
        EXPECT_EQ(statusAtError, (std::vector<std::string>{"SMTP connection error"}));
        EXPECT_EQ(control.Status(), "SMTP session closed");
        EXPECT_EQ(control.sessionState(), stIdle);
        EXPECT_TRUE(server.messages.empty());
    }
}

TEST_F(ControlTest, SilentServerTimesOutButAFinishedSessionDoesNot) {
    control.setReplyTimeout(std::chrono::milliseconds(300));
    // An empty greeting writes zero bytes, so the connection stays open and silent until the reply
    // time-out fires.
    server.greeting = "";  // accepts the connection and says nothing
    runSession();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<qint16>(), 10060);
    EXPECT_EQ(errors[0][1].toString(), "The SMTP server did not answer within 300 ms");
    EXPECT_EQ(control.Status(), "SMTP connection error");
    EXPECT_EQ(control.sessionState(), stIdle);
    EXPECT_EQ(closed.count(), 0);

    // In the second half a server that answers finishes the session. Waiting past the 300 ms
    // time-out after the close shows that the reply clock stopped when the session ended.
    errors.clear();
    server.greeting = "220 ready\r\n";
    runSession();
    ASSERT_EQ(closed.count(), 1);
    QTest::qWait(500);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(server.messages.size(), 1u);
}

TEST_F(ControlTest, RepliesOf400And221ChangeNothing) {
    // Neither reply to HELO moves the session on: the state stays stGreeting, no further command
    // follows and no error is raised. Each pass opens a new connection, so commands restarts from
    // HELO.
    for (const char* reply : {"400 odd\r\n", "221 bye\r\n"}) {
        SCOPED_TRACE(reply);
        server.responder = [reply](const std::string& command) -> std::optional<std::string> {
            if (command.rfind("HELO", 0) == 0) return std::string(reply);
            return "";
        };
        control.Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return control.sessionState() == stGreeting; }, kTimeoutMs));
        QTest::qWait(150);
        EXPECT_EQ(control.sessionState(), stGreeting);
        EXPECT_EQ(server.commands, (std::vector<std::string>{"HELO 127.0.0.1"}));
        EXPECT_EQ(errors.count(), 0);
    }
}

// The second Connect comes while the first session is still under way. The server sees the first
// connection closed by the client, and only the second session delivers a message, with one close
// and no error.
TEST_F(ControlTest, SecondConnectClosesTheFirstSocketAndStartsOver) {
    control.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections == 1; }, kTimeoutMs));
    control.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kTimeoutMs));
    EXPECT_EQ(server.connections, 2);
    EXPECT_GE(server.closedByClient, 1);  // the first connection, dropped by the control
    EXPECT_EQ(server.messages.size(), 1u);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ControlTest, LineBreakInAnAddressIsRefusedBeforeConnecting) {
    // The embedded CRLF would put a second command on the wire. Connect raises the error before it
    // returns, leaves Status empty and never opens a connection.
    control.setMailFrom("me@here.test\r\nRCPT TO:someone@else.test");
    control.Connect();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<qint16>(), TarvoSMTP::InvalidArgument);
    EXPECT_EQ(control.Status(), "");
    EXPECT_EQ(control.sessionState(), stIdle);
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0);
}

// A host sink whose ConnectSMTP throws a ComError, and which records the errors it is told about.
struct ThrowingSink : __TarvoSMTP {
    void ConnectSMTP() override { throw kyd::com::ComError(1234, "host", "handler failed"); }
    std::vector<std::pair<int, std::string>> errors;
    void ErrorSMTP(std::int16_t number, const std::string& description) override {
        errors.emplace_back(number, description);
    }
};

// The throw comes from the ConnectSMTP event raised while a reply is being handled. The control
// must show exactly one critical box that names the failure and the event. It must also report the
// same number and text through both the signal and the sink. The scripted message service records
// the box instead of showing it.
TEST_F(ControlTest, FailureWhileHandlingAReplyIsShownAndReported) {
    auto boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
    auto previous = kyd::platform::messageService();
    kyd::platform::setMessageService(boxes);
    auto sink = std::make_shared<ThrowingSink>();
    control.setEventSink(sink);

    control.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, kTimeoutMs));
    kyd::platform::setMessageService(previous);

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "TarvoSMTP Control");
    EXPECT_EQ(boxes->shown()[0].icon, kyd::platform::MsgIcon::Critical);
    EXPECT_EQ(boxes->shown()[0].text, "Error 1234 (handler failed) in SMTP DataArrival");
    EXPECT_EQ(statusAtError, (std::vector<std::string>{"SMTP control error"}));
    EXPECT_EQ(errors[0][0].value<qint16>(), 1234);
    EXPECT_EQ(sink->errors, (std::vector<std::pair<int, std::string>>{{1234, "handler failed"}}));
}

}  // namespace
