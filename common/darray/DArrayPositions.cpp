// DArray: regular and explicit position axes per dimension, values at
// positions, and the date/time axis.
#include <cmath>

#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

namespace {
// Ties at .5 are broken by the current rounding mode rather than always upward; any result outside
// the 32-bit signed range throws Overflow, so callers that turn positions into indices surface
// huge positions as errors instead of wrapping.
std::int32_t roundToIndex(double v) {
    const double r = std::nearbyint(v);  // halves to even
    // The range test is written negated so that a NaN position also fails it and throws, instead
    // of reaching the integer cast.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw com::ComError(com::errors::Overflow, "DArray", "Position out of range");
    return static_cast<std::int32_t>(r);
}
}  // namespace

double DArray::BeginPosition(std::int32_t DimensionIndex) {
    // An index with no stored begin entry reads as 0 instead of throwing, so an unset dimension
    // starts at position 0.
    if (DimensionIndex < 0 || DimensionIndex >= static_cast<std::int32_t>(beginPositions_.size())) return 0;
    return beginPositions_[DimensionIndex];
}

void DArray::setBeginPosition(double value, std::int32_t DimensionIndex) {
    // Only dimensions 0 to 59 can be set; any other index is ignored without an error.
    if (DimensionIndex < 0 || DimensionIndex >= 60) return;
    ensureStepEntry(DimensionIndex);
    beginPositions_[DimensionIndex] = value;
}

double DArray::StepSize(std::int32_t DimensionIndex) {
    // A missing step reads as 1, so with both defaults Position(i) of an unset dimension is simply
    // i.
    if (DimensionIndex < 0 || DimensionIndex >= static_cast<std::int32_t>(stepSizes_.size())) return 1;
    return stepSizes_[DimensionIndex];
}

void DArray::setStepSize(double value, std::int32_t DimensionIndex) {
    if (DimensionIndex < 0 || DimensionIndex >= 60) return;
    ensureStepEntry(DimensionIndex);
    stepSizes_[DimensionIndex] = value;
    // After the write, every stored step that is zero, in any dimension, is turned into 1; setting
    // a step of 0 therefore stores 1, which keeps the divisions by StepSize in the
    // position-to-index code away from zero.
    for (auto& s : stepSizes_)
        if (s == 0) s = 1;
}

// This is count times step, not (count - 1) intervals: 10 elements with step 0.5 give 5.0.
double DArray::Length(std::int32_t DimensionIndex) { return Count(DimensionIndex) * StepSize(DimensionIndex); }

// A position array for the dimension takes precedence: its element Index is the position, and a
// ComError while reading it yields 0.
double DArray::Position(std::int32_t Index, std::int32_t DimensionIndex) {
    if (auto pa = PositionArray(DimensionIndex)) {
        double v;
        try {
            v = pa->Value1D(Index).toDouble();
        } catch (const com::ComError&) {
            v = 0;
        }
        return v;
    }
    // Regular axis: begin 100, step 2, index 3 gives 106.
    return BeginPosition(DimensionIndex) + Index * StepSize(DimensionIndex);
}

// Uses dimension 0 only; for an empty array this asks for index -1, which on a regular axis gives
// begin minus one step.
double DArray::EndPosition() { return Position(count_ - 1, 0); }

double DArray::PositionAtCursor(std::int32_t DimensionIndex) { return Position(cursor_, DimensionIndex); }

void DArray::setPositionAtCursor(double position, std::int32_t DimensionIndex) {
    const double step = StepSize(DimensionIndex);
    // Inverse of the regular axis, ignoring any position array. The step/1000 term pushes exact
    // halves upward: begin 0, step 0.1, position 0.25 gives 2.5001 and index 3 instead of the
    // tie-to-even 2.
    setIndex(roundToIndex((position - BeginPosition(DimensionIndex)) / step + step / 1000), DimensionIndex);
}

DArrayPtr DArray::PositionArray(std::int32_t DimensionIndex) {
    // Nothing is returned until some position array has been set, or when the index lies beyond
    // the stored list.
    if (!hasPositionArrays_ || DimensionIndex < 0 ||
        DimensionIndex >= static_cast<std::int32_t>(positionArrays_.size()))
        return {};
    return positionArrays_[DimensionIndex];
}

void DArray::setPositionArray(DArrayPtr positions, std::int32_t DimensionIndex) {
    if (DimensionIndex < 0 || DimensionIndex >= 60) return;
    if (positions.get() == this) return;  // an array cannot be its own axis
    if (static_cast<std::int32_t>(positionArrays_.size()) <= DimensionIndex)
        positionArrays_.resize(DimensionIndex + 1);
    positionArrays_[DimensionIndex] = std::move(positions);
    hasPositionArrays_ = true;
}

