// KydChart: the limit and title boxes, the chart control's events they follow,
// and the chart data for the clipboard.
#include "chartserver/model/KydChart.h"

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChartShared.h"
#include "chartserver/model/KydSeries.h"
#include "chartserver/model/LimitText.h"
#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"

namespace kyd::chart {

using namespace detail;

// --- boxes ---

std::string KydChart::axisLimitText(int axis, bool maximum) {
    // Date axes give a date in the caption format. Other axes give number text that is trimmed and
    // cut to eight characters, so 123.456789 becomes 123.4567.
    auto s = surface_;
    const double v = maximum ? s->axisMaximum(axis) : s->axisMinimum(axis);
    if (s->axisIsDateTime(axis)) return formatDate(v, CaptionDateFormat);
    return trimmed(com::doubleToText(v)).substr(0, 8);
}

void KydChart::RefreshTextBoxes() {
    // updating_ makes the box-change handlers ignore the setText calls below, and a refresh
    // already under way returns at once.
    if (updating_ || !surface_) return;
    pumpEvents();
    updating_ = true;
    auto s = surface_;
    for (BoxId id : {BoxId::MinX, BoxId::MaxX, BoxId::MinY, BoxId::MaxY}) {
        // boxes_ is indexed by the BoxId value; a missing box is skipped.
        auto& box = boxes_[static_cast<std::size_t>(id)];
        if (!box) continue;
        optional([&] {
            const int axis = boxAxis(id);
            const bool maximum = boxIsMaximum(id);
            box->setText(axisLimitText(axis, maximum));
            const bool automatic =
                maximum ? s->axisAutomaticMaximum(axis) : s->axisAutomaticMinimum(axis);
            // Black marks an automatic limit and blue marks a fixed one.
            box->setTextColor(automatic ? kBlack : kBlue);
        });
    }
    if (boxes_[0]) {
        optional([&] {
            // With the dynamic format, the bottom title becomes "start - end" with two trailing
            // spaces. Those spaces mark the title as generated, so once the axis is no longer
            // date-time only such a title is cleared.
            const bool dynamic = equalsNoCase(s->axisDateTimeFormat(AxisBottom), DynamicDateFormat);
            if (!dynamic) return;
            if (s->axisIsDateTime(AxisBottom)) {
                s->setAxisTitle(AxisBottom, periodText(false) + " - " + periodText(true) + "  ");
            } else {
                const std::string title = s->axisTitle(AxisBottom);
                // Needs more than the two spaces alone.
                if (title.size() > 2 && title.ends_with("  ")) s->setAxisTitle(AxisBottom, "");
            }
        });
    }
    updating_ = false;
}

void KydChart::limitBoxChanged(BoxId id) {
    // Empty text makes the limit automatic and readable text fixes it; the series title box is
    // handled by seriesTitleBoxChanged instead.
    if (updating_ || !surface_ || id == BoxId::SeriesTitle) return;
    auto& box = boxes_[static_cast<std::size_t>(id)];
    if (!box) return;
    auto s = surface_;
    const int axis = boxAxis(id);
    const bool maximum = boxIsMaximum(id);
    bool unreadable = false;
    optional([&] {
        const std::string text = trimmed(box->text());
        if (text.empty()) {
            maximum ? s->setAxisAutomaticMaximum(axis, true)
                    : s->setAxisAutomaticMinimum(axis, true);
            return;
        }
        // A text that does not read as a limit changes nothing and shows in red.
        const auto value = readLimitText(text, s->axisIsDateTime(axis));
        if (!value) {
            unreadable = true;
            return;
        }
        maximum ? s->setAxisMaximum(axis, *value) : s->setAxisMinimum(axis, *value);
    });
    optional([&] {
        const bool automatic =
            maximum ? s->axisAutomaticMaximum(axis) : s->axisAutomaticMinimum(axis);
        box->setTextColor(unreadable ? kRed : automatic ? kBlack : kBlue);
    });
    // A refresh would overwrite the unreadable text and its red colour with the axis value, so it
    // runs only when the text was read.
    if (!unreadable) RefreshTextBoxes();
}

bool KydChart::limitBoxKeyPress(BoxId id, char key) {
    // Returns true only for '/', which resets the limit exactly as a double-click does.
    if (key != '/' || id == BoxId::SeriesTitle) return false;
    limitBoxDoubleClicked(id);
    return true;
}

void KydChart::limitBoxDoubleClicked(BoxId id) {
    if (!surface_ || id == BoxId::SeriesTitle) return;
    auto s = surface_;
    const int axis = boxAxis(id);
    const bool maximum = boxIsMaximum(id);
    optional([&] {
        maximum ? s->setAxisAutomaticMaximum(axis, true) : s->setAxisAutomaticMinimum(axis, true);
    });
    // Events are pumped before the limit is read back into the box.
    pumpEvents();
    auto& box = boxes_[static_cast<std::size_t>(id)];
    if (!box) return;
    // Keeps limitBoxChanged from treating this setText as a user edit.
    updating_ = true;
    optional([&] {
        box->setText(axisLimitText(axis, maximum));
        box->setTextColor(kBlack);
    });
    updating_ = false;
}

void KydChart::seriesTitleBoxChanged() {
    // boxes_[4] is the box that surfaceMouseMoved fills with a series title. titleBoxSeries_ is
    // checked against the current series count because series may have been removed since it was
    // picked.
    if (updating_ || !surface_ || !boxes_[4]) return;
    optional([&] {
        if (titleBoxSeries_ >= 0 && titleBoxSeries_ < surface_->seriesCount())
            surface_->setSeriesTitle(titleBoxSeries_, boxes_[4]->text());
    });
}

void KydChart::surfaceUndoZoomed() {
    if (surface_)
        optional([&] {
            for (int axis : {AxisBottom, AxisLeft}) {
                surface_->setAxisAutomaticMinimum(axis, true);
                surface_->setAxisAutomaticMaximum(axis, true);
            }
        });
    RefreshTextBoxes();
}

void KydChart::surfaceDoubleClicked() {
    if (showEditor) showEditor();
}

void KydChart::surfaceMouseMoved(int x, int y, bool shift) {
    // Acts only with shift held. It picks the series under the pointer, falling back to the legend
    // entry there.
    if (!shift || updating_ || !surface_) return;
    auto s = surface_;
    int hit = s->seriesAt(x, y);
    if (hit < 0) hit = s->legendSeriesAt(x, y);
    if (hit < 0) return;
    titleBoxSeries_ = hit;
    auto box = boxes_[4];
    // Stops seriesTitleBoxChanged from renaming the series while its own title is written into the
    // box.
    updating_ = true;
    optional([&] {
        if (box) {
            const std::string title = s->seriesTitle(hit);
            box->setText(title.empty() ? s->seriesName(hit) : title);
        }
        const std::uint32_t original = s->seriesColor(hit);
        // Flashes the series and the box text through three colours, pumping events after each so
        // they show, then restores the colours.
        for (std::uint32_t flash : {kWhite, kBlack, kCyan}) {
            s->setSeriesColor(hit, flash);
            if (box) box->setTextColor(flash);
            pumpEvents();
        }
        s->setSeriesColor(hit, original);
        if (box) box->setTextColor(kBlack);
    });
    updating_ = false;
}

// --- clipboard ---

std::string KydChart::clipboardData() {
    // Builds tab-separated text with CR LF between rows and a header row of titles.
    std::vector<DArrayPtr> arrays;
    std::vector<std::string> titles;
    auto s = surface_;
    for (const auto& series : series_) {
        arrays.push_back(series->DArray());
        std::string title;
        optional([&] {
            const int t = s ? series->findControlSeries() : -1;
            if (t >= 0) title = s->seriesTitle(t);
        });
        // A series without a control series or title is headed by its name.
        titles.push_back(title.empty() ? series->Name() : title);
    }
    if (arrays.empty()) return {};
    // Position arrays are compared as pointers, not contents. The data counts as common only when
    // every series yields the same position object, or all yield none.
    auto positionsOf = [](const DArrayPtr& a) { return a ? a->PositionArray(0) : DArrayPtr(); };
    bool common = true;
    for (const auto& a : arrays)
        if (positionsOf(a) != positionsOf(arrays.front())) common = false;
    auto positionText = [](const DArrayPtr& a, std::int32_t i) -> std::string {
        if (!a || a->DimensionCount() == 0 || i >= a->Count(0)) return {};
        // Positions on a date-time dimension 0 are written as vbDate numbers.
        if (a->DateTimeDimension() == 0) return com::doubleToText(a->DateTime(i)->vbDate());
        return com::doubleToText(a->Position(i, 0));
    };
    auto valueText = [](const DArrayPtr& a, std::int32_t i) -> std::string {
        // Rows past the end of a shorter series and invalid values give empty cells.
        if (!a || a->DimensionCount() == 0 || i >= a->Count(0) || !a->isValidValue(i)) return {};
        if (a->TypeNumber() == vitrum::daSingle) return com::singleToText(a->ValueAsSingle(i));
        return com::doubleToText(a->ValueAsDouble(i));
    };
    std::string text;
    std::vector<std::string> cells;
    auto endRow = [&](bool last) {
        for (std::size_t c = 0; c < cells.size(); ++c) text += (c ? "\t" : "") + cells[c];
        if (!last) text += "\r\n";
        cells.clear();
    };
    // With shared positions, series A and B give the header "\tA\tB" and rows "pos\tvA\tvB".
    // Without them the header is "A\t\tB\t" and the rows are "pA\tvA\tpB\tvB".
    if (common) cells.push_back("");
    for (const auto& title : titles) {
        cells.push_back(title);
        if (!common) cells.push_back("");
    }
    const std::int32_t rows = MaxPointCount();
    // The last row gets no trailing CR LF; with no rows the header alone ends the text.
    endRow(rows == 0);
    for (std::int32_t i = 0; i < rows; ++i) {
        if (common) cells.push_back(positionText(arrays.front(), i));
        for (const auto& a : arrays) {
            if (!common) cells.push_back(positionText(a, i));
            cells.push_back(valueText(a, i));
        }
        endRow(i == rows - 1);
    }
    return text;
}

void KydChart::CopyDataToClipboard() {
    BusyCursor busy;
    putOnClipboard(clipboardData());
}

}  // namespace kyd::chart
