// The mail control against a real SMTP server: data/smtp_sink.py, an aiosmtpd
// server run as a child process on loopback. Checks what a receiving mail
// program reads from a problem report, and that every failure reaches the
// host as an error while the report stays in the control, ready to be sent
// again.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "FakeSmtpServer.h"
#include "TestApplication.h"
#include "smtp/TarvoSMTP.h"

using namespace kyd::smtp;

namespace {

constexpr int kSessionMs = 15000;  // generous: the machine may be busy building

// A Python that has aiosmtpd: the system's first (the Debian package installs
// there), then the first python3 on the path. Looked for once.
std::optional<QString> pythonWithServer() {
    static const std::optional<QString> found = [] () -> std::optional<QString> {
        QStringList candidates = {QStringLiteral("/usr/bin/python3")};
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty()) candidates << onPath;
        for (const QString& python : candidates) {
            if (!QFileInfo(python).isExecutable()) continue;
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return python;
        }
        return std::nullopt;
    }();
    return found;
}

// One run of the server script, in one of its modes, writing what it accepts
// into its own folder. Stopped when destroyed.
class SmtpSink {
public:
    SmtpSink(const QString& python, const QString& mode) {
        process_.setProgram(python);
        process_.setArguments({QStringLiteral(KYD_TEST_DATA_DIR "/smtp_sink.py"),
                               QStringLiteral("--mode"), mode, QStringLiteral("--out"),
                               out_.path()});
        process_.start();
        // the script prints its port once it listens
        while (process_.waitForReadyRead(kSessionMs)) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                port_ = static_cast<quint16>(line.mid(5).toUInt());
                break;
            }
        }
    }

    ~SmtpSink() {
        process_.closeWriteChannel();  // the script ends when its input closes
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    quint16 port() const { return port_; }
    QString diagnostics() { return QString::fromUtf8(process_.readAllStandardError()); }

    // How a mail parser read each message the server accepted, in order.
    std::vector<QJsonObject> received() const {
        std::vector<QJsonObject> messages;
        for (int n = 1;; ++n) {
            QFile file(out_.filePath(QStringLiteral("message-%1.json").arg(n)));
            if (!file.open(QIODevice::ReadOnly)) break;
            messages.push_back(QJsonDocument::fromJson(file.readAll()).object());
        }
        return messages;
    }

private:
    QTemporaryDir out_;
    QProcess process_;
    quint16 port_ = 0;
};

// A problem report as a host fills the control: the user's text with the
// program details, sent to support with a copy to the user.
struct Report {
    std::string subject;
    std::string text;
};

// A report holding what real reports hold: a first line with a colon, lines
// that begin with a period or are one, a log line longer than the transport's
// line limit, non-English text, a tab and blanks at a line end.
Report internationalReport() {
    return {"Problem report: Überlauf beim Export – Zelle Ø 3",
            "Version: 4.2.0 (build 118)\n"
            "Beim Export nach Excel bricht das Programm ab; Durchfluss 12 m³/s.\n"
            ".\n"
            ".hidden settings line\n"
            "Trace: " + std::string(1500, 'x') + "\n"
            "col1\tcol2   \n"
            "Grüße, Jürgen"};
}

Report plainReport() {
    return {"Problem report: export stops",
            "Version: 4.2.0 (build 118)\r\nThe export stops at map 3.\r\n.\r\nRegards"};
}

// The text as the receiver reads it: LF line ends, and the CR LF the control
// puts after the text.
QString receivedText(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t + QStringLiteral("\n");
}

class RealServerTest : public ::testing::Test, private WithTestApplication {
protected:
    void SetUp() override {
        python_ = pythonWithServer();
        if (!python_)
            GTEST_SKIP() << "no python3 with aiosmtpd here (Debian package python3-aiosmtpd): "
                            "the tests against a real SMTP server are skipped";
        control.setServer("127.0.0.1");
        control.setMailFrom("reporter@site.test");
        control.setSendTo("support@tools.test");
        control.setSendCC("reporter@site.test");
        QObject::connect(&control, &TarvoSMTP::ErrorSMTP, &control,
                         [this] { statusAtError.push_back(control.Status()); });
    }

    std::unique_ptr<SmtpSink> startSink(const char* mode) {
        auto sink = std::make_unique<SmtpSink>(*python_, QString::fromLatin1(mode));
        EXPECT_NE(sink->port(), 0) << "the SMTP server did not start: "
                                   << sink->diagnostics().toStdString();
        return sink;
    }

    void fill(const Report& report) {
        control.setMessageSubject(report.subject);
        control.setMessageText(report.text);
    }

    // Sends to `port` and waits until the control reports the end: the close,
    // or an error (and the close, when one is expected).
    void send(quint16 port, bool waitForClose = true) {
        closed.clear();
        errors.clear();
        statusAtError.clear();
        control.setRemotePort(port);
        control.Connect();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return waitForClose ? closed.count() > 0 : errors.count() > 0; }, kSessionMs));
    }

    std::optional<QString> python_;
    TarvoSMTP control;
    QSignalSpy closed{&control, &TarvoSMTP::CloseSMTP};
    QSignalSpy errors{&control, &TarvoSMTP::ErrorSMTP};
    std::vector<std::string> statusAtError;
};

