// The Graph command of the main window.
#include "viewer/shell/ui/GraphCommand.h"

#include <QApplication>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>

#include "chartserver/interfaces/Identifiers.h"
#include "chartserver/interfaces/KydInterfaces.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/PlainArray.h"
#include "platform/messages/MessageService.h"
#include "platform/system/ProgramPaths.h"
#include "prism/PrismInterface.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/ChartSettings.h"
#include "viewer/shell/GatherData.h"
#include "viewer/shell/GraphChoice.h"
#include "viewer/shell/GraphSteps.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/ui/ExportCommand.h"
#include "viewer/shell/ui/frmKyd_View.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;

namespace {

constexpr const char* kChartServerLibrary = "libKydObjects10.so";
constexpr int kHelpChartIniMissing = 9990;
constexpr int kHelpGraphError = 9800;
constexpr std::int32_t kMaximumSeriesCount = 100;

// The chart server of one Graph command, held through its default interface
// and through the view-format interface.
struct ChartServer {
    std::shared_ptr<chart::_clsGraphSer> graphSer;
    std::shared_ptr<prism::_clsPrism> prism;
};

// The chart server object, created by its class identifier.
com::ObjectPtr createChartServerObject() {
    com::ClassRegistry& registry = com::ClassRegistry::instance();
    if (!registry.contains(chart::CLSID_clsGraphSer)) {
        std::string error;
        const std::string library =
            (std::filesystem::path(platform::programDirectory()) / kChartServerLibrary).string();
        if (!com::ClassRegistry::loadLibrary(library, &error) &&
            !com::ClassRegistry::loadLibrary(kChartServerLibrary, nullptr))
            throw NotInstalled{"clsGraphSer", error};
    }
    const com::ObjectPtr object = com::createObject(chart::CLSID_clsGraphSer);
    if (!com::queryInterface<chart::_clsGraphSer>(object))
        throw NotInstalled{"clsGraphSer", "the class " + chart::CLSID_clsGraphSer.toString() +
                                              " is not registered"};
    return object;
}

// A step that needs a part of the chart server that an ignored step did not make.
template <class T>
T& need(const std::shared_ptr<T>& object) {
    if (!object)
        throw com::ComError(com::errors::ObjectNotSet, "subDoGraph",
                            "Object variable not set: the chart server was not created");
    return *object;
}

// A one-dimensional text array from 1, as the chart server takes name lists.
com::Variant nameArray(const kyd::dataset::StringList& names) {
    com::PlainArray array(com::VarType::String, {{1, names.count()}});
    array.strings() = names.items;
    return com::Variant(std::move(array));
}

// The value block [location, parameter, time] from 1.
com::PlainArray valueArray(const kyd::dataset::ValueArray& values) {
    com::PlainArray array;
    array.redim(com::VarType::Single,
                {{1, values.count[0]}, {1, values.count[1]}, {1, values.count[2]}}, false);
    std::copy(values.values.begin(), values.values.end(), array.dataAs<float>());
    return array;
}

void debugAxis(int xAxis) {
    switch (xAxis) {
        case 1: debugPrint("X-Axis type : parameter"); break;
        case 2: debugPrint("X-Axis type : location"); break;
        case 3: debugPrint("X-Axis type : timestep"); break;
        default: debugPrint("X-Axis type : unknown"); break;
    }
}

// Steps 3 to 11 of a Graph command on a created chart server, each with its
// error report; false when the user left the command.
bool drawSelection(GraphSteps& steps, int& part, ChartServer& server, const GatheredData& data,
                   int xAxis, const GraphChoice& choice) {
    const ProgramState& state = programState();
    chart::KydChartPtr chart;
    const auto run = [&](const std::function<void()>& work) { return steps.run(++part, work); };
    const bool done =
        run([&] {
            chart = need(server.graphSer).KydChart();
            need(chart).RemoveAllSeries();
        }) &&
        run([&] {
            if (!state.useViewerTemplates) return;
            if (state.debugOn) debugPrint("Template    : " + choice.templateName);
            if (chart::KydTemplatePtr templ = need(chart).Template(choice.templateName, -1))
                templ->Load(true);
        }) &&
        run([&] {
            chart::KydBlockPtr block = need(chart).KydBlock(1);
            need(block).setPositionDimension(xAxis >= 1 && xAxis <= 3 ? xAxis : 0);
            block->setMaximumSeriesCount(kMaximumSeriesCount);
        }) &&
        run([&] {
            std::int32_t style = 0;
            need(server.prism).Show(&style);
        }) &&
        run([&] {
            com::PlainArray values = valueArray(data.values);
            com::Variant missing(static_cast<float>(kydInstance().dblMisVal()));
            com::Variant locations = nameArray(data.locNames);
            com::Variant parameters = nameArray(data.parNames);
            com::Variant times = nameArray(data.timLabels);
            need(server.prism).Add(values, &missing, &locations, &parameters, &times);
        }) &&
        run([&] { need(chart).setHeaderText(choice.title); }) &&
        run([&] { need(chart).setFooterText(data.fileInfo); }) &&
        run([&] { need(server.prism).setRepaint(true); });
    return done;
}

bool chartWindowVisible(ChartServer& server) {
    if (!server.graphSer) return false;
    chart::KydChartPtr chart = server.graphSer->KydChart();
    if (!chart) return false;
    std::shared_ptr<chart::KydChartWindow> window = chart->ChartWindow();
    return window && window->Visible();
}

// The chart server's settings file, or a warning and none.
com::Variant chartSettingsFile() {
    const ProgramState& state = programState();
    std::error_code ec;
    // The user's own copy is made from the shipped settings when it is missing; a
    // file named in the settings (RuRuveviIni) is taken as it is.
    if (state.chartIniFile == userChartSettingsFile())
        provideChartSettings(state.chartIniFile, shippedChartSettingsFolder());
    if (!state.chartIniFile.empty() && std::filesystem::exists(state.chartIniFile, ec)) {
        if (state.debugOn) debugPrint("Graph ini file '" + state.chartIniFile + "'");
        return com::Variant(state.chartIniFile);
    }
    platform::MessageRequest request;
    request.text = funFormatMsg(TranslateStr("Warning: local GraphicServer ini file (%1) not found!"),
                                {state.chartIniFile});
    request.title = programName();
    request.icon = MsgIcon::Exclamation;
    request.helpButton = true;
    request.helpFile = state.helpFile;
    request.helpContext = kHelpChartIniMissing;
    platform::showBox(request);
    return com::Variant(std::string());
}

}  // namespace

