// KydBlockObject: a data block and the cutting of its series.
#include "chartserver/model/KydBlockObject.h"

#include <chrono>

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"
#include "common/functions/coFunctions.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

namespace {

DArrayPtr newStringArray(std::int32_t count) {
    return vitrum::functions().NewStringArray(vitrum::coWideCharacter, 0, {com::Variant(count)});
}

std::string seriesDateText(double serial) { return formatDate(serial, "dd mmm yy hh:mm"); }

// Restores the chart's repaint and caption modes when a build ends, also early.
class BuildModes {
  public:
    explicit BuildModes(KydChart& chart) : chart_(chart) {
        repaint_ = chart.AutoRepaint();
        relative_ = chart.ShowRelativeCaptions();
        chart.setAutoRepaint(false);
        chart.setShowRelativeCaptions(false);
    }
    ~BuildModes() {
        try {
            chart_.setShowRelativeCaptions(relative_);
            chart_.titleSharedValueAxes();
            chart_.keepDataInView();
            chart_.setAutoRepaint(repaint_);
        } catch (...) {
        }
    }

  private:
    KydChart& chart_;
    bool repaint_, relative_;
};

}  // namespace

void* KydBlockObject::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydBlock*>(this);
    return Object::interfacePointer(iid);
}

KydChartPtr KydBlockObject::Parent() { return parent_.lock(); }

void KydBlockObject::setParent(KydChartPtr parent) {
    parent_ = std::dynamic_pointer_cast<KydChart>(parent);
}

std::shared_ptr<KydChart> KydBlockObject::chart() {
    auto c = parent_.lock();
    if (!c)
        throw com::ComError(com::errors::ObjectNotSet, "KydBlock", "The block belongs to no chart");
    return c;
}

DArrayPtr KydBlockObject::KydArray() {
    if (!array_) {
        array_ = std::make_shared<vitrum::DArray>();
        array_->setTypeNumber(vitrum::daSingle);
    }
    return array_;
}

void KydBlockObject::setKydArray(DArrayPtr array) {
    array_ = std::move(array);
    positionsMade_ = false;
}

std::int32_t KydBlockObject::LocationDimensionIndex() {
    return locationDimension_ < 0 ? 0 : locationDimension_;
}

std::int32_t KydBlockObject::ParameterDimensionIndex() {
    const std::int32_t dims = array_ ? array_->DimensionCount() : 0;
    return dims == 3 || dims == 5 ? 1 : -1;
}

std::int32_t KydBlockObject::TimeDimensionIndex() {
    const std::int32_t dims = array_ ? array_->DimensionCount() : 0;
    return dims > 0 ? dims - 1 : 0;
}

std::int32_t KydBlockObject::LocationCount() {
    if (!array_ || array_->DimensionCount() == 0) return 0;
    return array_->Count(LocationDimensionIndex());
}

std::int32_t KydBlockObject::TimeCount() {
    if (!array_ || array_->DimensionCount() == 0) return 0;
    return array_->Count(TimeDimensionIndex());
}

std::int32_t KydBlockObject::ParameterCount() {
    const std::int32_t pd = ParameterDimensionIndex();
    return pd < 0 ? 1 : array_->Count(pd);
}

std::int32_t KydBlockObject::SeriesCount(std::int32_t p) {
    if (p == -1) p = PositionDimension();
    switch (p) {
        case kydDimParameter:
            return TimeCount() * LocationCount();
        case kydDimLocation:
            return TimeCount() * ParameterCount();
        case kydDimTime:
            return LocationCount() * ParameterCount();
        default:
            return 0;
    }
}

std::int32_t KydBlockObject::PositionDimension() {
    // A dimension outside 1-3 would draw nothing: it chooses as the automatic mode does.
    const bool valid = positionDimension_ >= kydDimParameter && positionDimension_ <= kydDimTime;
    if (autoSelect_ || !valid)
        positionDimension_ = TimeCount() < LocationCount() ? kydDimLocation : kydDimTime;
    return positionDimension_;
}

void KydBlockObject::setPositionDimension(std::int32_t value) {
    positionDimension_ = value;
    autoSelect_ = false;
}

DArrayPtr KydBlockObject::LocationNames() {
    auto a = KydArray();
    const std::int32_t ld = LocationDimensionIndex();
    auto labels = a->Labels(0, ld);
    if (!labels) {
        labels = newStringArray(LocationCount());
        a->setLabels(labels, 0, ld);
    }
    return labels;
}

void KydBlockObject::setLocationNames(DArrayPtr names) {
    KydArray()->setLabels(std::move(names), 0, LocationDimensionIndex());
}

