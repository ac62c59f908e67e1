// The about box's texts and the operating-system line.
#include "viewer/shell/AboutInfo.h"

#include <array>
#include <cctype>
#include <cmath>
#include <exception>

#include "platform/runtime/NumberFormat.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/translation/clsDSSlng.h"

#ifndef KYD_VERSION_MAJOR
// Version parts the build does not define are 0. In that case the revision is left out of the
// version line.
#define KYD_VERSION_MAJOR 0
#endif
#ifndef KYD_VERSION_MINOR
#define KYD_VERSION_MINOR 0
#endif
#ifndef KYD_VERSION_REVISION
#define KYD_VERSION_REVISION 0
#endif

namespace kyd::shell {

namespace {

using kyd::platform::runtime::formatNumber;

// The first entry, "US", is used for unknown codes. It also supplies the free-memory prefix before
// any box has been filled.
constexpr std::array<AboutLanguage, 4> kLanguages{{
    {"US", "About ", "Version ", "&OK", "Free Memory (Physical/Virtual): "},
    {"NL", "Over ", "Versie ", "&OK", "Vrij geheugen (Fysiek/Virtueel): "},
    {"ES", "Acerca de ", "Versi\u00f3n ", "&Aceptar", "Memoria libre (fys/virt): "},
    {"PL", "O ", "Wersja ", "&OK", "Wolna pami\u0119\u0107 (Physical/Virtual): "},
}};

// A function-local static keeps the most recently chosen prefix between calls. It starts with the
// English prefix, so freeMemoryPrefix works before aboutTexts has run.
std::string& storedFreeMemoryPrefix() {
    static std::string prefix(kLanguages[0].freeMemoryPrefix);
    return prefix;
}

// " (64 bits)" for this build.
std::string bitsText() { return " (" + std::to_string(sizeof(void*) * 8) + " bits)"; }

}  // namespace

std::string funOSVersionText() {
    const std::string text = kyd::platform::osVersionText();
    return text.empty() ? std::string("No version information available") : text;
}

// The family is read from offsets 8 and 9. A line shorter than 10 characters never counts as the
// older family.
bool isOlderWindowsFamily(std::string_view osVersionText) {
    if (osVersionText.size() < 10) return false;
    const std::string_view family = osVersionText.substr(8, 2);
    return family == "95" || family == "98" || family == "ME";
}

// Only the first two characters are compared, upper-cased, so "nl-BE" selects "NL". An empty or
// unknown code gives the first entry.
const AboutLanguage& aboutLanguage(std::string_view languageCode) {
    std::string code;
    for (char c : languageCode.substr(0, 2))
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const AboutLanguage& language : kLanguages)
        if (language.code == code) return language;
    return kLanguages[0];
}

const std::string& freeMemoryPrefix() { return storedFreeMemoryPrefix(); }

// For example, 2.5 seconds gives 2500. Zero, negative or NaN gives 0, and 60 seconds or more gives
// 60000.
int aboutDisplayTime(std::optional<double> seconds) {
    if (!seconds || std::isnan(*seconds)) return 0;
    const double ms = *seconds * 1000.0;
    if (ms <= 0) return 0;
    if (ms >= 60000) return 60000;
    return static_cast<int>(std::lround(ms));
}

AboutTexts aboutTexts(std::string_view languageCode, const AboutFacts& facts) {
    const AboutLanguage& language = aboutLanguage(languageCode);
    // The prefix is stored before the texts are composed, so later calls to freeMemoryPrefix
    // return this language's prefix.
    storedFreeMemoryPrefix() = std::string(language.freeMemoryPrefix);

    AboutTexts texts;
    texts.ok = language.okCaption;
    texts.caption = std::string(language.captionPrefix) + facts.exeName;
    texts.program = facts.description + bitsText();

    texts.version = std::string(language.versionWord) + formatNumber(facts.major, "#0") + "." +
                    formatNumber(facts.minor, "00");
    // The revision is appended only when it is positive. A missing library version is shown as
    // "?".
    if (facts.revision > 0) texts.version += "." + formatNumber(facts.revision, "0000");
    texts.version += " (TarvoIO " +
                     (facts.pltVersion ? formatNumber(*facts.pltVersion, "0.00") : std::string("?")) +
                     ")";

    texts.cpuMode = "CPU: " + facts.processor + "\n" + facts.osVersion;

    texts.memoryFree = freeMemoryPrefix();
    if (facts.memory) {
        using kyd::platform::availableRatio;
        // Each ratio comes from availableRatio on an available/total pair; the second pattern
        // starts with escaped comma and blanks that separate the two. Without a memory status, the
        // line ends in a question mark.
        texts.memoryFree +=
            formatNumber(availableRatio(facts.memory->availablePhysical, facts.memory->totalPhysical),
                         "##0.0 %") +
            formatNumber(availableRatio(facts.memory->availableVirtual, facts.memory->totalVirtual),
                         "\\,\\ \\ ##0.0 %");
    } else {
        texts.memoryFree += "?";
    }
    return texts;
}

// The facts are gathered from the platform each time this is called. The version parts come from
// the build macros.
AboutFacts currentAboutFacts() {
    AboutFacts facts;
    facts.exeName = kyd::platform::programFileName();
    facts.description = kyd::translation::TranslateStr(
        "Kyd_View, viewer and converter of simulation result files");
    facts.major = KYD_VERSION_MAJOR;
    facts.minor = KYD_VERSION_MINOR;
    facts.revision = KYD_VERSION_REVISION;
    // Asking an unloaded library would load it as a side effect; a failing one
    // must not keep the box from showing.
    if (kyd::plt::LibraryInitialised()) {
        try {
            facts.pltVersion = kyd::plt::LibraryVersion();
        } catch (const std::exception&) {
            facts.pltVersion.reset();
        }
    }
    facts.processor = kyd::platform::processorText();
    facts.osVersion = funOSVersionText();
    facts.memory = kyd::platform::memoryStatus();
    return facts;
}

}  // namespace kyd::shell
