// The file object.
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "common/files/File.h"
#include "common/files/FileOperations.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/StringX.h"
#include "platform/com/ComError.h"

using namespace kyd::vitrum;

// Each case is split into folder, name with extension, bare name and extension. The extension is
// taken after the last dot, so "run.tar.gz" gives the name "run.tar" and the extension "gz". Both
// '\\' and '/' split folders. A path with no folder gives an empty Dir path. Surrounding spaces
// are trimmed, and an empty path gives four empty parts.
TEST(File, PathParts) {
    // The path of each case is also streamed into every failed expectation, so a failure names the
    // case that broke.
    struct Case {
        const char* path;
        const char* dir;
        const char* nameWithExt;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\data\\run.his", "C:\\data", "run.his", "run", "his"},
        {"/home/user/run.map", "/home/user", "run.map", "run", "map"},
        {"run.tar.gz", "", "run.tar.gz", "run.tar", "gz"},
        {"folder/README", "folder", "README", "README", ""},
        {"  padded.txt  ", "", "padded.txt", "padded", "txt"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        File f(c.path);
        EXPECT_EQ(f.Dir()->Path(), c.dir) << c.path;
        EXPECT_EQ(f.NameWithExt(), c.nameWithExt) << c.path;
        EXPECT_EQ(f.Name(), c.name) << c.path;
        EXPECT_EQ(f.Ext(), c.ext) << c.path;
    }
    // Each setter replaces one part and Path is rebuilt from the others. So "C:\data\run.his"
    // becomes "C:\data\run.map" after setExt, and then "C:\data\model.map" after setName.
    // setNameWithExt trims spaces as the constructor does. After setDir("/tmp") the folder is
    // joined to the name with '/'.
    File f("C:\\data\\run.his");
    f.setExt("map");
    EXPECT_EQ(f.Path(), "C:\\data\\run.map");
    f.setName("model");
    EXPECT_EQ(f.Path(), "C:\\data\\model.map");
    f.setNameWithExt(" other.txt ");
    EXPECT_EQ(f.Path(), "C:\\data\\other.txt");
    f.setDir("/tmp");
    EXPECT_EQ(f.Path(), "/tmp/other.txt");
    File bare("run");
    bare.setExt("his");
    EXPECT_EQ(bare.Path(), "run.his");  // no separator before a name without folder
    EXPECT_EQ(File("/a/b").Files()->Path(), "/a/b/*.*");
    EXPECT_FALSE(File("").Exists());
    // Underscores and dashes pass Valid, while parentheses fail it.
    EXPECT_TRUE(File("/data/run_1-a.his").Valid());
    EXPECT_FALSE(File("/data/run(1).his").Valid());
}

// Nested folders of a protected folder count only when listed: "/usr/lib" is protected but
// "/usr/share/doc" and "D:\Windows\Temp" are not. Doubled slashes, "..", a trailing separator and
// a lower-case drive letter still match.
TEST(File, ProtectedFolders) {
    // Only the check itself is run on system folders: nothing here may delete them.
    struct Case {
        const char* path;
        bool isProtected;
    } cases[] = {
        {"/", true},          {"/usr", true},      {"/etc/", true},        {"/var", true},
        {"/usr/../bin", true}, {"/bin", true},     {"/lib", true},         {"/usr/lib", true},
        {"//usr//", true},    {"D:\\Windows", true}, {"c:\\", true},       {"C:\\Program Files", true},
        {"/usr/share/doc", false}, {"/tmp/some/file", false}, {"D:\\Windows\\Temp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kyd::vitrum::isProtectedPath(c.path), c.isProtected) << c.path;
}

// HOME is pointed at a fresh temporary folder, so the refusal is tested on a folder that is safe
// to lose. Delete must throw ComError number 100 and leave the folder in place. The old HOME is
// put back afterwards, or unset if there was none, so later tests see the same environment.
TEST(File, DeleteRefusesTheHomeFolder) {
    TempFolder home;
    const char* saved = std::getenv("HOME");
    // The value is copied before setenv, because setenv may overwrite the string that getenv
    // returned.
    const std::string savedHome = saved ? saved : "";
    setenv("HOME", home.path().c_str(), 1);
    auto f = std::make_shared<File>(home.path().string());
    try {
        f->Delete();
        ADD_FAILURE() << "the home folder was not refused";
    } catch (const kyd::com::ComError& e) {
        EXPECT_EQ(e.number(), 100);
    }
    EXPECT_TRUE(std::filesystem::exists(home.path()));
    if (saved)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(File, QuestionsAndOperations) {
    TempFolder dir;
    auto nested = std::make_shared<File>(dir.file("a/b/c"));
    // CreateDir also creates the missing parents "a" and "a/b".
    nested->CreateDir();
    EXPECT_TRUE(nested->Exists());
    // The expected Attrib value is 16 for a folder here and 32 for the plain file below.
    EXPECT_EQ(nested->Attrib(), 16);
    EXPECT_TRUE(nested->isDir());
    EXPECT_TRUE(nested->File_()->Path().empty());  // a folder gives an empty File

    auto f = std::make_shared<File>(dir.file("a/run.txt"));
    f->setText("line 1\nline 2\n");
    EXPECT_EQ(f->Size(), 14);
    EXPECT_EQ(f->Attrib(), 32);
    EXPECT_FALSE(f->isInUse());
    EXPECT_GT(f->DateTime()->Year(), 2000);
    f->setIsReadOnly(true);
    EXPECT_TRUE(f->isReadOnly() || geteuid() == 0);  // root may write anything
    f->setIsReadOnly(false);
    EXPECT_FALSE(f->isReadOnly());

    f->CopyTo(dir.file("a/copy.txt"));
    EXPECT_TRUE(File(dir.file("a/copy.txt")).Exists());
    // "ab" has only 2 characters, so this copy is skipped; only the next copy puts a file into
    // "a/b".
    f->CopyTo("ab");  // destinations shorter than 3 characters are ignored
    f->CopyTo(dir.file("a/b"));  // into a folder
    EXPECT_TRUE(File(dir.file("a/b/run.txt")).Exists());
    auto renamed = std::make_shared<File>(dir.file("a/copy.txt"));
    renamed->RenameTo("renamed.txt");  // stays in its folder
    EXPECT_TRUE(File(dir.file("a/renamed.txt")).Exists());
    EXPECT_FALSE(File(dir.file("a/copy.txt")).Exists());
    auto moved = std::make_shared<File>(dir.file("a/renamed.txt"));
    moved->MoveTo(dir.file("moved.txt"));
    EXPECT_TRUE(File(dir.file("moved.txt")).Exists());

    // At this point "a" holds only run.txt and the folder b, because copy.txt was renamed and then
    // moved out. The upper-case pattern "*.TXT" still matches run.txt.
    auto pattern = std::make_shared<File>(dir.file("a"));
    auto files = pattern->Files("*.TXT")->FileCollection();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->NameWithExt(), "run.txt");
    EXPECT_EQ(pattern->Files()->MostRecentFile()->Path().empty(), false);
    std::make_shared<File>(dir.file("a/b/*.txt"))->Delete();  // a pattern is no existing file
    EXPECT_TRUE(File(dir.file("a/b/run.txt")).Exists());
    std::make_shared<File>(dir.file("a/b/run.txt"))->Delete();
    EXPECT_FALSE(File(dir.file("a/b/run.txt")).Exists());

    // A File made without a path gets a new, empty file from CreateTemp.
    auto temp = std::make_shared<File>();
    temp->CreateTemp();
    EXPECT_TRUE(temp->Exists());
    EXPECT_EQ(temp->Size(), 0);
    temp->Delete();
    EXPECT_FALSE(temp->Exists());
}

TEST(File, TextAndLineCursor) {
    TempFolder dir;
    auto f = std::make_shared<File>(dir.file("new/lines.txt"));
    // A path whose folder does not exist reads as empty text and is already at end of file.
    EXPECT_EQ(f->Text(), "");
    EXPECT_TRUE(f->EOF_());
    // Both "\r\n" and "\n" end a line, and the last line "third" is read even though it has no
    // line end.
    f->setText("first\r\nsecond\nthird");
    EXPECT_EQ(f->FirstLine(), "first");
    std::vector<std::string> read;
    f->MoveFirst();
    while (!f->EOF_()) read.push_back(f->LineAtCursor(true)->Value());
    EXPECT_EQ(read, (std::vector<std::string>{"first", "second", "third"}));
    f->setIndex(1);  // backwards: reopened from the start
    EXPECT_EQ(f->LineAtCursor()->Value(), "second");
    f->CloseFile();
    // AppendLine ends "third" with "\n" before adding "fourth\n", and leaves the earlier "\r\n" as
    // written.
    f->AppendLine("fourth");
    EXPECT_EQ(f->Text(), "first\r\nsecond\nthird\nfourth\n");

    auto w = std::make_shared<File>(dir.file("written.txt"));
    w->MoveFirst();
    // On a file that does not exist yet, each setValue through the advancing cursor writes one
    // line. CloseFile then gives "a\nb\n".
    w->LineAtCursor(true)->setValue("a");
    w->LineAtCursor(true)->setValue("b");
    w->CloseFile();
    EXPECT_EQ(w->Text(), "a\nb\n");
    // Text outside the code page survives a round trip; code-page files read as such.
    w->setText("\xce\xb1\xce\xb2");
    EXPECT_EQ(w->Text(), "\xce\xb1\xce\xb2");
    std::ofstream(dir.file("cp.txt"), std::ios::binary) << "caf\xe9";
    EXPECT_EQ(File(dir.file("cp.txt")).Text(), "caf\xc3\xa9");

    auto b = std::make_shared<File>(dir.file("cp.txt"));
    b->OpenBinaryInputFile();
    // Index 2 lies inside the 4 bytes of cp.txt, so the file is not at its end.
    b->setIndex(2);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_FALSE(b->EOF_());
    b->CloseFile();
    EXPECT_FALSE(b->isOpen());
    // A File that was created later must not report the same Handle as the closed one.
    const auto h1 = b->Handle();
    auto other = std::make_shared<File>();
    EXPECT_NE(other->Handle(), h1);
}

TEST(File, DialogsWithoutAWindowingLibraryCountAsCancelled) {
    File f("/data/run.his");
    // No dialog hook is installed here, so the open dialog counts as cancelled and the path is
    // left unchanged.
    EXPECT_FALSE(f.ShowOpenDialog());
    EXPECT_EQ(f.Path(), "/data/run.his");
    std::string filterSeen;
    // The hook receives a filter built from the extension of the current path ("*.his|*.his"), and
    // the path it returns becomes Path. It is cleared afterwards so that other tests run without a
    // dialog.
    File::setFileDialog([&](bool, std::int32_t, const std::string& filter, const std::string&, const std::string&) {
        filterSeen = filter;
        return std::optional<std::string>("/data/chosen.his");
    });
    EXPECT_TRUE(f.ShowSaveAsDialog());
    EXPECT_EQ(filterSeen, "*.his|*.his");
    EXPECT_EQ(f.Path(), "/data/chosen.his");
    File::setFileDialog(nullptr);
}
