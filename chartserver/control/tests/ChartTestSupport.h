// Chart control tests: the application object and small helpers shared by the suites.
#pragma once

#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <QtGlobal>

#include "chartserver/control/ChartControl.h"

namespace kyd::chartctl::test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "chart_control_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// The drawing engine inside a control (tests look at what it was given).
inline QCustomPlot* plotOf(ChartControl& c) { return c.findChild<QCustomPlot*>(); }

// True when column x of the image holds a pixel close to `color` between rows y0 and y1.
inline bool columnHas(const QImage& image, int x, const QColor& color, int y0, int y1) {
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y) {
        const QColor p = image.pixelColor(x, y);
        if (std::abs(p.red() - color.red()) < 60 && std::abs(p.green() - color.green()) < 60 &&
            std::abs(p.blue() - color.blue()) < 60)
            return true;
    }
    return false;
}

}  // namespace kyd::chartctl::test
