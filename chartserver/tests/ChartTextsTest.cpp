// The chart windows in the user's language (offscreen): the template manager,
// the editor, the series list and the button bar take their texts from the
// translators the program installs for "KydChart" and change them with the
// language; every text the windows ask for has a Dutch entry in the program's
// language file; Help opens the chart's own page at its contents or its index.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "WindowFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "chartserver/window/CompanionWindows.h"
#include "chartserver/window/TemplateDialog.h"
#include "common/ini/IniObjects.h"
#include "common/qt/WinHelp.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::chart::test {
namespace {

namespace fs = std::filesystem;

fs::path chartserverFolder() { return fs::path(KYD_TEST_DATA_DIR).parent_path().parent_path(); }

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Dutch column of the program's language file, by key in lower case.
std::map<std::string, std::string> dutchEntries() {
    const auto file = chartserverFolder().parent_path() / "viewer" / "translation" / "Kyd_View.lng";
    std::map<std::string, std::string> table;
    std::stringstream text(readText(file));
    const std::regex entry(R"re(^\d+,"([^"]*)","[^"]*","([^"]*)")re");
    std::string line;
    while (std::getline(text, line)) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) table.emplace(lowered(m[1]), m[2]);
    }
    return table;
}

// Answers "KydChart" texts from a table (keys in lower case) and notes every
// text it is asked for.
class TableTranslator : public QTranslator {
  public:
    explicit TableTranslator(std::map<std::string, std::string> table = {})
        : table_(std::move(table)) {}
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (!context || std::strcmp(context, "KydChart") != 0 || !source) return {};
        asked.insert(source);
        const auto it = table_.find(lowered(source));
        return it == table_.end() ? QString() : QString::fromStdString(it->second);
    }
    bool isEmpty() const override { return false; }
    mutable std::set<std::string> asked;

  private:
    std::map<std::string, std::string> table_;
};

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A translator installed for the lifetime of the object; the windows are told
// of both changes.
class Installed {
  public:
    explicit Installed(QTranslator& translator) : translator_(translator) {
        QCoreApplication::installTranslator(&translator_);
        settle();
    }
    ~Installed() {
        QCoreApplication::removeTranslator(&translator_);
        settle();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

  private:
    QTranslator& translator_;
};

class ChartTextsTest : public ClientChartTest {
  protected:
    TemplateDialogForm& templateManager() {
        auto dialog = std::dynamic_pointer_cast<KydTemplateDialog>(chart_->TemplateDialog());
        EXPECT_TRUE(dialog);
        dialog->Show();
        return *dynamic_cast<KydTemplateDialogObject&>(*dialog).form();
    }
    QDialog& companion(const char* menuItem, const char* name) {
        form().findChild<QAction*>(menuItem)->trigger();
        auto* dialog = form().findChild<QDialog*>(name);
        EXPECT_NE(dialog, nullptr) << name;
        return *dialog;
    }
    // Runs `look` on the chart editor while it is open (it is modal), then closes it.
    void withEditor(const std::function<void(QDialog&)>& look) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (auto* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w);
                    d && d->objectName() == "KydChartEditor" && d->isVisible()) {
                    seen = true;
                    look(*d);
                    d->reject();
                }
        });
        form().handleKey(Qt::Key_Return, Qt::NoModifier);
        EXPECT_TRUE(seen) << "the chart editor did not open";
    }
    static QStringList labels(QWidget& window) {
        QStringList out;
        for (auto* l : window.findChildren<QLabel*>()) out << l->text();
        return out;
    }
    static QString entries(TemplateDialogForm& manager) {
        auto* list = manager.findChild<QListWidget*>("m_TemplatesList");
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out.join(";");
    }
};