bool subDoGraph(frmKyd_View& window, bool returnAtOnce) {
    ProgramState& state = programState();
    if (isUnattended()) {
        // Nobody could see the chart or close its window.
        kyd::platform::showMessage(TranslateStr("A graph needs a display: nothing was drawn."),
                                   programName(), MsgIcon::Exclamation);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        bool active = true;
        void restore() {
            if (active) QApplication::restoreOverrideCursor();
            active = false;
        }
        ~RestoreCursor() { restore(); }
    } cursor;

    GatheredData data;
    if (!funGatherData(selectionOf(window.currentParameterList()),
                       selectionOf(window.currentLocationList()), selectionOf(window.lstTimeSteps),
                       data))
        return false;
    const int xAxis = xAxisDimension(window.xAxisChoice(), data);
    const bool longitudinal = window.chkXYchart->checkState() == Qt::Checked;
    const std::optional<GraphChoice> choice = graphChoice(xAxis, data, longitudinal);
    if (!choice) {
        kyd::platform::showMessage(TranslateStr("Internal error") + " intXAxisType / subDoGraph",
                                   programName(), MsgIcon::Critical);
        subEndProgram();
        return false;
    }
    if (xAxis == 2 && longitudinal)
        shortenProfileNames(data.locNames.items, state.separatorChar, state.separatorColumn);

    // The steps from here on report their failures one by one: Retry repeats a
    // step, Ignore goes on with the next one, Abort leaves the command.
    GraphSteps steps("subDoGraph", kHelpGraphError);
    int part = 0;
    const auto run = [&](const std::function<void()>& work) { return steps.run(++part, work); };
    ChartServer server;
    com::ObjectPtr object;
    const bool done =
        run([&] {
            object = createChartServerObject();
            server.graphSer = com::queryInterface<chart::_clsGraphSer>(object);
        }) &&
        run([&] {
            if (!object) return;  // nothing was made: the steps that need it report so
            server.prism = com::queryInterface<prism::_clsPrism>(object);
            if (!server.prism)
                throw NotInstalled{"Prism.dll", "the chart server does not offer the interface " +
                                                    prism::IID__clsPrism.toString()};
        }) &&
        run([&] {
            com::Variant settings = chartSettingsFile();
            need(server.prism).Initialize(&settings);
        }) &&
        run([&] { need(server.prism).setRepaint(false); }) &&
        run([&] {
            if (!state.debugOn) return;
            debugPrint("");
            debugAxis(xAxis);
            debugPrint("send to RuRuvevi");
            subDebugPrintData(-1, "Graph", data);
        }) &&
        drawSelection(steps, part, server, data, xAxis, *choice);
    if (!done) return false;
    cursor.restore();

    if (!returnAtOnce) {
        while (chartWindowVisible(server)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
    // Each command leaves its window to the chart server's list of live charts.
    return true;
}

}  // namespace kyd::shell
