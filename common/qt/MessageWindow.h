// MessageWindow: a small frame with one line of progress text (and a hidden
// progress bar) shown modeless over a parent window; while it is visible,
// activating or clicking the parent hands the focus back to it. Without a
// window system the texts go to the message service instead.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/com/Object.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace kyd::vitrum {

class MessageWindow : public QObject, public com::Object {
public:
    MessageWindow();
    ~MessageWindow() override;

    void Show();
    void Hide();
    void Refresh();
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    std::string Text() const { return text_; }
    // Shows the text at once (repaints and lets pending events run).
    void setText(const std::string& text);
    QWidget* Form() const { return form_.get(); }
    QWidget* Parent() const { return parent_; }
    void setParent(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasWindows() const;
    std::string caption_ = "Message";
    std::string text_;
    bool shown_ = false;
    std::unique_ptr<QWidget> form_;
    QLabel* label_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPointer<QWidget> parent_;
};

}  // namespace kyd::vitrum
