// Walking a window's controls for translation.
#include "viewer/translation/FormTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "platform/messages/MessageService.h"
#include "viewer/base/Utilities.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::translation {

namespace {

// Dynamic property holding the LookupList position of the key a control's caption matched in the
// first pass.
const char* const kTag = "kydTag";

// The caption of a control, if it has one.
bool captionOf(QObject* object, QString& caption) {
    // The comma expression stores the caption and then yields true.
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return caption = b->text(), true;
    if (auto* l = qobject_cast<QLabel*>(object)) return caption = l->text(), true;
    if (auto* g = qobject_cast<QGroupBox*>(object)) return caption = g->title(), true;
    if (auto* m = qobject_cast<QMenu*>(object)) return caption = m->title(), true;
    if (auto* a = qobject_cast<QAction*>(object)) {
        // An action that opens a submenu is skipped so that the caption is translated only once,
        // through the QMenu.
        if (a->menu()) return false;  // the menu's own title is its caption
        return caption = a->text(), true;
    }
    return false;
}

// Handles the same control types as captionOf; any other object is left unchanged.
void setCaption(QObject* object, const QString& caption) {
    if (auto* b = qobject_cast<QAbstractButton*>(object)) b->setText(caption);
    else if (auto* l = qobject_cast<QLabel*>(object)) l->setText(caption);
    else if (auto* g = qobject_cast<QGroupBox*>(object)) g->setTitle(caption);
    else if (auto* m = qobject_cast<QMenu*>(object)) m->setTitle(caption);
    else if (auto* a = qobject_cast<QAction*>(object)) a->setText(caption);
}

void translateControl(QObject* control) {
    clsDSSlng& lng = languageClass();
    QString caption;
    if (!captionOf(control, caption)) return;
    // While switching languages the current caption is already a translation, so it would not
    // match a key; the position remembered in kTag is used instead. An empty translation falls
    // back to the key text.
    if (lng.retranslating()) {
        QVariant tag = control->property(kTag);
        if (!tag.isValid()) return;
        bool ok = false;
        int position = tag.toInt(&ok);
        if (!ok) return;
        std::string text = lng.translationAt(position);
        if (kyd::base::trim(text).empty()) text = lng.keyAt(position);
        setCaption(control, QString::fromStdString(text));
        return;
    }
    // Blank captions and "-" (menu separators) are skipped. The tag is set even when the
    // translation is empty, so that a later language can still fill the caption.
    std::string key = caption.toStdString();
    std::string trimmed = kyd::base::trim(key);
    if (trimmed.empty() || trimmed == "-") return;
    int position = lng.findKey(key);
    if (position < 0) return;
    std::string translation = lng.translationAt(position);
    if (!kyd::base::trim(translation).empty())
        setCaption(control, QString::fromStdString(translation));
    control->setProperty(kTag, position);
}

}  // namespace

void TranslateForm(QWidget* form) {
    if (!form || !languageClass().loaded()) return;
    // findChildren is recursive and returns every descendant but not the form itself, so the
    // window title is left to the caller.
    for (QObject* child : form->findChildren<QObject*>()) translateControl(child);
}

bool SetLanguage(const std::string& file, int index) {
    clsDSSlng& lng = languageClass();
    // When the language file's time no longer matches the one recorded at load, the stored
    // positions could point to other keys, so the switch is refused.
    if (!lng.fileUnchangedSinceLoad(file)) {
        kyd::platform::showMessage("The language file:\n" + file +
                                       "\nhas been changed.\n\nRestart your application to "
                                       "change mudtLanguage.",
                                   "Error: language file changed",
                                   kyd::platform::MsgIcon::Exclamation);
        return false;
    }
    lng.setFile(file);
    // If Load fails, loaded() is false and each TranslateForm call below returns without changing
    // anything.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lng.setIndex(index);
    lng.Load();
    // The retranslating flag is set only around this loop, so windows opened later get the first,
    // key-matching pass.
    lng.setRetranslating(true);
    for (QWidget* window : QApplication::topLevelWidgets()) TranslateForm(window);
    lng.setRetranslating(false);
    QApplication::restoreOverrideCursor();
    return true;
}

}  // namespace kyd::translation
