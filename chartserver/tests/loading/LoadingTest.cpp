// A program that does not link the chart server: it loads the library at run
// time, creates the entry class by class identifier and draws a chart through
// _clsPrism and the chart server's own interfaces only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>

#include "chartserver/interfaces/KydInterfaces.h"
#include "chartserver/model/ChartSurface.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/PlainArray.h"
#include "prism/PrismInterface.h"

namespace kyd::chart {
namespace {

com::Variant texts(const std::vector<std::string>& items) {
    com::VariantList values(items.begin(), items.end());
    return com::Variant(com::PlainArray::fromValues(com::VarType::String, values, 1));
}

// Pixels that are neither white, grey nor black: drawn series.
int colouredPixels(const QImage& picture) {
    int coloured = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - c.green()) > 60 || std::abs(c.green() - c.blue()) > 60)
                ++coloured;
        }
    return coloured;
}

TEST(Loading, CreateByClassIdentifierAndDrawThroughTheInterfaces) {
    static int argc = 1;
    static char name[] = "chartserver_loading_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    std::string error;
    ASSERT_TRUE(
        com::ClassRegistry::loadLibrary(std::string(KYD_BIN_DIR) + "/libKydObjects10.so", &error))
        << error;
    auto server = com::createObject(CLSID_clsGraphSer);
    ASSERT_TRUE(server);
    auto prism = com::queryInterface<prism::_clsPrism>(server);
    auto entry = com::queryInterface<_clsGraphSer>(server);
    ASSERT_TRUE(prism && entry);

    // The viewer's calls for one Graph command.
    com::Variant noIni("");
    prism->Initialize(&noIni);
    prism->setRepaint(false);
    KydChartPtr chart = entry->KydChart();
    chart->RemoveAllSeries();
    chart->Template("Tim", -1)->Load(true);
    chart->KydBlock(1)->setPositionDimension(kydDimTime);
    chart->KydBlock(1)->setMaximumSeriesCount(100);
    std::int32_t style = 0;
    prism->Show(&style);

    const int L = 3, T = 48;
    com::PlainArray values(com::VarType::Single, {{1, L}, {1, 1}, {1, T}});
    for (int t = 0; t < T; ++t)
        for (int l = 0; l < L; ++l)
            values.dataAs<float>()[l + L * t] = t == 20 ? -999.0f : float(5 + l + (t % 12) * 0.5);
    std::vector<std::string> times;
    for (int t = 0; t < T; ++t)
        times.push_back("2000-03-" + std::to_string(1 + t / 24) + " " + std::to_string(t % 24) +
                        ":00:00");
    com::Variant mis(-999.0f), locations = texts({"RIVER_0", "RIVER_4000", "RIVER_8000"}),
                               parameters = texts({"Oxygen (mg/l)"}), timeList = texts(times);
    prism->Add(values, &mis, &locations, &parameters, &timeList);
    chart->setHeaderText("Graph for parameter Oxygen (mg/l)");
    chart->setFooterText("river.his");
    prism->setRepaint(true);

    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_EQ(chart->FooterText(), "river.his");
    com::Variant header;
    prism->GetProperty(static_cast<prism::dtView>(9), header);  // the chart server's title selector
    EXPECT_EQ(header.toString(), "Graph for parameter Oxygen (mg/l)");
    auto window = chart->ChartWindow();
    EXPECT_TRUE(window->Visible());

    // The window drew series: some pixels are neither white, grey nor black.
    QWidget* form = QWidget::find(static_cast<WId>(window->hWnd()));
    ASSERT_NE(form, nullptr);
    app.processEvents();
    const QImage picture = form->grab().toImage();
    const int coloured = colouredPixels(picture);
    EXPECT_GT(coloured, 50);
    if (const char* dir = std::getenv("KYD_CHART_SHOTS"))
        picture.save(QString(dir) + "/loaded_time_series.png");

    // Offscreen drawing and a zoom through the chart's surface (as a benchmark does).
    auto surface = chart->TChart();
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    surface->renderToImage(image);
    EXPECT_GT(colouredPixels(image), 200);
    const double from = surface->axisMinimum(AxisBottom), to = surface->axisMaximum(AxisBottom);
    surface->zoomX(from, from + (to - from) / 10);
    EXPECT_TRUE(surface->isZoomed());
    EXPECT_NEAR(surface->axisMaximum(AxisBottom), from + (to - from) / 10, 1e-6);
    surface->renderToImage(image);
    surface->undoZoom();
    EXPECT_FALSE(surface->isZoomed());

    EXPECT_FALSE(prism->Terminate());
    EXPECT_FALSE(window->Visible());
}

}  // namespace
}  // namespace kyd::chart
