// Translating windows: their controls' captions, and switching the language
// of all open windows.
#pragma once

#include <string>

class QWidget;

namespace kyd::translation {

// Translates the captions of all controls of a window (menus included). In the
// first pass every control whose caption is a key remembers that key; while
// the language is switched, the remembered keys give the new captions.
void TranslateForm(QWidget* form);

// Switches to another language and re-translates every open window. Refused,
// with a message, when the language file changed since it was loaded.
bool SetLanguage(const std::string& file, int index);

}  // namespace kyd::translation
