// A scripted SMTP server on 127.0.0.1 for the control's tests: greets, answers
// each command line from a script and records the commands and the message
// text it receives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

class FakeSmtpServer : public QObject {
public:
    // Answers a command line (without its line end): the reply bytes to send,
    // "" for no answer, or nothing to close the connection at once.
    using Responder = std::function<std::optional<std::string>(const std::string& command)>;

    FakeSmtpServer();
    ~FakeSmtpServer() override;

    quint16 port() const { return server_.serverPort(); }

    // The greeting sent on accepting; nothing closes the connection at once.
    std::optional<std::string> greeting = std::string("220 fake.test ESMTP ready\r\n");
    // Overrides the default answers (250 to everything, 354 to DATA, 221 and
    // close to QUIT) for the commands it answers.
    Responder responder;

    std::vector<std::string> commands;  // of the latest connection
    std::vector<std::string> messages;  // message texts received (up to the closing ".")
    int connections = 0;
    int closedByClient = 0;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    std::optional<std::string> answer(const std::string& command);

    QTcpServer server_;
    std::string buffer_;
    bool inData_ = false;
};

// An unused loopback port: listened on once and released.
quint16 unusedLoopbackPort();
