// The run-time debug window: the debug log in a fixed-pitch text box.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace kyd::shell {

class frmDebug : public QWidget {
    Q_OBJECT
public:
    explicit frmDebug(QWidget* parent = nullptr);
    QPlainTextEdit* txtDebug;

    void showLog(const std::string& text);
};

// Creates the window on first use; shown by the first debug output.
frmDebug* debugWindow(bool create);

}  // namespace kyd::shell