DArrayPtr KydBlockObject::ParameterNames() {
    auto a = KydArray();
    const std::int32_t pd = ParameterDimensionIndex();
    if (pd >= 0) {
        auto labels = a->Labels(0, pd);
        if (!labels) {
            labels = newStringArray(a->Count(pd));
            a->setLabels(labels, 0, pd);
        }
        return labels;
    }
    auto one = newStringArray(1);
    one->setValue1D(0, a->Caption(-1));
    return one;
}

void KydBlockObject::setParameterNames(DArrayPtr names) {
    const std::int32_t pd = ParameterDimensionIndex();
    KydArray()->setLabels(std::move(names), 0, pd < 0 ? 1 : pd);
}

DArrayPtr KydBlockObject::Times() {
    auto a = KydArray();
    const std::int32_t td = TimeDimensionIndex();
    auto times = a->PositionArray(td);
    if (!times) {
        times = std::make_shared<vitrum::DArray>();
        times->setTypeNumber(vitrum::daDouble);
        times->setIsDateTime(true);
        a->setPositionArray(times, td);
        a->setDateTimeDimension(td);
    }
    return times;
}

void KydBlockObject::setTimes(DArrayPtr times) {
    auto a = KydArray();
    const std::int32_t td = TimeDimensionIndex();
    a->setPositionArray(std::move(times), td);
    a->setDateTimeDimension(td);
}

bool KydBlockObject::hasDateTimes() {
    return array_ && array_->DimensionCount() > 0 &&
           array_->DateTimeDimension() == TimeDimensionIndex() && TimeCount() > 0;
}

double KydBlockObject::startDate() { return array_->DateTime(0)->vbDate(); }

double KydBlockObject::endDate() { return array_->DateTime(TimeCount() - 1)->vbDate(); }

std::vector<std::string> KydBlockObject::locationNameList() {
    std::vector<std::string> names;
    if (!array_ || array_->DimensionCount() == 0) return names;
    const std::int32_t n = LocationCount();
    names.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        names.push_back(array_->Label(i, 0, LocationDimensionIndex()));
    return names;
}

std::vector<std::string> KydBlockObject::parameterNameList() {
    std::vector<std::string> names;
    if (!array_ || array_->DimensionCount() == 0) return names;
    const std::int32_t n = ParameterCount();
    for (std::int32_t k = 0; k < n; ++k) names.push_back(parameterName(k));
    return names;
}

std::string KydBlockObject::parameterName(std::int32_t k) {
    const std::int32_t pd = ParameterDimensionIndex();
    if (pd < 0) return array_->Name().empty() ? array_->Caption(-1) : array_->Name();
    return array_->Label(k, 0, pd);
}

std::string KydBlockObject::timeText(std::int32_t j) {
    if (hasDateTimes()) return seriesDateText(array_->DateTime(j)->vbDate());
    const std::string label = array_->Label(j, 0, TimeDimensionIndex());
    if (!label.empty()) return label;
    return seriesDateText(array_->DateTime(j)->vbDate());
}

DArrayPtr KydBlockObject::LocationPositions() {
    auto a = KydArray();
    const std::int32_t ld = LocationDimensionIndex();
    if (!positionsMade_ && !a->PositionArray(ld)) {
        if (auto numbers = positionsFromNames(locationNameList())) {
            auto positions = std::make_shared<vitrum::DArray>();
            positions->setTypeNumber(vitrum::daSingle);
            positions->setCount(static_cast<std::int32_t>(numbers->size()), 0);
            positions->AllocateMemoryIfNecessary();
            for (std::size_t i = 0; i < numbers->size(); ++i)
                positions->setValueAsSingle(static_cast<std::int32_t>(i), (*numbers)[i]);
            positions->setQuantity("Location", -1);
            a->setPositionArray(positions, ld);
        }
        positionsMade_ = true;
    }
    return a->PositionArray(ld);
}

DArrayPtr KydBlockObject::cutLine(const std::vector<std::int32_t>& fixed, std::int32_t along) {
    vitrum::_DArray& a = *array_;
    // along < 0: a single element (a block without that dimension).
    const std::int32_t n = along >= 0 ? a.Count(along) : 1;
    auto line = std::make_shared<vitrum::DArray>();
    line->setTypeNumber(vitrum::daSingle);
    line->setCount(n, 0);
    line->AllocateMemoryIfNecessary();
    std::int64_t start = 0;
    for (std::int32_t d = 0; d < a.DimensionCount(); ++d)
        if (d != along)
            start += static_cast<std::int64_t>(fixed[static_cast<std::size_t>(d)]) *
                     a.DimensionWeight(d);
    const std::int64_t stride = along >= 0 ? a.DimensionWeight(along) : 0;
    float* out = n > 0 ? static_cast<float*>(line->Address(0)) : nullptr;
    if (n > 0 && a.TypeNumber() == vitrum::daSingle) {
        const float* in = static_cast<const float*>(a.Address(0));
        for (std::int32_t i = 0; i < n; ++i) out[i] = in[start + i * stride];
    } else {
        for (std::int32_t i = 0; i < n; ++i)
            line->setValueAsDouble(i,
                                   a.ValueAsDouble(static_cast<std::int32_t>(start + i * stride)));
    }
    line->setNullValue(a.NullValue());
    line->setLowerNullValue(a.LowerNullValue());
    line->setUpperNullValue(a.UpperNullValue());
    line->setMinValidValue(a.MinValidValue());
    line->setMaxValidValue(a.MaxValidValue());
    return line;
}

