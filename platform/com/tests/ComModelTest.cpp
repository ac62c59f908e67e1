// Identifiers, the class registry and interface queries.
#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"

using namespace kyd::com;

namespace {

// fromText accepts the identifier with or without braces and works at compile time.
inline constexpr Guid IID_Thing = Guid::fromText("11111111-2222-3333-4444-555555555555");
inline constexpr Guid IID_Other = Guid::fromText("{AAAAAAAA-2222-3333-4444-555555555555}");
inline constexpr Guid CLSID_Thing = Guid::fromText("99999999-2222-3333-4444-555555555555");

class IThing : public virtual Object {
public:
    static constexpr Guid IID = IID_Thing;
    virtual int answer() const = 0;
};

class Thing : public IThing {
public:
    int answer() const override { return 42; }
    // Answers IThing itself and leaves every other identifier, IUnknown included, to Object's
    // default answer.
    void* interfacePointer(const Guid& iid) noexcept override {
        if (iid == IID_Thing) return static_cast<IThing*>(this);
        return Object::interfacePointer(iid);
    }
};

struct IOther : virtual Object {
    static constexpr Guid IID = IID_Other;
};

// A namespace-scope registrar, so the class is registered before the tests run and createObject
// finds it by identifier or by text.
ClassRegistrar thingRegistrar(CLSID_Thing, "Test.Thing", [] { return std::make_shared<Thing>(); });

}  // namespace

TEST(Guid, ParsesAndPrintsTheTextForm) {
    auto g = Guid::parse("{57d47fc0-0399-11d3-8062-00104b3040e3}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toString(), "57D47FC0-0399-11D3-8062-00104B3040E3");
    EXPECT_EQ(*g, *Guid::parse("57D47FC0-0399-11D3-8062-00104B3040E3"));
    // Refused forms: an empty text, no hyphens, a non-hex digit, an unclosed brace and a wrong
    // separator.
    for (const char* bad : {"", "57D47FC0039911D3806200104B3040E3", "57D47FC0-0399-11D3-8062-00104B3040EZ",
                            "{57D47FC0-0399-11D3-8062-00104B3040E3", "57D47FC0-0399-11D3-8062_00104B3040E3"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(ClassRegistry, CreatesByClassIdentifierAndAnswersInterfaceQueries) {
    auto object = createObject(CLSID_Thing);
    ASSERT_TRUE(object);
    auto thing = queryInterface<IThing>(object);
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->answer(), 42);
    EXPECT_TRUE(supportsInterface(object, IID_IUnknown));
    EXPECT_FALSE(supportsInterface(object, IID_Other));
    // The interface pointer keeps the object alive.
    std::weak_ptr<Object> weak = object;
    object.reset();
    EXPECT_FALSE(weak.expired());
    thing.reset();
    EXPECT_TRUE(weak.expired());

    EXPECT_EQ(createInstance<IThing>(CLSID_Thing)->answer(), 42);
    EXPECT_EQ(ClassRegistry::instance().nameOf(CLSID_Thing), "Test.Thing");
    EXPECT_TRUE(createObject("99999999-2222-3333-4444-555555555555"));
}

TEST(ClassRegistry, UnknownClassesAndMissingInterfacesRaise) {
    try {
        // An identifier registered as no class raises CannotCreateObject, while tryCreate gives an
        // empty result instead.
        createObject(IID_Other);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), errors::CannotCreateObject);
    }
    EXPECT_THROW(createObject("not an identifier"), ComError);
    EXPECT_FALSE(ClassRegistry::instance().tryCreate(IID_Other));
    {
        // The class is registered only for this block. Destroying the registrar withdraws it
        // again, as checked after the block.
        ClassRegistrar temporary(IID_Other, "Test.Plain", [] { return std::make_shared<Thing>(); });
        EXPECT_TRUE(ClassRegistry::instance().contains(IID_Other));
        // A Thing answers IThing but not an unrelated interface.
        EXPECT_THROW(createInstance<IOther>(IID_Other), ComError);
    }
    EXPECT_FALSE(ClassRegistry::instance().contains(IID_Other));  // withdrawn on unload
    EXPECT_FALSE(queryInterface<IThing>(nullptr));
}
