// Factory functions, text fields, addresses, the registry store and the system object.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "TempFolder.h"
#include "common/darray/DArray.h"
#include "common/files/File.h"
#include "common/functions/coFunctions.h"
#include "common/strings/DateTimeX.h"
#include "common/system/Registry.h"
#include "common/system/WindowsSystem.h"
#include "platform/com/Collection.h"

using namespace kyd::vitrum;
using kyd::com::VarType;

TEST(coFunctions, NewArrays) {
    // functions() returns one shared object; the coFunctions test further down builds a separate
    // one where shared state would leak.
    auto& f = functions();
    auto s = f.NewSingleArray({3, 4});
    EXPECT_EQ(s->TypeNumber(), 4);
    EXPECT_EQ(s->DimensionCount(), 2);
    // Count(-1) counts every element: 3 × 4 = 12.
    EXPECT_EQ(s->Count(-1), 12);
    EXPECT_EQ(s->MaxCount(), 12);
    struct Case {
        DArrayPtr a;
        std::int32_t type;
    } cases[] = {{f.NewDoubleArray({2}), 5}, {f.NewIntegerArray({2}), 2}, {f.NewLongArray({2}), 3},
                 {f.NewByteArray({2}), 17}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->TypeNumber(), c.type);
        EXPECT_EQ(c.a->MaxCount(), 2);
    }
    auto w = f.NewStringArray(coWideCharacter, 20, {5});
    EXPECT_TRUE(w->Unicode());
    EXPECT_EQ(w->MaxStringLength(), 20);
    EXPECT_EQ(w->Count(-1), 5);
    // Five strings of at most 20 wide characters take 5 × 20 × 2 = 200 bytes.
    EXPECT_EQ(w->Size(), 200);
    EXPECT_FALSE(f.NewStringArray(coNarrowCharacter, 0, {1})->Unicode());
    // A mixed list becomes a type 5 array, the same type as NewDoubleArray, and the text "3" is
    // stored as the number 3.
    auto d = f.NewDArray({1, 2.5, "3"});
    EXPECT_EQ(d->TypeNumber(), 5);
    EXPECT_EQ(d->Value1D(2).toDouble(), 3);
    // The month name "Mrt" is parsed as month 3.
    EXPECT_EQ(f.NewDateTimeX("1999-Mrt-05 00:00:00")->Value("yyyy-mm-dd"), "1999-03-05");
    EXPECT_TRUE(f.NewDateTimeX()->isEmpty());
    EXPECT_GT(f.NowX()->Year(), 2000);
    EXPECT_EQ(f.NewFile("/x/y.z")->Ext(), "z");
}

TEST(coFunctions, NarrowFieldsForExternalLibraries) {
    auto& f = functions();
    struct Case {
        const char* s;
        std::int32_t size;
        std::string bytes;
    } cases[] = {{"abc", 5, std::string("abc  \0", 6)}, {"abc", 2, std::string("ab\0", 3)},
                 {"abc", -1, std::string("abc\0", 4)},   {"\xc3\xa9", -1, std::string("\xe9\0", 2)},
                 {"", 0, std::string("\0", 1)}};
    for (const auto& c : cases) {
        const auto out = f.ToFs(c.s, c.size);
        EXPECT_EQ(out.elementType(), VarType::Byte);
        EXPECT_EQ(std::string(out.dataAs<char>(), out.elementCount()), c.bytes) << c.s << " " << c.size;
    }
    PlainArray in(VarType::Byte, {{0, 7}});
    std::memcpy(in.data(), "abc\0xyz", 7);
    // FromFs stops at the first zero byte, so "xyz" after it is dropped.
    EXPECT_EQ(f.FromFs(in), "abc");
    // The lower bound here is 1 rather than 0; the leading and trailing spaces are trimmed.
    PlainArray padded(VarType::Byte, {{1, 5}});
    std::memcpy(padded.data(), " ab  ", 5);
    EXPECT_EQ(f.FromFs(padded), "ab");
    // Surrounding spaces and an exponent are accepted, but a decimal comma is rejected.
    EXPECT_TRUE(f.isNumber(" -1.5e3 "));
    EXPECT_FALSE(f.isNumber("1,5"));
}

