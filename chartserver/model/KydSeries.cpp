// KydSeries and KydAxis.
#include "chartserver/model/KydSeries.h"

#include <cmath>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydBlockObject.h"
#include "chartserver/model/KydChart.h"
#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

// Reads element values of a numeric array quickly and tells valid from missing
// the way the array itself does.
class ValueReader {
  public:
    // Reads the type, null value, null band and valid range once, so that valid() can test each
    // element without asking the array again.
    explicit ValueReader(vitrum::_DArray& a) : a_(a) {
        type_ = a.TypeNumber();
        null_ = nullOf(a);
        lowNull_ = a.LowerNullValue();
        highNull_ = a.UpperNullValue();
        minValid_ = a.MinValidValue();
        maxValid_ = a.MaxValidValue();
        // A direct data address is taken only for single and double arrays with at least one
        // element; any exception leaves raw_ null, and reads then go through the array's own
        // accessors.
        if (type_ == vitrum::daSingle || type_ == vitrum::daDouble) {
            try {
                if (a.Count(-1) > 0) raw_ = a.Address(0);
            } catch (...) {
                raw_ = nullptr;
            }
        }
    }
    // Reads straight from memory when a data address is held, widening floats to double, and
    // otherwise asks the array; i is not range-checked here and must be below the array's count.
    double value(std::int32_t i) const {
        if (raw_)
            return type_ == vitrum::daSingle ? double(static_cast<const float*>(raw_)[i])
                                             : static_cast<const double*>(raw_)[i];
        return a_.ValueAsDouble(i);
    }
    // The direct path counts as missing any value that is NaN, equals the null value, lies outside
    // [minValid, maxValid], or lies inside the inclusive band [lowNull, highNull].
    bool valid(std::int32_t i) const {
        if (!raw_) return a_.isValidValue(i);
        const double v = value(i);
        if (std::isnan(v)) return false;
        // Single arrays compare in float because a null stored as float does not equal the double:
        // 1e30 reads back as 1.0000000150474662e30, which equals float(1e30) but not 1e30.
        if (type_ == vitrum::daSingle ? float(v) == float(null_) : v == null_) return false;
        if (v < minValid_ || v > maxValid_) return false;
        return !(v >= lowNull_ && v <= highNull_);
    }

  private:
    static double nullOf(vitrum::_DArray& a) {
        try {
            // If the null value cannot be converted, a fixed fallback is used, so building a
            // reader never throws from here.
            return a.NullValue().toDouble();
        } catch (...) {
            return -1.7e308;
        }
    }
    vitrum::_DArray& a_;
    const void* raw_ = nullptr;
    std::int32_t type_ = 0;
    double null_, lowNull_, highNull_, minValid_, maxValid_;
};

// True only when the dimension has a label array with at least one element; no label array gives
// false.
bool isLabelled(vitrum::_DArray& a, std::int32_t dimension) {
    auto labels = a.Labels(0, dimension);
    return labels && labels->Count(-1) > 0;
}

}  // namespace

void* KydSeries::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydSeries*>(this);
    return Object::interfacePointer(iid);
}

// Every method that goes through here throws ObjectNotSet once the owning chart has been
// destroyed.
std::shared_ptr<KydChart> KydSeries::chart() const {
    auto c = parent_.lock();
    if (!c)
        throw com::ComError(com::errors::ObjectNotSet, "KydSeries",
                            "The series belongs to no chart");
    return c;
}

void KydSeries::setName(const std::string& name) {
    name_ = name;
    // The name and the control name always change together, so that Add's uniqueness test and
    // findControlSeries see the same pair.
    tname_ = seriesControlName(name);
}

// The name comes from the array's name, else "Series". Suffixes are then built from that base
// until no registered series has the same name or control name, ignoring case: with "Temp" and
// "Temp_2" taken, the result is "Temp_3".
void KydSeries::Add() {
    if (exists_) return;
    auto c = chart();
    if (name_.empty() && array_) setName(array_->Name());
    if (name_.empty()) setName("Series");
    const std::string base = name_;
    auto taken = [&](const std::string& name, const std::string& tname) {
        for (const auto& s : c->SeriesCollection())
            if (equalsNoCase(s->Name(), name) || equalsNoCase(s->TName(), tname)) return true;
        return false;
    };
    for (int counter = 2; taken(name_, tname_); ++counter)
        setName(base + "_" + std::to_string(counter));
    exists_ = true;
    // shared_from_this needs the series to be held by a shared_ptr.
    c->registerSeries(std::dynamic_pointer_cast<KydSeries>(shared_from_this()));
}

