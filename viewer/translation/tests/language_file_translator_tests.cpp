// The chart server's texts answered from the language file, and the change of
// language announced to the windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/translation/LanguageFileTranslator.h"
#include "viewer/translation/clsDSSlng.h"

using namespace kyd::translation;

namespace {

// Reuses the QApplication that already exists, or else creates one once; argc and argv are static
// because QApplication keeps referring to them for as long as it lives.
QApplication& application() {
    static int argc = 1;
    static char name[] = "translation_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The header line holds version 1.0, the -99 line gives three language names and the -98 line
// marks all three active. Each entry has a number, a key, then one column per language after Base,
// with CRLF line ends.
const char* const kLanguageFile =
    "-1,\"Version\",\"1.0\"\r\n"
    "-99,3,\"Base\",\"English\",\"Nederlands\"\r\n"
    "-98,3,True,True,True\r\n"
    "1,\"&Template\",\"\",\"&Sjabloon\"\r\n"
    "2,\"%1 (%2 series)\",\"\",\"%1 (%2 reeksen)\"\r\n"
    "3,\"Export\",\"\",\"\"\r\n";

// Each test gets a scripted message service and its own temporary folder, named by process id and
// test name so that parallel runs don't collide. The language file is rewritten before every test.
struct TranslatorFixture : ::testing::Test {
    void SetUp() override {
        boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
        kyd::platform::setMessageService(boxes);
        // Ending the program throws instead of exiting, so a fatal path fails the test rather than
        // killing the runner.
        kyd::base::setProgramTerminator([](int) { throw 1; });
        folder = std::filesystem::temp_directory_path() /
                 ("kyd_lft_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "t.lng").string();
        // Binary mode keeps the CRLF endings byte for byte.
        std::ofstream(path, std::ios::binary) << kLanguageFile;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        kyd::platform::setMessageService(nullptr);
    }
    // The list box has to be set before Load, because Load refuses to run without one; the index
    // picks the language column.
    bool load(clsDSSlng& language, LookupList& list, int index) {
        language.setFile(path);
        language.SetListBox(&list);
        language.setIndex(index);
        return language.Load();
    }

    std::filesystem::path folder;
    std::string path;
    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
};

TEST_F(TranslatorFixture, AnswersChartTextsOnlyAndOnlyWhereTheLanguageHasThem) {
    LookupList list;
    clsDSSlng language;
    ASSERT_TRUE(load(language, list, 2));
    // The translator is built once and checked again after the reload below, where it answers from
    // English, so it reads the language object at each call.
    const LanguageFileTranslator translator(language);
    const struct {
        const char* context;
        const char* source;
        const char* expected;
    } cases[] = {
        {"KydChart", "&Template", "&Sjabloon"},
        {"KydChart", "&TEMPLATE", "&Sjabloon"},  // keys match ignoring case
        {"KydChart", "%1 (%2 series)", "%1 (%2 reeksen)"},
        {"KydChart", "Export", ""},  // the Dutch column is empty
        {"KydChart", "Not in the file", ""},
        {"KydChart", "", ""},
        {"QPushButton", "&Template", ""},  // other contexts belong to other translators
        {"kyd::chartctl::ChartControl", "Export", ""},
        {nullptr, "&Template", ""},
    };
    // An empty answer stands for "no translation"; the context and source are printed so a failing
    // case can be found.
    for (const auto& c : cases)
        EXPECT_EQ(translator.translate(c.context, c.source).toStdString(), c.expected)
            << (c.context ? c.context : "(null)") << " / " << c.source;
    EXPECT_FALSE(translator.isEmpty());

    // English: its column is empty throughout, so the source texts stay.
    ASSERT_TRUE(load(language, list, 1));
    EXPECT_TRUE(translator.translate("KydChart", "&Template").isEmpty());
}

// A window that counts the language changes it is told of.
class Listener : public QWidget {
  public:
    // Counts the LanguageChange events this window has received.
    int changes = 0;

  protected:
    // Qt sends LanguageChange to widgets after a translator is installed; the base class still
    // gets the event.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) ++changes;
        QWidget::changeEvent(event);
    }
};

TEST_F(TranslatorFixture, InstallingAgainTellsEveryWindowTheNewLanguage) {
    application();
    // Static, because languageClass() is program-wide and keeps this pointer after the test ends;
    // a local list would be left dangling.
    static LookupList list;  // the program's language class keeps a pointer to it
    clsDSSlng& language = languageClass();
    ASSERT_TRUE(load(language, list, 2));
    Listener window;
    installLanguageFileTranslator();
    // Processing events lets the language change reach the window before the count is read.
    QApplication::processEvents();
    EXPECT_EQ(QCoreApplication::translate("KydChart", "&Template"), "&Sjabloon");
    // Contexts other than the chart's are passed over, so Qt falls back to the source text.
    EXPECT_EQ(QCoreApplication::translate("QPushButton", "&Template"), "&Template");
    const int before = window.changes;
    // Even the first install has already told the window at least once.
    EXPECT_GE(before, 1);

    // The switch to English: the file is loaded again, then the translator.
    ASSERT_TRUE(load(language, list, 1));
    // The reload alone is not enough: the translator is installed again, and the count must grow.
    installLanguageFileTranslator();
    QApplication::processEvents();
    EXPECT_GT(window.changes, before);
    // The English column is empty, so the source text comes back unchanged.
    EXPECT_EQ(QCoreApplication::translate("KydChart", "&Template"), "&Template");

    ASSERT_TRUE(load(language, list, 2));
    installLanguageFileTranslator();
    EXPECT_EQ(QCoreApplication::translate("KydChart", "&Template"), "&Sjabloon");
}

// The language file that ships with the program: it loads, and no key is
// listed twice (a second entry would never be used).
TEST(ShippedLanguageFile, LoadsWithOneEntryPerKey) {
    // The shipped file lies two folders above the test data folder.
    const auto file =
        std::filesystem::path(KYD_TEST_DATA_DIR).parent_path().parent_path() / "Kyd_View.lng";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    // Matches only entry lines: digits, then a quoted key. The header lines start with a minus
    // sign and are skipped.
    const std::regex entry(R"re(^(\d+),"([^"]*)")re");
    std::set<std::string> keys;
    int expected = 1;
    std::string line;
    while (std::getline(text, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, entry)) continue;
        // Entries must count up from 1 without gaps.
        EXPECT_EQ(std::stoi(m[1]), expected) << "entries are numbered in order: " << line;
        expected = std::stoi(m[1]) + 1;
        std::string key = m[2];
        // Keys are lower-cased before the duplicate check because lookups ignore case, so "Exit"
        // and "EXIT" would clash.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(keys.insert(key).second) << "key listed twice: " << m[2];
    }
    EXPECT_GT(keys.size(), 100u);

    LookupList list;
    clsDSSlng language;
    language.setFile(file.string());
    language.SetListBox(&list);
    language.setIndex(2);
    ASSERT_TRUE(language.Load());
    // A spot check of a real entry; the trailing space is kept in both key and translation.
    EXPECT_EQ(language.TranslateStr("Graph for parameter "), "Grafiek voor parameter ");
}

}  // namespace