// Fractional index t comes from the regular axis of dimension 0; lo is its floor and hi a ceiling
// that treats t within 1e-9 below an integer as that integer.
Variant DArray::ValueAtPosition(double Position) {
    const double step = StepSize(0);
    const double t = (Position - BeginPosition(0)) / step;
    // Non-finite or out-of-range offsets return the null value instead of reaching the integer
    // casts.
    if (!std::isfinite(t) || std::fabs(t) > 2147483647.0) return nullValue_;
    const auto lo = static_cast<std::int32_t>(std::floor(t));
    const auto hi = static_cast<std::int32_t>(std::floor(t + 0.999999999));
    // An exact hit returns the raw element, which may itself be the null value; between elements
    // both neighbours must be valid or the null value is returned.
    if (lo == hi) return readElement(lo);
    if (isValidValue(lo) && isValidValue(hi)) {
        double vlo = 0, vhi = 0;
        readAsDouble(lo, vlo);
        readAsDouble(hi, vhi);
        // Linear interpolation: values 10 and 20 at positions 2 and 3 with step 1 give 12.5 at
        // position 2.25.
        return vlo + (Position - this->Position(lo, 0)) * (vhi - vlo) / step;
    }
    return nullValue_;
}

void DArray::setValueAtPosition(double Position, const Variant& value) {
    const double step = StepSize(0);
    // Same step/1000 push as setPositionAtCursor; offsets outside the 32-bit range are dropped
    // without a write.
    const double t = (Position - BeginPosition(0)) / step + step / 1000;
    if (!std::isfinite(t) || std::fabs(t) > 2147483647.0) return;
    writeElement(roundToIndex(t), value);
}

double DArray::RelativePosition() {
    // Empty arrays give 0; a cursor at count_ gives 1.
    return count_ == 0 ? 0 : static_cast<double>(cursor_) / count_;
}

// --- date/time axis ---

std::shared_ptr<DateTimeX> DArray::DateTime0() {
    // The stored origin is written into the object reached by sharedDateTime() and dateTimeX_ is
    // returned, the same pattern every date getter below follows.
    sharedDateTime().setDaysFrom1899dec30(dateTime0_);
    return dateTimeX_;
}

void DArray::setDateTime0(const Variant& value) {
    // A dimension of -1 means no date axis; giving an origin makes dimension 0 the date axis if
    // none was chosen.
    if (dateTimeDimension_ == -1) dateTimeDimension_ = 0;
    auto& dt = sharedDateTime();
    dt.setValue(value);
    dateTime0_ = dt.DaysFrom1899dec30();
}

std::int32_t DArray::DateTimeDimension() { return dateTimeDimension_; }
void DArray::setDateTimeDimension(std::int32_t dimension) {
    dateTimeDimension_ = dimension;
    sharedDateTime();
}

bool DArray::IsDateTime() { return isDateTime_; }
void DArray::setIsDateTime(bool isDateTime) { isDateTime_ = isDateTime; }

std::shared_ptr<DateTimeX> DArray::DateTime(std::int32_t Index) {
    auto& dt = sharedDateTime();
    if (auto pa = PositionArray(dateTimeDimension_)) {
        const Variant element = pa->Value1D(Index);
        // A non-zero origin makes position-array elements day offsets added to it; with a zero
        // origin each element is read as a full date value.
        if (dateTime0_ != 0)
            dt.setDaysFrom1899dec30(element.toDouble() + dateTime0_);
        else
            dt.setValue(element);
    } else {
        // Regular axis: origin 45000, begin 0, step 1/24 and index 6 give day 45000.25.
        dt.setDaysFrom1899dec30(dateTime0_ + Position(Index, dateTimeDimension_));
    }
    return dateTimeX_;
}

std::shared_ptr<DateTimeX> DArray::BeginDateTime() { return DateTime(0); }

std::shared_ptr<DateTimeX> DArray::EndDateTime() {
    if (auto pa = PositionArray(dateTimeDimension_)) {
        auto& dt = sharedDateTime();
        // The end comes from the position array's last valid element, so trailing invalid entries
        // there are skipped.
        const double last = pa->LastValidValue();
        if (dateTime0_ != 0)
            dt.setDaysFrom1899dec30(last + dateTime0_);
        else
            dt.setValue(last);
        return dateTimeX_;
    }
    return DateTime(Count(dateTimeDimension_) - 1);
}

std::shared_ptr<DateTimeX> DArray::DateTimeAtCursor() {
    std::int32_t index;
    if (auto pa = PositionArray(dateTimeDimension_))
        index = pa->Count(-1) == count_ ? cursor_ : Index(dateTimeDimension_);
    else
        index = DimensionCount() == 1 ? cursor_ : Index(dateTimeDimension_);
    return DateTime(index);
}

void DArray::setDateTimeAtCursor(const Variant& value) {
    auto& dt = sharedDateTime();
    dt.setValue(value);
    // The date is turned into a day offset from the origin and placed through setPositionAtCursor,
    // so it uses the regular axis and its rounding even when a position array exists.
    setPositionAtCursor(dt.DaysFrom1899dec30() - dateTime0_, dateTimeDimension_);
}

// Count times step of the date dimension, measured in days since positions are added to day
// counts.
double DArray::PeriodLength() { return Length(dateTimeDimension_); }

}  // namespace kyd::vitrum
