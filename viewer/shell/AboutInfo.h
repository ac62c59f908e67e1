// The texts of the about box and the operating-system line used at start-up:
// the four languages of the box, the version line, the processor and memory
// lines. Toolkit-free; frmAbout shows what is composed here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/SystemInfo.h"

namespace kyd::shell {

// The operating-system line, "No version information available" when nothing
// is known. Its characters 9 and 10 never read "95", "98" or "ME".
std::string funOSVersionText();

// Whether an operating-system line belongs to the older family with the small
// list limit: its characters 9 and 10 read "95", "98" or "ME". Never true for
// a line of funOSVersionText.
bool isOlderWindowsFamily(std::string_view osVersionText);

// The fixed texts of one language of the about box.
struct AboutLanguage {
    std::string_view code;           // "US", "NL", "ES", "PL"
    std::string_view captionPrefix;  // "About "
    std::string_view versionWord;    // "Version "
    std::string_view okCaption;      // "&OK"
    std::string_view freeMemoryPrefix;
};

// The language for a code: its first two characters in upper case; English
// for a missing or unknown code.
const AboutLanguage& aboutLanguage(std::string_view languageCode);

// The free-memory prefix of the language the box was last filled in
// ("Free Memory (Physical/Virtual): " before that).
const std::string& freeMemoryPrefix();

// Seconds to show the box, as milliseconds limited to 0 … 60000; 0 (stay
// until closed) when not given or not a number.
int aboutDisplayTime(std::optional<double> seconds);

// What the box describes.
struct AboutFacts {
    std::string exeName;      // "Kyd_View"
    std::string description;  // the program's description
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::optional<float> pltVersion;  // empty when the library is not available
    std::string processor;            // processorText()
    std::string osVersion;            // funOSVersionText()
    std::optional<kyd::platform::MemoryStatus> memory;
};

// The texts of the box.
struct AboutTexts {
    std::string caption;     // the window's title
    std::string program;     // lblAboutProgram
    std::string version;     // lblAboutVersion
    std::string cpuMode;     // lblAboutCPUMode
    std::string memoryFree;  // lblAboutMemFree
    std::string ok;          // cmdAboutOK
};

// Composes the box's texts for a language code; remembers the free-memory prefix.
AboutTexts aboutTexts(std::string_view languageCode, const AboutFacts& facts);

// The running program and system. The library version is read only when the
// library was initialised, and a failure to read it leaves it empty.
AboutFacts currentAboutFacts();

}  // namespace kyd::shell
