// Chart drawing: the same data drawn through the chart control and straight with
// QCustomPlot, side by side in one run, into a 1600 × 1000 offscreen image.
//   Load   : hand the data over and draw it for the first time (a new chart each time)
//   Draw   : draw the whole range again
//   Zoom   : zoom to 10 % of the x range and draw
// Data sets: 100 series × 10^4 points and 10 series × 10^6 points, hourly date x
// values, 1 % of the values missing (at random, fixed seed). After the run the ratio
// of every path to the bare library is printed.
//
// Paths: "bare" (the drawing library alone), "control" (our chart control) and
// "viewer" (the viewer's own path: the chart server created by class identifier,
// the block added through the view-format interface). A further path is a class
// deriving from DrawPath added to drawPaths() below.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chartserver/control/ChartControl.h"
#include "chartserver/interfaces/KydInterfaces.h"
#include "chartserver/model/ChartSurface.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/PlainArray.h"
#include "prism/PrismInterface.h"

namespace {

using namespace kyd::chartctl;

// The offscreen image size shared by every path, so each draws the same number of pixels;
// ControlPath and BarePath also size their own widget to it.
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// The missing-value marker handed to the viewer path; prismBlock writes it wherever the data set
// holds NaN.
constexpr float kPrismMissing = -999.0f;

// ---- Data --------------------------------------------------------------------------------

struct DataSet {
    std::string name;
    int seriesCount = 0;
    qsizetype pointCount = 0;
    std::vector<double> x;              // date values (days)
    std::vector<std::vector<float>> y;  // NaN = missing
    // front and back need a non-empty x; the x values rise with the index, so these two are the
    // range ends.
    double xMin() const { return x.front(); }
    double xMax() const { return x.back(); }
};

// Builds each (series, points) set once and hands out references into a static map; map nodes do
// not move on later inserts, so a reference stays valid for the whole run, and because callers
// fetch the set before entering a timed loop its generation is never timed.
const DataSet& dataSet(int seriesCount, qsizetype pointCount) {
    static std::map<std::pair<int, qsizetype>, DataSet> cache;
    auto key = std::make_pair(seriesCount, pointCount);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    DataSet d;
    d.name = std::to_string(seriesCount) + "x" + std::to_string(pointCount);
    d.seriesCount = seriesCount;
    d.pointCount = pointCount;
    // x starts at the date value of midnight UTC and steps by 1/24 day, so point i lies i hours
    // later; 10^6 points span 999999/24 ≈ 41667 days.
    const double t0 = dateValueFromDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
    d.x.resize(size_t(pointCount));
    for (qsizetype i = 0; i < pointCount; ++i) d.x[size_t(i)] = t0 + double(i) / 24.0;
    // A fresh generator with a fixed seed for each set makes every set reproducible, whichever set
    // was built first.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    d.y.resize(size_t(seriesCount));
    for (int s = 0; s < seriesCount; ++s) {
        auto& v = d.y[size_t(s)];
        v.resize(size_t(pointCount));
        for (qsizetype i = 0; i < pointCount; ++i) {
            // One draw decides the gap (below 0.01, about 1 % of points); only kept points draw a
            // second time for the noise. Series s is centred near 8 + 0.1·s, e.g. series 0 runs
            // between about 6 and 11.
            v[size_t(i)] = unit(random) < 0.01f
                               ? std::nanf("")
                               : float(8 + s * 0.1 + 2 * std::sin(i * 0.002 + s) + unit(random));
        }
    }
    // emplace returns the inserted node, whose value outlives the local d that was moved into it.
    return cache.emplace(key, std::move(d)).first->second;
}

// ---- Paths ------------------------------------------------------------------------------

class DrawPath {
  public:
    virtual ~DrawPath() = default;
    virtual void load(const DataSet& data) = 0;
    virtual void draw(QImage& image) = 0;
    // The benchmarks call load once per path object and then draw; each zoomX is followed by
    // unzoom before the next zoomX, as runZoom does, because BarePath keeps only one saved range.
    virtual void zoomX(double from, double to) = 0;
    virtual void unzoom() = 0;
};

// Through the chart control, as the chart server uses it.
class ControlPath : public DrawPath {
  public:
    // The widget gets the image size, so the control lays out for the same area that renderToImage
    // fills.
    ControlPath() { chart_.resize(kWidth, kHeight); }
    void load(const DataSet& data) override {
        chart_.setAutoRepaint(false);
        chart_.setHeaderLines({QStringLiteral("Benchmark")});
        for (int s = 0; s < data.seriesCount; ++s) {
            ChartSeries series = chart_.addSeries(SeriesType::Line);
            series.setTitle(QStringLiteral("Series %1").arg(s));
            series.setXDateTime(true);
            const float* y = data.y[size_t(s)].data();
            const double* x = data.x.data();
            // The point callback reads the cached vectors through raw pointers, which stay valid
            // because dataSet's cache never drops an entry; NaN y values pass through unchanged.
            series.setPoints(data.pointCount, [x, y](qsizetype i, double& px, double& py) {
                px = x[i];
                py = double(y[i]);
            });
        }
    }
    void draw(QImage& image) override { chart_.renderToImage(image); }
    void zoomX(double from, double to) override {
        // Only x changes: the y bounds are read from the left axis as it stands, so the zoom keeps
        // the current vertical extent.
        const ChartAxis left = chart_.axis(AxisSide::Left);
        chart_.zoomTo(from, to, left.minimum(), left.maximum());
    }
    void unzoom() override { chart_.undoZoom(); }

