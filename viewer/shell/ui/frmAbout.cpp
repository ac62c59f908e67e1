// The about box.
#include "viewer/shell/ui/frmAbout.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kyd::shell {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Plain-text format keeps the texts from being read as rich text, and selectable labels let the
// user copy them.
QLabel* makeLabel(QWidget* parent, const char* name, const std::string& text) {
    auto* label = new QLabel(q(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The hourglass while the box is filled.
struct BusyCursor {
    // Copying is deleted so each override is restored exactly once, by the destructor.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

frmAbout::frmAbout(const AboutTexts& texts, int displayTimeMs, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(q(texts.caption));

    lblAboutProgram = makeLabel(this, "lblAboutProgram", texts.program);
    QFont bold = lblAboutProgram->font();
    bold.setBold(true);
    lblAboutProgram->setFont(bold);
    lblAboutVersion = makeLabel(this, "lblAboutVersion", texts.version);
    lblAboutCPUMode = makeLabel(this, "lblAboutCPUMode", texts.cpuMode);
    lblAboutCPUMode->setWordWrap(true);
    lblAboutMemFree = makeLabel(this, "lblAboutMemFree", texts.memoryFree);

    cmdAboutOK = new QPushButton(q(texts.ok), this);
    cmdAboutOK->setObjectName("cmdAboutOK");
    cmdAboutOK->setDefault(true);
    connect(cmdAboutOK, &QPushButton::clicked, this, &QDialog::accept);

    // The timer is parented to the box, so it is deleted with it; when it fires, it closes the box
    // as if OK were pressed.
    tmrAbout = new QTimer(this);
    tmrAbout->setObjectName("tmrAbout");
    tmrAbout->setSingleShot(true);
    tmrAbout->setInterval(displayTimeMs);
    connect(tmrAbout, &QTimer::timeout, this, &QDialog::accept);
    // An interval of 0 would fire at once: such a box stays until OK is pressed.
    if (displayTimeMs > 0) tmrAbout->start();

    auto* icon = new QLabel(this);
    icon->setObjectName("picAbout");
    QIcon appIcon = QApplication::windowIcon();
    // Without an application icon, the style's information icon is shown.
    if (appIcon.isNull()) appIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon->setPixmap(appIcon.pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->addWidget(lblAboutProgram);
    lines->addWidget(lblAboutVersion);
    lines->addSpacing(12);
    lines->addWidget(lblAboutCPUMode);
    lines->addWidget(lblAboutMemFree);

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(lines, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAboutOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // SetFixedSize sizes the box to its contents and keeps the user from resizing it; the minimum
    // width still applies.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);
}

void frmAbout::centreOnScreen() {
    // adjustSize comes first so width() and height() are final before centring. For a 1920x1080
    // screen at 0,0 and a 420x200 box, the box moves to 750,440.
    adjustSize();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen found, the box stays where it is.
    if (!screen) return;
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void showAbout(QWidget* parent, const std::string& languageCode, std::optional<double> displaySeconds,
               std::int16_t modal) {
    frmAbout* box = nullptr;
    {
        BusyCursor busy;
        const AboutTexts texts = aboutTexts(languageCode, currentAboutFacts());
        box = new frmAbout(texts, aboutDisplayTime(displaySeconds), parent);
        // WA_DeleteOnClose makes the box free itself when closed, modal or not, so nothing here
        // deletes it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->centreOnScreen();
    }
    if (modal != 0) {
        box->exec();
    } else {
        box->show();
    }
}

}  // namespace kyd::shell
