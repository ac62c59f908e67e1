// The About box.
#include "common/qt/AboutWindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/files/File.h"
#include "common/functions/coFunctions.h"
#include "common/system/Registry.h"
#include "platform/messages/MessageService.h"

namespace kyd::vitrum {

// Labels, buttons and nested layouts start without parents; the top layout built on the dialog at
// the end takes them over, so deleting dialog_ deletes them all. The title font is 1.5 times the
// default size, bold.
AboutWindow::AboutWindow() : dialog_(std::make_unique<QDialog>()) {
    dialog_->setObjectName(QStringLiteral("frmAbout"));
    icon_ = new QLabel;
    title_ = new QLabel;
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title_->setFont(big);
    caption_ = new QLabel;
    caption_->setWordWrap(true);
    disclaimer_ = new QLabel;
    disclaimer_->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* info = new QPushButton(QStringLiteral("&System Info..."));
    // The dialog is the connection context, so these connections end when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog_.get(), [this] { Hide(); });
    QObject::connect(info, &QPushButton::clicked, dialog_.get(), [this] { showSystemInfo(); });
    auto* texts = new QVBoxLayout;
    texts->addWidget(title_);
    texts->addWidget(caption_);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon_, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(info);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(disclaimer_, 1);
    bottom->addLayout(buttons);
    auto* layout = new QVBoxLayout(dialog_.get());
    layout->addLayout(top);
    layout->addLayout(bottom);
}

// Hiding on destruction re-enables a parent that Show disabled.
AboutWindow::~AboutWindow() { Hide(); }

std::string AboutWindow::Caption() const { return caption_->text().toStdString(); }
void AboutWindow::setCaption(const std::string& text) { caption_->setText(QString::fromStdString(text)); }
std::string AboutWindow::WindowCaption() const { return dialog_->windowTitle().toStdString(); }
void AboutWindow::setWindowCaption(const std::string& text) { dialog_->setWindowTitle(QString::fromStdString(text)); }
std::string AboutWindow::Title() const { return title_->text().toStdString(); }
void AboutWindow::setTitle(const std::string& text) { title_->setText(QString::fromStdString(text)); }
std::string AboutWindow::DisclaimerText() const { return disclaimer_->text().toStdString(); }
void AboutWindow::setDisclaimerText(const std::string& text) { disclaimer_->setText(QString::fromStdString(text)); }
QPixmap AboutWindow::AppIcon() const { return icon_->pixmap(); }
void AboutWindow::setAppIcon(const QPixmap& icon) { icon_->setPixmap(icon); }
int AboutWindow::Left() const { return dialog_->x(); }
// Moves only the x coordinate, keeping the current y; setTop does the reverse.
void AboutWindow::setLeft(int left) { dialog_->move(left, dialog_->y()); }
int AboutWindow::Top() const { return dialog_->y(); }
void AboutWindow::setTop(int top) { dialog_->move(dialog_->x(), top); }

void AboutWindow::setParent(QWidget* parent) {
    parent_ = parent;
    // Keeping the Qt::Dialog flag makes the dialog stay a separate window over the parent instead
    // of being embedded inside it.
    dialog_->setParent(parent, dialog_->windowFlags() | Qt::Dialog);
}

void AboutWindow::Show() {
    // The parent takes no input until Hide re-enables it.
    if (parent_) parent_->setEnabled(false);
    dialog_->setEnabled(true);  // a child of a disabled parent stays usable
    dialog_->show();
    dialog_->raise();
}

void AboutWindow::Hide() {
    if (dialog_) dialog_->hide();
    // parent_ is a QPointer, so it is null once the parent widget has been destroyed and is then
    // skipped.
    if (parent_) parent_->setEnabled(true);
}

void AboutWindow::showSystemInfo() {
    auto machine = functions().RegistryHKey(HKEY_LOCAL_MACHINE);
    // The program path comes from one registry value; when that is empty, a folder from a second
    // value plus the program's file name is tried.
    std::string program = machine->KEY("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO")->Value("PATH")->Text();
    if (program.empty()) {
        const std::string folder =
            machine->KEY("SOFTWARE\\Microsoft\\Shared Tools Location")->Value("MSINFO")->Text();
        if (!folder.empty()) program = folder + "\\MSINFO32.EXE";
    }
    // The message appears when no path was found, the file is missing or the program fails to
    // start.
    if (!program.empty() && File(program).Exists() && QProcess::startDetached(QString::fromStdString(program))) return;
    platform::showMessage("System Information Is Unavailable At This Time", WindowCaption(),
                          platform::MsgIcon::Information);
}

}  // namespace kyd::vitrum
