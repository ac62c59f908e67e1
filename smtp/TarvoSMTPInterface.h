// _TarvoSMTP: the mail control's interface, and __TarvoSMTP: the events it
// raises. A host creates the control by class identifier, sets the addresses,
// subject and text, calls Connect and learns the outcome through the events
// and Status.
//
// Conventions: property get is the plain name, property let is "set" + name.
// Strings are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Object.h"
#include "smtp/Identifiers.h"

namespace kyd::smtp {

class PropertyBag;

// The event interface; a host overrides the events it wants to hear.
class __TarvoSMTP : public virtual com::Object {
public:
    static constexpr com::Guid IID = DIID___TarvoSMTP;

    virtual void ConnectSMTP() {}                                                  // 1
    virtual void SendSMTP() {}                                                     // 2 (never raised)
    virtual void CloseSMTP() {}                                                    // 3
    virtual void ErrorSMTP(std::int16_t Number, const std::string& Description) {}  // 4
};

class _TarvoSMTP : public virtual com::Object {
public:
    static constexpr com::Guid IID = IID__TarvoSMTP;

    virtual std::string Server() = 0;
    virtual void setServer(const std::string& value) = 0;
    virtual std::string SendTo() = 0;
    virtual void setSendTo(const std::string& value) = 0;
    virtual std::string SendCC() = 0;
    virtual void setSendCC(const std::string& value) = 0;
    virtual std::string MailFrom() = 0;
    virtual void setMailFrom(const std::string& value) = 0;
    virtual std::string MessageSubject() = 0;
    virtual void setMessageSubject(const std::string& value) = 0;
    virtual std::string MessageText() = 0;
    virtual void setMessageText(const std::string& value) = 0;
    virtual std::string Status() = 0;
    // Starts a session and returns at once; the dialogue runs from the
    // socket's events on the calling (user-interface) thread.
    virtual void Connect() = 0;

    // Hooking the host in: the event sink (held weakly, so a host that owns
    // the control may be its own sink), and the property store.
    virtual void setEventSink(std::weak_ptr<__TarvoSMTP> sink) = 0;
    virtual void readProperties(PropertyBag& bag) = 0;
    virtual void writeProperties(PropertyBag& bag) = 0;
};

}  // namespace kyd::smtp
