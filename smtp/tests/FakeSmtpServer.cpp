// The scripted SMTP server used by the control's tests.
#include "FakeSmtpServer.h"

#include <QHostAddress>

FakeSmtpServer::FakeSmtpServer() {
    // Port 0 lets the system choose a free port, which port() reports.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FakeSmtpServer::onNewConnection);
}

FakeSmtpServer::~FakeSmtpServer() { server_.close(); }

// Drains every pending connection. The per-connection records are reset, so commands and the
// buffer reflect only the latest connection, while the counters accumulate.
void FakeSmtpServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        commands.clear();
        buffer_.clear();
        inData_ = false;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // closingHere marks sockets the server closes itself, so only client-initiated
            // disconnects are counted.
            if (socket->property("closingHere").toBool() == false) ++closedByClient;
            socket->deleteLater();
        });
        if (!greeting) {
            socket->setProperty("closingHere", true);
            socket->disconnectFromHost();
            continue;
        }
        socket->write(greeting->data(), static_cast<qint64>(greeting->size()));
    }
}

std::optional<std::string> FakeSmtpServer::answer(const std::string& command) {
    if (responder) {
        // The responder wins when it returns nothing or a non-empty reply; an empty string falls
        // through to the defaults.
        if (auto reply = responder(command); !reply || !reply->empty()) return reply;
    }
    // Returning nothing makes onReadyRead write the 221 and then close.
    if (command == "QUIT") return std::nullopt;  // after the 221 written below
    if (command == "DATA") {
        inData_ = true;
        return std::string("354 go ahead\r\n");
    }
    return std::string("250 OK\r\n");
}

void FakeSmtpServer::onReadyRead(QTcpSocket* socket) {
    const QByteArray data = socket->readAll();
    buffer_.append(data.constData(), static_cast<std::size_t>(data.size()));
    // Handles every complete line or message in the buffer. Partial data stays buffered until the
    // next readyRead.
    for (;;) {
        if (inData_) {
            // The message ends with a line holding only ".".
            const std::string end = "\r\n.\r\n";
            const auto at = buffer_.find(end);
            if (at == std::string::npos) return;
            // The recorded message keeps its closing "\r\n.\r\n", so tests compare it together
            // with the terminator.
            messages.push_back(buffer_.substr(0, at + end.size()));
            buffer_.erase(0, at + end.size());
            inData_ = false;
            socket->write("250 queued\r\n");
            continue;
        }
        const auto eol = buffer_.find("\r\n");
        if (eol == std::string::npos) return;
        const std::string command = buffer_.substr(0, eol);
        buffer_.erase(0, eol + 2);
        commands.push_back(command);
        auto reply = answer(command);
        // Only QUIT gets a reply before the close; any other command the responder refuses is
        // closed on without an answer.
        if (!reply) {
            if (command == "QUIT") socket->write("221 bye\r\n");
            socket->setProperty("closingHere", true);
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply->data(), static_cast<qint64>(reply->size()));
    }
}

// Once released, nothing listens on the port, so connecting to it is refused.
quint16 unusedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
