// The mail control: properties, persistence, Connect and the SMTP dialogue
// driven by the socket's events; and its registration with the class registry.
#include "smtp/TarvoSMTP.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <exception>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/messages/MessageService.h"
#include "smtp/PropertyBag.h"
#include "smtp/SmtpMessage.h"

namespace kyd::smtp {

namespace {

// Registration runs during static initialisation. Each creation through the registry gets a new,
// separate control.
com::ClassRegistrar registrar(CLSID_TarvoSMTP, ClassName_TarvoSMTP,
                              [] { return std::make_shared<TarvoSMTP>(); });

constexpr const char* kStatusConnecting = "Connecting to SMTP server";
constexpr const char* kStatusConnected = "Connected to SMTP server";
constexpr const char* kStatusClosing = "Closing SMTP session";
constexpr const char* kStatusSessionError = "SMTP session error";
constexpr const char* kStatusClosed = "SMTP session closed";
constexpr const char* kStatusConnectionError = "SMTP connection error";
constexpr const char* kStatusControlError = "SMTP control error";

// This is the error number reported for any failure that is not a ComError.
constexpr std::int16_t kInternalError = 51;

constexpr const char* kClosedEarly =
    "The SMTP server closed the connection before it accepted the message";

}  // namespace

// A single-shot timer: it fires once per start, and updateReplyClock restarts it after each burst
// of data.
TarvoSMTP::TarvoSMTP(QObject* parent) : QObject(parent) {
    replyClock_.setSingleShot(true);
    connect(&replyClock_, &QTimer::timeout, this, &TarvoSMTP::onReplyTimeout);
}

// Signals are cut and blocked before abort, so no handler runs against a control that is being
// destroyed. The socket is a Qt child of this object.
TarvoSMTP::~TarvoSMTP() {
    if (socket_) {
        socket_->disconnect(this);
        QSignalBlocker blocker(socket_);
        socket_->abort();
    }
}

// Only the control's own interface is answered here; every other IID goes to the base class.
void* TarvoSMTP::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID__TarvoSMTP) return static_cast<_TarvoSMTP*>(this);
    return Object::interfacePointer(iid);
}

// --- properties and persistence ---

