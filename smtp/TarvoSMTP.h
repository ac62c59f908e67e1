// TarvoSMTP: the mail control. Sends one plain-text message through an SMTP
// server; the dialogue runs from the socket's events on the thread that calls
// Connect (the user-interface thread) and is driven by the server's replies.
// The events are raised both as Qt signals and through the host's event sink.
// A session that ends without the message accepted always raises ErrorSMTP:
// an error reply, a socket error, the server closing the connection early, or
// no reply within the reply time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include "smtp/ReplyReader.h"
#include "smtp/TarvoSMTPInterface.h"

class QTcpSocket;

namespace kyd::smtp {

// The session state.
enum SmtpState : std::int16_t {
    stIdle = 1,          // idle, or QUIT sent
    stConnecting = 2,    // connecting or connected
    stGreeting = 3,      // HELO sent
    stSender = 4,        // MAIL FROM sent
    stRecipient = 5,     // RCPT TO sent
    stCopyRecipient = 6, // RCPT TO for the copy sent
    stData = 7,          // DATA sent
    stMessage = 8,       // message sent
};

class TarvoSMTP : public QObject, public _TarvoSMTP {
    Q_OBJECT

public:
    // Error number raised when Connect is refused before it starts.
    static constexpr std::int16_t InvalidArgument = 5;

    explicit TarvoSMTP(QObject* parent = nullptr);
    ~TarvoSMTP() override;

    void* interfacePointer(const com::Guid& iid) noexcept override;

    std::string Server() override { return server_; }
    void setServer(const std::string& value) override;
    std::string SendTo() override { return sendTo_; }
    void setSendTo(const std::string& value) override;
    std::string SendCC() override { return sendCC_; }
    void setSendCC(const std::string& value) override;
    std::string MailFrom() override { return mailFrom_; }
    void setMailFrom(const std::string& value) override;
    std::string MessageSubject() override { return subject_; }
    void setMessageSubject(const std::string& value) override;
    std::string MessageText() override { return text_; }
    void setMessageText(const std::string& value) override;
    std::string Status() override { return status_; }
    void Connect() override;

    void setEventSink(std::weak_ptr<__TarvoSMTP> sink) override { sink_ = std::move(sink); }
    void readProperties(PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

    // The session state (SmtpState).
    std::int16_t sessionState() const { return state_; }
    // The server's port; 25 unless a host (or a test) says otherwise. Not persisted.
    std::uint16_t remotePort() const { return port_; }
    void setRemotePort(std::uint16_t port) { port_ = port; }
    // The clock the Date header is taken from; the local time by default.
    // Returns the formatted date text.
    void setDateSource(std::function<std::string()> source) { dateSource_ = std::move(source); }
    // How long the control waits for the connection and for each reply before
    // it gives the session up as a connection error (number 10060). Five
    // minutes by default, the client time-out RFC 5321 recommends. Not persisted.
    std::chrono::milliseconds replyTimeout() const { return replyTimeout_; }
    void setReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }

    // The number a socket error is reported with (the classic socket error
    // numbers where there is one).
    static std::int16_t socketErrorNumber(QAbstractSocket::SocketError error);

signals:
    void ConnectSMTP();
    void SendSMTP();
    void CloseSMTP();
    void ErrorSMTP(qint16 Number, const QString& Description);
    // A property was set; `name` as persisted ("Server", "SendTo", ...).
    void propertyChanged(const QString& name);

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onReplyTimeout();
    // Runs the reply clock while the control waits for the server, stops it
    // once the session is over.
    void updateReplyClock();

    void handleReply(const Reply& reply, std::uint64_t generation);
    void send(const std::string& bytes);
    void closeSocket();
    void releaseSocket();
    std::string currentDate() const;

    void raiseConnect();
    void raiseClose();
    void raiseError(std::int16_t number, const std::string& description);
    // Runs a socket event's work; a failure in it is shown in a box and
    // reported as a control error.
    void guarded(const char* where, const std::function<void()>& work);

    void changed(const char* name);

    std::string server_, sendTo_, sendCC_, mailFrom_, subject_, text_, status_;
    std::int16_t state_ = stIdle;
    std::uint16_t port_ = 25;
    QTcpSocket* socket_ = nullptr;
    ReplyReader reader_;
    std::uint64_t generation_ = 0;  // bumped by every Connect
    std::weak_ptr<__TarvoSMTP> sink_;
    std::function<std::string()> dateSource_;
    std::chrono::milliseconds replyTimeout_ = std::chrono::minutes(5);
    QTimer replyClock_;
};

}  // namespace kyd::smtp
