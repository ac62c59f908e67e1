// Loading the I/O library and the module operations around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "PltTestSupport.h"
#include "platform/messages/MessageService.h"
#include "viewer/plt/PltHooks.h"

using namespace kyd::plt;
using namespace kyd::plt::test;
using kyd::platform::MsgIcon;
using kyd::platform::ScriptedMessageService;

namespace {

// Installs a scripted message service and plt hooks for one test.
class HookScope {
  public:
    // The constructor copies the current hooks before the test changes them. It then installs a
    // new scripted service, so every message box shown during the test is recorded for checking.
    HookScope() : saved_(pltHooks()), service_(std::make_shared<ScriptedMessageService>()) {
        kyd::platform::setMessageService(service_);
    }
    // Putting the saved hooks back undoes any programTitle, translate, debugPrint or debugOn hooks
    // the test set. The message service is set to null, not to the one in place before.
    ~HookScope() {
        pltHooks() = saved_;
        kyd::platform::setMessageService(nullptr);
    }
    ScriptedMessageService& service() { return *service_; }

  private:
    PltHooks saved_;
    std::shared_ptr<ScriptedMessageService> service_;
};

}  // namespace

using PltLibrary = PltFixture;

// The fixture has already loaded the library from KYD_BIN_DIR. Loading again from the empty
// scratch folder must fail with exactly one critical, foreground box that names the full library
// path. The current folder must stay as it was, and the earlier library must still answer.
TEST_F(PltLibrary, MissingLibraryIsReportedAndInitialisationFails) {
    HookScope scope;
    pltHooks().programTitle = "Kyd_View test";
    // The current folder is captured so the test can show that a failed load does not leave it
    // changed.
    const auto before = std::filesystem::current_path();

    EXPECT_FALSE(InitLibrary(folder_.string(), ""));

    ASSERT_EQ(scope.service().shown().size(), 1u);
    const auto& box = scope.service().shown()[0];
    EXPECT_EQ(box.text, "The TarvoIO library (" + folder_.string() +
                            "/libzevozuv.so) was not found. Please re-install Kyd_View first. "
                            "Kyd_View will terminate.");
    EXPECT_EQ(box.title, "Kyd_View test");
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_TRUE(box.foreground);
    EXPECT_EQ(std::filesystem::current_path(), before);
    // The library loaded before stays in use.
    EXPECT_EQ(MaxParLen(), 20);
}

// The translate hook returns a text with a %1 placeholder for the English message, so the path
// must be filled in after translation. The folder is given with a trailing slash, yet the expected
// path has a single slash before the library name.
TEST_F(PltLibrary, MissingLibraryMessageIsTranslatedBeforeItIsFilled) {
    HookScope scope;
    pltHooks().translate = [](const std::string& text) {
        return text.rfind("The TarvoIO library", 0) == 0 ? std::string("Bibliothek %1 fehlt.")
                                                         : text;
    };
    EXPECT_FALSE(InitLibrary(folder_.string() + "/", ""));
    ASSERT_EQ(scope.service().shown().size(), 1u);
    EXPECT_EQ(scope.service().shown()[0].text,
              "Bibliothek " + folder_.string() + "/libzevozuv.so fehlt.");
}

// A file that exists but cannot be loaded as a library gives the same single message box as a
// missing one.
TEST_F(PltLibrary, UnloadableLibraryIsReportedLikeAMissingOne) {
    HookScope scope;
    { std::ofstream(path("libzevozuv.so")) << "not a library"; }
    EXPECT_FALSE(InitLibrary(folder_.string(), ""));
    EXPECT_EQ(scope.service().shown().size(), 1u);
}

// debugOn is asked on each InitLibrary call. When it is off, nothing is written. When it is on,
// three lines are written: the folder, the full library path and the handle line. The handle value
// varies, so only the prefix of that line is checked.
TEST_F(PltLibrary, InitialisationWritesDebugLinesOnlyWhenDebugIsOn) {
    HookScope scope;
    std::vector<std::string> lines;
    bool debug = false;
    pltHooks().debugPrint = [&](const std::string& line) { lines.push_back(line); };
    pltHooks().debugOn = [&] { return debug; };

    ASSERT_TRUE(InitLibrary(KYD_BIN_DIR, ""));
    EXPECT_TRUE(lines.empty());

    debug = true;
    ASSERT_TRUE(InitLibrary(KYD_BIN_DIR, ""));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("Init TarvoIO. DLL path '") + KYD_BIN_DIR + "'");
    EXPECT_EQ(lines[1], std::string("              Library '") + KYD_BIN_DIR + "/libzevozuv.so'");
    EXPECT_EQ(lines[2].rfind("              Return handle ", 0), 0u);
    EXPECT_TRUE(scope.service().shown().empty());
    EXPECT_TRUE(LibraryInitialised());
}

