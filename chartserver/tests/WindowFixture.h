// The chart window on the toolkit (offscreen) for the window tests: a chart
// server with its window, the form, its actions and pictures on request
// (KYD_CHART_SHOTS names the folder).
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <cstdlib>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"

namespace kyd::chart::test {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "chartserver_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useTestConfigFolder();
        application();
        messages_ = std::make_shared<platform::ScriptedMessageService>();
        platform::setMessageService(messages_);
        server_ = std::make_shared<clsGraphSer>();
        chart_ = std::dynamic_pointer_cast<KydChart>(server_->KydChart());
    }
    void TearDown() override {
        terminateAllCharts();
        QApplication::processEvents();
        platform::setMessageService(nullptr);
    }
    void add(Selection& s) {
        com::Variant mis(-999.0f);
        server_->Add(s.values, &mis, &s.locations, &s.parameters, &s.times);
    }
    ChartForm& form() {
        auto* window = dynamic_cast<ChartWindowObject*>(chart_->ChartWindow().get());
        EXPECT_NE(window, nullptr);
        return *window->form();
    }
    QAction* action(const char* name) { return form().findChild<QAction*>(name); }
    void shoot(const char* file) {
        if (const char* dir = std::getenv("KYD_CHART_SHOTS")) {
            form().resize(900, 560);
            QApplication::processEvents();
            form().grab().save(QString(dir) + "/" + file);
        }
    }

    std::shared_ptr<platform::ScriptedMessageService> messages_;
    std::shared_ptr<clsGraphSer> server_;
    std::shared_ptr<KydChart> chart_;
};

}  // namespace kyd::chart::test