// The cached index is trusted only while it is in range and still carries this control name,
// because exchangeSeries or renaming can move it. Otherwise a linear scan runs and caches any hit.
// A miss returns -1 and leaves the cache as it was.
std::int32_t KydSeries::findControlSeries() {
    auto surface = chart()->TChart();
    const int n = surface->seriesCount();
    if (cachedIndex_ >= 0 && cachedIndex_ < n &&
        equalsNoCase(surface->seriesName(cachedIndex_), tname_))
        return cachedIndex_;
    for (int i = 0; i < n; ++i)
        if (equalsNoCase(surface->seriesName(i), tname_)) return cachedIndex_ = i;
    return -1;
}

std::int32_t KydSeries::TSeries() {
    const std::int32_t found = findControlSeries();
    if (found >= 0) return found;
    auto c = chart();
    // Claims a free control series and names it, so later lookups find it. Getters such as Visible
    // and Title therefore also create a control series when there is none.
    const std::int32_t free = c->GetFreeSerie();
    c->TChart()->setSeriesName(free, tname_);
    return cachedIndex_ = free;
}

void KydSeries::Update() {
    auto c = chart();
    auto surface = c->TChart();
    // The repaint setting is remembered so that the last line can restore it.
    const bool repaint = surface->autoRepaint();
    BusyCursor busy;
    // Registering first makes the control name unique before a control series is claimed.
    if (!exists_) Add();
    const int t = TSeries();
    surface->setSeriesName(t, tname_);
    surface->clearPoints(t);
    const int kind = surface->seriesKind(t);
    // Kinds that need more than one value per point become lines, unless the
    // chart draws them from the points themselves.
    if ((kind == scCandle || kind == scBezier || kind == scContour || kind == scBar3D) &&
        !surface->drawsKindFromPoints(kind))
        surface->setSeriesKind(t, scLine);

    SeriesPoints points;
    if (array_) {
        vitrum::_DArray& a = *array_;
        const std::int32_t dims = a.DimensionCount();
        const std::int32_t total = a.Count(-1);
        const std::int32_t dt = a.DateTimeDimension();
        points.xIsDateTime = dt >= 0 && dt < dims && a.Count(dt) > 1;
        // The array is taken as a single series when it is one-dimensional or when all its length
        // lies in the first or the last dimension. For counts 50×1 or 1×1×50 this holds; for
        // 1×50×1 the total of 50 matches neither end, so no points are written and the control
        // series stays empty.
        const bool oneSeries =
            dims == 1 || (dims > 0 && (total == a.Count(0) || total == a.Count(dims - 1)));
        if (oneSeries && total > 0) {
            ValueReader values(a);
            points.y.reserve(static_cast<std::size_t>(total));
            points.isNull.reserve(static_cast<std::size_t>(total));
            // Labels and positions come from the date-time dimension for date axes, otherwise from
            // dimension 0.
            const std::int32_t labelDim = points.xIsDateTime ? dt : 0;
            const bool labelled = isLabelled(a, labelDim);
            DArrayPtr positions = a.PositionArray(points.xIsDateTime ? dt : 0);
            const bool numericPositions =
                positions && (positions->TypeNumber() == vitrum::daSingle ||
                              positions->TypeNumber() == vitrum::daDouble);
            bool byIndex = false;
            double origin = 0;
            // For date axes, the start date in vbDate form is added to every x, unless the
            // positions are numeric and unlabelled.
            if (points.xIsDateTime) {
                if (!(numericPositions && !labelled)) origin = a.DateTime0()->vbDate();
            } else {
                // With no position array, a step of 1 and a begin of 0, x equals the index, so the
                // x list is dropped after the loop.
                byIndex = !positions && a.StepSize(0) == 1.0 && a.BeginPosition(0) == 0.0;
            }
            std::unique_ptr<ValueReader> posReader;
            if (positions && numericPositions)
                posReader = std::make_unique<ValueReader>(*positions);
            // Points whose numeric position is missing are dropped, except for labelled date-time
            // arrays, where they keep the raw position value.
            const bool skipMissingPositions = posReader && (!points.xIsDateTime || !labelled);
            const double begin = a.BeginPosition(points.xIsDateTime ? dt : 0);
            const double step = a.StepSize(points.xIsDateTime ? dt : 0);
            for (std::int32_t i = 0; i < total; ++i) {
                double x = 0;
                if (posReader) {
                    // A skipped point adds nothing to x, y, isNull or labels, so the lists keep
                    // the same length.
                    if (skipMissingPositions && !posReader->valid(i)) continue;
                    x = posReader->value(i) + origin;
                } else if (positions) {
                    x = positions->ValueAsDouble(i) + origin;
                } else if (!byIndex) {
                    // Example: begin 10 and step 0.5 give x = 12 for i = 4, before the origin is
                    // added.
                    x = begin + i * step + origin;
                } else {
                    x = i;
                }
                const bool valid = values.valid(i);
                points.x.push_back(x);
                // A missing value stores y = 0 with a null flag of 1, so that y still lines up
                // with x.
                points.y.push_back(valid ? values.value(i) : 0.0);
                points.isNull.push_back(valid ? 0 : 1);
                if (labelled) points.labels.push_back(a.Label(i, 0, labelDim));
            }
            if (byIndex) points.x.clear();
        }
        if (!points.xIsDateTime && dims > 0) {
            const int pa = surface->seriesHorizontalAxis(t);
            // Only an empty horizontal-axis title is seeded here; the fill step below may refine
            // it.
            if (surface->axisTitle(pa).empty()) surface->setAxisTitle(pa, a.QuantityAndUnit(0));
        }
    }
    surface->setPoints(t, std::move(points));

    // Title.
    const std::string title = surface->seriesTitle(t);
    // The title is replaced only when it is empty, equals the control name, starts with '#' or is
    // the placeholder. Any other title stays. The array caption is preferred over the name.
    if (title.empty() || title == tname_ || title.front() == '#' || title == DefaultSeriesTitle) {
        std::string caption = array_ ? array_->Caption(-1) : std::string();
        surface->setSeriesTitle(t, caption.empty() ? name_ : caption);
    }
    surface->setSeriesActive(t, true);

    // Axis titles.
    if (array_) {
        const std::string seriesTitle = surface->seriesTitle(t);
        // The axis title is overwritten with quantity and unit when it is empty, is the
        // placeholder, or the series title starts with '#'. Otherwise the existing title is
        // resolved through the chart's AbsoluteCaption with this dimension's quantity and unit,
        // then through block 1 when blocks exist.
        auto fill = [&](int axis, std::int32_t dimension) {
            const std::string axisTitle = surface->axisTitle(axis);
            if (axisTitle.empty() || (!seriesTitle.empty() && seriesTitle.front() == '#') ||
                axisTitle == DefaultAxisTitle) {
                surface->setAxisTitle(axis, array_->QuantityAndUnit(dimension));
            } else {
                std::string text = c->AbsoluteCaption(axisTitle, array_->Quantity(dimension),
                                                      array_->Unit(dimension));
                if (c->KydBlockCount() > 0) text = c->block(1)->AbsoluteCaption(text);
                surface->setAxisTitle(axis, text);
            }
        };
        // Each axis has its own try block, so a failure on the vertical axis does not stop the
        // horizontal one.
        try {
            fill(surface->seriesVerticalAxis(t), -1);
        } catch (...) {
        }
        try {
            // Along dates the position axis is named after the date-time dimension.
            const std::int32_t dt = array_->DateTimeDimension();
            const bool dates = dt >= 0 && dt < array_->DimensionCount() && array_->Count(dt) > 1;
            if (array_->DimensionCount() > 0)
                fill(surface->seriesHorizontalAxis(t), dates ? dt : 0);
        } catch (...) {
        }
    }
    // The setting is written back only when it differs from the remembered one.
    if (surface->autoRepaint() != repaint) surface->setAutoRepaint(repaint);
}

