// The toolkit's services for the chart model, installed when the library loads:
// events, hourglass, clipboard, beep and the translation of the chart's texts.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "chartserver/entry/KydFunctions.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/window/CompanionWindows.h"

namespace kyd::chart {

namespace {

struct QtServicesInstaller {
    QtServicesInstaller() {
        auto& s = services();
        s.pumpEvents = [] {
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
        };
        s.busyCursor = [](bool busy) {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
            if (busy)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QGuiApplication::restoreOverrideCursor();
        };
        s.setClipboardText = [](const std::string& text) {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        };
        s.beep = [] {
            if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
        };
        // The chart's texts come from the translators the program installs for
        // the context "KydChart"; untranslated texts stay as they are.
        s.translate = [](const std::string& key) -> std::string {
            if (!QCoreApplication::instance()) return key;
            return QCoreApplication::translate("KydChart", key.c_str()).toStdString();
        };
    }
    ~QtServicesInstaller() { services() = {}; }
} installer;

}  // namespace

void installAboutToQuit() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { terminateAllCharts(); });
}

}  // namespace kyd::chart
