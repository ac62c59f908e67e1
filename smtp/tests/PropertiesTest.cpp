// The control's properties: change notices, persistence through the host's
// store, and creation through the class registry.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/com/ClassRegistry.h"
#include "smtp/PropertyBag.h"
#include "smtp/TarvoSMTP.h"

using namespace kyd::smtp;

namespace {

// A store whose reads of one name fail.
struct FailingBag : MemoryPropertyBag {
    // Only reads of SendTo throw; writes go through unchanged, so the bag still holds all six
    // names and one failing read can be told apart from the rest.
    std::optional<std::string> read(const std::string& name) override {
        if (name == "SendTo") throw std::runtime_error("unreadable");
        return MemoryPropertyBag::read(name);
    }
};

// The bag keeps its entries in the order they were written, so the name list shows the order
// writeProperties uses.
TEST(SmtpProperties, SaveWritesAllSixInOrderAndLoadSkipsFailures) {
    TarvoSMTP source;
    source.setServer("mail.test");
    source.setSendTo("to@test");
    source.setSendCC("cc@test");
    source.setMailFrom("from@test");
    source.setMessageSubject("subject");
    source.setMessageText("text\r\nmore");
    FailingBag bag;
    source.writeProperties(bag);
    std::vector<std::string> names;
    for (const auto& entry : bag.entries()) names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Server", "SendTo", "SendCC", "MailFrom",
                                               "MessageSubject", "MessageText"}));

    TarvoSMTP target;
    // SendTo's read throws, so this earlier value must survive readProperties untouched.
    target.setSendTo("kept@test");
    // The spy is made after setSendTo, so that call's notice is not counted.
    QSignalSpy changes(&target, &TarvoSMTP::propertyChanged);
    target.readProperties(bag);
    EXPECT_EQ(target.Server(), "mail.test");
    EXPECT_EQ(target.SendTo(), "kept@test");
    EXPECT_EQ(target.SendCC(), "cc@test");
    EXPECT_EQ(target.MailFrom(), "from@test");
    EXPECT_EQ(target.MessageSubject(), "subject");
    EXPECT_EQ(target.MessageText(), "text\r\nmore");
    // Five notices, one for each of the six names except SendTo, whose read failed; the first and
    // last show they come in the order the properties were written.
    ASSERT_EQ(changes.count(), 5);
    EXPECT_EQ(changes[0][0].toString(), "Server");
    EXPECT_EQ(changes[4][0].toString(), "MessageText");

    MemoryPropertyBag empty;
    target.readProperties(empty);  // nothing stored: nothing changes
    EXPECT_EQ(target.Server(), "mail.test");
    // Status is not among the stored names, so reading leaves it empty.
    EXPECT_EQ(target.Status(), "");
}

TEST(SmtpProperties, RegistryCreatesTheControlByClassIdentifier) {
    // The control is made from its class identifier string alone, through the registry.
    auto object = kyd::com::createObject("{FD2AB249-2563-11D3-805F-0080C8E9281A}");
    auto control = kyd::com::queryInterface<_TarvoSMTP>(object);
    ASSERT_TRUE(control);
    // The object must answer for _TarvoSMTP but not for __TarvoSMTP.
    EXPECT_FALSE(kyd::com::queryInterface<__TarvoSMTP>(object));
    control->setServer("mail.test");
    EXPECT_EQ(control->Server(), "mail.test");
    // The registry also maps the identifier constant back to the control's program name.
    EXPECT_EQ(kyd::com::ClassRegistry::instance().nameOf(CLSID_TarvoSMTP), "SMTPControl.TarvoSMTP");
}

}  // namespace