TEST_F(RealServerTest, ReceiverReadsTheReportAsWritten) {
    auto sink = startSink("accept");
    ASSERT_NE(sink->port(), 0);
    const struct {
        const char* name;
        Report report;
        const char* charset;  // as the receiver reads it; "" for none declared
    } cases[] = {
        {"plain ASCII", plainReport(), ""},
        {"international, long line", internationalReport(), "utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.report);
        const QDateTime sentAt = QDateTime::currentDateTimeUtc();
        send(sink->port());
        EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? "" : errors[0][1].toString().toStdString());
        EXPECT_EQ(control.Status(), "SMTP session closed");
    }

    const auto messages = sink->received();
    ASSERT_EQ(messages.size(), std::size(cases)) << sink->diagnostics().toStdString();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QJsonObject& m = messages[i];
        const QJsonObject headers = m["headers"].toObject();
        EXPECT_EQ(m["mail_from"].toString(), "reporter@site.test");
        EXPECT_EQ(m["rcpt_tos"].toArray(),
                  (QJsonArray{"support@tools.test", "reporter@site.test"}));
        EXPECT_EQ(headers["from"].toString(), "reporter@site.test");
        EXPECT_EQ(headers["to"].toString(), "support@tools.test");
        EXPECT_EQ(headers["cc"].toString(), "reporter@site.test");
        EXPECT_EQ(headers["subject"].toString(), QString::fromStdString(cases[i].report.subject));
        EXPECT_EQ(m["content_type"].toString(), "text/plain");
        EXPECT_FALSE(m["multipart"].toBool());
        EXPECT_EQ(m["charset"].toString(), cases[i].charset);
        EXPECT_TRUE(m["defects"].toArray().isEmpty()) << QJsonDocument(m).toJson().toStdString();
        EXPECT_EQ(m["body"].toString(), receivedText(cases[i].report.text));

        // the date carries the zone, so the receiver places it right in time
        EXPECT_TRUE(m["date_has_zone"].toBool()) << headers["date"].toString().toStdString();
        const QDateTime date = QDateTime::fromString(m["date"].toString(), Qt::ISODate);
        ASSERT_TRUE(date.isValid());
        EXPECT_LT(std::abs(date.secsTo(QDateTime::currentDateTimeUtc())), 300);
    }
}

TEST_F(RealServerTest, FailuresReachTheHostAndTheReportCanBeSentAgain) {
    using namespace std::chrono_literals;
    const Report report = internationalReport();
    const std::string closedEarly =
        "The SMTP server closed the connection before it accepted the message";
    const struct {
        const char* mode;  // nullptr: nothing listens
        qint16 number;
        std::string description;
        const char* status;  // when the error is raised
        bool closes;         // the server closes the connection afterwards
        std::chrono::seconds timeout;
    } cases[] = {
        {nullptr, 10061, "", "SMTP connection error", false, 60s},
        {"drop-mail", 10053, closedEarly, "SMTP connection error", true, 60s},
        {"reject-rcpt", 550, "5.1.1 No such user here", "SMTP session error", true, 60s},
        {"reject-data", 554, "5.7.1 Message refused by content filter", "SMTP session error", true,
         60s},
        {"hang-data", 10060, "The SMTP server did not answer within 2 s", "SMTP connection error",
         false, 2s},
    };
    auto good = startSink("accept");
    ASSERT_NE(good->port(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "nothing listening");
        fill(report);
        control.setReplyTimeout(c.timeout);
        std::unique_ptr<SmtpSink> failing;
        if (c.mode) {
            failing = startSink(c.mode);
            ASSERT_NE(failing->port(), 0);
        }
        send(c.mode ? failing->port() : unusedLoopbackPort(), c.closes);

        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors[0][0].value<qint16>(), c.number);
        if (c.description.empty()) {
            EXPECT_FALSE(errors[0][1].toString().isEmpty());
        } else {
            EXPECT_EQ(errors[0][1].toString().toStdString(), c.description);
        }
        EXPECT_EQ(statusAtError, (std::vector<std::string>{c.status}));
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        EXPECT_EQ(control.sessionState(), stIdle);
        if (failing) {
            EXPECT_TRUE(failing->received().empty());
        }

        // nothing of the report is lost: sending again delivers it whole
        EXPECT_EQ(control.MessageSubject(), report.subject);
        EXPECT_EQ(control.MessageText(), report.text);
        const std::size_t before = good->received().size();
        send(good->port());
        EXPECT_EQ(errors.count(), 0);
        const auto messages = good->received();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back()["body"].toString(), receivedText(report.text));
        EXPECT_EQ(messages.back()["headers"].toObject()["subject"].toString(),
                  QString::fromStdString(report.subject));
    }
}

}  // namespace
