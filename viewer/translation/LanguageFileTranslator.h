// The chart server's texts in the language of the user interface. The chart
// windows ask the toolkit for their texts in the context "KydChart"; this
// translator answers them from the program's language file, so that the chart
// windows speak the language the user chose and follow a change of it.
#pragma once

#include <QTranslator>

namespace kyd::translation {

class clsDSSlng;

class LanguageFileTranslator : public QTranslator {
  public:
    // Answers from `language` (the program's language class unless given).
    explicit LanguageFileTranslator(const clsDSSlng& language, QObject* parent = nullptr);
    explicit LanguageFileTranslator(QObject* parent = nullptr);

    // The text of `sourceText` in the chosen language for the context
    // "KydChart"; empty (the toolkit keeps the source text) for other contexts,
    // for texts the language file does not know and where it leaves the
    // language's column empty.
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    // Never empty: installing and removing it tells every window that the
    // language changed.
    bool isEmpty() const override { return false; }

  private:
    const clsDSSlng& language_;
};

// The context of the chart server's texts.
inline constexpr const char* kChartTextContext = "KydChart";

// Installs the program's translator of the chart texts, removing it first when
// it is installed: every window then receives QEvent::LanguageChange and puts
// its texts in the language now loaded. Call it once the language file is
// loaded and after every change of language.
void installLanguageFileTranslator();

}  // namespace kyd::translation