TEST(coFunctions, AddressesCollectionsAndCommandLine) {
    auto& f = functions();
    auto a = f.NewSingleArray({3});
    // Address(1) points at element 1 of the array, so a write through the address shows up in
    // Value1D(1).
    f.setSingleAtAddress(a->Address(1), 2.5f);
    EXPECT_EQ(a->Value1D(1).toDouble(), 2.5);
    EXPECT_EQ(f.SingleAtAddress(a->Address(1)), 2.5f);
    auto l = f.NewLongArray({2});
    f.setLongAtAddress(l->Address(1), 77);
    EXPECT_EQ(f.LongAtAddress(l->Address(1)), 77);

    EXPECT_EQ(f.Elements_Count(PlainArray(VarType::Long, {{1, 10}})), 10);
    // The second argument selects a dimension: dimension 2 spans 0..3 here, which gives 3
    // elements. A value that is not an array gives 0.
    EXPECT_EQ(f.Elements_Count(PlainArray(VarType::Long, {{1, 10}, {0, 3}}), 2), 3);
    EXPECT_EQ(f.Elements_Count(5), 0);
    auto coll = std::make_shared<kyd::com::Collection>();
    coll->Add("Alpha");
    coll->Add("beta");
    // InColl compares without regard to case, so "BETA" finds "beta".
    EXPECT_TRUE(f.InColl(coll, "BETA"));
    EXPECT_FALSE(f.InColl(coll, "gamma"));
    EXPECT_TRUE(f.isCollection(coll));
    EXPECT_FALSE(f.isCollection(3));

    coFunctions local;
    EXPECT_TRUE(local.isCommandLineEmpty());
    // The line splits on spaces and commas, and quotes keep words together: "/a", "file.his" and
    // "two words" make 3 entries.
    local.setCommandLine("  /a file.his,  \"two words\" ");
    EXPECT_FALSE(local.isCommandLineEmpty());
    auto cl = local.CommandLine();
    ASSERT_EQ(cl->Count(-1), 3);
    EXPECT_EQ(cl->Value1D(2).toString(), "two words");
    EXPECT_EQ(local.CommandLine(), cl);  // built once
    int pumped = 0;
    // The pump is called once for each count given to DoEventsX. It is cleared afterwards so other
    // tests run without it.
    coFunctions::setEventPump([&] { ++pumped; });
    local.DoEventsX(3);
    EXPECT_EQ(pumped, 3);
    coFunctions::setEventPump(nullptr);
}

TEST(Registry, StringAndDWordValuesOnTheIniStore) {
    TempFolder dir;
    // XDG_CONFIG_HOME is pointed at a temporary folder, so the registry store file is created
    // there.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    auto key = functions().RegistryHKey(HKEY_CURRENT_USER)->KEY("Software\\Kyd\\Chart");
    auto value = key->Value("Template");
    EXPECT_EQ(value->Text(), "");
    value->setText("Tim");
    EXPECT_EQ(value->Text(), "Tim");
    // The 20 ms sleep makes a rewrite show up as a later write time. Setting "TIM" over "Tim" must
    // not change that time.
    const auto before = std::filesystem::last_write_time(registryStorePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    value->setText("TIM");  // the same text: the store is not touched
    EXPECT_EQ(std::filesystem::last_write_time(registryStorePath()), before);
    // A text value reads as 0 through DWord, and the DWORD value below reads as "" through Text.
    EXPECT_EQ(value->DWord(), 0u);  // of another type
    auto count = key->Value("Count");
    count->setDWord(0xFFFFFFFFu);
    EXPECT_EQ(count->DWord(), 0xFFFFFFFFu);
    EXPECT_EQ(count->Text(), "");
    auto sub = functions().RegistryHKey(HKEY_CURRENT_USER)->KEY("Software\\Kyd\\Chart\\Sub");
    sub->Value("x")->setText("1");
    // Deleting the key also clears values in its subkey "Sub". Values in HKEY_LOCAL_MACHINE are
    // kept apart from those in HKEY_CURRENT_USER.
    functions().RegistryHKey(HKEY_CURRENT_USER)->KEY("Software\\Kyd\\Chart")->Delete();
    EXPECT_EQ(value->Text(), "");
    EXPECT_EQ(sub->Value("x")->Text(), "");
    EXPECT_EQ(functions().RegistryHKey(HKEY_LOCAL_MACHINE)->KEY("Software\\Kyd\\Chart")->Value("Template")->Text(), "");
    EXPECT_EQ(functions().AppPathRegistryKey("Kyd_View")->sectionName(),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kyd_View.exe");
    unsetenv("XDG_CONFIG_HOME");
}

TEST(WindowsSystem, FoldersAndSleep) {
    const auto temp = windowsSystem().TempDir();
    EXPECT_FALSE(temp.empty());
    // TempDir is returned without a trailing '/'.
    EXPECT_NE(temp.back(), '/');
    EXPECT_FALSE(windowsSystem().ModulePath().empty());
    const auto start = std::chrono::steady_clock::now();
    windowsSystem().Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