void KydSeries::Remove() {
    auto c = chart();
    auto surface = c->surfaceIfAny();
    // With no surface there is no lookup, and t = -1 limits Remove to unregistering.
    const int t = surface ? findControlSeries() : -1;
    if (t >= 0 && array_) {
        try {
            // A title the series gave itself goes back to the placeholder, so that the
            // series built next on this chart-control series (another x-axis cut) get
            // their own; a title the user typed stays.
            const std::string caption = array_->Caption(-1);
            const std::string title = surface->seriesTitle(t);
            // These are the two values Update writes as a title, so only such self-made titles are
            // reset.
            if (title == caption || (caption.empty() && title == name_))
                surface->setSeriesTitle(t, DefaultSeriesTitle);
            const int va = surface->seriesVerticalAxis(t);
            // This counts the registered series, this one included, whose control series uses the
            // same vertical axis; the title is reset only when no other series shares it.
            int onAxis = 0;
            for (const auto& s : c->SeriesCollection()) {
                const int other = s->findControlSeries();
                if (other >= 0 && surface->seriesVerticalAxis(other) == va) ++onAxis;
            }
            const std::string qu = array_->QuantityAndUnit(-1);
            const std::string axisTitle = surface->axisTitle(va);
            // Matches either the quantity-and-unit text or that text followed by " ()".
            if (onAxis <= 1 && (axisTitle == qu || axisTitle == qu + " ()"))
                surface->setAxisTitle(va, DefaultAxisTitle);
            // The position axis likewise, so that another x-axis dimension gets its own title.
            const int pa = surface->seriesHorizontalAxis(t);
            int onPositionAxis = 0;
            for (const auto& s : c->SeriesCollection()) {
                const int other = s->findControlSeries();
                if (other >= 0 && surface->seriesHorizontalAxis(other) == pa) ++onPositionAxis;
            }
            if (array_->DimensionCount() > 0) {
                const std::string pqu = array_->QuantityAndUnit(0);
                const std::string ptitle = surface->axisTitle(pa);
                // The position axis also needs a non-empty quantity-and-unit text before it is
                // reset.
                if (onPositionAxis <= 1 && !pqu.empty() && (ptitle == pqu || ptitle == pqu + " ()"))
                    surface->setAxisTitle(pa, DefaultAxisTitle);
            }
        } catch (...) {
        }
    }
    // Unregistering happens even without a surface; a found control series is deactivated and
    // emptied first.
    if (exists_) {
        exists_ = false;
        if (t >= 0) {
            surface->setSeriesActive(t, false);
            surface->clearPoints(t);
        }
        c->unregisterSeries(this);
    }
}

