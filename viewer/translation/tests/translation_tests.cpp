// Tests of the language file loading and string translation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/messages/MessageService.h"
#include "viewer/shell/EndProgram.h"
#include "viewer/translation/clsDSSlng.h"

using namespace kyd::translation;

namespace {

struct LanguageFixture : ::testing::Test {
    void SetUp() override {
        boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
        kyd::platform::setMessageService(boxes);
        kyd::shell::setProgramTerminator([](int) { throw 1; });
        folder = std::filesystem::temp_directory_path() /
                 ("kyd_lng_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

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
    EXPECT_EQ(lng.TranslateStr("EXIT"), "Exit");        // no translation: the key as written
    EXPECT_EQ(lng.TranslateStr("&Language"), "&Language");  // never used for translation
    EXPECT_EQ(lng.TranslateStr("12"), "12");            // numbers are not looked up
    EXPECT_EQ(lng.TranslateStr(""), "");
    EXPECT_EQ(lng.TranslateStr("Other"), "Other");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(LanguageFixture, LanguageChoiceFallsBack) {
    std::string active = "-98,3,True,False,True\r\n1,\"a\",\"A1\",\"A2\"\r\n";
    ASSERT_TRUE(load(std::string(kHeader) + active, 7));  // beyond the columns: language 1...
    EXPECT_EQ(lng.Index(), 2);                            // ...which is inactive: the first active
    EXPECT_EQ(lng.TranslateStr("a"), "A2");
    ASSERT_TRUE(load(std::string(kHeader) + "1,\"a\",\"A1\",\"A2\"\r\n", 2));  // no active list
    EXPECT_EQ(lng.TranslateStr("a"), "A2");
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
    boxes->script({kyd::platform::MsgResult::Ignore});
    EXPECT_TRUE(load(std::string(kHeader) + "1,\"a\",\"A1\",\"A2\"\n2,\"b\",\"B1\""));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text,
              "Error  62 ( Input past end of file) reading item  4 in LoadLanguage.\n"
              "Source: Kyd_View");
    EXPECT_EQ(lng.TranslateStr("a"), "A1");
}
