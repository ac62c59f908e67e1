// HTML help.
#include "common/qt/WinHelp.h"

#include <QDesktopServices>

#include "common/files/File.h"
#include "platform/system/ProgramPaths.h"

namespace kyd::vitrum {

namespace {
WinHelp::UrlOpener& openerSlot() {
    // A function-local static: one opener shared by every WinHelp, empty until setUrlOpener is
    // called.
    static WinHelp::UrlOpener opener;
    return opener;
}
}  // namespace

void WinHelp::setUrlOpener(UrlOpener opener) { openerSlot() = std::move(opener); }

WinHelp::WinHelp() : file_(std::make_shared<vitrum::File>()) {}

std::string WinHelp::Path() const { return file_->Path(); }
void WinHelp::setPath(const std::string& path) { file_->setPath(path); }

QUrl WinHelp::urlFor(const std::string& anchor) const {
    // A copy, so changing the extension leaves the stored path alone.
    vitrum::File f(file_->Path());
    std::string ext = f.Ext();
    // Lower-cased so "HLP" and "CHM" match too.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Example: "Viewer.chm" becomes "Viewer.html"; a name without extension also gets ".html".
    if (ext == "hlp" || ext == "chm" || ext.empty()) f.setExt("html");
    std::string path = f.Path();
    // A name with no folder is looked up in the program's directory.
    if (f.Dir()->Path().empty()) path = platform::programDirectory() + "/" + path;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    // The anchor becomes the URL fragment, e.g. "#index" for ShowIndexTab.
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    return url;
}

void WinHelp::open(const std::string& anchor) {
    const QUrl url = urlFor(anchor);
    // An installed opener takes the place of the desktop browser; either way, its answer is kept
    // in opened_.
    if (const auto& opener = openerSlot())
        opened_ = opener(url);
    else
        opened_ = QDesktopServices::openUrl(url);
}

void WinHelp::ShowContentsTab() { open("contents"); }
void WinHelp::ShowIndexTab() { open("index"); }
void WinHelp::ShowTopic(const std::string& KEY) { open(KEY); }

}  // namespace kyd::vitrum