  private:
    ChartControl chart_;
};

// Straight with QCustomPlot: default graphs (adaptive sampling on), a UTC date axis,
// the legend shown.
class BarePath : public DrawPath {
  public:
    BarePath() { plot_.resize(kWidth, kHeight); }
    void load(const DataSet& data) override {
        // A date ticker in UTC reads the x keys as seconds, so the labels match the control's date
        // axis without a time-zone shift.
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        ticker->setDateTimeSpec(Qt::UTC);
        plot_.xAxis->setTicker(ticker);
        plot_.legend->setVisible(true);
        // A new first layout row holds the title text, matching the control's header line.
        plot_.plotLayout()->insertRow(0);
        plot_.plotLayout()->addElement(0, 0,
                                       new QCPTextElement(&plot_, QStringLiteral("Benchmark")));
        for (int s = 0; s < data.seriesCount; ++s) {
            QCPGraph* graph = plot_.addGraph();
            graph->setName(QStringLiteral("Series %1").arg(s));
            // Each graph gets its own converted copy: day values become seconds by subtracting a
            // fixed day offset and multiplying by 86400, and y widens to double.
            QVector<QCPGraphData> points(data.pointCount);
            const auto& y = data.y[size_t(s)];
            for (qsizetype i = 0; i < data.pointCount; ++i)
                points[i] =
                    QCPGraphData((data.x[size_t(i)] - 25569.0) * 86400.0, double(y[size_t(i)]));
            // true tells QCustomPlot the keys are already sorted, so it skips sorting; the x
            // values rise with i.
            graph->data()->set(points, true);
        }
        // Fits both axes to all graphs' data; zoomX and unzoom then work against this x range.
        plot_.rescaleAxes();
    }
    void draw(QImage& image) override {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot_.toPainter(&painter, image.width(), image.height());
    }
    void zoomX(double from, double to) override {
        // Only one range is kept, so a second zoomX before unzoom would overwrite the full range.
        saved_ = plot_.xAxis->range();
        // The bounds get the same day-to-seconds conversion as the graph keys.
        plot_.xAxis->setRange((from - 25569.0) * 86400.0, (to - 25569.0) * 86400.0);
    }
    void unzoom() override { plot_.xAxis->setRange(saved_); }