void KydBlockObject::Add() {
    auto c = chart();
    if (SeriesCount(-1) > maximumSeriesCount_) {
        notice(chartText(TooManySeriesText));
        return;
    }
    c->refreshWindowMenus();
    BuildModes modes(*c);
    c->setIsCanceled(false);
    if (!array_ || array_->DimensionCount() == 0 || array_->Count(-1) == 0) return;

    const std::int32_t pd = PositionDimension();
    const std::int32_t ld = LocationDimensionIndex();
    const std::int32_t td = TimeDimensionIndex();
    const std::int32_t pdim = ParameterDimensionIndex();
    const std::int32_t nl = LocationCount(), nt = TimeCount(), np = ParameterCount();
    std::vector<std::int32_t> fixed(static_cast<std::size_t>(array_->DimensionCount()), 0);
    auto setFixed = [&](std::int32_t d, std::int32_t v) {
        if (d >= 0) fixed[static_cast<std::size_t>(d)] = v;
    };
    using clock = std::chrono::steady_clock;
    auto lastBreak = clock::now();
    // Every two seconds the user gets a chance to cancel; true when cancelled.
    auto breathe = [&](bool everySeries) {
        if (everySeries) {
            pumpEvents();
            if (c->isCanceled()) return true;
        }
        if (clock::now() - lastBreak >= std::chrono::seconds(2)) {
            lastBreak = clock::now();
            if (everySeries) {
                c->setAutoRepaint(true);
                pumpEvents();
                c->setAutoRepaint(false);
            } else {
                pumpEvents(3);
            }
            if (c->isCanceled()) return true;
        }
        return false;
    };
    const bool unmark = c->swapProfileMarkers(pd == kydDimLocation);
    auto emit = [&](DArrayPtr line) {
        auto series = c->Series("", -1);
        series->setName(line->Name());
        series->setDArray(std::move(line));
        series->Update();
        // A longitudinal profile marks the locations along its line; the series of
        // the next cut (which reuse the chart-control series) lose those marks.
        if (pd == kydDimLocation || unmark)
            if (auto s = c->surfaceIfAny())
                if (const int t = series->findControlSeries(); t >= 0)
                    s->setSeriesMarkers(t, pd == kydDimLocation);
    };
    const bool dates = hasDateTimes();
    DArrayPtr timeLabels = array_->Labels(0, td);
    DArrayPtr locationLabels = array_->Labels(0, ld);

    if (pd == kydDimParameter) {
        DArrayPtr names = ParameterNames();
        for (std::int32_t i = 0; i < nl; ++i) {
            for (std::int32_t j = 0; j < nt; ++j) {
                setFixed(ld, i);
                setFixed(td, j);
                DArrayPtr line = cutLine(fixed, pdim);
                line->setName(array_->Label(i, 0, ld) + " " + timeText(j));
                line->setLabels(names, 0, 0);
                emit(line);
                if (breathe(true)) return;
            }
        }
    } else if (pd == kydDimLocation) {
        DArrayPtr positions =
            extractLocationPositions_ ? LocationPositions() : array_->PositionArray(ld);
        for (std::int32_t k = 0; k < np; ++k) {
            const QuantityUnit qu = splitQuantityUnit(parameterName(k));
            for (std::int32_t j = 0; j < nt; ++j) {
                setFixed(pdim, k);
                setFixed(td, j);
                DArrayPtr line = cutLine(fixed, ld);
                line->setQuantity(qu.quantity, -1);
                line->setUnit(qu.unit, -1);
                const std::string caption = qu.quantity + " " + timeText(j);
                line->setCaption(caption, -1);
                line->setName(caption);
                if (positions) {
                    line->setPositionArray(positions, 0);
                } else {
                    line->setBeginPosition(array_->BeginPosition(ld), 0);
                    line->setStepSize(array_->StepSize(ld), 0);
                }
                if (locationLabels) line->setLabels(locationLabels, 0, 0);
                emit(line);
                if (breathe(false)) return;
            }
        }
    } else if (pd == kydDimTime) {
        DArrayPtr times = array_->PositionArray(td);
        for (std::int32_t k = 0; k < np; ++k) {
            const QuantityUnit qu = splitQuantityUnit(parameterName(k));
            for (std::int32_t i = 0; i < nl; ++i) {
                setFixed(pdim, k);
                setFixed(ld, i);
                DArrayPtr line = cutLine(fixed, td);
                line->setQuantity(qu.quantity, -1);
                line->setUnit(qu.unit, -1);
                const std::string caption = qu.quantity + " " + array_->Label(i, 0, ld);
                line->setCaption(caption, -1);
                line->setName(caption);
                if (times) {
                    line->setPositionArray(times, 0);
                } else {
                    line->setBeginPosition(array_->BeginPosition(td), 0);
                    line->setStepSize(array_->StepSize(td), 0);
                }
                if (dates) {
                    line->setDateTimeDimension(0);
                    line->setQuantity(chartText("Time"), 0);
                    const double origin = array_->DateTime0()->vbDate();
                    if (origin != 0) line->setDateTime0(com::Variant::date(origin));
                }
                if (timeLabels) line->setLabels(timeLabels, 0, 0);
                emit(line);
                if (breathe(false)) return;
            }
        }
    }
}

