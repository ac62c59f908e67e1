// The reference class: creation by class identifier, interface queries, the
// stored properties and axis rules, and the operations that do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "prism/PrismInterface.h"
#include "prism/clsPrism.h"

using namespace kyd;
using namespace kyd::prism;
using com::Variant;

namespace {

std::shared_ptr<_clsPrism> newPrism() {
    // Creation by class identifier and the interface query; either step failing gives an empty
    // pointer.
    auto object = com::createObject(CLSID_clsPrism);
    return com::queryInterface<_clsPrism>(object);
}

}  // namespace

TEST(clsPrism, IsCreatedByClassIdentifierAndAnswersItsInterface) {
    EXPECT_EQ(com::ClassRegistry::instance().nameOf(CLSID_clsPrism), "Prism.clsPrism");
    // The identifier may also be given as text in braces and lower case; it is the value the next
    // test prints for CLSID_clsPrism.
    auto object = com::createObject("{ad6c8466-8c1f-11d1-a22e-0060080ff3f9}");
    ASSERT_TRUE(object);
    EXPECT_TRUE(com::supportsInterface(object, IID__clsPrism));
    EXPECT_TRUE(com::supportsInterface(object, com::IID_IDispatch));
    // Class and library identifiers are not interfaces, so queries for them fail.
    EXPECT_FALSE(com::supportsInterface(object, CLSID_clsPrism));
    EXPECT_FALSE(com::supportsInterface(object, LIBID_Prism));
    auto prism = com::createInstance<_clsPrism>(CLSID_clsPrism);
    ASSERT_TRUE(prism);
    // With no argument Initialize stores an empty path and still returns true.
    EXPECT_TRUE(prism->Initialize());

    // The library registers itself when loaded by name as well.
    std::string error;
    const std::string library = std::string(KYD_BIN_DIR) + "/libPrism.so";
    ASSERT_TRUE(std::filesystem::exists(library));
    // Loading the library that already provides the class must still succeed and leave it
    // registered.
    EXPECT_TRUE(com::ClassRegistry::loadLibrary(library, &error)) << error;
    EXPECT_TRUE(com::ClassRegistry::instance().contains(CLSID_clsPrism));
}

TEST(clsPrism, IdentifiersAndSelectorValues) {
    EXPECT_EQ(LIBID_Prism.toString(), "AD6C8467-8C1F-11D1-A22E-0060080FF3F9");
    EXPECT_EQ(IID__clsPrism.toString(), "AD6C8465-8C1F-11D1-A22E-0060080FF3F9");
    EXPECT_EQ(CLSID_clsPrism.toString(), "AD6C8466-8C1F-11D1-A22E-0060080FF3F9");
    EXPECT_EQ(ENUMID_dtView.toString(), "5C0C6F86-9BC0-11D1-A22E-0060080FF3F9");
    // The interface type carries its own identifier, equal to IID__clsPrism.
    EXPECT_EQ(_clsPrism::IID, IID__clsPrism);

    const std::pair<dtView, int> values[] = {
        {dtViewXAxis, 1},  {dtViewRow, 1},     {dtViewYAxis, 2},       {dtViewColumn, 2},
        {dtViewX2Axis, 3}, {dtViewY2Axis, 4},  {dtViewTitle, 11},      {dtViewFooter, 12},
        {dtViewLegend, 13}, {dtViewTemplate, 21}, {dtViewExecutable, 51}, {dtViewCommandLineOption, 52},
    };
    // Paired names such as dtViewXAxis and dtViewRow are checked to share their value.
    for (auto [name, value] : values) EXPECT_EQ(static_cast<int>(name), value);
    // The selector must stay four bytes, matching its std::int32_t base.
    static_assert(sizeof(dtView) == 4);
}

