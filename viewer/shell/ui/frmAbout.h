// The about box: the program's description and version, the I/O library's
// version, the processor, the operating system and the free memory, in one of
// four languages; closed by OK or after an optional display time.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "viewer/shell/AboutInfo.h"

namespace kyd::shell {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Fills the box with texts; a display time of 0 ms keeps it open until OK.
    frmAbout(const AboutTexts& texts, int displayTimeMs, QWidget* parent = nullptr);

    QLabel* lblAboutProgram;
    QLabel* lblAboutVersion;
    QLabel* lblAboutCPUMode;
    QLabel* lblAboutMemFree;
    QPushButton* cmdAboutOK;
    QTimer* tmrAbout;

    // Places the box in the middle of the screen it is on (the parent's, else the primary).
    void centreOnScreen();
};

// Fills and shows the about box for a language code ("US", "NL", "ES", "PL";
// English for others). displaySeconds closes it after that time (at most 60 s);
// modal != 0 waits until the box is closed, otherwise it is shown and deletes
// itself when closed. The Help menu passes TranslateStr("US") as code.
void showAbout(QWidget* parent, const std::string& languageCode,
               std::optional<double> displaySeconds = std::nullopt, std::int16_t modal = 1);

}  // namespace kyd::shell
