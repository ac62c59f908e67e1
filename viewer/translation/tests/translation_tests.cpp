// Tests of the language file loading and string translation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/translation/clsDSSlng.h"

using namespace kyd::translation;

namespace {

struct LanguageFixture : ::testing::Test {
    void SetUp() override {
        boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
        kyd::platform::setMessageService(boxes);
        kyd::base::setProgramTerminator([](int) { throw 1; });
        folder = std::filesystem::temp_directory_path() /
                 ("kyd_lng_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Each call overwrites t.lng with the given content and loads it again into the same object.
    // Index 0 is out of range and so falls back to the first language.
    bool load(const std::string& content, int index = 0) {
        std::string path = (folder / "t.lng").string();
        std::ofstream(path, std::ios::binary) << content;
        lng.setFile(path);
        lng.SetListBox(&list);
        lng.setIndex(index);
        return lng.Load();
    }

    std::filesystem::path folder;
    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    LookupList list;
    clsDSSlng lng;
};

// Three names are given, but Count reports two: Base is not counted as a language.
const char* const kHeader =
    "-1,\"Version\",\"1.0\"\r\n"
    "-99,3,\"Base\",\"English\",\"Nederlands\"\r\n";

}  // namespace

TEST_F(LanguageFixture, TranslatesIgnoringCase) {
    ASSERT_TRUE(load(std::string(kHeader) +
                     "-98,3,True,True,True\r\n"
                     "1,\"&File\",\"\",\"&Bestand\"\r\n"
                     "2,\"Exit\",\"\",\"\"\r\n"
                     "3,\"&Language\",\"\",\"&Taal\"\r\n"
                     "4,\"12\",\"\",\"twaalf\"\r\n",
                     2));
    EXPECT_EQ(lng.Index(), 2);
    EXPECT_EQ(lng.Count(), 2);
    EXPECT_EQ(lng.Name(2), "Nederlands");
    EXPECT_EQ(lng.TranslateStr("&File"), "&Bestand");
    EXPECT_EQ(lng.TranslateStr("&FILE"), "&Bestand");
    // A match returns the key as written in the file, not in the caller's casing.
    EXPECT_EQ(lng.TranslateStr("EXIT"), "Exit");        // no translation: the key as written
    EXPECT_EQ(lng.TranslateStr("&Language"), "&Language");  // never used for translation
    // Entry 4 exists, yet "12" stays as it is: numeric text bypasses the lookup.
    EXPECT_EQ(lng.TranslateStr("12"), "12");            // numbers are not looked up
    EXPECT_EQ(lng.TranslateStr(""), "");
    EXPECT_EQ(lng.TranslateStr("Other"), "Other");
    // A valid file loads without showing any message.
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(LanguageFixture, LanguageChoiceFallsBack) {
    std::string active = "-98,3,True,False,True\r\n1,\"a\",\"A1\",\"A2\"\r\n";
    ASSERT_TRUE(load(std::string(kHeader) + active, 7));  // beyond the columns: language 1...
    EXPECT_EQ(lng.Index(), 2);                            // ...which is inactive: the first active
    EXPECT_EQ(lng.TranslateStr("a"), "A2");
    // Without a -98 line, every language counts as active, so index 2 is kept.
    ASSERT_TRUE(load(std::string(kHeader) + "1,\"a\",\"A1\",\"A2\"\r\n", 2));  // no active list
    EXPECT_EQ(lng.TranslateStr("a"), "A2");
    // When no language after Base is active, Load fails and the index becomes -1.
    EXPECT_FALSE(load(std::string(kHeader) + "-98,3,True,False,False\r\n1,\"a\",\"A1\",\"A2\"\r\n"));
    EXPECT_EQ(lng.Index(), -1);
}

TEST_F(LanguageFixture, RejectedFiles) {
    struct Case {
        std::string content;
        std::string message;  // "" = silent
    } cases[] = {
        {"-1,\"Version\",\"0.9\"\n-99,2,\"B\",\"E\"\n1,\"a\",\"b\"\n",
         "is not a valid version languagefile!"},
        {"-1,\"Versie\",\"1.0\"\n-99,2,\"B\",\"E\"\n1,\"a\",\"b\"\n", "is not a valid languagefile!"},
        {"-99,0\n", ""},
        {"-99,2,\"B\",\"E\"\n-98,2,True,True\n", ""},  // no entries
        {"garbage without any structure", ""},
    };
    // In every rejected case nothing counts as loaded and text passes through untranslated. Only
    // the files that gave a message are checked for index -1.
    for (const Case& c : cases) {
        boxes->clear();
        EXPECT_FALSE(load(c.content)) << c.content;
        EXPECT_FALSE(lng.loaded());
        EXPECT_EQ(lng.TranslateStr("a"), "a");
        if (c.message.empty()) {
            EXPECT_TRUE(boxes->shown().empty()) << c.content;
        } else {
            EXPECT_EQ(lng.Index(), -1) << c.content;
            ASSERT_EQ(boxes->shown().size(), 1u) << c.content;
            EXPECT_NE(boxes->shown()[0].text.find(c.message), std::string::npos);
        }
    }
}

// The missing file fails silently even though no list box was ever set, so the file is checked
// first. An existing file then gives the list-box message.
TEST_F(LanguageFixture, MissingFileAndMissingListBox) {
    lng.setFile((folder / "none.lng").string());
    EXPECT_FALSE(lng.Load());
    EXPECT_TRUE(boxes->shown().empty());
    std::string path = (folder / "t.lng").string();
    std::ofstream(path) << kHeader << "1,\"a\",\"A1\",\"A2\"\n";
    lng.setFile(path);
    EXPECT_FALSE(lng.Load());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "First assign ListBox (.SetListBox =)");
}

TEST_F(LanguageFixture, TruncatedEntryIsAReadErrorWithChoices) {
    // The read error is answered with Ignore, so Load succeeds and keeps the entries read before
    // the cut.
    boxes->script({kyd::platform::MsgResult::Ignore});
    EXPECT_TRUE(load(std::string(kHeader) + "1,\"a\",\"A1\",\"A2\"\n2,\"b\",\"B1\""));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text,
              "Error  62 ( Input past end of file) reading item  4 in LoadLanguage.\n"
              "Source: Kyd_View");
    // Index 0 falls back to the first language column, hence "A1".
    EXPECT_EQ(lng.TranslateStr("a"), "A1");
}

// Malformed files found by fuzzing: counts beyond what the file holds, lists
// given twice, files cut short. Answered with Ignore, a file gives one message
// at most, and what loads stays within its own lists.
TEST_F(LanguageFixture, HostileFilesGiveOneMessageAtMost) {
    // Builds a language list of 66 names.
    std::string names66 = "-99,66";
    for (int i = 0; i < 66; ++i) names66 += ",\"L" + std::to_string(i) + "\"";
    const std::string pastEnd = "Error  62 ( Input past end of file)";
    struct Case {
        std::string content;
        int count;            // languages loaded; 0: not loaded
        std::string message;  // the start of the one message; "" = silent
    } cases[] = {
        // The second language list replaces the first; the flags belong to it.
        {names66 + "\n-99,2,\"a\",\"b\"\n-98,2,True,True\n1,\"x\",\"y\"\n", 1, ""},
        {"-99,888888888888\n1,\"a\"\n", 0, "File "},
        {"-99,2000000000,\"Base\"\n", 0, "File "},
        {"-99,2,\"B\",\"E\"\n-98,1e300\n1,\"a\",\"b\"\n", 0, "File "},
        {"-99,3,\"Base\"", 0, pastEnd},  // and then no entries
        {"-1,\"Version\"", 0, pastEnd},  // not also "not a valid version"
        {std::string(kHeader) + "1,\"a\"", 2, pastEnd},
        {names66 + "\n1,\"a\",\"b\"", 65, pastEnd},  // 64 fields missing
    };
    for (const Case& c : cases) {
        const std::string what = c.content.substr(0, 40);
        boxes->clear();
        // Each case starts with no messages and enough Ignore answers; the size check below then
        // allows at most one message.
        boxes->script(std::vector<kyd::platform::MsgResult>(5, kyd::platform::MsgResult::Ignore));
        EXPECT_EQ(load(c.content), c.count > 0) << what;
        EXPECT_EQ(lng.Count(), c.count) << what;
        // Queries run past all 66 names, so out-of-range positions must give false and an empty
        // name.
        for (int i = 1; i <= 70; ++i) {
            EXPECT_EQ(lng.Active(i), i <= c.count) << what << " " << i;
            EXPECT_EQ(lng.Name(i).empty(), i > c.count) << what << " " << i;
        }
        ASSERT_EQ(boxes->shown().size(), c.message.empty() ? 0u : 1u) << what;
        if (!c.message.empty()) {
            EXPECT_EQ(boxes->shown()[0].text.rfind(c.message, 0), 0u) << what;
        }
    }
    // The last case stays loaded: its one entry still gives "b" in the first language, although 64
    // fields are missing.
    EXPECT_EQ(lng.TranslateStr("a"), "b");
}
