// Opening the HTML help in the desktop's browser.
#include "viewer/shell/ui/HelpViewer.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "viewer/base/Utilities.h"
#include "viewer/shell/Reports.h"

namespace kyd::shell {

using namespace kyd::base;

// Blank or whitespace-only names give "" so that showHelp reports no help; otherwise only the
// extension changes, or ".html" is added when there is none.
std::string helpHtmlFile(const std::string& helpFile) {
    if (trim(helpFile).empty()) return {};
    return std::filesystem::path(helpFile).replace_extension(".html").string();
}

// Context 9925 gives "context-9925", used as the URL fragment.
std::string helpAnchor(int context) { return "context-" + std::to_string(context); }

bool showHelp(const std::string& helpFile, const std::string& anchor) {
    const std::string html = helpHtmlFile(helpFile);
    // An empty result and a file that does not exist get the same warning.
    if (html.empty() || !FileExists(html)) {
        showWarning("No helpfile available.");
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(html));
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    // When the open fails, the warning names the file path so the user can open it by hand.
    if (QDesktopServices::openUrl(url)) return true;
    showWarning("No web browser could be started to show the help. The help is the file %1.",
                {html});
    return false;
}

}  // namespace kyd::shell
