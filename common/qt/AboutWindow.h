// AboutWindow: an About box with icon, title, description, disclaimer, an
// "OK" button and a "&System Info..." button, shown modeless over a parent
// that is disabled meanwhile.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/com/Object.h"

class QDialog;
class QLabel;
class QWidget;

namespace kyd::vitrum {

class AboutWindow : public com::Object {
public:
    AboutWindow();
    ~AboutWindow() override;

    std::string Caption() const;  // the description label
    void setCaption(const std::string& text);
    std::string WindowCaption() const;
    void setWindowCaption(const std::string& text);
    std::string Title() const;
    void setTitle(const std::string& text);
    std::string DisclaimerText() const;
    void setDisclaimerText(const std::string& text);
    QPixmap AppIcon() const;
    void setAppIcon(const QPixmap& icon);
    int Left() const;
    void setLeft(int left);
    int Top() const;
    void setTop(int top);
    QWidget* Parent() const { return parent_; }
    void setParent(QWidget* parent);
    void Show();
    void Hide();

    QDialog* form() const { return dialog_.get(); }
    // "&System Info...": the system information program, or a message that
    // there is none.
    void showSystemInfo();

private:
    std::unique_ptr<QDialog> dialog_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* caption_;
    QLabel* disclaimer_;
    QPointer<QWidget> parent_;
};

}  // namespace kyd::vitrum