void TarvoSMTP::changed(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

// Every setter raises propertyChanged with the property's name, including setters called while
// reading persisted properties.
void TarvoSMTP::setServer(const std::string& value) { server_ = value; changed("Server"); }
void TarvoSMTP::setSendTo(const std::string& value) { sendTo_ = value; changed("SendTo"); }
void TarvoSMTP::setSendCC(const std::string& value) { sendCC_ = value; changed("SendCC"); }
void TarvoSMTP::setMailFrom(const std::string& value) { mailFrom_ = value; changed("MailFrom"); }
void TarvoSMTP::setMessageSubject(const std::string& value) { subject_ = value; changed("MessageSubject"); }
void TarvoSMTP::setMessageText(const std::string& value) { text_ = value; changed("MessageText"); }

// Each property is read on its own. A name the bag lacks leaves the current value as it is, and a
// read that throws is skipped without stopping the others.
void TarvoSMTP::readProperties(PropertyBag& bag) {
    using Setter = void (TarvoSMTP::*)(const std::string&);
    static constexpr std::pair<const char*, Setter> props[] = {
        {"Server", &TarvoSMTP::setServer},     {"SendTo", &TarvoSMTP::setSendTo},
        {"SendCC", &TarvoSMTP::setSendCC},     {"MailFrom", &TarvoSMTP::setMailFrom},
        {"MessageSubject", &TarvoSMTP::setMessageSubject},
        {"MessageText", &TarvoSMTP::setMessageText},
    };
    for (const auto& [name, setter] : props) {
        try {
            if (auto value = bag.read(name)) (this->*setter)(*value);
        } catch (...) {
            // a property the store cannot give is skipped
        }
    }
}

// All six values are written, even empty ones, so a later readProperties restores every field.
void TarvoSMTP::writeProperties(PropertyBag& bag) {
    bag.write("Server", server_);
    bag.write("SendTo", sendTo_);
    bag.write("SendCC", sendCC_);
    bag.write("MailFrom", mailFrom_);
    bag.write("MessageSubject", subject_);
    bag.write("MessageText", text_);
}

// --- events ---

void TarvoSMTP::raiseConnect() {
    // The Qt signal fires first, then the sink, but only if the sink object still exists.
    emit ConnectSMTP();
    if (auto sink = sink_.lock()) sink->ConnectSMTP();
}

void TarvoSMTP::raiseClose() {
    emit CloseSMTP();
    if (auto sink = sink_.lock()) sink->CloseSMTP();
}

void TarvoSMTP::raiseError(std::int16_t number, const std::string& description) {
    emit ErrorSMTP(number, QString::fromStdString(description));
    if (auto sink = sink_.lock()) sink->ErrorSMTP(number, description);
}

// Runs the work, turning any exception into a message box, the control-error status and an
// ErrorSMTP event. A ComError keeps its own number; anything else gets kInternalError.
void TarvoSMTP::guarded(const char* where, const std::function<void()>& work) {
    std::int16_t number = kInternalError;
    std::string description;
    try {
        work();
        return;
    } catch (const com::ComError& e) {
        number = static_cast<std::int16_t>(e.number());
        // An empty ComError description falls back to what().
        description = e.description().empty() ? e.what() : e.description();
    } catch (const std::exception& e) {
        description = e.what();
    } catch (...) {
        description = "Unknown error";
    }
    // The message service and the event handlers can throw as well; this second try keeps such
    // exceptions out of the Qt event loop.
    try {
        platform::showMessage("Error " + std::to_string(number) + " (" + description + ") in SMTP " +
                                  where,
                              "TarvoSMTP Control", platform::MsgIcon::Critical);
        status_ = kStatusControlError;
        raiseError(number, description);
    } catch (...) {
        // nothing may escape into the event loop
    }
}

// --- the session ---

void TarvoSMTP::Connect() {
    try {
        // A line break in these values would add extra lines to a command or header. The check
        // runs before any state changes, and its exception is reported through ErrorSMTP at the
        // catch below. The message text is not checked because normaliseText handles its line
        // ends.
        for (const std::string* value : {&server_, &sendTo_, &sendCC_, &mailFrom_, &subject_}) {
            if (hasLineBreak(*value))
                throw com::ComError(InvalidArgument, "TarvoSMTP",
                                    "Server, addresses and subject must not contain line breaks");
        }
        // Bumping the generation lets handlers still running for the previous session see that the
        // host has started over.
        ++generation_;
        // Bytes left from an earlier session must not be taken as replies of this one.
        reader_.clear();
        if (!socket_) {
            // The socket is created once, as a child of this control, and reused afterwards. A
            // reused socket is aborted silently first, so no close event reaches the host.
            socket_ = new QTcpSocket(this);
            connect(socket_, &QTcpSocket::connected, this, &TarvoSMTP::onConnected);
            connect(socket_, &QTcpSocket::readyRead, this, &TarvoSMTP::onReadyRead);
            connect(socket_, &QTcpSocket::disconnected, this, &TarvoSMTP::onDisconnected);
            connect(socket_, &QTcpSocket::errorOccurred, this, &TarvoSMTP::onErrorOccurred);
        } else {
            closeSocket();
        }
        status_ = kStatusConnecting;
        state_ = stConnecting;
        socket_->connectToHost(QString::fromStdString(server_), port_);
        // The state is no longer idle, so this starts the wait for the greeting.
        updateReplyClock();
    } catch (const com::ComError& e) {
        raiseError(static_cast<std::int16_t>(e.number()), e.description());
    } catch (const std::exception& e) {
        raiseError(kInternalError, e.what());
    }
}

// Only the status changes; the dialogue starts when the 220 greeting arrives.
void TarvoSMTP::onConnected() {
    status_ = kStatusConnected;
    state_ = stConnecting;
}

void TarvoSMTP::onReadyRead() {
    guarded("DataArrival", [this] {
        if (!socket_) return;
        const QByteArray data = socket_->readAll();
        reader_.feed(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        const auto generation = generation_;
        // The loop stops if a handler started a new session or released the socket. Event handlers
        // run inside raiseConnect and raiseError and can call Connect.
        while (generation == generation_ && socket_) {
            auto reply = reader_.next();
            if (!reply) break;
            handleReply(*reply, generation);
        }
        // the server is alive: the wait for its next reply starts now
        if (generation == generation_) updateReplyClock();
    });
}

// The 250 replies walk the states greeting, sender, recipient, copy recipient (only with a CC) and
// data. 354 sends the message, and any code of 401 or more ends the session. Other codes, such as
// 221 after QUIT, are ignored.
void TarvoSMTP::handleReply(const Reply& reply, std::uint64_t generation) {
    switch (reply.code) {
    case 220:
        raiseConnect();
        // raiseConnect runs host code, which may have called Connect and so started a new session.
        if (generation != generation_) return;  // the host started over meanwhile
        send("HELO " + server_ + "\r\n");
        state_ = stGreeting;
        return;
    case 250:
        switch (state_) {
        case stGreeting:
            send("MAIL FROM:" + mailFrom_ + "\r\n");
            state_ = stSender;
            return;
        case stSender:
            send("RCPT TO:" + sendTo_ + "\r\n");
            state_ = stRecipient;
            return;
        case stRecipient:
            if (!sendCC_.empty()) {
                send("RCPT TO:" + sendCC_ + "\r\n");
                state_ = stCopyRecipient;
            } else {
                send("DATA\r\n");
                state_ = stData;
            }
            return;
        case stCopyRecipient:
            send("DATA\r\n");
            state_ = stData;
            return;
        // A 250 in any other state, mainly after the message, means it was accepted. QUIT follows,
        // and the idle state makes the coming close a normal one.
        default:
            status_ = kStatusClosing;
            send("QUIT\r\n");
            state_ = stIdle;
            return;
        }
    case 354:
        send(buildMessage({mailFrom_, sendTo_, sendCC_, subject_, text_}, currentDate()));
        state_ = stMessage;
        return;
    default:
        // The state becomes idle before QUIT is sent, so the server's close after an error is not
        // reported a second time as an early close.
        if (reply.code >= 401) {
            status_ = kStatusSessionError;
            state_ = stIdle;
            send("QUIT\r\n");
            raiseError(reply.code, reply.text);
        }
        return;
    }
}

void TarvoSMTP::onDisconnected() {
    guarded("Close", [this] {
        replyClock_.stop();
        // Before the session reached QUIT the message was not accepted (or
        // its acceptance never arrived): the host must learn that it is not
        // sent, not only that the session ended.
        const bool closedEarly = state_ != stIdle;
        // Here the control is inside the socket's own signal, so the socket is detached and
        // deleted later; the next Connect builds a new one.
        releaseSocket();
        if (closedEarly) {
            const auto generation = generation_;
            state_ = stIdle;
            status_ = kStatusConnectionError;
            raiseError(socketErrorNumber(QAbstractSocket::RemoteHostClosedError), kClosedEarly);
            // If the host called Connect from the error event, the new session's status must not
            // be overwritten with "closed".
            if (generation != generation_) return;  // the host started over meanwhile
        }
        state_ = stIdle;
        status_ = kStatusClosed;
        raiseClose();
    });
}

void TarvoSMTP::onErrorOccurred(QAbstractSocket::SocketError error) {
    // The server closing the connection is handled by the close handler,
    // which ends the session and tells whether it ended too early.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    guarded("Error", [this, error] {
        // The error text is read before closeSocket aborts the socket.
        const std::string description = socket_ ? socket_->errorString().toStdString() : std::string();
        state_ = stIdle;
        status_ = kStatusConnectionError;
        replyClock_.stop();
        // Signals are blocked while closing, so no close event follows this error. The socket
        // stays and is reused by the next Connect.
        closeSocket();
        raiseError(socketErrorNumber(error), description);
    });
}