// --- captions ---

std::string KydBlockObject::AbsoluteCaption(const std::string& s) {
    if (s.find('$') == std::string::npos || !array_ || array_->DimensionCount() == 0) return s;
    std::string r = s;
    const auto locations = locationNameList();
    std::string joined;
    for (std::size_t i = 0; i < locations.size(); ++i) joined += (i ? ", " : "") + locations[i];
    r = replaceText(r, "$LOCATIONS$", joined);
    for (std::size_t i = 0; i < locations.size() && i < 20; ++i) {
        r = replaceText(r, "$LOCATION" + std::to_string(i) + "$", locations[i]);
        // The older form with a "$" after the word.
        r = replaceText(r, "$LOCATION$" + std::to_string(i) + "$", locations[i]);
    }
    const auto parameters = parameterNameList();
    if (!parameters.empty())
        r = replaceText(r, "$PARAMETER$",
                        parameters.front() + (parameters.size() >= 2 ? ", ..." : ""));
    std::string allParameters;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        allParameters += (i ? ", " : "") + parameters[i];
    r = replaceText(r, "$PARAMETERS$", allParameters);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        r = replaceText(r, "$Parameter" + std::to_string(i) + "$", parameters[i]);
    if (hasDateTimes()) {
        const double start = startDate(), end = endDate();
        r = replaceText(r, "$PERIOD START$", vitrum::DateTimeX(start).Value());
        r = replaceText(r, "$PERIOD END$", vitrum::DateTimeX(end).Value());
        r = replaceText(r, "$DATES$",
                        formatDate(start, "dd mmm yy") + " - " + formatDate(end, "dd mmm yy"));
        r = replaceText(r, "$DATE$", formatDate(start, "dd mmm yy"));
    }
    return r;
}

std::string KydBlockObject::RelativeCaption(const std::string& s) {
    if (!array_ || array_->DimensionCount() == 0 || array_->Count(-1) == 0 || s.empty()) return s;
    std::string r = s;
    const auto locations = locationNameList();
    std::string joined;
    for (std::size_t i = 0; i < locations.size(); ++i) joined += (i ? ", " : "") + locations[i];
    if (locations.size() > 1) r = replaceText(r, joined, "$LOCATIONS$");
    for (std::size_t i = 0; i < locations.size() && i < 20; ++i)
        if (!trimmed(locations[i]).empty())
            r = replaceText(r, locations[i], "$LOCATION" + std::to_string(i) + "$", true);
    if (hasDateTimes()) {
        const double start = startDate(), end = endDate();
        r = replaceText(r, vitrum::DateTimeX(start).Value(), "$PERIOD START$");
        r = replaceText(r, vitrum::DateTimeX(end).Value(), "$PERIOD END$");
        const std::string from = formatDate(start, "dd mmm yy");
        r = replaceText(r, from + " - " + formatDate(end, "dd mmm yy"), "$DATES$");
        r = replaceText(r, from, "$DATE$", true);
    }
    const auto parameters = parameterNameList();
    if (parameters.size() >= 2) {
        std::string all;
        for (std::size_t i = 0; i < parameters.size(); ++i) all += (i ? ", " : "") + parameters[i];
        r = replaceText(r, all, "$PARAMETERS$");
        r = replaceText(r, parameters.front() + ", ...", "$PARAMETER$");
    } else if (parameters.size() == 1 && !trimmed(parameters.front()).empty()) {
        r = replaceText(r, parameters.front(), "$PARAMETER$", true);
    }
    return r;
}

}  // namespace kyd::chart
