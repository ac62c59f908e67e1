// The chart control's side of templates: its layout to and from template files.
#include <QJsonArray>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/window/ControlSurface.h"
#include "chartserver/window/TemplateFile.h"

namespace kyd::chart {

bool ControlSurface::exportLayout(const std::string& path, bool withSeriesTitles,
                                  std::string& error) {
    if (!control_) {
        error = chartText("The chart has no chart control");
        return false;
    }
    QJsonObject layout = control_->saveLayout(false);
    if (!withSeriesTitles) {
        QJsonArray series = layout.value(QStringLiteral("series")).toArray();
        for (qsizetype i = 0; i < series.size(); ++i) {
            QJsonObject s = series[i].toObject();
            s[QStringLiteral("title")] = QString();
            series[i] = s;
        }
        layout[QStringLiteral("series")] = series;
    }
    QString message;
    if (templatefile::write(QString::fromStdString(path), layout, message)) return true;
    error = message.toStdString();
    return false;
}

bool ControlSurface::importLayout(const std::string& path, std::string& error) {
    if (!control_) {
        error = chartText("The chart has no chart control");
        return false;
    }
    QJsonObject layout;
    QString message;
    if (!templatefile::read(QString::fromStdString(path), layout, message)) {
        error = message.toStdString();
        return false;
    }
    // A template holds no points: any found there are not applied.
    QJsonArray series = layout.value(QStringLiteral("series")).toArray();
    for (qsizetype i = 0; i < series.size(); ++i) {
        QJsonObject s = series[i].toObject();
        for (const char* key : {"x", "y", "texts"}) s.remove(QLatin1String(key));
        series[i] = s;
    }
    layout[QStringLiteral("series")] = series;
    if (!control_->loadLayout(layout)) {
        error = replaceText(chartText("The template file '%1' holds no chart layout."), "%1", path);
        return false;
    }
    return true;
}

void ControlSurface::resetLayout() {
    if (!control_) return;
    // A control of its own says what a new chart looks like. The header and
    // footer are the client's texts and stay; series and axis titles come back
    // from the chart model when it redraws.
    const chartctl::ChartControl fresh;
    QJsonObject layout = fresh.saveLayout(false);
    const QJsonObject now = control_->saveLayout(false);
    for (const char* key : {"header", "footer"})
        layout[QLatin1String(key)] = now.value(QLatin1String(key));
    control_->loadLayout(layout);
}

}  // namespace kyd::chart
