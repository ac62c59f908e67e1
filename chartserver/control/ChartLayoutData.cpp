// Chart control: the chart's layout as JSON data (templates keep appearance and
// series, optionally with their points).
#include <QJsonArray>
#include <cmath>

#include "chartserver/control/ChartImpl.h"

namespace kyd::chartctl {

namespace {

// The value of the "kind" field; loadLayout refuses any object whose kind differs, so both
// directions must use this one constant.
constexpr auto kLayoutKind = "kyd-chart-layout";

// HexRgb writes "#rrggbb" and drops the alpha channel, so a translucent colour is saved as an
// opaque one.
QString colorText(const QColor& c) { return c.name(QColor::HexRgb); }

QColor colorFrom(const QJsonValue& v, const QColor& fallback) {
    // A missing, non-string or unparsable value gives an invalid QColor, and the caller's fallback
    // is kept instead.
    const QColor c(v.toString());
    return c.isValid() ? c : fallback;
}

// Fonts as QFont::toString() text; a layout without one (older, or damaged) gets the
// default.
QFont fontFrom(const QJsonValue& v, const QFont& fallback) {
    QFont font;
    // fromString fails on malformed text, so a non-string value and a bad font string both give
    // the fallback.
    return v.isString() && font.fromString(v.toString()) ? font : fallback;
}

// `beforeZoom`: the limits before the first zoom, scroll or wheel step; a layout
// keeps the limits the user chose, not the view of the moment.
QJsonObject axisToJson(const AxisRecord& a, const ZoomStep* beforeZoom) {
    // Starts from the axis's current limits; they are replaced only when the pre-zoom step holds
    // an entry for this very axis.
    bool autoMin = a.autoMin, autoMax = a.autoMax;
    double fixedMin = a.fixedMin, fixedMax = a.fixedMax;
    if (beforeZoom)
        for (const auto& st : beforeZoom->axes)
            if (st.axis.lock().get() == &a) {
                autoMin = st.autoMin;
                autoMax = st.autoMax;
                fixedMin = st.fixedMin;
                fixedMax = st.fixedMax;
            }
    QJsonObject o;
    o[QStringLiteral("side")] = int(a.side);
    // An axis record without a drawing axis saves an empty title and, below, no fonts.
    o[QStringLiteral("title")] = a.axis ? a.axis->label() : QString();
    o[QStringLiteral("visible")] = a.visible;
    o[QStringLiteral("grid")] = a.grid;
    o[QStringLiteral("automaticMinimum")] = autoMin;
    o[QStringLiteral("automaticMaximum")] = autoMax;
    o[QStringLiteral("minimum")] = fixedMin;
    o[QStringLiteral("maximum")] = fixedMax;
    o[QStringLiteral("dateTimeFormat")] = a.dateFormat;
    o[QStringLiteral("increment")] = a.increment;
    // Enums are stored as plain ints; the loader range-checks them before casting back.
    o[QStringLiteral("labelStyle")] = int(a.labelStyle);
    o[QStringLiteral("logarithmic")] = a.logarithmic;
    o[QStringLiteral("decimals")] = a.decimals;
    if (a.axis) {
        o[QStringLiteral("titleFont")] = a.axis->labelFont().toString();
        o[QStringLiteral("labelFont")] = a.axis->tickLabelFont().toString();
    }
    return o;
}

// Settings added after the first layouts take their defaults when missing, so that an
// older template draws as it did.
void axisFromJson(const ChartControl::Impl& d, const std::shared_ptr<AxisRecord>& rec,
                  const QJsonObject& o) {
    AxisRecord& a = *rec;
    // The title is changed only when the key is present, so a layout without it keeps the current
    // label.
    if (a.axis && o.contains(QStringLiteral("title")))
        a.axis->setLabel(o[QStringLiteral("title")].toString());
    // Each reader takes the current value as its default, so a missing or wrongly typed key leaves
    // that setting unchanged.
    a.visible = o[QStringLiteral("visible")].toBool(a.visible);
    a.grid = o[QStringLiteral("grid")].toBool(a.grid);
    a.autoMin = o[QStringLiteral("automaticMinimum")].toBool(a.autoMin);
    a.autoMax = o[QStringLiteral("automaticMaximum")].toBool(a.autoMax);
    a.fixedMin = o[QStringLiteral("minimum")].toDouble(a.fixedMin);
    a.fixedMax = o[QStringLiteral("maximum")].toDouble(a.fixedMax);
    a.dateFormat = o[QStringLiteral("dateTimeFormat")].toString(a.dateFormat);
    const double inc = o[QStringLiteral("increment")].toDouble(a.increment);
    // A negative increment is stored as 0; for example, -5 becomes 0.
    a.increment = inc >= 0 ? inc : 0;
    const int style = o[QStringLiteral("labelStyle")].toInt(int(a.labelStyle));
    // A style outside 0..4 is ignored and the current style stays.
    if (style >= 0 && style <= 4) a.labelStyle = AxisLabelStyle(style);
    // These settings go through the axis handle's setters, and unlike the fields above a missing
    // key resets them to defaults (linear, decimals -1, the drawing's font) rather than keeping
    // the current value.
    ChartAxis handle = ChartAccess::makeAxis(rec);
    handle.setLogarithmic(o[QStringLiteral("logarithmic")].toBool(false));
    handle.setDecimals(o[QStringLiteral("decimals")].toInt(-1));
    // New axes take the drawing's font (as the drawing library gives them).
    handle.setTitleFont(fontFrom(o[QStringLiteral("titleFont")], d.plot->font()));
    handle.setLabelFont(fontFrom(o[QStringLiteral("labelFont")], d.plot->font()));
}

// Axis reference of a series: "L", "T", "R", "B" or "C<n>".
QString axisRef(const ChartControl::Impl& d, const std::shared_ptr<AxisRecord>& a) {
    // A custom axis is named by its index in customAxes, so the third one is "C2"; one not found
    // in the list falls through to its side letter.
    if (a->custom) {
        for (size_t i = 0; i < d.customAxes.size(); ++i)
            if (d.customAxes[i] == a) return QStringLiteral("C%1").arg(i);
    }
    // Indexed by int(side); the letters line up with standard[0..3] as axisFromRef reads them
    // back.
    static const char* names[] = {"L", "T", "R", "B"};
    return QString::fromLatin1(names[int(a->side)]);
}

// The inverse of axisRef. It returns null for an unknown letter, for a custom index out of range
// (such as "C7" with three custom axes), and for an axis whose orientation differs from
// `horizontal`, so a series never lands on the wrong kind of axis.
std::shared_ptr<AxisRecord> axisFromRef(const ChartControl::Impl& d, const QString& ref,
                                        bool horizontal) {
    std::shared_ptr<AxisRecord> a;
    if (ref.startsWith(QLatin1Char('C'))) {
        bool ok = false;
        // For "C" alone or "Cx" the conversion fails, ok stays false and no axis is chosen.
        const int i = ref.mid(1).toInt(&ok);
        if (ok && i >= 0 && size_t(i) < d.customAxes.size()) a = d.customAxes[size_t(i)];
    } else if (ref == QLatin1String("L"))
        a = d.standard[0];
    else if (ref == QLatin1String("T"))
        a = d.standard[1];
    else if (ref == QLatin1String("R"))
        a = d.standard[2];
    else if (ref == QLatin1String("B"))
        a = d.standard[3];
    if (!a || a->horizontal() != horizontal) return {};
    return a;
}

}  // namespace

// Axes and series are written by position, and loadLayout reads them back in the same order;
// `withPoints` adds the x, y and text arrays of each series.
QJsonObject ChartControl::saveLayout(bool withPoints) const {
    QJsonObject o;
    o[QStringLiteral("kind")] = QString::fromLatin1(kLayoutKind);
    o[QStringLiteral("version")] = 1;
    o[QStringLiteral("header")] = QJsonArray::fromStringList(d_->headerLines);
    o[QStringLiteral("footer")] = QJsonArray::fromStringList(d_->footerLines);
    o[QStringLiteral("headerFont")] = d_->header->font().toString();
    o[QStringLiteral("footerFont")] = d_->footer->font().toString();
    o[QStringLiteral("legendVisible")] = d_->legendVisible;
    o[QStringLiteral("legendPosition")] = int(d_->legendPosition);
    o[QStringLiteral("background")] = colorText(d_->background);
    o[QStringLiteral("plotBackground")] = colorText(d_->plotBackground);
    // The front of the zoom history is the state before the first zoom; with no history the
    // current limits are saved.
    const ZoomStep* beforeZoom = d_->zoomHistory.empty() ? nullptr : &d_->zoomHistory.front();
    QJsonArray axes;
    // Exactly four standard axes in index order, which loadLayout reads back into standard[0..3].
    for (int i = 0; i < 4; ++i) axes.append(axisToJson(*d_->standard[i], beforeZoom));
    o[QStringLiteral("axes")] = axes;
    QJsonArray custom;
    for (const auto& a : d_->customAxes) custom.append(axisToJson(*a, beforeZoom));
    o[QStringLiteral("customAxes")] = custom;
    QJsonArray list;
    for (const auto& s : d_->series) {
        QJsonObject j;
        j[QStringLiteral("name")] = s->name;
        j[QStringLiteral("title")] = s->title;
        j[QStringLiteral("type")] = int(s->type);
        j[QStringLiteral("color")] = colorText(s->color);
        j[QStringLiteral("penWidth")] = s->penWidth;
        j[QStringLiteral("penStyle")] = int(s->penStyle);
        j[QStringLiteral("pointStyle")] = int(s->pointStyle);
        j[QStringLiteral("pointsVisible")] = s->pointsVisible;
        j[QStringLiteral("pointSize")] = s->pointSize;
        j[QStringLiteral("stairs")] = s->stairs;
        j[QStringLiteral("visible")] = s->visible;
        j[QStringLiteral("xDateTime")] = s->xDateTime;
        j[QStringLiteral("horizontalAxis")] = axisRef(*d_, s->hAxis);
        j[QStringLiteral("verticalAxis")] = axisRef(*d_, s->vAxis);
        if (withPoints) {
            QJsonArray xs, ys, texts;
            // Points are written in the data container's order, as two parallel arrays of equal
            // length.
            for (auto it = s->data->constBegin(); it != s->data->constEnd(); ++it) {
                xs.append(it->key);
                // JSON has no NaN, so a missing value is written as null; loadLayout turns any
                // non-number back into NaN.
                ys.append(std::isnan(it->value) ? QJsonValue() : QJsonValue(it->value));
            }
            for (const QString& t : s->texts) texts.append(t);
            j[QStringLiteral("x")] = xs;
            j[QStringLiteral("y")] = ys;
            // Texts are written only when present, and loadLayout sets texts only when this key
            // exists.
            if (!s->texts.isEmpty()) j[QStringLiteral("texts")] = texts;
        }
        list.append(j);
    }
    o[QStringLiteral("series")] = list;
    return o;
}

bool ChartControl::loadLayout(const QJsonObject& o) {
    // The only false return: on a wrong kind nothing is changed. Any other content is applied, and
    // a missing array reads as empty.
    if (o[QStringLiteral("kind")].toString() != QLatin1String(kLayoutKind)) return false;
    const bool repaint = d_->autoRepaint;
    // Auto-repaint is held off while the many setters below run, and restored near the end.
    d_->autoRepaint = false;
    auto lines = [](const QJsonValue& v) {
        QStringList out;
        for (const auto& x : v.toArray()) out << x.toString();
        return out;
    };
    d_->headerLines = lines(o[QStringLiteral("header")]);
    d_->footerLines = lines(o[QStringLiteral("footer")]);
    setHeaderFont(fontFrom(o[QStringLiteral("headerFont")], d_->defaultHeaderFont()));
    setFooterFont(fontFrom(o[QStringLiteral("footerFont")], font()));
    // Unlike the colours, the legend falls back to fixed defaults (visible, on the right) rather
    // than to its current state.
    d_->legendVisible = o[QStringLiteral("legendVisible")].toBool(true);
    const int lp = o[QStringLiteral("legendPosition")].toInt(int(LegendPosition::Right));
    d_->legendPosition = (lp >= 0 && lp <= 3) ? LegendPosition(lp) : LegendPosition::Right;
    setBackgroundColor(colorFrom(o[QStringLiteral("background")], d_->background));
    setPlotBackgroundColor(colorFrom(o[QStringLiteral("plotBackground")], d_->plotBackground));
    const QJsonArray axes = o[QStringLiteral("axes")].toArray();
    // With fewer than four entries, the remaining standard axes are left as they are.
    for (int i = 0; i < 4 && i < axes.size(); ++i)
        axisFromJson(*d_, d_->standard[i], axes[i].toObject());
    const QJsonArray custom = o[QStringLiteral("customAxes")].toArray();
    while (customAxisCount() > custom.size()) removeCustomAxis(customAxisCount() - 1);
    for (int i = 0; i < custom.size(); ++i) {
        const QJsonObject c = custom[i].toObject();
        const int side = c[QStringLiteral("side")].toInt(0);
        const AxisSide s = (side >= 0 && side <= 3) ? AxisSide(side) : AxisSide::Left;
        // A kept axis on another side cannot be reused: it and every axis after it are removed, so
        // the indices stay aligned with the "C<n>" references. With sides Left, Right, Left and a
        // layout of Left, Bottom, axes 1 and 2 go and a Bottom axis is added.
        if (i < customAxisCount() && d_->customAxes[size_t(i)]->side != s) {
            while (customAxisCount() > i) removeCustomAxis(customAxisCount() - 1);
        }
        // After any pruning, i equals the count here, so the new axis takes index i.
        if (i >= customAxisCount()) addCustomAxis(s);
        axisFromJson(*d_, d_->customAxes[size_t(i)], c);
    }
    const QJsonArray list = o[QStringLiteral("series")].toArray();
    while (seriesCount() > list.size()) removeSeries(seriesCount() - 1);
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject j = list[i].toObject();
        const SeriesType type = seriesTypeFromInt(j[QStringLiteral("type")].toInt(0));
        ChartSeries s = i < seriesCount() ? series(i) : addSeries(type);
        s.setType(type);
        s.setName(j[QStringLiteral("name")].toString());
        s.setTitle(j[QStringLiteral("title")].toString());
        // The colour falls back to the series' present colour; the other settings fall back to
        // fixed defaults.
        s.setColor(colorFrom(j[QStringLiteral("color")], s.color()));
        s.setPenWidth(j[QStringLiteral("penWidth")].toDouble(1));
        const int pen = j[QStringLiteral("penStyle")].toInt(int(Qt::SolidLine));
        // Styles outside NoPen..DashDotDotLine, such as CustomDashLine, become solid.
        s.setPenStyle(pen >= Qt::NoPen && pen <= Qt::DashDotDotLine ? Qt::PenStyle(pen)
                                                                    : Qt::SolidLine);
        const int ps = j[QStringLiteral("pointStyle")].toInt(0);
        s.setPointStyle((ps >= 0 && ps <= 8) ? PointStyle(ps) : PointStyle::Rectangle);
        s.setPointsVisible(j[QStringLiteral("pointsVisible")].toBool(false));
        s.setPointSize(j[QStringLiteral("pointSize")].toInt(6));
        s.setStairs(j[QStringLiteral("stairs")].toBool(false));
        s.setVisible(j[QStringLiteral("visible")].toBool(true));
        s.setXDateTime(j[QStringLiteral("xDateTime")].toBool(false));
        // An unresolvable reference leaves the series on its current axis.
        if (auto a = axisFromRef(*d_, j[QStringLiteral("horizontalAxis")].toString(), true))
            s.setHorizontalAxis(ChartAccess::makeAxis(a));
        if (auto a = axisFromRef(*d_, j[QStringLiteral("verticalAxis")].toString(), false))
            s.setVerticalAxis(ChartAccess::makeAxis(a));
        // Points are replaced only when both arrays are present, so a layout saved without points
        // keeps a reused series' data.
        if (j.contains(QStringLiteral("x")) && j.contains(QStringLiteral("y"))) {
            const QJsonArray xs = j[QStringLiteral("x")].toArray();
            const QJsonArray ys = j[QStringLiteral("y")].toArray();
            // Uses the shorter length: 5 x values and 3 y values load 3 points. A null or
            // non-numeric y becomes NaN, the missing-value marker.
            s.setPoints(std::min(xs.size(), ys.size()), [&](qsizetype k, double& x, double& y) {
                x = xs[k].toDouble();
                y = ys[k].isDouble() ? ys[k].toDouble() : std::nan("");
            });
            if (j.contains(QStringLiteral("texts"))) s.setTexts(lines(j[QStringLiteral("texts")]));
        }
    }
    // The zoom history refers to limits from before the load, so stepping back through it would
    // undo the loaded layout.
    d_->zoomHistory.clear();
    d_->rebuildLayout();
    d_->legendStale = true;
    // The caller's auto-repaint setting is restored before the single change notification and the
    // limitsChanged signal.
    d_->autoRepaint = repaint;
    d_->changed();
    emit limitsChanged();
    return true;
}

}  // namespace kyd::chartctl
