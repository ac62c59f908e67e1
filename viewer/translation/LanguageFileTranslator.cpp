// The chart server's texts from the language file.
#include "viewer/translation/LanguageFileTranslator.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstring>

#include "viewer/base/Utilities.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::translation {

// Only a reference is kept: the language object must outlive the translator.
LanguageFileTranslator::LanguageFileTranslator(const clsDSSlng& language, QObject* parent)
    : QTranslator(parent), language_(language) {}

LanguageFileTranslator::LanguageFileTranslator(QObject* parent)
    : LanguageFileTranslator(languageClass(), parent) {}

QString LanguageFileTranslator::translate(const char* context, const char* sourceText, const char*,
                                          int) const {
    // An empty QString tells Qt to try the next translator and finally keep the source text.
    if (!context || !sourceText || std::strcmp(context, kChartTextContext) != 0) return {};
    const int position = language_.findKey(sourceText);
    if (position < 0) return {};
    const std::string text = language_.translationAt(position);
    if (kyd::base::trim(text).empty()) return {};
    return QString::fromStdString(text);
}

// The QPointer becomes null once the application deletes the translator, so a later call creates a
// new one instead of using a dangling pointer.
void installLanguageFileTranslator() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    // Owned by the application, so that it ends before the application does.
    static QPointer<LanguageFileTranslator> installed;
    // Removing and installing again makes Qt send QEvent::LanguageChange even though the same
    // object is reused.
    if (installed)
        QCoreApplication::removeTranslator(installed);
    else
        installed = new LanguageFileTranslator(application);
    QCoreApplication::installTranslator(installed);
}

}  // namespace kyd::translation
