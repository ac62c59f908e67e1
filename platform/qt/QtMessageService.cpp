// Message boxes on QMessageBox.
#include "platform/qt/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kyd::platform {

namespace {
// Maps the toolkit-neutral icon to QMessageBox's icons; Exclamation is shown as Warning. None, and
// any value outside the listed cases, gives no icon.
QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The untranslated caption of an answer button, also used as the key passed to translate_. In Qt,
// & marks the next letter as the keyboard mnemonic.
const char* baseText(MsgResult r) {
    switch (r) {
        case MsgResult::OK: return "OK";
        case MsgResult::Cancel: return "Cancel";
        case MsgResult::Abort: return "&Abort";
        case MsgResult::Retry: return "&Retry";
        case MsgResult::Ignore: return "&Ignore";
        case MsgResult::Yes: return "&Yes";
        case MsgResult::No: return "&No";
    }
    return "OK";
}

// The role lets Qt place the button by platform convention: OK/Yes accept, Cancel/No reject, and
// Abort, Retry and Ignore are plain actions.
QMessageBox::ButtonRole roleOf(MsgResult r) {
    switch (r) {
        case MsgResult::OK:
        case MsgResult::Yes: return QMessageBox::AcceptRole;
        case MsgResult::Cancel:
        case MsgResult::No: return QMessageBox::RejectRole;
        default: return QMessageBox::ActionRole;
    }
}
}  // namespace

QtMessageService::QtMessageService(std::function<std::string(const std::string&)> translate,
                                   std::function<void(const std::string&, int)> openHelp)
    : translate_(std::move(translate)), openHelp_(std::move(openHelp)) {}

// Each pass of the loop builds a fresh box, runs it modally and maps the clicked button back to
// its MsgResult. The loop repeats only when the Help button ended the box. When the clicked button
// is none of the answer buttons, defaultAnswer(request) decides the result.
MsgResult QtMessageService::show(const MessageRequest& request) {
    for (;;) {
        // The active window becomes the parent, so the box is modal to it and placed over it; with
        // no active window the box has no parent.
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(iconOf(request.icon));
        box.setWindowTitle(QString::fromStdString(request.title));
        box.setText(QString::fromStdString(request.text));
        if (request.rightAlign)
            box.setStyleSheet("QLabel{qproperty-alignment: 'AlignRight|AlignVCenter';}");
        // Pairs each added button with its answer so the clicked pointer maps back to a result.
        // Entries follow buttonsOf order, which is also the order request.defaultButton indexes.
        std::vector<std::pair<QAbstractButton*, MsgResult>> buttons;
        auto set = buttonsOf(request.buttons);
        for (MsgResult r : set) {
            // With no translate function, the base text is used as it is, including its & mnemonic
            // mark.
            std::string text = translate_ ? translate_(baseText(r)) : baseText(r);
            QPushButton* b = box.addButton(QString::fromStdString(text), roleOf(r));
            buttons.emplace_back(b, r);
        }
        QAbstractButton* help = nullptr;
        if (request.helpButton) {
            std::string text = translate_ ? translate_("Help") : "Help";
            help = box.addButton(QString::fromStdString(text), QMessageBox::HelpRole);
            // Help opens the help and leaves the box open where it is.
            QObject::disconnect(help, nullptr, &box, nullptr);
            // The lambda copies the request and uses the box as context, so the connection ends
            // when the box is destroyed at the end of the pass.
            QObject::connect(help, &QAbstractButton::clicked, &box, [this, request] {
                if (openHelp_) openHelp_(request.helpFile, request.helpContext);
            });
        }
        int def = request.defaultButton;
        // A negative or too large index sets no default, leaving Qt's own choice. The cast holds
        // because addButton with a text returns a QPushButton.
        if (def >= 0 && def < static_cast<int>(buttons.size()))
            box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
        // A box without a Cancel-like button cannot be closed by Escape to a
        // wrong answer: Escape gives the default one.
        if (request.foreground) {
            box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // If exec still ends with Help as the clicked button, help is shown and a new box is built
        // on the next pass.
        if (help && clicked == help) {
            if (openHelp_) openHelp_(request.helpFile, request.helpContext);
            continue;  // the box stays until a real answer is given
        }
        for (auto& [b, r] : buttons)
            if (b == clicked) return r;
        return defaultAnswer(request);
    }
}

}  // namespace kyd::platform
