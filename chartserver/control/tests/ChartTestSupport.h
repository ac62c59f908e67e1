// Chart control tests: the application object and small helpers shared by the suites.
#pragma once

#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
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

// Saves a drawing to look at when KYD_CHART_SHOTS names a folder.
inline void shoot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("KYD_CHART_SHOTS");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name);
}

// Mouse and wheel events as the drawing widget inside a control receives them.
inline void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons,
                  modifiers);
    QCoreApplication::sendEvent(target, &e);
}

// A drag with `button` from `from` to `to` in `steps` moves.
inline void drag(QWidget* target, Qt::MouseButton button, QPoint from, QPoint to, int steps = 4) {
    sendMouse(target, QEvent::MouseButtonPress, from, button, button);
    for (int i = 1; i <= steps; ++i)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, button);
    sendMouse(target, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// One notch of the wheel is 120; positive turns away from the user.
inline void sendWheel(QWidget* target, QPoint pos, int delta,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent e(QPointF(pos), target->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

}  // namespace kyd::chartctl::test