TEST_F(ChartTextsTest, WindowsSpeakTheInstalledLanguageAndSwitchBack) {
    auto& manager = templateManager();
    auto* load = manager.findChild<QPushButton*>("m_LoadButton");
    auto* properties = manager.findChild<QGroupBox*>("m_PropertiesFrame");
    auto& seriesList = companion("m_SeriesListMenuItem", "KydSeriesListWindow");
    auto& buttonBar = companion("m_ToolbarMenuItem", "KydButtonBar");
    auto* zoomIn = buttonBar.findChild<QToolButton*>("Zoom in");
    ASSERT_TRUE(load && properties && zoomIn);
    EXPECT_EQ(load->text(), "&Load/Activate");
    EXPECT_TRUE(entries(manager).contains("(Active)"));

    TableTranslator dutch(dutchEntries());
    {
        Installed on(dutch);
        // Windows open before the change of language follow it.
        EXPECT_EQ(manager.windowTitle(), "Sjablonen");
        EXPECT_EQ(properties->title(), "Eigenschappen van het sjabloon");
        EXPECT_EQ(load->text(), "&Laden/activeren");
        EXPECT_EQ(load->toolTip(), "De instellingen van het sjabloon op de grafiek toepassen");
        EXPECT_TRUE(entries(manager).contains("Tim (Actief)")) << entries(manager).toStdString();
        EXPECT_FALSE(entries(manager).contains("(Active)"));
        EXPECT_EQ(seriesList.windowTitle(), "Reeksen");
        EXPECT_EQ(buttonBar.windowTitle(), "Grafiek");
        EXPECT_EQ(zoomIn->text(), "Inzoomen");
        if (const char* dir = std::getenv("KYD_CHART_SHOTS")) {
            manager.grab().save(QString(dir) + "/templates-nl.png");
            buttonBar.grab().save(QString(dir) + "/buttonbar-nl.png");
        }

        // The editor opens in Dutch and changes back while it is open.
        withEditor([&](QDialog& editor) {
            if (const char* dir = std::getenv("KYD_CHART_SHOTS"))
                editor.grab().save(QString(dir) + "/editor-nl.png");
            EXPECT_EQ(editor.windowTitle(), "Grafiekeigenschappen");
            EXPECT_TRUE(labels(editor).contains("Koptekst"));
            EXPECT_TRUE(labels(editor).contains("Lettertype koptekst"));
            EXPECT_EQ(editor.findChild<QComboBox*>("seriesKind")->itemText(0), "Lijn");
            EXPECT_EQ(editor.findChild<QComboBox*>("pointStyle")->itemText(1), "Cirkel");
            QCoreApplication::removeTranslator(&dutch);
            settle();
            EXPECT_EQ(editor.windowTitle(), "Chart properties");
            EXPECT_TRUE(labels(editor).contains("Header"));
            EXPECT_EQ(editor.findChild<QComboBox*>("seriesKind")->itemText(0), "Line");
            EXPECT_EQ(editor.findChild<QComboBox*>("pointStyle")->itemText(1), "Circle");
            QCoreApplication::installTranslator(&dutch);
            settle();
        });
    }
    EXPECT_EQ(manager.windowTitle(), "Templates");
    EXPECT_EQ(load->text(), "&Load/Activate");
    EXPECT_EQ(load->toolTip(), "Apply the settings of template to the chart");
    EXPECT_TRUE(entries(manager).contains("Tim (Active)"));
    EXPECT_EQ(seriesList.windowTitle(), "Series");
    EXPECT_EQ(zoomIn->text(), "Zoom in");
}

// Texts of the windows' code that a window shown in a test need not ask for
// (messages), found in the source text: literal keys of the translating calls.
std::set<std::string> keysInSource() {
    const std::regex call(
        R"re(\b(?:setTr\w*|tr[A-Z]\w*|chartText)\s*\(\s*(?:[^";()]*?,\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::set<std::string> keys;
    for (const char* folder : {"window", "model"}) {
        for (const auto& e : fs::directory_iterator(chartserverFolder() / folder)) {
            if (e.path().extension() != ".cpp") continue;
            const std::string text = readText(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const std::string literals = (*it)[1];
                std::string key;
                for (std::sregex_iterator l(literals.begin(), literals.end(), literal); l != end;
                     ++l)
                    key += (*l)[1];
                key = std::regex_replace(key, std::regex(R"(\\(["\\]))"), "$1");
                keys.insert(key);
            }
        }
    }
    return keys;
}

