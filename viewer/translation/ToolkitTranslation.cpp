// Loading the toolkit's translations for the chosen language.
#include "viewer/translation/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

namespace kyd::translation {

namespace {

// Lowers byte by byte; the unsigned char parameter keeps negative byte values out of std::tolower.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A function-local static that owns the installed translator between calls.
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

std::string toolkitLanguageCode(const std::string& languageName) {
    // Names as language files write them, in their own language and in English.
    static const std::pair<const char*, const char*> kCodes[] = {
        {"nederlands", "nl"}, {"dutch", "nl"},     {"deutsch", "de"},   {"german", "de"},
        {"français", "fr"},   {"francais", "fr"},  {"french", "fr"},    {"español", "es"},
        {"espanol", "es"},    {"spanish", "es"},   {"italiano", "it"},  {"italian", "it"},
        {"polski", "pl"},     {"polish", "pl"},    {"português", "pt"}, {"portuguese", "pt"},
        {"dansk", "da"},      {"danish", "da"},    {"svenska", "sv"},   {"swedish", "sv"},
        {"norsk", "nb"},      {"norwegian", "nb"}, {"suomi", "fi"},     {"finnish", "fi"},
        {"čeština", "cs"},    {"czech", "cs"},     {"magyar", "hu"},    {"hungarian", "hu"},
    };
    // Lowered, then trimmed of spaces only: "  Deutsch " becomes "deutsch" and gives "de". An
    // all-space name becomes empty, since find_last_not_of then returns npos and npos + 1 is 0.
    std::string name = lowered(languageName);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    // No entry exists for English, so it falls through to "".
    for (const auto& [known, code] : kCodes)
        if (name == known) return code;
    return {};
}

bool setToolkitLanguage(const std::string& languageName) {
    // The old translator is removed before the new one is tried, so any failure below leaves the
    // toolkit in English.
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const std::string code = toolkitLanguageCode(languageName);
    if (code.empty()) return false;
    auto translator = std::make_unique<QTranslator>();
    // For "de" this loads "qtbase_de" (QTranslator adds ".qm") from Qt's translations directory.
    if (!translator->load(QString::fromStdString("qtbase_" + code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Installed only after a successful load; the static keeps it alive for as long as it is
    // installed.
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

}  // namespace kyd::translation