  private:
    QCustomPlot plot_;
    QCPRange saved_;
};

// The viewer's own path: the chart server created by class identifier (its library
// loaded at run time, as the viewer does), the block handed over with _clsPrism's Add
// (values [location, parameter, time] with the missing value, time labels as texts),
// then drawn and zoomed through the chart's surface.
struct PrismBlock {
    // Values laid out as location × parameter × time for the Add call.
    kyd::com::PlainArray values;
    // The three label lists, each a one-dimensional string array wrapped in a variant.
    kyd::com::Variant locations, parameters, times;
};

// Built once per data set name (e.g. "100x10000") and kept in a static map like dataSet's cache,
// so the conversion stays out of every timing.
const PrismBlock& prismBlock(const DataSet& data) {
    static std::map<std::string, PrismBlock> cache;
    auto it = cache.find(data.name);
    if (it != cache.end()) return it->second;
    PrismBlock block;
    const auto L = std::int32_t(data.seriesCount);
    const auto T = std::int32_t(data.pointCount);
    // Bounds are 1-based and inclusive: locations 1..L, one parameter, times 1..T.
    block.values.redim(kyd::com::VarType::Single, {{1, L}, {1, 1}, {1, T}}, false);
    float* v = block.values.dataAs<float>();
    // Element (l, t) lands at l + L·t, location fastest; with L = 100, series 3 at time 2 is
    // element 203. The time loop is outside, so writes go in memory order.
    for (std::int32_t t = 0; t < T; ++t)
        for (std::int32_t l = 0; l < L; ++l) {
            const float y = data.y[size_t(l)][size_t(t)];
            v[size_t(l) + size_t(L) * size_t(t)] = std::isnan(y) ? kPrismMissing : y;
        }
    // Wraps a list of names in a 1-based string array inside a variant; items is moved into the
    // array.
    auto texts = [](std::vector<std::string> items) {
        kyd::com::PlainArray array(kyd::com::VarType::String, {{1, std::int32_t(items.size())}});
        array.strings() = std::move(items);
        return kyd::com::Variant(std::move(array));
    };
    std::vector<std::string> locations, times;
    // Location names go in steps of 100: RIVER_0, RIVER_100, and so on, up to RIVER_9900 for 100
    // series.
    for (int l = 0; l < L; ++l) locations.push_back("RIVER_" + std::to_string(l * 100));
    times.reserve(size_t(T));
    // One text per point in the form yyyy-MM-dd hh:mm:ss, reserved first since a set holds up to
    // 10^6 points.
    for (std::int32_t t = 0; t < T; ++t)
        times.push_back(dateTimeFromDateValue(data.x[size_t(t)])
                            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                            .toStdString());
    block.locations = texts(std::move(locations));
    block.parameters = texts({"Oxygen (mg/l)"});
    block.times = texts(std::move(times));
    return cache.emplace(data.name, std::move(block)).first->second;
}

class PrismPath : public DrawPath {
  public:
    PrismPath() {
        // Loaded once per process; a failure is printed once and leaves every later PrismPath with
        // null pointers, so its load, draw and zoom calls then do nothing.
        static const bool loaded = [] {
            std::string error;
            const bool ok = kyd::com::ClassRegistry::loadLibrary(
                std::string(KYD_BIN_DIR) + "/libKydObjects10.so", &error);
            if (!ok) std::fprintf(stderr, "chart server not loaded: %s\n", error.c_str());
            return ok;
        }();
        if (!loaded) return;
        // Both interfaces come from the same server object; if either query yields null, load
        // returns early.
        const auto server = kyd::com::createObject(kyd::chart::CLSID_clsGraphSer);
        prism_ = kyd::com::queryInterface<kyd::prism::_clsPrism>(server);
        entry_ = kyd::com::queryInterface<kyd::chart::_clsGraphSer>(server);
    }
    ~PrismPath() override {
        if (prism_) prism_->Terminate();
    }
    void load(const DataSet& data) override {
        if (!prism_ || !entry_) return;
        const PrismBlock& block = prismBlock(data);
        kyd::com::Variant noSettings(std::string{});
        prism_->Initialize(&noSettings);
        prism_->setRepaint(false);
        kyd::chart::KydChartPtr chart = entry_->KydChart();
        chart->RemoveAllSeries();
        chart->KydBlock(1)->setPositionDimension(kyd::chart::kydDimTime);
        // 100 is the largest series count among the data sets.
        chart->KydBlock(1)->setMaximumSeriesCount(100);
        std::int32_t style = 0;
        prism_->Show(&style);
        kyd::com::PlainArray values = block.values;  // the viewer hands over its own copy
        kyd::com::Variant missing(kPrismMissing), locations = block.locations,
            parameters = block.parameters, times = block.times;
        prism_->Add(values, &missing, &locations, &parameters, &times);
        chart->setHeaderText("Benchmark");
        prism_->setRepaint(true);
        // The surface is fetched last, after the block is added; draw and the zoom calls do
        // nothing until it is set.
        surface_ = chart->TChart();
    }
    void draw(QImage& image) override {
        if (surface_) surface_->renderToImage(image);
    }
    void zoomX(double from, double to) override {
        if (surface_) surface_->zoomX(from, to);
    }
    void unzoom() override {
        if (surface_) surface_->undoZoom();
    }

