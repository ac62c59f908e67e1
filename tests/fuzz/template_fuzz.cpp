// Fuzzing chart template files: reading the file as the chart window's Template menu does,
// applying its layout to a chart control (the points a template may hold left out, as the
// window leaves them out), saving the layout again and merging it as a rewrite does. One input
// in eight also draws the chart, which is slow.
// Input: the content of the template file.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "chartserver/control/ChartControl.h"
#include "chartserver/window/TemplateFile.h"

namespace {

namespace tf = kyd::chart::templatefile;

// Made once and never destroyed: taking a toolkit application down while the process exits
// fails on toolkit objects already gone.
QApplication* application = nullptr;
kyd::chartctl::ChartControl* chart = nullptr;

QJsonObject withoutPoints(QJsonObject layout) {
    QJsonArray series = layout.value(QStringLiteral("series")).toArray();
    for (qsizetype i = 0; i < series.size(); ++i) {
        QJsonObject s = series[i].toObject();
        for (const char* key : {"x", "y", "texts"}) s.remove(QLatin1String(key));
        series[i] = s;
    }
    layout[QStringLiteral("series")] = series;
    return layout;
}

}  // namespace

// The font configuration library keeps caches it never frees; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application = new QApplication(*argc, *argv);
    chart = new kyd::chartctl::ChartControl();
    chart->resize(400, 300);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kyd::fuzz::MemoryFile file("templates/Tim.tee");
    static const QJsonObject fresh = chart->saveLayout(false);
    file.set(data, size);
    QJsonObject layout;
    QString error;
    if (!tf::read(QString::fromStdString(file.path()), layout, error)) return 0;
    chart->loadLayout(fresh);
    if (chart->loadLayout(withoutPoints(layout))) {
        const QJsonObject saved = chart->saveLayout(false);
        (void)tf::merged(layout, saved);
        if (size % 8 == 0) (void)chart->renderToImage(QSize(320, 200));
    }
    return 0;
}