void TarvoSMTP::onReplyTimeout() {
    guarded("Timeout", [this] {
        // The timer can still fire after the session ended by another path; then there is nothing
        // to report.
        if (state_ == stIdle) return;
        state_ = stIdle;
        status_ = kStatusConnectionError;
        closeSocket();
        const auto ms = replyTimeout_.count();
        // For example, 30000 ms reads "30 s" and 2500 ms reads "2500 ms".
        const std::string wait =
            ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        raiseError(socketErrorNumber(QAbstractSocket::SocketTimeoutError),
                   "The SMTP server did not answer within " + wait);
    });
}

void TarvoSMTP::updateReplyClock() {
    // The timer runs only during an active session with a socket; a timeout of zero or less turns
    // it off.
    if (state_ != stIdle && socket_ && replyTimeout_.count() > 0)
        replyClock_.start(replyTimeout_);
    else
        replyClock_.stop();
}

void TarvoSMTP::send(const std::string& bytes) {
    // Bytes to send while not connected are dropped silently.
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TarvoSMTP::closeSocket() {
    if (!socket_) return;
    // Closing on our own raises no close event.
    QSignalBlocker blocker(socket_);
    socket_->abort();
}

void TarvoSMTP::releaseSocket() {
    if (!socket_) return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    {
        QSignalBlocker blocker(socket);
        socket->abort();
    }
    socket->deleteLater();
}

std::string TarvoSMTP::currentDate() const {
    // A date source, when set, replaces the clock entirely.
    if (dateSource_) return dateSource_();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Without the zone a reader takes the local time for an unknown zone
    // (shown as UTC), so the report would seem sent hours off.
    return formatMailDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) + " " +
           formatZoneOffset(now.offsetFromUtc());
}

std::int16_t TarvoSMTP::socketErrorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10053;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    // Any other error adds its enum value to 10000. The unknown error, -1, becomes 10099.
    default: return 10000 + static_cast<std::int16_t>(error < 0 ? 99 : error);
    }
}

}  // namespace kyd::smtp
