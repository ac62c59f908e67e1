// The toolkit's own texts (the buttons and labels of file dialogs and other
// standard windows) in the language of the user interface, from the Qt
// translations installed on the system.
#pragma once

#include <string>

namespace kyd::translation {

// The language code of a language name of the language file ("Nederlands" →
// "nl"); "" for English and for names not known.
std::string toolkitLanguageCode(const std::string& languageName);

// Installs the toolkit's translation for the language (removing the previous
// one); English, unknown names and missing translation files give the
// toolkit's own English texts. True when a translation was installed.
bool setToolkitLanguage(const std::string& languageName);

}  // namespace kyd::translation