// A relative folder name is resolved against the current folder: from the parent of KYD_BIN_DIR,
// its last component alone is enough to load the library. The folder is put back before anything
// is checked, so later tests do not run from the parent folder.
TEST_F(PltLibrary, RelativeFolderIsTakenFromTheCurrentFolder) {
    const auto before = std::filesystem::current_path();
    const std::filesystem::path bin(KYD_BIN_DIR);
    std::filesystem::current_path(bin.parent_path());
    const bool loaded = InitLibrary(bin.filename().string(), "");
    const auto after = std::filesystem::current_path();
    std::filesystem::current_path(before);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(after, bin.parent_path());
}

// The expected numbers are those reported by the library in KYD_BIN_DIR. The version is compared
// as a float.
TEST_F(PltLibrary, ReportsVersionAndWidths) {
    EXPECT_FLOAT_EQ(LibraryVersion(), 1.07f);
    EXPECT_EQ(MaxParLen(), 20);
    EXPECT_EQ(MaxLocLen(), 20);
    EXPECT_EQ(HisRunIdSize(), 40);
    EXPECT_EQ(MaxDescrLen(), 60);
}

// Opening a missing file returns an empty result whether RaiseErrors is on or off. In both cases
// the error is still recorded as code 10, with a message naming the file.
TEST_F(PltLibrary, OpeningAMissingFileGivesNothingAndRaisesNothing) {
    for (bool raise : {false, true}) {
        RaiseErrorsScope scope(raise);
        EXPECT_FALSE(OpenDataSet(path("missing.his"), 1));
        EXPECT_EQ(LastErrorCode(), 10);
        EXPECT_NE(LastErrorMessage().find("missing.his"), std::string::npos);
    }
}

// The sample file has three time steps, so the fourth read fails with code 21. With raising off,
// the call returns quietly and only sets the last error. With raising on, a TvoError carries the
// same number, source "TVO" and the library message, followed by the class module and sub name,
// each after CR LF.
TEST_F(PltLibrary, LibraryFailuresAreRaisedOnlyWhenAskedFor) {
    const std::string file = writeSampleHis();
    auto ds = OpenDataSet(file, 1);
    ASSERT_TRUE(ds);
    for (int t = 0; t < 3; ++t) ds->GetNextFloats();

    {
        RaiseErrorsScope scope(false);
        EXPECT_NO_THROW(ds->GetNextFloats());
        EXPECT_EQ(LastErrorCode(), 21);
    }
    RaiseErrorsScope scope(true);
    try {
        ds->GetNextFloats();
        ADD_FAILURE() << "reading past the last time step raised nothing";
    } catch (const TvoError& e) {
        EXPECT_EQ(e.number(), 21);
        EXPECT_EQ(e.source(), "TVO");
        EXPECT_EQ(e.description(),
                  LastErrorMessage() + "\r\nClass Module: TVOPLTDataSet\r\nSub: GetNextFloats");
    }
}

// A file cannot be created in a folder that does not exist. With raising off, CreateHisFile
// returns empty and sets a nonzero code. With raising on, CreateMapFile raises, and its own name
// appears as the Sub in the description.
TEST_F(PltLibrary, CreateFailuresNameTheCreateOperation) {
    const std::string file = path("no/such/folder/new.his");
    {
        RaiseErrorsScope scope(false);
        EXPECT_FALSE(CreateHisFile(file, StringArray(1, {"P"}), IntArray(1, {1}),
                                   StringArray(1, {"L"}), kStart, kStart + 1, "", "", "", 1));
        EXPECT_NE(LastErrorCode(), 0);
    }
    RaiseErrorsScope scope(true);
    try {
        CreateMapFile(file, StringArray(1, {"P"}), 2, kStart, kStart + 1, "id", "", "", 1);
        ADD_FAILURE() << "no error raised";
    } catch (const TvoError& e) {
        EXPECT_NE(e.number(), 0);
        EXPECT_NE(e.description().find("\r\nClass Module: TVOPLTDataSet\r\nSub: CreateMapFile"),
                  std::string::npos);
    }
}

// A directory at the target path cannot be removed before the file is created. With raising on,
// this is error 100 with the path and "is in use." on the next line. With raising off, the result
// is simply empty.
TEST_F(PltLibrary, AFileThatCannotBeRemovedIsInUse) {
    const std::string file = path("busy.his");
    std::filesystem::create_directory(file);  // unlink cannot remove it
    const auto create = [&] {
        return CreateHisFile(file, StringArray(1, {"P"}), IntArray(1, {1}), StringArray(1, {"L"}),
                             kStart, kStart + 1, "", "", "", 1);
    };
    {
        RaiseErrorsScope scope(true);
        expectTvoError([&] { create(); }, 100, file + "\r\nis in use.");
    }
    RaiseErrorsScope scope(false);
    EXPECT_FALSE(create());
}