bool KydSeries::Visible() { return chart()->TChart()->seriesActive(TSeries()); }
void KydSeries::setVisible(bool visible) { chart()->TChart()->setSeriesActive(TSeries(), visible); }
std::string KydSeries::Title() { return chart()->TChart()->seriesTitle(TSeries()); }
void KydSeries::setTitle(const std::string& title) {
    chart()->TChart()->setSeriesTitle(TSeries(), title);
}
std::int32_t KydSeries::SeriesType() { return chart()->TChart()->seriesKind(TSeries()); }

// The kind is written only when it differs.
void KydSeries::setSeriesType(std::int32_t type) {
    auto surface = chart()->TChart();
    const int t = TSeries();
    if (surface->seriesKind(t) != type) surface->setSeriesKind(t, type);
}

std::int32_t KydSeries::TIndex() { return findControlSeries(); }

// Swaps this control series with the one at index; nothing happens when none is found, and errors
// are swallowed. The stale cache is caught by the name check in findControlSeries.
void KydSeries::setTIndex(std::int32_t index) {
    try {
        const int t = findControlSeries();
        if (t >= 0 && t != index) chart()->TChart()->exchangeSeries(t, index);
    } catch (...) {
    }
}

// This is the position in the chart's series collection, not the control index that TIndex gives.
std::int32_t KydSeries::Index() { return chart()->seriesIndexOf(this); }

KydAxisPtr KydSeries::PositionAxis() {
    auto c = chart();
    const int a = c->TChart()->seriesHorizontalAxis(TSeries());
    // Custom axes pass through; among the standard ones only Bottom stays, and any other index
    // maps to Top.
    return c->Axis("", a >= FirstCustomAxis ? a : (a == AxisBottom ? AxisBottom : AxisTop));
}

