// The chart window on the toolkit (offscreen) for the window tests: a chart
// server with its window, the form, its actions and pictures on request
// (KYD_CHART_SHOTS names the folder).
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ChartFixture.h"
#include "chartserver/entry/clsGraphSer.h"
#include "chartserver/window/ChartForm.h"
#include "chartserver/window/ChartWindowObject.h"
#include "common/ini/IniObjects.h"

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
        startSession();
        server_ = std::make_shared<clsGraphSer>();
        chart_ = std::dynamic_pointer_cast<KydChart>(server_->KydChart());
    }
    // The test's configuration folder, the application and a scripted message service.
    void startSession() {
        useTestConfigFolder();
        application();
        messages_ = std::make_shared<platform::ScriptedMessageService>();
        platform::setMessageService(messages_);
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

// A chart of two "Level" series over five hours whose client chart settings file
// (clientSettings()) lies in a folder of the test; the machine-wide settings file
// holds machineSettings(), and its folder is emptied before and after each test.
class ClientChartTest : public WindowTest {
  protected:
    void SetUp() override {
        startSession();
        client_ = dir_.filePath("RuRuvevi.ini").toStdString();
        std::ofstream(client_) << clientSettings();
        makeChart();
    }
    void TearDown() override {
        terminateAllCharts();
        removeMachineTemplates();
        WindowTest::TearDown();
    }
    virtual std::string machineSettings() const { return {}; }
    virtual std::string clientSettings() const { return "[Template_Tim]\nDescription=hourly \n"; }
    // A new chart server on the client file, with the two series.
    void makeChart() {
        server_ = std::make_shared<clsGraphSer>();
        chart_ = std::dynamic_pointer_cast<KydChart>(server_->KydChart());
        removeMachineTemplates();
        std::ofstream(chart_->ini()->Path()) << machineSettings();
        com::Variant ini(client_);
        server_->Initialize(&ini);
        auto s = makeSelection({"A", "B"}, {"Level"}, hourly(5),
                               [](int l, int, int t) { return float(l * 10 + t); });
        add(s);
    }
    // KydChart.ini and its template files are shared by every test of the run.
    void removeMachineTemplates() {
        const auto folder = std::filesystem::path(chart_->ini()->Path()).parent_path();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().extension() == ".tee" || e.path().extension() == ".ini")
                std::filesystem::remove(e.path(), ec);
    }

    QTemporaryDir dir_;
    std::string client_;
};

}  // namespace kyd::chart::test
