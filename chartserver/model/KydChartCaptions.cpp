// KydChart: captions with placeholders, absolute and relative.
#include "chartserver/model/KydChart.h"

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydChartShared.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"

namespace kyd::chart {

using namespace detail;

// --- captions ---

std::string KydChart::periodText(bool end) {
    // Reads the bottom axis through TChart() rather than surface_.
    auto s = TChart();
    return formatDate(end ? s->axisMaximum(AxisBottom) : s->axisMinimum(AxisBottom),
                      CaptionDateFormat);
}

std::string KydChart::AbsoluteCaption(const std::string& Caption, const std::string& Quantity,
                                      const std::string& Unit) {
    // An empty caption becomes "Quantity (Unit)", and a caption without '$' is returned unchanged.
    if (Caption.empty()) return Unit.empty() ? Quantity : Quantity + " (" + Unit + ")";
    if (Caption.find('$') == std::string::npos) return Caption;
    std::string r = Caption;
    std::string start, end;
    // The period placeholders become empty unless the bottom axis has a first series and shows
    // date-time values.
    optional([&] {
        if (Axis("Bottom")->FirstSerie()->Exists() && TChart()->axisIsDateTime(AxisBottom)) {
            start = periodText(false);
            end = periodText(true);
        }
    });
    r = replaceText(r, "$PERIOD START$", start);
    r = replaceText(r, "$PERIOD END$", end);
    r = replaceText(r, "$QUANTITY$", Quantity);
    if (Unit.empty()) {
        // The bracket and its leading space go first, so "$QUANTITY$ ($UNIT$)" with Oxygen and no
        // unit yields "Oxygen" and not "Oxygen ()".
        r = replaceText(r, " ($UNIT$)", "");
        r = replaceText(r, "($UNIT$)", "");
    }
    r = replaceText(r, "$UNIT$", Unit);
    return r;
}

// Turns concrete texts back into placeholders: "Oxygen (mg/l)" with Oxygen and mg/l becomes
// "$QUANTITY$ ($UNIT$)". Blank quantity or unit texts are not searched for.
std::string KydChart::RelativeCaption(const std::string& Caption, const std::string& Quantity,
                                      const std::string& Unit) {
    std::string r = Caption;
    if (!trimmed(Quantity).empty()) r = replaceText(r, Quantity, "$QUANTITY$", true);
    if (!trimmed(Unit).empty()) r = replaceText(r, Unit, "$UNIT$", true);
    optional([&] {
        if (Axis("Bottom")->FirstSerie()->Exists() && TChart()->axisIsDateTime(AxisBottom)) {
            r = replaceText(r, periodText(false), "$PERIOD START$");
            r = replaceText(r, periodText(true), "$PERIOD END$");
        }
    });
    // Brackets left empty by an absolute caption with no unit get their unit placeholder back.
    return replaceText(r, "()", "($UNIT$)");
}

void KydChart::setShowRelativeCaptions(bool value) {
    showRelativeCaptions_ = value;
    applyCaptions(!value);
}

// Rewrites every caption into placeholders (relative) or concrete texts. Axis titles use the
// quantity and unit of the axis's first series, and each step runs under optional so one failure
// does not stop the rest.
void KydChart::applyCaptions(bool relative) {
    auto s = surface_;
    if (!s) return;
    BusyCursor busy;
    auto caption = [&](const std::string& text, const std::string& q, const std::string& u) {
        return relative ? RelativeCaption(text, q, u) : AbsoluteCaption(text, q, u);
    };
    auto onAxis = [&](int axis, std::int32_t dimension) {
        optional([&] {
            auto first = Axis("", axis)->FirstSerie();
            auto a = first->DArray();
            const std::string q = a ? a->Quantity(dimension) : std::string();
            const std::string u = a ? a->Unit(dimension) : std::string();
            s->setAxisTitle(axis, caption(s->axisTitle(axis), q, u));
        });
    };
    // Value axes ask the array at index -1, and horizontal axes at dimension 0.
    onAxis(AxisLeft, -1);
    if (s->axisVisible(AxisRight)) onAxis(AxisRight, -1);
    optional([&] {
        auto first = Axis("", AxisBottom)->FirstSerie();
        auto a = first->DArray();
        const bool dates = a && a->DateTimeDimension() >= 0;
        // A bottom axis of dates, or one with no array, gets only period placeholders, with empty
        // quantity and unit.
        if (dates || !a)
            s->setAxisTitle(AxisBottom, caption(s->axisTitle(AxisBottom), "", ""));
        else
            onAxis(AxisBottom, 0);
    });
    if (s->axisVisible(AxisTop)) onAxis(AxisTop, 0);
    if (relative) {
        // In relative mode, empty horizontal titles become DefaultAxisTitle. Headers and footers
        // get only period and "()" replacements because the quantity and unit are empty.
        for (int axis : {AxisBottom, AxisTop})
            optional([&] {
                if (s->axisTitle(axis).empty()) s->setAxisTitle(axis, DefaultAxisTitle);
            });
        optional([&] {
            s->setHeaderLines(splitLines(RelativeCaption(joinLines(s->headerLines()), "", "")));
        });
        optional([&] {
            s->setFooterLines(splitLines(RelativeCaption(joinLines(s->footerLines()), "", "")));
        });
    }
    if (!blocks_.empty()) {
        // Only the first block rewrites the axis, header and footer captions.
        auto b = blocks_.front();
        auto blockCaption = [&](const std::string& text) {
            return relative ? b->RelativeCaption(text) : b->AbsoluteCaption(text);
        };
        for (int axis : {AxisLeft, AxisTop, AxisRight, AxisBottom})
            optional([&] { s->setAxisTitle(axis, blockCaption(s->axisTitle(axis))); });
        optional([&] { s->setHeaderLines(splitLines(blockCaption(joinLines(s->headerLines())))); });
        optional([&] { s->setFooterLines(splitLines(blockCaption(joinLines(s->footerLines())))); });
    }
    for (const auto& series : series_) {
        optional([&] {
            const int t = series->findControlSeries();
            if (t < 0) return;
            const auto a = series->DArray();
            std::string own = a ? a->Caption(-1) : std::string();
            if (own.empty()) own = series->Name();
            const std::string title = s->seriesTitle(t);
            // Absolute mode replaces DefaultSeriesTitle with the array caption or series name.
            // Relative mode turns a title matching that text (case ignored) back into
            // DefaultSeriesTitle.
            if (!relative && title == DefaultSeriesTitle) s->setSeriesTitle(t, own);
            if (relative && !title.empty() && equalsNoCase(title, own))
                s->setSeriesTitle(t, DefaultSeriesTitle);
        });
    }
    s->repaint();
}

void KydChart::ResetCaptionsToDefault() {
    auto s = TChart();
    // Auto repaint is off while every title is reset and restored afterwards. Relative captions
    // are reapplied if they are on.
    const bool repaint = s->autoRepaint();
    s->setAutoRepaint(false);
    for (int axis : {AxisLeft, AxisRight, AxisBottom, AxisTop})
        s->setAxisTitle(axis, DefaultAxisTitle);
    for (int i = 0; i < s->seriesCount(); ++i) s->setSeriesTitle(i, DefaultSeriesTitle);
    if (showRelativeCaptions_) setShowRelativeCaptions(true);
    setAutoRepaint(repaint);
}

}  // namespace kyd::chart