TEST(clsPrism, NewObjectIsEmptyAndClearGivesTheDefinedState) {
    clsPrism fresh;
    // Constructed directly, the object has the in-class zeros, not the state Clear gives.
    EXPECT_EQ(fresh.FirstAxisKYDDIM(), 0);
    EXPECT_EQ(fresh.SecondAxisKYDDIM(), 0);
    EXPECT_EQ(fresh.RollingAxisKydDim(), 0);
    EXPECT_EQ(fresh.Current(), 0);
    EXPECT_FALSE(fresh.RollingIsAvailable());
    EXPECT_EQ(fresh.MissingValue(), 0.0f);
    EXPECT_FALSE(fresh.Repaint());
    EXPECT_FALSE(fresh.isInitialized());
    EXPECT_EQ(fresh.iniFile(), "");

    auto prism = newPrism();
    // The loop runs Clear and then Delete through member pointers on the interface, so both must
    // give the same state.
    for (auto clear : {&_clsPrism::Clear, &_clsPrism::Delete}) {
        Variant path("/tmp/chart.ini");
        prism->Initialize(&path);
        prism->setRepaint(true);
        prism->setMissingValue(3.5f);
        prism->setRollingIsAvailable(true);
        prism->setCurrent(7);
        prism->setFirstAxisKYDDIM(3);
        ASSERT_EQ(prism->FirstAxisKYDDIM(), 3);
        ((*prism).*clear)();
        EXPECT_EQ(prism->FirstAxisKYDDIM(), -1);
        EXPECT_EQ(prism->SecondAxisKYDDIM(), -1);
        EXPECT_EQ(prism->RollingAxisKydDim(), -1);
        EXPECT_EQ(prism->Current(), 1);
        EXPECT_FALSE(prism->RollingIsAvailable());
        EXPECT_EQ(prism->MissingValue(), -999.99f);
        // This separates Clear's state from that of construction, where the missing value is 0.
        EXPECT_NE(prism->MissingValue(), 0.0f);
        // The float read back is compared with the double -999.99 within 1e-4, since neither holds
        // that decimal exactly.
        EXPECT_LT(std::fabs(prism->MissingValue() + 999.99), 1e-4);
        EXPECT_FALSE(prism->Repaint());
        auto concrete = std::dynamic_pointer_cast<clsPrism>(prism);
        EXPECT_FALSE(concrete->isInitialized());
        EXPECT_EQ(concrete->iniFile(), "");
    }
}

TEST(clsPrism, StoredPropertiesKeepTheirValues) {
    auto prism = newPrism();
    for (bool b : {true, false}) {
        prism->setRepaint(b);
        EXPECT_EQ(prism->Repaint(), b);
        prism->setRollingIsAvailable(b);
        EXPECT_EQ(prism->RollingIsAvailable(), b);
    }
    // Values from tiny to huge and of both signs must come back unchanged.
    for (float v : {-999.99f, 0.0f, 1e30f, -1.5e-30f}) {
        prism->setMissingValue(v);
        EXPECT_EQ(prism->MissingValue(), v);
    }
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    for (std::int32_t v : {-2147483647 - 1, -1, 0, 42, 2147483647}) {
        prism->setCurrent(v);
        EXPECT_EQ(prism->Current(), v);
    }
}

TEST(clsPrism, AxesTakeOnlyFreeDimensionsOneToThree) {
    auto prism = newPrism();
    // After Clear every axis is -1, so no axis blocks another during the out-of-range checks.
    prism->Clear();
    // Out of range: the call succeeds and nothing changes.
    for (std::int32_t bad : {0, 4, -1, -5, 1000})
        for (auto set : {&_clsPrism::setFirstAxisKYDDIM, &_clsPrism::setSecondAxisKYDDIM,
                         &_clsPrism::setRollingAxisKydDim}) {
            ((*prism).*set)(bad);
        }
    // Each bad value was tried on all three axes and all were ignored.
    EXPECT_EQ(prism->FirstAxisKYDDIM(), -1);
    EXPECT_EQ(prism->SecondAxisKYDDIM(), -1);
    EXPECT_EQ(prism->RollingAxisKydDim(), -1);

    prism->setFirstAxisKYDDIM(2);
    EXPECT_EQ(prism->FirstAxisKYDDIM(), 2);
    prism->setSecondAxisKYDDIM(2);  // taken by the first axis
    EXPECT_EQ(prism->SecondAxisKYDDIM(), -1);
    prism->setSecondAxisKYDDIM(3);
    EXPECT_EQ(prism->SecondAxisKYDDIM(), 3);
    prism->setRollingAxisKydDim(3);  // taken by the second axis
    prism->setRollingAxisKydDim(2);  // taken by the first axis
    EXPECT_EQ(prism->RollingAxisKydDim(), -1);
    prism->setRollingAxisKydDim(1);
    EXPECT_EQ(prism->RollingAxisKydDim(), 1);
    prism->setFirstAxisKYDDIM(1);  // now taken by the rolling axis
    prism->setFirstAxisKYDDIM(3);  // taken by the second axis
    // Both lets were rejected, so the first axis keeps 2.
    EXPECT_EQ(prism->FirstAxisKYDDIM(), 2);
    prism->setFirstAxisKYDDIM(2);  // its own value again
    EXPECT_EQ(prism->FirstAxisKYDDIM(), 2);

    // A new object has all axes 0: the first let of any dimension succeeds.
    clsPrism fresh;
    // The other axes are 0, which never equals a value in 1-3, so the first let on a new object
    // always passes.
    fresh.setRollingAxisKydDim(3);
    EXPECT_EQ(fresh.RollingAxisKydDim(), 3);
}

