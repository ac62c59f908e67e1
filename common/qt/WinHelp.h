// WinHelp: the help of the chart window and the viewer as HTML beside the
// program, opened in the desktop's browser at an anchor per help topic.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QUrl>

#include "platform/com/Object.h"

namespace kyd::vitrum {

class File;

class WinHelp : public com::Object {
public:
    WinHelp();
    // The help file; a classic help file name (.hlp, .chm) stands for the
    // .html file of the same name, and a name without folder lies beside the program.
    std::string Path() const;
    void setPath(const std::string& path);
    std::shared_ptr<vitrum::File> File_() { return file_; }
    void ShowContentsTab();
    void ShowIndexTab();
    void ShowTopic(const std::string& KEY);

    // Whether the last Show… call got a browser to open the help.
    bool opened() const { return opened_; }

    // The URL of the help file at an anchor (empty anchor: the file itself).
    QUrl urlFor(const std::string& anchor) const;

    // Opens URLs; the desktop's browser unless replaced (tests).
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

private:
    void open(const std::string& anchor);
    std::shared_ptr<vitrum::File> file_;
    bool opened_ = false;
};

}  // namespace kyd::vitrum
