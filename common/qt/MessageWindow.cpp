// The progress message window.
#include "common/qt/MessageWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/messages/MessageService.h"

namespace kyd::vitrum {

MessageWindow::MessageWindow() {
    // Without a QApplication no form is built; form_ stays null, so Show, Hide and setText take
    // their window-free paths.
    if (!hasWindows()) return;
    // A frameless tool window: a small floating panel, not a main window.
    form_ = std::make_unique<QFrame>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    static_cast<QFrame*>(form_.get())->setFrameStyle(QFrame::Panel | QFrame::Raised);
    form_->setObjectName(QStringLiteral("frmMessage"));
    // The label and progress bar become children of the form through the layout below.
    label_ = new QLabel;
    label_->setMinimumWidth(300);
    progress_ = new QProgressBar;
    progress_->hide();
    auto* layout = new QVBoxLayout(form_.get());
    layout->addWidget(label_);
    layout->addWidget(progress_);
    // At this point caption_ still holds its default "Message".
    form_->setWindowTitle(QString::fromStdString(caption_));
}

MessageWindow::~MessageWindow() {
    // parent_ is a QPointer, so a parent already destroyed is null and skipped.
    if (parent_) parent_->removeEventFilter(this);
}

bool MessageWindow::hasWindows() const { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void MessageWindow::Show() {
    // shown_ is kept even without a form, so setText knows whether to send messages.
    shown_ = true;
    if (!form_) return;
    if (parent_) {
        // Centres the frame over the parent window.
        const QPoint centre = parent_->mapToGlobal(parent_->rect().center());
        form_->adjustSize();
        form_->move(centre - form_->rect().center());
    }
    form_->show();
    form_->raise();
}

void MessageWindow::Hide() {
    shown_ = false;
    if (form_) form_->hide();
}

void MessageWindow::Refresh() {
    if (form_) form_->repaint();
}

void MessageWindow::setCaption(const std::string& caption) {
    caption_ = caption;
    if (form_) form_->setWindowTitle(QString::fromStdString(caption));
}

void MessageWindow::setText(const std::string& text) {
    text_ = text;
    if (!form_) {
        // Without a window, each new text sent while shown goes out as a separate message.
        if (shown_) platform::showMessage(text, caption_, platform::MsgIcon::Information);
        return;
    }
    label_->setText(QString::fromStdString(text));
    // The frame grows to fit the text, and pending events run so the new text appears during long
    // work.
    form_->adjustSize();
    form_->repaint();
    QCoreApplication::processEvents();
}

void MessageWindow::setParent(QWidget* parent) {
    // The event filter moves from the old parent to the new one.
    if (parent_) parent_->removeEventFilter(this);
    parent_ = parent;
    if (parent_) parent_->installEventFilter(this);
}

bool MessageWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && form_ && form_->isVisible() &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::MouseButtonPress)) {
        form_->raise();
        form_->activateWindow();
    }
    // Events are never consumed here; the parent still receives them.
    return QObject::eventFilter(watched, event);
}

}  // namespace kyd::vitrum
