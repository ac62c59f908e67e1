// The chart windows' texts in the user's language. A text set through these
// helpers remembers its base-language key on the object, so that a change of
// language (the toolkit's LanguageChange event) can put every text back in the
// new language with retranslateTree().
#pragma once

#include <QString>

class QAction;
class QObject;
class QWidget;

namespace kyd::chart {

// The text of `key` in the user's language (the key itself when untranslated).
QString trText(const QString& key);

// Sets the object's text (action text, button or label text, group-box title,
// window title of a top-level widget) to trText(key) and remembers the key.
void setTrText(QObject* object, const QString& key);
// The same for the tool tip.
void setTrToolTip(QObject* object, const QString& key);

// Re-applies every remembered key of `root` and the objects below it.
void retranslateTree(QObject* root);

}  // namespace kyd::chart