KydAxisPtr KydSeries::ValueAxis() {
    auto c = chart();
    const int a = c->TChart()->seriesVerticalAxis(TSeries());
    // Likewise, Right stays and any other standard index maps to Left.
    return c->Axis("", a >= FirstCustomAxis ? a : (a == AxisRight ? AxisRight : AxisLeft));
}

// --- KydAxis ---

void* KydAxis::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydAxis*>(this);
    return Object::interfacePointer(iid);
}

std::shared_ptr<KydChart> KydAxis::chart() const {
    auto c = parent_.lock();
    if (!c)
        throw com::ComError(com::errors::ObjectNotSet, "KydAxis", "The axis belongs to no chart");
    return c;
}

// The match ignores case and gives 0 to 4, or -1: "bottom" gives 3.
std::int32_t KydAxis::indexOfName(const std::string& name) {
    static const char* names[] = {"Left", "Top", "Right", "Bottom", "Depth"};
    for (int i = 0; i < 5; ++i)
        if (equalsNoCase(name, names[i])) return i;
    return -1;
}

std::string KydAxis::Name() const {
    static const char* names[] = {"Left", "Top", "Right", "Bottom", "Depth"};
    return index_ >= 0 && index_ < 5 ? names[index_] : "";
}

// True only for an index from 0 up to, but not including, the chart's axis count.
bool KydAxis::Exists() { return index_ >= 0 && index_ < chart()->AxisCount(); }

// Standard indexes pass through unchecked. A custom index is kept only while index_ -
// FirstCustomAxis is below the custom axis count, so FirstCustomAxis + 2 with two custom axes
// gives -1.
std::int32_t KydAxis::TAxis() {
    if (index_ < 0) return -1;
    if (index_ < FirstCustomAxis) return index_;
    return index_ - FirstCustomAxis < chart()->TChart()->customAxisCount() ? index_ : -1;
}

// Walks the series in collection order, skips those without a control series, and matches either
// axis against index_. It keeps the first match, or the last one when last is set. With no match
// it returns what the chart gives for the name "?".
KydSeriesPtr KydAxis::findSerie(bool last) {
    auto c = chart();
    auto all = c->SeriesCollection();
    auto surface = c->TChart();
    KydSeriesPtr found;
    for (const auto& s : all) {
        const int t = s->findControlSeries();
        if (t < 0) continue;
        if (surface->seriesHorizontalAxis(t) == index_ ||
            surface->seriesVerticalAxis(t) == index_) {
            found = s;
            if (!last) break;
        }
    }
    if (found) return found;
    auto none = c->Series("?");
    return none;
}

KydSeriesPtr KydAxis::FirstSerie() { return findSerie(false); }
KydSeriesPtr KydAxis::LastSerie() { return findSerie(true); }

std::string KydAxis::Title() {
    const int a = TAxis();
    return a < 0 ? std::string() : chart()->TChart()->axisTitle(a);
}

void KydAxis::setTitle(const std::string& title) {
    const int a = TAxis();
    if (a < 0) return;
    auto surface = chart()->TChart();
    pumpEvents();
    surface->setAxisTitle(a, title);
    pumpEvents();
    surface->repaint();
}

// Always reads the bottom axis and compares with DynamicDateFormat ignoring case.
bool KydAxis::DynamicDateTimeFormat() {
    return equalsNoCase(chart()->TChart()->axisDateTimeFormat(AxisBottom), DynamicDateFormat);
}

// Turning it on also sets the label step to 0. Turning it off replaces only the dynamic format
// with the short one; any other format is kept.
void KydAxis::setDynamicDateTimeFormat(bool value) {
    auto surface = chart()->TChart();
    if (value) {
        surface->setAxisDateTimeFormat(AxisBottom, DynamicDateFormat);
        surface->setAxisLabelStep(AxisBottom, 0);
    } else if (equalsNoCase(surface->axisDateTimeFormat(AxisBottom), DynamicDateFormat)) {
        surface->setAxisDateTimeFormat(AxisBottom, ShortDateFormat);
    }
}

// An axis that does not exist reads as hidden.
bool KydAxis::Visible() {
    const int a = TAxis();
    return a >= 0 && chart()->TChart()->axisVisible(a);
}

void KydAxis::setVisible(bool visible) {
    const int a = TAxis();
    if (a >= 0) chart()->TChart()->setAxisVisible(a, visible);
}

}  // namespace kyd::chart
