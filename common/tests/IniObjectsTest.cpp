// The settings-file objects.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "common/functions/coFunctions.h"
#include "common/ini/IniObjects.h"
#include "common/strings/StringX.h"

using namespace kyd::vitrum;

namespace {
// Reads the file's raw bytes, so the tests can check what each write left on disk.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

TEST(IniObjects, ItemsReadAndWriteThroughTheFile) {
    TempFolder dir;
    const auto path = dir.file("chart.ini");
    write(path, "[Window]\nLeft=12.5\nTop=1e3\nTitle=12 cm\nEmpty=\n");
    auto ini = functions().NewIni(path);
    auto window = ini->Section("window");  // names match without regard to case
    // "1e3" is parsed as 1000, while "12 cm" is kept as text.
    EXPECT_EQ(window->Item("Left")->Value().toDouble(), 12.5);
    EXPECT_EQ(window->Item("Top")->Value().toDouble(), 1000);
    EXPECT_EQ(window->Item("Title")->Value().toString(), "12 cm");
    // An empty value reads as a null Text, the same as a missing item.
    EXPECT_TRUE(window->Item("Empty")->Text().isNull());
    EXPECT_FALSE(window->Item("Empty")->Exists());
    auto missing = window->Item("Width");
    EXPECT_FALSE(missing->Exists());
    EXPECT_TRUE(missing->Text().isNull());
    missing->setText("abc");
    EXPECT_TRUE(missing->Exists());
    // setText writes to the file at once, with no Flush needed.
    EXPECT_NE(contents(path).find("Width=abc"), std::string::npos);
    EXPECT_EQ(window->Item("Width")->StringX()->Value(), "abc");
    missing->setValue(0.5);
    EXPECT_EQ(missing->Text().toString(), "0.5");
    missing->setValue(1e20);
    // Large values are written in exponent form, so 1e20 becomes "1E+20".
    EXPECT_EQ(missing->Text().toString(), "1E+20");
    missing->setText("");
    EXPECT_FALSE(missing->Exists());  // an empty value reads as nothing
    // An item with an empty name writes nothing.
    window->Item("")->setText("ignored");
    EXPECT_EQ(contents(path).find("ignored"), std::string::npos);
    missing->Delete();
    EXPECT_EQ(contents(path).find("Width"), std::string::npos);
    // Another writer's change is seen at once: there is no cached copy.
    write(path, "[Window]\nLeft=99\n");
    EXPECT_EQ(window->Item("Left")->Value().toDouble(), 99);
    EXPECT_EQ(ini->Path(), path);
    EXPECT_TRUE(ini->Section("Nowhere")->Item("x")->Text().isNull());
    EXPECT_TRUE(functions().NewIni(dir.file("missing.ini"))->Sections().empty());
}

TEST(IniObjects, LimitsOfValuesAndNameLists) {
    TempFolder dir;
    const auto path = dir.file("limits.ini");
    std::string text = "[Long]\nValue=" + std::string(300, 'x') + "\n";
    for (int i = 0; i < 120; ++i) text += "[S" + std::to_string(i) + "]\nk=v\n";
    write(path, text);
    auto ini = functions().NewIni(path);
    // Only 254 of the 300 characters are read back.
    EXPECT_EQ(ini->Section("Long")->Item("Value")->Text().toString().size(), 254u);
    auto sections = ini->Sections();
    // The list stops at 100 names, "Long" followed by S0 to S98, so S99 to S119 are not included.
    ASSERT_EQ(sections.size(), 100u);
    EXPECT_EQ(sections[0]->Name(), "Long");
    EXPECT_EQ(sections[99]->Name(), "S98");
    // At most 1000 characters of names.
    std::string many = "[Keys]\n";
    for (int i = 0; i < 60; ++i) many += "key_number_long_" + std::to_string(100 + i) + "=1\n";
    write(path, many);
    auto items = ini->Section("Keys")->Items();
    // 20 characters per name with its zero: 49 whole names and the cut start of a 50th.
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[0]->Name(), "key_number_long_100");
    // The 50th name keeps 18 of its 19 characters: "key_number_long_149" is cut to
    // "key_number_long_14".
    EXPECT_EQ(items[49]->Name(), "key_number_long_14");
}

TEST(IniObjects, WholeSections) {
    TempFolder dir;
    const auto path = dir.file("sections.ini");
    write(path, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    auto ini = functions().NewIni(path);
    auto a = ini->Section("A");
    // The whole section is read as its "key=value" pairs, each followed by a zero byte.
    EXPECT_EQ(a->Value().toString(), std::string("x=1\0y=2\0", 8));
    auto items = a->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->Name(), "y");
    // setValue replaces the whole section, so x and y are gone and p and q take their place.
    a->setValue(std::string("p=7\0q=8", 7));
    EXPECT_EQ(a->Item("p")->Value().toDouble(), 7);
    EXPECT_FALSE(a->Item("x")->Exists());
    // Deleting the section removes its items too, while section B is kept.
    a->Delete();
    EXPECT_FALSE(a->Exists());
    EXPECT_FALSE(a->Item("q")->Exists());
    EXPECT_TRUE(ini->Section("B")->Exists());
    // An empty section name gives a null value.
    EXPECT_TRUE(ini->Section("")->Value().isNull());
    auto fresh = ini->Section("New");
    fresh->setValue(std::string("k=v", 3));
    EXPECT_TRUE(fresh->Exists());
    ini->Flush();
}