  private:
    std::shared_ptr<kyd::prism::_clsPrism> prism_;
    std::shared_ptr<kyd::chart::_clsGraphSer> entry_;
    std::shared_ptr<kyd::chart::ChartSurface> surface_;
};

using PathFactory = std::function<std::unique_ptr<DrawPath>()>;

// The order here sets the registration order within each set and kind; the name becomes the last
// part of each benchmark name, which RatioReporter compares against "bare".
const std::vector<std::pair<std::string, PathFactory>>& drawPaths() {
    static const std::vector<std::pair<std::string, PathFactory>> paths = {
        {"bare", [] { return std::make_unique<BarePath>(); }},
        {"control", [] { return std::make_unique<ControlPath>(); }},
        {"viewer", [] { return std::make_unique<PrismPath>(); }},
    };
    return paths;
}

QImage newImage() {
    // Premultiplied ARGB, filled white; each run function makes one image and reuses it for every
    // draw.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// ---- Benchmarks ---------------------------------------------------------------------------

void runLoad(benchmark::State& state, const PathFactory& make, const DataSet& data) {
    QImage image = newImage();
    for (auto _ : state) {
        // Building the path is timed as part of Load; only its destruction is paused out.
        auto path = make();
        path->load(data);
        path->draw(image);
        benchmark::DoNotOptimize(image.bits());
        state.PauseTiming();
        path.reset();
        state.ResumeTiming();
    }
}

void runDraw(benchmark::State& state, const PathFactory& make, const DataSet& data) {
    QImage image = newImage();
    // Load and a first draw happen before the loop, so Draw times repeated drawing of an already
    // loaded chart.
    auto path = make();
    path->load(data);
    path->draw(image);
    for (auto _ : state) {
        path->draw(image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void runZoom(benchmark::State& state, const PathFactory& make, const DataSet& data) {
    QImage image = newImage();
    auto path = make();
    path->load(data);
    path->draw(image);
    // The window runs from 45 % to 55 % of the x span: for 100 × 10^4 the span is 9999/24 ≈ 416.6
    // days and the window ≈ 41.7 days, about 1000 points.
    const double span = data.xMax() - data.xMin();
    const double from = data.xMin() + 0.45 * span;
    for (auto _ : state) {
        path->zoomX(from, from + 0.1 * span);
        path->draw(image);
        benchmark::DoNotOptimize(image.bits());
        // Restores the full range so every iteration starts from the same state.
        path->unzoom();
    }
}

void registerAll() {
    const std::pair<int, qsizetype> sets[] = {{100, 10'000}, {10, 1'000'000}};
    const std::pair<const char*, void (*)(benchmark::State&, const PathFactory&, const DataSet&)>
        kinds[] = {{"Load", runLoad}, {"Draw", runDraw}, {"Zoom", runZoom}};
    for (const auto& [seriesCount, pointCount] : sets) {
        for (const auto& [kind, run] : kinds) {
            for (const auto& [pathName, make] : drawPaths()) {
                const std::string name = std::string(kind) + "/" + std::to_string(seriesCount) +
                                         "x" + std::to_string(pointCount) + "/" + pathName;
                // Plain copies of the loop values, captured by value because the registered lambda
                // runs after registerAll has returned.
                auto fn = run;
                PathFactory factory = make;
                const int sc = seriesCount;
                const qsizetype pc = pointCount;
                benchmark::RegisterBenchmark(name.c_str(), [fn, factory, sc,
                                                            pc](benchmark::State& st) {
                    // The data set is fetched when a benchmark first runs, before the run
                    // function's timed loop, so benchmarks filtered out never build it.
                    fn(st, factory, dataSet(sc, pc));
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// Keeps each result's times; prints the ratios to the bare library at the end. The
// processor time is the steadier figure on a machine shared with other work.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only per-iteration runs without error are kept, not aggregates; a later run with the
        // same name overwrites an earlier one.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatio to the bare library (1.00 = as fast; goal: at most 2.00)\n");
        std::printf("  %-32s %9s %9s\n", "", "cpu", "real");
        // The map is ordered by name, so the output groups by kind, then by set.
        for (const auto& [name, time] : times) {
            // The path is the text after the last slash; e.g. "Zoom/10x1000000/viewer" pairs with
            // "Zoom/10x1000000/bare".
            const auto slash = name.rfind('/');
            if (name.substr(slash + 1) == "bare") continue;
            const auto bare = times.find(name.substr(0, slash + 1) + "bare");
            // A missing or non-positive bare time is skipped so no ratio divides by zero.
            if (bare == times.end() || bare->second.first <= 0 || bare->second.second <= 0)
                continue;
            std::printf("  %-32s %9.2f %9.2f\n", name.c_str(), time.first / bare->second.first,
                        time.second / bare->second.second);
        }
    }
    std::map<std::string, std::pair<double, double>> times;  // cpu, real
};

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform; it has to be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication comes first because the paths create widgets, and it can strip its own options
    // from argc/argv before the benchmark flags are parsed.
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
