// The run-time debug window.
#include "viewer/shell/ui/frmDebug.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QVBoxLayout>

#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::shell {

// The Qt::Window flag makes it a top-level window even when it has a parent. The title is set
// after TranslateForm, from its own translated string.
frmDebug::frmDebug(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmDebug");
    txtDebug = new QPlainTextEdit(this);
    txtDebug->setObjectName("txtDebug");
    txtDebug->setReadOnly(true);
    txtDebug->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtDebug);
    kyd::translation::TranslateForm(this);
    setWindowTitle(QString::fromStdString(kyd::translation::TranslateStr("Run-time debug")));
    resize(700, 400);
}

void frmDebug::showLog(const std::string& text) {
    // The whole log replaces the text each time.
    txtDebug->setPlainText(QString::fromStdString(text));
    // Scrolling to the maximum keeps the newest lines in view, and repaint draws at once without
    // waiting for the event loop.
    txtDebug->verticalScrollBar()->setValue(txtDebug->verticalScrollBar()->maximum());
    txtDebug->repaint();
}

// The window is created once, without a parent, on the first call with create true; until then
// every call gives nullptr.
frmDebug* debugWindow(bool create) {
    static frmDebug* window = nullptr;
    if (!window && create) window = new frmDebug();
    return window;
}

}  // namespace kyd::shell