TEST(clsPrism, InitializeStoresThePathAndTerminateReturnsFalse) {
    auto prism = newPrism();
    auto concrete = std::dynamic_pointer_cast<clsPrism>(prism);
    Variant path("/home/u/Templates/chart settings.ini");
    EXPECT_TRUE(prism->Initialize(&path));
    EXPECT_TRUE(concrete->isInitialized());
    EXPECT_EQ(concrete->iniFile(), "/home/u/Templates/chart settings.ini");
    // Initialize reads the argument without changing it.
    EXPECT_EQ(path.toString(), "/home/u/Templates/chart settings.ini");  // not changed

    EXPECT_FALSE(prism->Terminate());
    EXPECT_FALSE(concrete->isInitialized());
    // A second Terminate gives false again.
    EXPECT_FALSE(prism->Terminate());

    // Left out (no argument, or a missing Variant) and empty: an empty path, still true.
    Variant missing = Variant::missing(), empty("");
    for (Variant* argument : {static_cast<Variant*>(nullptr), &missing, &empty}) {
        // Setting a path first shows that the left-out or empty argument really replaces it with
        // an empty one.
        prism->Initialize(&path);
        EXPECT_TRUE(prism->Initialize(argument));
        EXPECT_EQ(concrete->iniFile(), "");
        EXPECT_TRUE(concrete->isInitialized());
    }
    Variant number(12);
    // A number is stored through its text form, 12 becoming "12".
    EXPECT_TRUE(prism->Initialize(&number));
    EXPECT_EQ(concrete->iniFile(), "12");

    // An argument that has no text form raises and leaves the object as it was.
    prism->Terminate();
    Variant null = Variant::null();
    // A null Variant has no text form, so the conversion throws before any member changes: the
    // flag stays false from Terminate and the path stays "12".
    EXPECT_THROW(prism->Initialize(&null), com::ComError);
    EXPECT_FALSE(concrete->isInitialized());
    EXPECT_EQ(concrete->iniFile(), "12");
}