TEST_F(ChartTextsTest, EveryTextOfTheChartWindowsHasADutchEntry) {
    TableTranslator asked;
    {
        Installed on(asked);
        makeChart();  // a window made while the translator is there
        chart_->ChartWindow()->Show();
        form().refreshMenus();
        templateManager();
        companion("m_SeriesListMenuItem", "KydSeriesListWindow");
        companion("m_ToolbarMenuItem", "KydButtonBar");
        withEditor([](QDialog&) {});
        QTemporaryDir empty;
        openChartHelp(false, empty.path().toStdString());
    }
    std::set<std::string> keys = keysInSource();
    // The scan of the source text finds the keys of the translating calls.
    for (const char* known : {"&Load/Activate", "Rectangle", "Zoom in", "(Active)",
                              "The help file %1 is missing.", "no template document"})
        EXPECT_TRUE(keys.count(known)) << "not found in the source text: " << known;
    EXPECT_TRUE(asked.asked.count("Header font"));  // the editor's labels were asked for
    keys.insert(asked.asked.begin(), asked.asked.end());

    const auto dutch = dutchEntries();
    std::string missing;
    for (const auto& key : keys) {
        const auto it = dutch.find(lowered(key));
        if (it == dutch.end() || it->second.find_first_not_of(' ') == std::string::npos)
            missing += "\n  \"" + key + "\"";
    }
    EXPECT_TRUE(missing.empty()) << "texts without a Dutch entry in Kyd_View.lng:" << missing;
}

TEST(ChartHelp, ContentsAndSearchOpenTheChartsOwnPage) {
    application();
    auto messages = std::make_shared<platform::ScriptedMessageService>();
    platform::setMessageService(messages);
    std::vector<QUrl> opened;
    vitrum::WinHelp::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const fs::path pages = chartserverFolder() / "help";
    for (const char* page : {"KydChart.html", "KydChart-nl.html"}) {
        const std::string html = readText(pages / page);
        EXPECT_NE(html.find("id=\"contents\""), std::string::npos) << page;
        EXPECT_NE(html.find("id=\"index\""), std::string::npos) << page;
    }

    openChartHelp(false, pages.string());
    openChartHelp(true, pages.string());
    ASSERT_EQ(opened.size(), 2u);
    QUrl contents = QUrl::fromLocalFile(QString::fromStdString((pages / "KydChart.html").string()));
    contents.setFragment("contents");
    EXPECT_EQ(opened[0], contents);
    EXPECT_EQ(opened[1].fragment(), "index");
    EXPECT_EQ(opened[1].toLocalFile(), contents.toLocalFile());

    {  // The page of the user's language.
        TableTranslator dutch(
            std::map<std::string, std::string>{{"kydchart.html", "KydChart-nl.html"}});
        Installed on(dutch);
        openChartHelp(false, pages.string());
        ASSERT_EQ(opened.size(), 3u);
        EXPECT_TRUE(opened[2].toLocalFile().endsWith("/KydChart-nl.html"));
    }

    // No page: a message names the file the user is missing; nothing is opened.
    QTemporaryDir empty;
    openChartHelp(true, empty.path().toStdString());
    EXPECT_EQ(opened.size(), 3u);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_NE(messages->shown()[0].text.find(empty.filePath("KydChart.html").toStdString()),
              std::string::npos)
        << messages->shown()[0].text;

    // No browser: a message names the page to open by hand.
    vitrum::WinHelp::setUrlOpener([](const QUrl&) { return false; });
    openChartHelp(false, pages.string());
    ASSERT_EQ(messages->shown().size(), 2u);
    EXPECT_NE(messages->shown()[1].text.find("No web browser"), std::string::npos);
    EXPECT_NE(messages->shown()[1].text.find((pages / "KydChart.html").string()), std::string::npos);

    // The program looks beside itself, where the build puts the pages.
    EXPECT_EQ(chartHelpFile(), platform::programDirectory() + "/KydChart.html");
    for (const char* page : {"KydChart.html", "KydChart-nl.html"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(KYD_BIN_DIR) / page))
            << page << " is not beside the program in " << KYD_BIN_DIR;

    vitrum::WinHelp::setUrlOpener({});
    platform::setMessageService(nullptr);
}

}  // namespace
}  // namespace kyd::chart::test
