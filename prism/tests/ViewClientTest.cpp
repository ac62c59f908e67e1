// A client that knows only the view-format interface: it drives whatever
// object it is given through _clsPrism, in the order the viewer's Graph
// command does, against a recording view and against the reference class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "prism/PrismInterface.h"

using namespace kyd;
using namespace kyd::prism;
using com::PlainArray;
using com::Variant;

namespace {

// The client: only the interface header and the registry.
bool showSelection(const com::ObjectPtr& server, const std::string& iniFile, PlainArray& values, float misVal,
                   Variant& locations, Variant& parameters, Variant& times) {
    // The query gives an empty pointer when the object lacks _clsPrism, and the client then
    // returns false without calling any member.
    auto view = com::queryInterface<_clsPrism>(server);
    if (!view) return false;
    Variant path(iniFile);
    // The result of Initialize is not checked, so a view that returns false, as RecordingView
    // does, is still shown and filled.
    view->Initialize(&path);
    // Repaint is switched off before Show and Add and back on after them, so a view can hold its
    // drawing until all data has arrived; the recording test pins this order.
    view->setRepaint(false);
    std::int32_t style = 0;
    // Only the style is passed; the owner form is left out, which RecordingView reports through
    // ownerLeftOut.
    view->Show(&style);
    Variant missing(misVal);
    // The values go by reference and the missing value and lists as Variant pointers; every
    // optional argument is given, which RecordingView relies on when it reads them.
    view->Add(values, &missing, &locations, &parameters, &times);
    view->setRepaint(true);
    return true;
}

// A view from elsewhere that records what reaches it through the interface.
class RecordingView : public _clsPrism {
public:
    void* interfacePointer(const com::Guid& iid) noexcept override {
        if (iid == IID__clsPrism) return static_cast<_clsPrism*>(this);
        return Object::interfacePointer(iid);
    }
    void Show(std::int32_t* style, Variant* ownerform) override {
        calls.push_back("Show");
        // Without a style pointer -1 is recorded, which differs from the starting -2 that means
        // Show was never called.
        shownStyle = style ? *style : -1;
        ownerLeftOut = !ownerform || ownerform->isMissing();
    }
    void Add(PlainArray& DataSeries, Variant* sngMisVal, Variant* strLocLst, Variant* strParLst,
             Variant* varTimlst) override {
        calls.push_back("Add");
        bounds = DataSeries.bounds();
        // Reads the first and last elements of the 2 by 1 by 3 array, and dereferences each
        // optional argument without a null check.
        firstValue = DataSeries.get({1, 1, 1}).toSingle();
        lastValue = DataSeries.get({2, 1, 3}).toSingle();
        misVal = sngMisVal->toSingle();
        locations = strLocLst->array().strings();
        parameters = strParLst->array().strings();
        times = varTimlst->array().strings();
    }
    void Clear() override {}
    void Delete() override {}
    void GetSize(Variant*, Variant*, Variant*, Variant*, Variant*) override {}
    void SetSize(const Variant&, const Variant&, const Variant&, const Variant&, const Variant&) override {}
    void GetProperty(dtView, Variant&) override {}
    void SetProperty(dtView, Variant&) override {}
    bool Repaint() override { return repaint; }
    void setRepaint(bool value) override {
        calls.push_back(value ? "Repaint=true" : "Repaint=false");
        repaint = value;
    }
    float MissingValue() override { return 0; }
    void setMissingValue(float) override {}
    void EnsureVisible(Variant*, Variant*, Variant*) override {}
    bool Initialize(Variant* strIniFile) override {
        // strIniFile is dereferenced, so this view needs the path argument; it returns false to
        // show that the client ignores the result.
        calls.push_back("Initialize " + strIniFile->toString());
        return false;
    }
    bool RollingIsAvailable() override { return false; }
    void setRollingIsAvailable(bool) override {}
    bool Terminate() override { return false; }
    std::int32_t FirstAxisKYDDIM() override { return 0; }
    void setFirstAxisKYDDIM(std::int32_t) override {}
    std::int32_t SecondAxisKYDDIM() override { return 0; }
    void setSecondAxisKYDDIM(std::int32_t) override {}
    std::int32_t RollingAxisKydDim() override { return 0; }
    void setRollingAxisKydDim(std::int32_t) override {}
    std::int32_t Current() override { return 0; }
    void setCurrent(std::int32_t) override {}
    void Hide() override {}