TEST(clsPrism, OperationsAcceptTheirArgumentsAndChangeNothing) {
    auto prism = newPrism();
    // Clear and one axis give a known state that the end of the test checks was not touched.
    prism->Clear();
    prism->setFirstAxisKYDDIM(1);

    com::PlainArray values(com::VarType::Single, {{1, 2}, {1, 1}, {1, 3}});
    values.set({2, 1, 3}, Variant(4.25f));
    // A copy is kept so the array can be compared after Add.
    const com::PlainArray original = values;
    Variant misVal(-999.99f);
    Variant locations(com::PlainArray::fromValues(com::VarType::String, {"A", "B"}, 1));
    Variant parameters(com::PlainArray::fromValues(com::VarType::String, {"Salinity"}, 1));
    Variant times(com::PlainArray::fromValues(com::VarType::String, {"t1", "t2", "t3"}, 1));
    std::int32_t style = 0;
    Variant owner = Variant::missing();

    prism->Show(&style, &owner);
    prism->Show();
    prism->Add(values, &misVal, &locations, &parameters, &times);
    prism->Add(values);
    prism->Hide();
    prism->EnsureVisible(&locations, &parameters, &times);
    prism->EnsureVisible();
    prism->SetSize(Variant(10), Variant(20), Variant(300), Variant(400), Variant(2));
    prism->SetSize();

    // Each argument is a different kind (number, text, empty, null, missing) and GetSize must
    // leave every one as it was.
    Variant left(11), top("keep"), height, width = Variant::null(), state = Variant::missing();
    prism->GetSize(&left, &top, &height, &width, &state);
    prism->GetSize();
    EXPECT_EQ(left, Variant(11));
    EXPECT_EQ(top, Variant("keep"));
    EXPECT_TRUE(height.isEmpty());
    EXPECT_TRUE(width.isNull());
    EXPECT_TRUE(state.isMissing());

    for (dtView selector : {dtViewXAxis, dtViewTitle, dtViewCommandLineOption, static_cast<dtView>(0),
                            static_cast<dtView>(-7)}) {
        Variant property("title");
        prism->GetProperty(selector, property);
        EXPECT_EQ(property, Variant("title"));
        prism->SetProperty(selector, property);
        EXPECT_EQ(property, Variant("title"));
    }

    EXPECT_EQ(style, 0);
    EXPECT_TRUE(owner.isMissing());
    EXPECT_TRUE(values == original);
    EXPECT_EQ(misVal, Variant(-999.99f));
    EXPECT_EQ(locations.array().strings(), (std::vector<std::string>{"A", "B"}));
    // The stored state is untouched by the operations.
    EXPECT_EQ(prism->FirstAxisKYDDIM(), 1);
    // Current is 1 from Clear; no operation changed it.
    EXPECT_EQ(prism->Current(), 1);
    EXPECT_EQ(prism->MissingValue(), -999.99f);
}

// Separately compiled chart servers fill the interface by position, so the
// member order is pinned here (Itanium C++ ABI: a pointer to a virtual member
// holds 1 + its byte offset in the table).
#if defined(__GNUC__) && !defined(_WIN32)
namespace {
// Example with 8-byte pointers: a member at byte offset 16 is held as 17, and (17 - 1) / 8 gives
// slot 2.
template <class F>
std::ptrdiff_t slotOf(F member) {
    // The Itanium form is two words, a pointer or offset and a this-adjustment; anything else
    // fails to compile.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t rep[2];
    // Only the first word is used; the this-adjustment in the second is ignored.
    std::memcpy(rep, &member, sizeof rep);
    return (rep[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
}  // namespace

TEST(clsPrism, InterfaceMembersAreInSlotOrder) {
    using P = _clsPrism;
    const std::ptrdiff_t slots[] = {
        slotOf(&P::Show),
        slotOf(&P::Add),
        slotOf(&P::Clear),
        slotOf(&P::Delete),
        slotOf(&P::GetSize),
        slotOf(&P::SetSize),
        slotOf(&P::GetProperty),
        slotOf(&P::SetProperty),
        slotOf(static_cast<bool (P::*)()>(&P::Repaint)),
        slotOf(&P::setRepaint),
        slotOf(&P::MissingValue),
        slotOf(&P::setMissingValue),
        slotOf(&P::EnsureVisible),
        slotOf(&P::Initialize),
        slotOf(&P::RollingIsAvailable),
        slotOf(&P::setRollingIsAvailable),
        slotOf(&P::Terminate),
        slotOf(&P::FirstAxisKYDDIM),
        slotOf(&P::setFirstAxisKYDDIM),
        slotOf(&P::SecondAxisKYDDIM),
        slotOf(&P::setSecondAxisKYDDIM),
        slotOf(&P::RollingAxisKydDim),
        slotOf(&P::setRollingAxisKydDim),
        slotOf(&P::Current),
        slotOf(&P::setCurrent),
        slotOf(&P::Hide),
    };
    // Each member must sit exactly one slot after the one before it, counted from Show; the
    // message gives the failing member's 1-based position.
    for (std::size_t i = 1; i < std::size(slots); ++i) EXPECT_EQ(slots[i], slots[0] + std::ptrdiff_t(i)) << i + 1;
}
#endif