    std::vector<std::string> calls;
    std::int32_t shownStyle = -2;
    bool ownerLeftOut = false;
    // Starting true lets the test see the client set false before true.
    bool repaint = true;
    std::vector<com::ArrayBound> bounds;
    float firstValue = 0, lastValue = 0, misVal = 0;
    std::vector<std::string> locations, parameters, times;
};

struct Selection {
    // The extents 2, 1 and 3 match the counts of locations, parameters and times below.
    PlainArray values{com::VarType::Single, {{1, 2}, {1, 1}, {1, 3}}};
    Variant locations{PlainArray::fromValues(com::VarType::String, {"Inlet", "Outlet"}, 1)};
    Variant parameters{PlainArray::fromValues(com::VarType::String, {"Salinity"}, 1)};
    Variant times{PlainArray::fromValues(com::VarType::String, {"1999/01/01", "1999/01/02", "1999/01/03"}, 1)};
    Selection() {
        values.set({1, 1, 1}, Variant(0.5f));
        // The last element carries the missing value, so the view can be checked to receive it
        // unchanged.
        values.set({2, 1, 3}, Variant(-999.99f));
    }
};

}  // namespace

TEST(ViewClient, DrivesAnyViewThroughTheInterfaceOnly) {
    auto view = std::make_shared<RecordingView>();
    Selection s;
    ASSERT_TRUE(showSelection(view, "/cfg/chart.ini", s.values, -999.99f, s.locations, s.parameters, s.times));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"Initialize /cfg/chart.ini", "Repaint=false", "Show", "Add",
                                                     "Repaint=true"}));
    EXPECT_EQ(view->shownStyle, 0);
    EXPECT_TRUE(view->ownerLeftOut);
    EXPECT_EQ(view->bounds, (std::vector<com::ArrayBound>{{1, 2}, {1, 1}, {1, 3}}));
    EXPECT_EQ(view->firstValue, 0.5f);
    EXPECT_EQ(view->lastValue, -999.99f);
    EXPECT_EQ(view->misVal, -999.99f);
    EXPECT_EQ(view->locations, (std::vector<std::string>{"Inlet", "Outlet"}));
    EXPECT_EQ(view->parameters, (std::vector<std::string>{"Salinity"}));
    EXPECT_EQ(view->times.size(), 3u);
}

TEST(ViewClient, UsesTheReferenceClassCreatedByIdentifier) {
    auto server = com::createObject(CLSID_clsPrism);
    Selection s;
    ASSERT_TRUE(showSelection(server, "/cfg/chart.ini", s.values, -999.99f, s.locations, s.parameters, s.times));
    auto view = com::queryInterface<_clsPrism>(server);
    // The reference class stores the flag, so the client's final Repaint=true reads back;
    // Terminate reports false as it always does.
    EXPECT_TRUE(view->Repaint());
    EXPECT_FALSE(view->Terminate());
    // Add on the reference class does nothing, so the caller's array keeps its values.
    EXPECT_EQ(s.values.get({1, 1, 1}).toSingle(), 0.5f);

    // An object without the interface is refused, not used.
    struct Plain : com::Object {};
    // Plain derives only from Object, so the interface query fails and the client refuses it.
    EXPECT_FALSE(showSelection(std::make_shared<Plain>(), "", s.values, 0, s.locations, s.parameters, s.times));
}
